#pragma once
// The tutorial's director: a scene of one light and two lanes, taught in
// five steps (State1 to State5) that follow one another strictly in order.
// Each step spawns its cars, decides when the light takes taps, shows a tip
// and a turning ring around the light, and reacts to the events raised by
// the TutorialEventGenerator on the same object. The last step turns the
// scene into an ordinary level that cannot be failed.
//
// Every timed action runs on the helper host and so ends with the scene.
//
// The tutorial has no goal page: it runs from the moment its scene opens.
// Its scene shares the levels' interface, whose goal page the manager
// switches off before that page wakes; the manager's object therefore comes
// before the interface in the scene file.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/serialize/Reflector.h"
#include "game/tutorial/ITutorialState.h"

namespace Engine {
class GameObject;
class SpriteRenderer;
class Transform;
} // namespace Engine
namespace Tessel::MultiText {
class TSTextMesh;
}

namespace Korvane {
class Cars;
class LevelEndScreen;
class Path;
class TrafficLight;
} // namespace Korvane

namespace Korvane::Tutorial {

class TutorialTips;

class TutorialManager : public Engine::Behaviour {
public:
    // The achievement the finished lessons unlock (an id of the cloud-games
    // facility's configuration).
    static constexpr const char* TutorialAchievement = "tutorial_completed";
    // The ring turns this many degrees per second of game time.
    static constexpr float CircleTurnSpeed = 40.0f;
    // Delay from the scene's start to the first step.
    static constexpr float FirstStepDelay = 0.5f;

    // ---- Designer settings -------------------------------------------------
    Engine::Ref<TrafficLight> Light;
    Engine::Ref<Path> PathA;
    Engine::Ref<Path> PathB;
    // The highlight ring around the light.
    Engine::Ref<Engine::SpriteRenderer> TutorialCircle;
    // The tip panel; its alpha also drives the tip text.
    Engine::Ref<Engine::SpriteRenderer> TextRenderer;
    // Seconds of every fade of the tip, the ring and the diamonds.
    float TextFadeDuration = 0.5f;
    Engine::Ref<TutorialTips> localizedTutorial;
    // The diamond row of the lesson (each child: a picture and an animator).
    Engine::Ref<Engine::Transform> AllDiamonds;
    // The level's progress bar, hidden during the lesson.
    Engine::Ref<Engine::Transform> ProgressBar;
    // The level-end screen of the scene (its stars appear without sound).
    Engine::Ref<LevelEndScreen> EndScreenInstance;
    // The two texts of the closing popup, and the popup, shown when the
    // level that follows the lessons ends.
    Engine::Ref<Tessel::MultiText::TSTextMesh> endMessageShort;
    Engine::Ref<Tessel::MultiText::TSTextMesh> endMessageFull;
    Engine::Ref<Engine::GameObject> EndPopup;

    // ---- State -------------------------------------------------------------
    std::shared_ptr<ITutorialState> CurrentState;
    // The car most recently made by CreateAndStoreCar().
    Engine::Ref<Cars> CarSpawned;

    void SetState(std::shared_ptr<ITutorialState> state);
    void CreateAndStoreCar();
    void FadeInText();
    void FadeOutText();
    void FadeInCircle();
    void FadeOutCircle();
    void FadeInDiamonds();
    void FadeOutDiamonds();
    void SetDiamondCross(int index);
    // Tip `n` (1 to 8): the messages "TUT_" n "A", "B" and "C".
    void ShowTip(int n);
    // Ends the lesson: achievement, free lanes, no more tutorial events,
    // counts back to 0, the progress bar shown, silent stars at the end.
    void ReturnLevelToNormal();

    // The texts of the closing popup: "POPUP_1", and "POPUP_2" and "POPUP_3"
    // two lines apart.
    const std::string& EndMessageShort() const { return _endMessageShort; }
    const std::string& EndMessageFull() const { return _endMessageFull; }
    // The closing popup is up.
    bool EndPopupShown() const { return _endPopupShown; }
    // The lesson is over (ReturnLevelToNormal ran).
    bool LessonsEnded() const { return _lessonsEnded; }
    // The tip shown last (1 to 8), 0 before the first.
    int CurrentTip() const { return _currentTip; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void FadeSprite(const Engine::Ref<Engine::SpriteRenderer>& sprite, bool in) const;

    std::string _endMessageShort;
    std::string _endMessageFull;
    bool _lessonsEnded = false;
    bool _endPopupShown = false;
    int _currentTip = 0;
};

} // namespace Korvane::Tutorial
