/*
 * Keeps a tap-driven light in two parts: currentState is the lamp shown, while _isGreen is what
 * cars obey. Taps enter through OnTapDown, are split by tap mode and end in the Toggle methods,
 * which write _isGreen on each call but fire the lamp and the sound only when the lamp changes.
 * Car events close only a yellow light whose taped flag is set. taped and doubleTap carry the tap
 * history between calls, and a delayed helper action ends the double-tap window.
 */
#include "game/traffic/TrafficLight.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/level/Constant.h"
#include "game/sound/SoundManager.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::TrafficLight, "Korvane::TrafficLight")

namespace Korvane {
namespace {

SoundManager* Sound() { return SoundManager::Instance.Get(); }

} // namespace

void TrafficLight::Reflect(Engine::Reflector& r) {
    r.Field("Light", Light);
    r.Field("ActiveWave", ActiveWave);
    r.Field("StopPosition", StopPosition);
    // A level may ask for a light that only answers double taps.
    r.Field("OnlyDoubleTapMode", _designedDoubleTap);
}

void TrafficLight::Awake() {
    _isGreen = false;
    _takePlayerInput = true;
    // Taps read this copy, so the mode can be switched during play without changing the reflected
    // scene value.
    OnlyDoubleTapMode = _designedDoubleTap;
}

void TrafficLight::Start() {
    taped = false;
    // Something opened the light before its first frame (a script, a tap on
    // the same frame it woke): close it audibly, as any other closing.
    if (_isGreen) ToggleRed(true);
    currentState = State::Red;
}

void TrafficLight::SetTakeInput(bool value) {
    _takePlayerInput = value;
    if (Engine::Animator* wave = ActiveWave.Get()) wave->gameObject().SetActive(value);
}

void TrafficLight::Deactivate() {
    // A yellow light already closed by its first car has _isGreen false, so it stays yellow here
    // until OnCarExitLight turns it red.
    if (_isGreen) ToggleRed(true);
    SetTakeInput(false);
}

void TrafficLight::FireLamp(int32_t trigger) {
    if (Engine::Animator* lamp = Light.Get()) lamp->SetTrigger(trigger);
}

void TrafficLight::ToggleRed(bool playSound) {
    _isGreen = false;
    // Tests the lamp, not _isGreen: after OnCarPass the flag is already false, yet the yellow lamp
    // still has to change.
    if (currentState != State::Red) {
        if (Engine::Animator* lamp = Light.Get()) {
            lamp->ResetTrigger(Constant::Animations::Light_Yellow);
            lamp->ResetTrigger(Constant::Animations::Light_Green);
            lamp->ResetTrigger(Constant::Animations::Light_Red);
        }
        FireLamp(Constant::Animations::Light_Red);
        if (playSound)
            if (SoundManager* sound = Sound()) sound->OnRedLight();
    }
    currentState = State::Red;
}

void TrafficLight::ToggleYellow() {
    _isGreen = true;
    if (currentState != State::Yellow) {
        FireLamp(Constant::Animations::Light_Yellow);
        if (SoundManager* sound = Sound()) sound->OnYellowLight();
    }
    currentState = State::Yellow;
}

void TrafficLight::ToggleGreen() {
    _isGreen = true;
    if (currentState != State::Green) {
        FireLamp(Constant::Animations::Light_Green);
        if (SoundManager* sound = Sound()) sound->OnGreenLight();
    }
    currentState = State::Green;
}

void TrafficLight::OnTapDown() {
    if (!_takePlayerInput) return;
    if (OnlyDoubleTapMode) DoubleTapModeTap();
    else NormalTap();
}

// With the 0.5 second window, a tap on red gives yellow; a second tap 0.3 seconds later gives
// green, but one 0.8 seconds later gives red.
void TrafficLight::NormalTap() {
    if (currentState == State::Red) {
        taped = true;
        doubleTap = true;
        const Engine::Ref<TrafficLight> self(this);
        // The Ref is resolved when the delay ends, because the light may be gone by then.
        GameHelper::Helper::Instance()->WaitAndDo(WaitToCheckDoubleTap, [self] {
            if (TrafficLight* light = self.Get()) light->doubleTap = false;
        });
        ToggleYellow();
    } else if (doubleTap) {
        ToggleGreen();
    } else {
        taped = false;
        ToggleRed(true);
    }
}

void TrafficLight::DoubleTapModeTap() {
    if (!taped) {
        taped = true;
        doubleTap = true;
        const Engine::Ref<TrafficLight> self(this);
        GameHelper::Helper::Instance()->WaitAndDo(WaitToCheckDoubleTap, [self] {
            if (TrafficLight* light = self.Get()) {
                // Clearing taped as well makes the light forget a lone tap, so the next tap counts
                // as a first one again.
                light->taped = false;
                light->doubleTap = false;
            }
        });
    } else if (doubleTap) {
        ToggleGreen();
    } else {
        taped = false;
        ToggleRed(true);
    }
}

void TrafficLight::OnCarPass() {
    if (taped && currentState == State::Yellow) _isGreen = false;
}

void TrafficLight::OnCarExitLight() {
    if (taped && currentState == State::Yellow) {
        ToggleRed(true);
        taped = false;
    }
}

void TrafficLight::SetAnimationController(const Engine::AssetRef<Engine::AnimatorController>& controller) {
    SetAnimationController(controller.shared());
}

void TrafficLight::SetAnimationController(std::shared_ptr<Engine::AnimatorController> controller) {
    Engine::Animator* lamp = Light.Get();
    if (!lamp || !controller) return;
    // Must be read before the swap: the same state is then replayed on the new controller at the
    // same phase, so the controller needs a layer 0 state of that name.
    const Engine::AnimatorStateInfo before = lamp->GetCurrentAnimatorStateInfo(0);
    lamp->SetRuntimeAnimatorController(std::move(controller), false);
    if (before.valid()) lamp->Play(before.shortNameHash, 0, before.normalizedTime);
}

} // namespace Korvane
