// The five lessons of the shipped tutorial scene, played through the real
// tap path: when each step begins, what it waits for, what a learner who
// taps too early, too little or not at all meets, the staged crash, and the
// return to an ordinary level that cannot be failed.

#include "tutorial/TutorialWorld.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/screens/GoalPageStart.h"
#include "game/screens/LevelEndScreen.h"
#include "text/TSTextMesh.h"
#include "game/progress/LevelState.h"
#include "text/LocalizationManager.h"

namespace {

using namespace TutorialTesting;
using Korvane::CarStatus;
using Korvane::SavedData::GameProgress;
using Korvane::SavedData::LevelState;
using Korvane::Tutorial::State1;
using Korvane::Tutorial::State2;
using Korvane::Tutorial::State3;
using Korvane::Tutorial::State4;
using Korvane::Tutorial::State5;
using Korvane::Tutorial::TutorialEventGenerator;

// Adds nothing to the shared scene fixture; it only gives these tests a suite name of their own.
class TutorialFlowTest : public TutorialScene {};

// The first step is due at 0.5 seconds. The checks bracket it: after one frame and 0.4 seconds
// there is no step yet, and 0.2 seconds later the first one is running.
TEST_F(TutorialFlowTest, TheSceneStartsInNoFailModeWithBothLanesHeldAndTheFirstStepHalfASecondLater) {
    Step();
    // No goal page: the map runs as the scene opens.
    EXPECT_EQ(Korvane::GoalPageStart::Page(), nullptr);
    EXPECT_TRUE(Light().gameObject().activeInHierarchy());
    EXPECT_TRUE(Game->LevelActive());
    EXPECT_FALSE(Game->CanFail());
    EXPECT_TRUE(GameProgress::LevelUnlocked(0));
    EXPECT_TRUE(GameProgress::LevelUnlocked(1));
    EXPECT_TRUE(Manager->PathA->IsControlled());
    EXPECT_TRUE(Manager->PathB->IsControlled());
    EXPECT_FALSE(Manager->ProgressBar->gameObject().activeSelf());
    EXPECT_FALSE(Manager->AllDiamonds->gameObject().activeSelf());
    EXPECT_FALSE(Light().TakePlayerInput());
    // Text and ring are hidden by alpha alone, so a prompt is shown or gone according to its
    // colour and not to whether its object is active.
    EXPECT_FLOAT_EQ(Manager->TextRenderer->color.a, 0.0f);
    EXPECT_FLOAT_EQ(Manager->TutorialCircle->color.a, 0.0f);
    EXPECT_EQ(Manager->EndMessageShort(), Korvane::LocalizationManager::GetMessage("POPUP_1"));
    EXPECT_EQ(Manager->EndMessageFull(), Korvane::LocalizationManager::GetMessage("POPUP_2") + "\n\n" +
                                             Korvane::LocalizationManager::GetMessage("POPUP_3"));

    Advance(0.4f);
    EXPECT_EQ(Manager->CurrentState, nullptr);
    EXPECT_TRUE(CarsOnMap().empty()) << "held lanes make no car of their own";
    Advance(0.2f);
    ASSERT_NE(Current<State1>(), nullptr);
    EXPECT_EQ(Manager->CurrentTip(), 1);
    ASSERT_EQ(CarsOnMap().size(), 1u);
    EXPECT_TRUE(Manager->CarSpawned->NoAngry);

    // The ring turns while it is shown, 40 degrees a second.
    const float before = Manager->TutorialCircle->transform().localRotationZ();
    // One second at 40 degrees a second; the tolerance of one degree leaves room for the length of
    // a frame.
    Advance(1.0f);
    EXPECT_NEAR(Manager->TutorialCircle->transform().localRotationZ() - before, 40.0f, 1.0f);
}

// The light's input switch carries this lesson: off until the prompt, on while it waits, and off
// again one frame after the tap is noticed.
TEST_F(TutorialFlowTest, StepOneIgnoresTapsBeforeItsPromptWaitsForeverAndReactsOnceToItsTap) {
    // The number is a deadline in seconds, not a fixed wait: stepping ends as soon as the
    // condition holds, and the assertion fails if it has not by then.
    ASSERT_TRUE(StepUntil([&] { return Current<State1>() != nullptr; }, 2.0f));
    Advance(2.0f);
    TapLight(); // too early: the light does not take taps yet
    EXPECT_FALSE(Light().isGreen());
    EXPECT_FALSE(Current<State1>()->TapDone());

    ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 4.0f));
    // A learner who never taps: the car waits at the light without growing
    // angry, and the step waits with it.
    Advance(40.0f);
    ASSERT_NE(Current<State1>(), nullptr);
    EXPECT_TRUE(PromptShown());
    EXPECT_EQ(Manager->CarSpawned->CurrentCarStatus(), CarStatus::Normal);
    EXPECT_TRUE(Manager->CarSpawned->Waiting);

    TapLight();
    // The light answers the tap at once, but the step learns of it from the event generator, which
    // looks for changes once a frame. Hence the frame before TapDone is checked.
    EXPECT_EQ(Light().currentState, Korvane::TrafficLight::State::Yellow);
    Step();
    EXPECT_TRUE(Current<State1>()->TapDone());
    EXPECT_FALSE(Light().TakePlayerInput());
    // With input still on, a second tap this soon would make a double tap and turn the light
    // green, which is the subject of the next lesson.
    TapLight(); // a second tap at once finds the light deaf: no green
    EXPECT_NE(Light().currentState, Korvane::TrafficLight::State::Green);
    Advance(1.0f);
    EXPECT_FLOAT_EQ(Manager->TextRenderer->color.a, 0.0f);
    EXPECT_FLOAT_EQ(Manager->TutorialCircle->color.a, 0.0f);

    // Step 1 goes on until its car has driven through, so the change gets a generous 20 seconds.
    ASSERT_TRUE(StepUntil([&] { return Current<State2>() != nullptr; }, 20.0f));
    EXPECT_EQ(Manager->CurrentTip(), 2);
}

// Here the light accepts only a double tap. The step counts the cars that get out and hands over
// at the third, leaving the light green for the next lesson to close.
TEST_F(TutorialFlowTest, StepTwoTakesOnlyADoubleTapAndEndsExactlyWithTheThirdCar) {
    PlayStep1();
    ASSERT_TRUE(Light().OnlyDoubleTapMode);
    ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 10.0f));
    EXPECT_EQ(CarsOnMap().size(), 3u) << "three lesson cars";
    for (auto* car : CarsOnMap()) EXPECT_TRUE(car->NoAngry);

    // Single taps, however many, change nothing visible.
    for (int i = 0; i < 3; ++i) {
        TapLight();
        // A pause of 0.8 seconds keeps each tap from pairing with the next one, so the loop makes
        // three single taps and no double tap.
        Advance(0.8f);
        EXPECT_FALSE(Light().isGreen());
        EXPECT_TRUE(PromptShown());
    }
    DoubleTapLight();
    // The step hears of the green light in this frame and then gives up the double tap mode and
    // the player's input, both of which are still on before it.
    Step();
    EXPECT_TRUE(Light().IsGreen());
    EXPECT_FALSE(Light().OnlyDoubleTapMode);
    EXPECT_FALSE(Light().TakePlayerInput());

    State2* step = Current<State2>();
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(StepUntil([&] { return step->carPassed == 2; }, 20.0f));
    EXPECT_NE(Current<State2>(), nullptr) << "two cars out: still step 2";
    ASSERT_TRUE(StepUntil([&] { return step->carPassed == 3; }, 20.0f));
    EXPECT_NE(Current<State3>(), nullptr) << "the third car out begins step 3 at once";
    EXPECT_TRUE(Light().IsGreen()) << "the light stays green into step 3";
}

// The lesson has two taps, and Progress tells them apart. The first closes the green light and
// brings a driver who can grow angry; the second, allowed only once that driver is angry, lets the
// car go.
TEST_F(TutorialFlowTest, StepThreeRunsAtDoubleSpeedUntilTheDriverIsAngryThenCrossesADiamond) {
    PlayStep1();
    PlayStep2();
    ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 5.0f));
    EXPECT_EQ(Manager->CurrentTip(), 3);
    // Remembers the last car of step 2, so that the car found after the tap can be told from it.
    const Engine::Ref<Korvane::Cars> lastOfStepTwo = Manager->CarSpawned;
    // The light is still green from step 2, so this single tap turns it red.
    TapLight();
    Step();
    EXPECT_FALSE(Light().isGreen());
    EXPECT_EQ(Current<State3>()->Progress(), 1);
    ASSERT_TRUE(Manager->CarSpawned);
    EXPECT_NE(Manager->CarSpawned, lastOfStepTwo) << "a new car for the lesson";
    EXPECT_EQ(Manager->CarSpawned->CurrentCarStatus(), CarStatus::Normal);
    EXPECT_FALSE(Manager->CarSpawned->NoAngry);
    EXPECT_FALSE(Light().TakePlayerInput());
    // Follows this one driver for the rest of the test, whichever car the manager points to later.
    Engine::Ref<Korvane::Cars> watched = Manager->CarSpawned;

    // Compared exactly, as the lesson sets the time scale to a whole number rather than easing
    // towards it.
    ASSERT_TRUE(StepUntil([&] { return Engine::Time::timeScale() == 2.0f; }, 6.0f));
    EXPECT_EQ(Manager->CurrentTip(), 4);
    EXPECT_TRUE(watched->QuickAngry);
    EXPECT_EQ(watched->CurrentCarStatus(), CarStatus::Normal);
    // Double speed holds until the driver is angry; then speed, ring and taps return.
    ASSERT_TRUE(StepUntil(
        [&] { return Engine::Time::timeScale() != 2.0f || watched->CurrentCarStatus() == CarStatus::Angry; }, 20.0f));
    // The wait ends on whichever comes first, the normal speed or the anger. One more frame lets
    // the other follow, so both can be checked together.
    Step();
    EXPECT_EQ(watched->CurrentCarStatus(), CarStatus::Angry);
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_TRUE(Light().TakePlayerInput());
    ASSERT_TRUE(StepUntil([&] { return PromptShown(); }, 1.0f));
    EXPECT_EQ(Game->AngryCount(), 0) << "no-fail mode counts no angry driver";

    TapLight();
    Step();
    EXPECT_EQ(Current<State3>()->Progress(), 2);
    EXPECT_FALSE(Light().TakePlayerInput());
    // The row of diamonds is up and uncrossed 1.1 seconds after the tap; at 1.8 seconds the first
    // one is crossed and the second is not.
    Advance(1.1f);
    EXPECT_TRUE(Manager->AllDiamonds->gameObject().activeSelf());
    EXPECT_EQ(Manager->CurrentTip(), 5);
    EXPECT_FALSE(DiamondCrossed(0));
    Advance(0.7f);
    EXPECT_TRUE(DiamondCrossed(0));
    EXPECT_FALSE(DiamondCrossed(1));

    ASSERT_TRUE(StepUntil([&] { return Current<State4>() != nullptr; }, 20.0f));
    EXPECT_FALSE(Light().TakePlayerInput());
}

// The crash needs the light opened at a set moment, so the lesson taps it without the player.
// After that the step waits on the wrecks and not on a clock.
TEST_F(TutorialFlowTest, StepFourStagesACrashAndEndsOnlyOnceTheWrecksAreCleared) {
    // Opened before the earlier steps are played, so the count below covers their events too.
    Engine::Log::Capture log;
    PlayStep1();
    PlayStep2();
    PlayStep3();
    // At the start of step 4 the manager's current car is the one in lane A that will be hit.
    Engine::Ref<Korvane::Cars> laneACar = Manager->CarSpawned;
    EXPECT_EQ(log.Count("Generated ANGRY Event."), 2) << "the angry driver, then the new car that is not angry";

    // The tutorial taps the light itself at 3.8 s.
    Advance(3.7f);
    EXPECT_FALSE(Light().isGreen());
    // The checks at 3.7 and 3.9 seconds stand on either side of the lesson's own tap at 3.8.
    Advance(0.2f);
    EXPECT_EQ(Light().currentState, Korvane::TrafficLight::State::Yellow);

    ASSERT_TRUE(StepUntil([&] { return laneACar->CurrentCarStatus() == CarStatus::Damaged; }, 10.0f));
    ASSERT_EQ(Wrecks().size(), 2u) << "the lane A car and the crossing lane B car";
    Step();
    EXPECT_EQ(Manager->CurrentTip(), 6);
    Advance(1.0f);
    EXPECT_TRUE(TextShown());
    EXPECT_TRUE(DiamondCrossed(1));
    EXPECT_EQ(Game->GetAccidentCount(), 0) << "no-fail mode counts no accident";

    // Nobody clears the wrecks: the step waits.
    Advance(20.0f);
    ASSERT_NE(Current<State4>(), nullptr);
    ASSERT_EQ(Wrecks().size(), 2u);

    // The list is asked for once, before the first tap. Each wreck is tapped at its place on the
    // screen, because taps go through the same input path as a player's, and gets two frames to
    // react.
    for (auto* wreck : Wrecks()) {
        Script->Tap(ScreenOf(wreck->transform().position()));
        Step(2);
    }
    ASSERT_TRUE(StepUntil([&] { return Current<State5>() != nullptr; }, 3.0f));
    EXPECT_FALSE(laneACar->gameObject().activeSelf()) << "the lane A car went back to the pool first";
    // The diamonds fade rather than vanish, so their alpha is read 0.6 seconds into step 5.
    Advance(0.6f);
    for (Engine::Transform* d : Manager->AllDiamonds->children()) {
        const auto* picture = d->gameObject().GetComponent<Engine::Graphic>();
        ASSERT_NE(picture, nullptr) << d->gameObject().name();
        EXPECT_FLOAT_EQ(picture->color.a, 0.0f) << "the row faded out with the lesson";
    }
}

// Counted from the start of step 5, the checks fall at 1.6 seconds, at 5.6, when the lessons still
// run, and at 8.2, when they are over. The rest shows what stays different from other levels once
// play is free.
TEST_F(TutorialFlowTest, StepFiveEndsTheLessonsAndTheLevelPlaysOnWithoutFailing) {
    PlayStep1();
    PlayStep2();
    PlayStep3();
    PlayStep4();
    // A car belongs to a lane by the path it is driving on, so it is counted by comparing paths
    // and not by position.
    const auto laneACars = [&] {
        int n = 0;
        for (auto* car : CarsOnMap()) n += car->CurrentPath == Manager->PathA.Get() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(laneACars(), 0);
    Advance(1.6f);
    EXPECT_EQ(Manager->CurrentTip(), 8);
    Advance(4.0f);
    EXPECT_EQ(laneACars(), 1);
    EXPECT_FALSE(Manager->LessonsEnded());
    EXPECT_FALSE(Engine::CloudGames::IsAchievementUnlocked(Korvane::Tutorial::TutorialManager::TutorialAchievement));
    Advance(2.6f);
    EXPECT_TRUE(Manager->LessonsEnded());
    // Tip numbers do not follow the order of showing: 8 comes up earlier in this step and 7 closes
    // the lessons.
    EXPECT_EQ(Manager->CurrentTip(), 7);
    EXPECT_TRUE(Engine::CloudGames::IsAchievementUnlocked(Korvane::Tutorial::TutorialManager::TutorialAchievement));
    EXPECT_FALSE(Manager->PathA->IsControlled());
    EXPECT_FALSE(Manager->PathB->IsControlled());
    // With the generator off, changes of the light and new accidents no longer reach any lesson
    // step.
    EXPECT_FALSE(Manager->GetComponent<TutorialEventGenerator>()->enabled());
    EXPECT_TRUE(Manager->ProgressBar->gameObject().activeSelf());
    ASSERT_TRUE(Manager->EndScreenInstance);
    EXPECT_TRUE(Manager->EndScreenInstance->starMuted);
    // The cars that left during the lessons earned nothing, so the ordinary level starts its count
    // from zero.
    EXPECT_EQ(Game->CurrentScore(), 0);
    EXPECT_TRUE(Light().TakePlayerInput());
    Advance(4.6f);
    EXPECT_FALSE(TextShown());

    // An ordinary level now, that still cannot be failed: nobody taps, drivers
    // grow angry and cars may crash, and nothing is counted.
    Advance(90.0f);
    EXPECT_EQ(Game->AngryCount(), 0);
    EXPECT_EQ(Game->GetAccidentCount(), 0);
    EXPECT_TRUE(Game->LevelActive());
    // No end result after 90 seconds of untouched traffic: neither anger nor crashes have ended
    // the level.
    EXPECT_FALSE(Game->LastEndGameInfo().has_value());
    EXPECT_FALSE(Manager->EndPopup->activeSelf());

    // The needed cars arrive: the level ends as any level does, and the
    // closing popup comes up with it.
    Game->SetCurrentScore(Game->MaxPoints);
    Step();
    ASSERT_TRUE(Game->LastEndGameInfo().has_value());
    EXPECT_TRUE(Manager->EndPopupShown());
    EXPECT_TRUE(Manager->EndPopup->activeSelf());
    EXPECT_EQ(Manager->endMessageShort->text(), Manager->EndMessageShort());
    EXPECT_EQ(Manager->endMessageFull->text(), Manager->EndMessageFull());
    // Three stars, although drivers were left to themselves for 90 seconds, since none of that was
    // counted.
    EXPECT_EQ(GameProgress::GetState(0), LevelState::ThreeStar);
}

TEST_F(TutorialFlowTest, LeavingTheSceneMidStepRunsNothingOfTheLessonAfterwards) {
    PlayStep1();
    // At 1.5 seconds all of these are still pending, so leaving now shows whether any of them
    // fires later.
    Advance(1.5f); // step 2 has cars due at 2 s, a change at 2.1 s and its prompt at 5 s
    ASSERT_NE(Current<State2>(), nullptr);
    // A weak pointer, because a shared one held by the test would itself keep the step alive and
    // expired() could not become true.
    std::weak_ptr<Korvane::Tutorial::ITutorialState> step = Manager->CurrentState;

    Engine::SceneManager::LoadScene(3); // a scene with only a camera
    // Waits for the new scene to become the active one, so the 10 seconds that follow are spent
    // wholly in it and pass every time at which the step had something due.
    ASSERT_TRUE(StepUntil([] { return Engine::SceneManager::GetActiveScene().buildIndex() == 3; }, 1.0f));
    Advance(10.0f);
    EXPECT_FALSE(Manager) << "the tutorial went with its scene";
    EXPECT_TRUE(step.expired()) << "nothing keeps the lesson's step alive";
    // Looks at the scheduler itself, which would also show a routine that is still waiting and has
    // not yet done anything visible.
    EXPECT_EQ(Rt->scheduler().activeCount(), 0u) << "no routine of the lesson outlived it";
    for (Engine::Scene* scene : Rt->loadedScenes())
        for (Engine::GameObject* o : scene->AllObjects())
            EXPECT_EQ(o->GetComponent<Korvane::Cars>(), nullptr) << "a car was made after the scene changed";
}

} // namespace
