/*
 * Turns what a tutorial level shows into taps, with at most one screen point per call of Decide.
 * InLesson has to run first, because it finds the manager that Decide reads, and without a manager
 * Decide gives nothing. Decide advances its own clock, then looks at the wreck, a pending second
 * tap and the light's prompt, in that order, and the first that applies settles the frame. Waiting
 * is done by storing times on that clock and comparing them on later frames.
 */
#include "game/bot/TutorialLearner.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/traffic/Cars.h"
#include "game/traffic/CarStatus.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/TutorialManager.h"

namespace Korvane::Bot {
namespace {

// Alpha from which a faded sprite reads as shown.
constexpr float ShownAlpha = 0.9f;

bool Shown(const Engine::SpriteRenderer* sprite) {
    return sprite && sprite->gameObject().activeInHierarchy() && sprite->color.a >= ShownAlpha;
}

std::optional<Engine::Vector2> ToScreen(const Engine::Vector3& world) {
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return std::nullopt;
    const Engine::Vector3 p = camera->WorldToScreenPoint(world);
    // The upper bounds are exclusive: on a screen 1080 wide, x = 1079.5 passes and x = 1080 gives
    // no point.
    if (p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(Engine::Screen::width()) ||
        p.y >= static_cast<float>(Engine::Screen::height()))
        return std::nullopt;
    return Engine::Vector2{p.x, p.y};
}

} // namespace

TutorialLearner::TutorialLearner(uint64_t seed) : _random(seed ^ 0x7475746f7269616cULL) {}

bool TutorialLearner::InLesson() {
    if (!_looked) {
        // Set before the search, so a scene without a manager is searched once and not on every
        // call. A learner therefore serves the scene it was first asked in.
        _looked = true;
        for (Engine::GameObject* object : Engine::SceneManager::GetActiveScene().AllObjects())
            if (auto* manager = object->GetComponent<Tutorial::TutorialManager>()) {
                _manager = manager;
                break;
            }
    }
    const Tutorial::TutorialManager* manager = _manager.Get();
    return manager && !manager->LessonsEnded();
}

float TutorialLearner::DrawReaction() {
    return std::uniform_real_distribution<float>(MinReaction, MaxReaction)(_random);
}

bool TutorialLearner::PromptShown(const Tutorial::TutorialManager& manager) const {
    // The ring around the light and the light's own marker: "tap here".
    const TrafficLight* light = manager.Light.Get();
    const Engine::Animator* marker = light ? light->ActiveWave.Get() : nullptr;
    return light && marker && marker->gameObject().activeInHierarchy() && Shown(manager.TutorialCircle.Get()) &&
           Shown(manager.TextRenderer.Get());
}

std::optional<Engine::Vector2> TutorialLearner::LightPoint(const Tutorial::TutorialManager& manager) const {
    // The finger goes on the lamps the ring surrounds.
    const TrafficLight* light = manager.Light.Get();
    if (!light) return std::nullopt;
    // Without a lamp animator the light's own position has to do.
    if (const Engine::Animator* lamp = light->Light.Get()) return ToScreen(lamp->transform().position());
    return ToScreen(light->transform().position());
}

std::optional<Engine::Vector2> TutorialLearner::WreckPoint() const {
    for (Engine::GameObject* object : Engine::SceneManager::GetActiveScene().AllObjects()) {
        if (!object->activeInHierarchy() || object->IsDestroyPending()) continue;
        const Cars* car = object->GetComponent<Cars>();
        // A wreck off the screen yields no point, and the search goes on to the next one.
        if (car && car->enabled() && car->CurrentCarStatus() == CarStatus::Damaged)
            if (const auto point = ToScreen(object->transform().position())) return point;
    }
    return std::nullopt;
}

std::optional<Engine::Vector2> TutorialLearner::Decide(bool canTap) {
    // Advanced before any return, so reaction times also run down while canTap is false. Unscaled
    // time keeps them independent of the game's time scale.
    _clock += Engine::Time::unscaledDeltaTime();
    const Tutorial::TutorialManager* manager = _manager.Get();
    if (!manager) return std::nullopt;

    // Told to clear the wreck: tap each one after a moment.
    if (manager->CurrentTip() == WreckTip && Shown(manager->TextRenderer.Get())) {
        if (const auto wreck = WreckPoint()) {
            if (!_wreckSeenAt) {
                _wreckSeenAt = _clock;
                _wreckReaction = DrawReaction();
            }
            // Seen at 10.0 with a reaction of 0.8, the wreck is tapped from 10.8 on. The reset
            // makes the next sighting draw its own reaction.
            if (canTap && _clock >= *_wreckSeenAt + _wreckReaction) {
                _wreckSeenAt.reset();
                ++_taps;
                return wreck;
            }
            // While a wreck waits for its tap, the light is left alone.
            return std::nullopt;
        }
    }

    // A double tap already begun is finished whatever the screen shows now.
    if (_tapsLeft > 0) {
        // Leaves _tapsLeft as it is, so a second tap that cannot be given yet is delayed and not
        // lost.
        if (!canTap || _clock < _nextTapAt) return std::nullopt;
        --_tapsLeft;
        _nextTapAt = _clock + DoubleTapGap;
        ++_taps;
        return LightPoint(*manager);
    }

    if (!PromptShown(*manager)) {
        _answerAt.reset();
        return std::nullopt;
    }
    if (!_answerAt) {
        // A prompt answered a moment ago that is still up is given time to
        // go before it is answered again.
        const double earliest = _lastAnswer + RetryAfter;
        // Answered at 10.0 and still up at 10.1 with a draw of 0.5, the prompt gets max(10.6,
        // 12.0) = 12.0. The far negative start value of _lastAnswer keeps the first answer from
        // being held back.
        _answerAt = std::max(_clock + DrawReaction(), earliest);
    }
    if (!canTap || _clock < *_answerAt) return std::nullopt;
    _answerAt.reset();
    _lastAnswer = _clock;
    // The tip is read at the moment of the answer. For a double tap given at 5.0, the second tap
    // is due from 5.2.
    _tapsLeft = manager->CurrentTip() == DoubleTapTip ? 1 : 0;
    _nextTapAt = _clock + DoubleTapGap;
    ++_taps;
    return LightPoint(*manager);
}

} // namespace Korvane::Bot
