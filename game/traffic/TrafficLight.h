#pragma once
// A traffic light guarding one entry to a junction. It is red until tapped.
// One tap turns it yellow, which lets exactly one car through: the first car
// that passes closes it for the cars behind, and once that car has left the
// light's zone the light turns red. Two taps within WaitToCheckDoubleTap turn
// it green, open until the next tap. The tutorial's stricter mode reacts only
// to double taps.
//
// Cars read isGreen() (whether they may pass), which can differ from the lamp
// shown: a yellow light closes after its first car while still showing yellow.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
class Animator;
class AnimatorController;
class Transform;
} // namespace Engine

namespace Korvane {

class TrafficLight : public Engine::Behaviour {
public:
    enum class State { Red = 0, Yellow = 1, Green = 2 };

    // Window after an opening tap in which a second tap is a double tap.
    static constexpr float WaitToCheckDoubleTap = 0.5f;

    // The lamps: triggers "Red", "Yellow", "Green".
    Engine::Ref<Engine::Animator> Light;
    // The pulsing marker shown while the light takes taps.
    Engine::Ref<Engine::Animator> ActiveWave;
    // Where the front of a car stopped by this light comes to rest.
    Engine::Ref<Engine::Transform> StopPosition;
    // The tutorial's tap mode: only double taps do anything.
    bool OnlyDoubleTapMode = false;
    State currentState = State::Red;
    // A tap opened the light (normal mode), or a tap waits for its partner
    // (double-tap mode).
    bool taped = false;
    // The double-tap window of the last opening tap is still open.
    bool doubleTap = false;

    // Cars may pass.
    bool isGreen() const { return _isGreen; }
    // The lamp shows green.
    bool IsGreen() const { return currentState == State::Green; }
    bool TakePlayerInput() const { return _takePlayerInput; }
    void SetProcessInput(bool value) { SetTakeInput(value); }

    void OnTapDown();
    void Activate() { SetTakeInput(true); }
    // An open light turns red with its sound; then the light stops taking taps.
    void Deactivate();
    // Swaps the lamp animations, keeping the lamp's state and its phase.
    void SetAnimationController(const Engine::AssetRef<Engine::AnimatorController>& controller);
    void SetAnimationController(std::shared_ptr<Engine::AnimatorController> controller);
    // A car left the light's zone or its leave zone: a yellow light closes.
    void OnCarPass();
    // A car left the light's zone: a yellow light turns red.
    void OnCarExitLight();

    void ToggleRed(bool playSound = true);
    void ToggleYellow();
    void ToggleGreen();

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void SetTakeInput(bool value);
    void NormalTap();
    void DoubleTapModeTap();
    void FireLamp(int32_t trigger);

    bool _isGreen = false;
    bool _takePlayerInput = true;
    // The scene's choice of tap mode, taken when the light is created.
    bool _designedDoubleTap = false;
};

} // namespace Korvane

ENGINE_ENUM_NAMES(Korvane::TrafficLight::State, {"Red", Korvane::TrafficLight::State::Red},
                  {"Yellow", Korvane::TrafficLight::State::Yellow}, {"Green", Korvane::TrafficLight::State::Green})
