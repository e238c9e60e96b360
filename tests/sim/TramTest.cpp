// Trams: parts that each run the whole track, set off one after another,
// in fixed physics steps, on their own timetable or a spawner's.

#include <cmath>

#include <gtest/gtest.h>

#include "engine/motion/Spline.h"
#include "game/hazards/Tram.h"
#include "tests/sim/HazardTestSupport.h"

using namespace HazardTest;
using Korvane::Tram;

namespace {

class TramTest : public HazardWorld {
protected:
    // A bend from (-10, 0) through (0, 0) up to (0, 10): about 20 units.
    Tram* MakeTram(int parts, bool controlled = false, float speed = 3.0f) {
        auto* track = Engine::GameObject::Create("Track")->AddComponent<Engine::Spline>();
        track->SetPoints({{-10, 0, 0}, {-3, 0, 0}, {0, 3, 0}, {0, 10, 0}});
        spline = track;
        auto* root = Engine::GameObject::Create("Tram");
        tram = root->AddComponent<Tram>();
        tram->SetIsControlled(controlled);
        tram->path = track;
        tram->speed = speed;
        tram->TramSpawnDelay = {1, 1};
        for (int i = 0; i < parts; ++i)
            Child(root, "Part" + std::to_string(i), {5.0f + static_cast<float>(i), -5.0f, 0.0f});
        return tram;
    }
    Engine::Transform& Part(int i) const { return *tram->transform().GetChild(i); }
    // How far a point lies from the track (sampled finely).
    float OffTrack(const Engine::Vector3& p) const {
        const float t = spline->GetNearestPointT(p, 2000);
        return glm::length(spline->GetPosition(t) - p);
    }

    Tram* tram = nullptr;
    Engine::Spline* spline = nullptr;
};

TEST_F(TramTest, PartsStayWhereTheSceneSetThemUntilTheFirstRun) {
    MakeTram(2);
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(Part(0).position().x, 5.0f);
    EXPECT_FLOAT_EQ(Part(1).position().x, 6.0f);
    // The start is pending but the tram reads as busy only once it runs.
    EXPECT_FALSE(tram->Busy());
    Seconds(0.2f);
    EXPECT_TRUE(tram->Busy());
    EXPECT_EQ(sound->Count("OnTramMove"), 1);
}

TEST_F(TramTest, PartsSetOffApartAndFollowTheCurvedTrack) {
    MakeTram(3, true);
    tram->StartMoving(0);
    Frames(2);
    // The lead part has left the start; the others wait their turn.
    const Engine::Vector3 start = spline->GetPosition(0);
    EXPECT_LT(glm::length(Part(0).position() - start), 0.2f);
    EXPECT_FLOAT_EQ(Part(1).position().x, 6.0f);

    // 1.75 / 3 = 0.583 s apart.
    Seconds(0.56f);
    EXPECT_FLOAT_EQ(Part(1).position().x, 6.0f);
    Seconds(0.06f);
    EXPECT_LT(glm::length(Part(1).position() - start), 0.2f);

    Seconds(0.6f); // the third part is under way too
    // On the first straight leg the chain keeps its spacing.
    EXPECT_NEAR(glm::length(Part(0).position() - Part(1).position()), 1.75f, 0.2f);
    EXPECT_NEAR(glm::length(Part(1).position() - Part(2).position()), 1.75f, 0.2f);
    float worst = 0.0f;
    for (int f = 0; f < 250; ++f) {
        Frames(1);
        for (int i = 0; i < 3; ++i) worst = std::max(worst, OffTrack(Part(i).position()));
    }
    EXPECT_LT(worst, 0.35f) << "the parts keep to the track through the bend";
    // Heading along the track: the lead part is in the upward leg by now.
    EXPECT_NEAR(Engine::Mathf::DeltaAngle(Part(0).rotationZ(), 90.0f), 0.0f, 10.0f);
}

struct RunCase {
    int parts;
    const char* what;
};

class TramRunEnd : public TramTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TramRunEnd, TheRunEndsWhenTheLastPartFinishes) {
    const int parts = GetParam().parts;
    MakeTram(parts, true);
    tram->StartMoving(0);
    Frames(2);
    ASSERT_TRUE(tram->Busy());
    const Engine::Vector3 end = spline->GetPosition(1);
    int frames = 0;
    bool leadDoneWhileBusy = false;
    while (tram->Busy() && frames < 5000) {
        Frames(1);
        ++frames;
        if (glm::length(Part(0).position() - end) < 0.35f && tram->Busy()) leadDoneWhileBusy = true;
    }
    ASSERT_FALSE(tram->Busy());
    for (int i = 0; i < parts; ++i) EXPECT_LT(glm::length(Part(i).position() - end), 0.35f) << "part " << i;
    if (parts > 1) {
        EXPECT_TRUE(leadDoneWhileBusy) << "the first part finishing does not end the run";
    }
    // A controlled tram books nothing after its run.
    Seconds(5);
    EXPECT_EQ(sound->Count("OnTramMove"), 1);
    EXPECT_LT(glm::length(Part(0).position() - end), 0.35f) << "parts rest at the end of the track";
}

INSTANTIATE_TEST_SUITE_P(Parts, TramRunEnd, ::testing::Values(RunCase{1, "one"}, RunCase{3, "three"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(TramTest, APartTakesAtLeastAHundredFixedStepsHoweverFastItIs) {
    // 0.28 units a step would cover the 20-unit track in about 71 steps.
    MakeTram(1, true, /*speed=*/14.0f);
    tram->StartMoving(0);
    Frames(1); // the delayed start
    int steps = 0;
    while (tram->Busy() && steps < 1000) {
        Frames(1);
        ++steps;
    }
    EXPECT_GE(steps, 100);
    EXPECT_LT(steps, 110);
}

TEST_F(TramTest, ASelfScheduledTramRunsAgainAfterItsDelay) {
    MakeTram(2);
    int runs = 0;
    bool wasBusy = false;
    for (int f = 0; f < 3000; ++f) {
        Frames(1);
        if (tram->Busy() && !wasBusy) ++runs;
        wasBusy = tram->Busy();
    }
    // A run lasts about 20/3 + 0.58 s, then a 1 s pause: 60 s hold seven.
    EXPECT_GE(runs, 6);
    EXPECT_LE(runs, 8);
    EXPECT_EQ(sound->Count("OnTramMove"), runs);
}

TEST_F(TramTest, StartedAgainMidRunTheTramStartsAfreshAndStaysBusyUntilTheNewRunEnds) {
    MakeTram(2, true);
    tram->StartMoving(0);
    Seconds(4);
    ASSERT_TRUE(tram->Busy());
    tram->StartMoving(0);
    Frames(2);
    EXPECT_LT(glm::length(Part(0).position() - spline->GetPosition(0)), 0.2f);
    // The old run would have finished about 3.3 s from here.
    Seconds(4);
    EXPECT_TRUE(tram->Busy());
    Seconds(4);
    EXPECT_FALSE(tram->Busy());
}

TEST_F(TramTest, PauseFreezesTheParts) {
    MakeTram(2, true);
    tram->StartMoving(0);
    Seconds(2);
    const Engine::Vector3 at = Part(0).position();
    Engine::Time::SetTimeScale(0);
    Seconds(5);
    EXPECT_EQ(Part(0).position(), at);
    Engine::Time::SetTimeScale(1);
    Frames(3);
    EXPECT_NE(Part(0).position(), at);
}

TEST_F(TramTest, SwitchingTheTramOffEndsItsRunWhereItStandsAndADueStartIsDropped) {
    MakeTram(2, true);
    tram->StartMoving(0);
    Seconds(2);
    tram->gameObject().SetActive(false);
    const Engine::Vector3 at = Part(0).position();
    tram->StartMoving(0.5f);
    Engine::Log::Capture cap;
    Seconds(2);
    EXPECT_EQ(Part(0).position(), at);
    EXPECT_TRUE(cap.Entries().empty()) << "no error for a start that falls due while the tram is off the map";
}

TEST_F(TramTest, AHitPlaysTheTramHitSound) {
    MakeTram(1, true);
    tram->GotHit();
    EXPECT_EQ(sound->Count("OnTramHit"), 1);
}

TEST_F(TramTest, ATramWithoutATrackOrSpeedReportsItInsteadOfRunning) {
    struct Case {
        bool track;
        float speed;
        const char* message;
    };
    for (const Case& c : {Case{false, 3.0f, "has no track"}, Case{true, 0.0f, "needs a speed above 0"}}) {
        MakeTram(1, true, c.speed);
        if (!c.track) tram->path = nullptr;
        Engine::Log::Capture cap;
        tram->StartMoving(0);
        Frames(3);
        EXPECT_TRUE(cap.Contains(c.message)) << c.message;
        EXPECT_FALSE(tram->Busy());
    }
}

} // namespace
