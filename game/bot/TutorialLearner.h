#pragma once
// The bot's learner for the tutorial: it plays the lessons the way a new
// player does, from what the screen shows. It waits until a prompt is up
// (the tip, the turning ring around the light and the light's marker that
// says it takes taps), reads which tip it is, and after a moment's reaction
// taps the light as the tip asks: once, or twice quickly for the green
// light. When a tip asks for the wreck to be cleared, it taps the wrecks.
// A prompt that is still up a while after its answer is answered again.
// Once the lessons are over the level is an ordinary one, and the caller
// plays it on.
//
// Its reaction times come from its own generator, seeded per run.

#include <cstdint>
#include <optional>
#include <random>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Korvane::Tutorial {
class TutorialManager;
}

namespace Korvane::Bot {

class TutorialLearner {
public:
    // Seconds between a prompt showing and the first tap, drawn per prompt.
    static constexpr float MinReaction = 0.35f;
    static constexpr float MaxReaction = 1.2f;
    // Between the two taps of a double tap (the light's window is 0.5 s).
    static constexpr float DoubleTapGap = 0.2f;
    // A prompt still up this long after its answer is answered again.
    static constexpr float RetryAfter = 2.0f;
    // The tip that asks for the wreck to be cleared, and the one that asks
    // for the double tap.
    static constexpr int WreckTip = 6;
    static constexpr int DoubleTapTip = 2;

    explicit TutorialLearner(uint64_t seed);

    // False when the scene has no tutorial, or its lessons are over.
    bool InLesson();
    // Once a frame while InLesson(): a screen point to tap next, or nothing.
    std::optional<Engine::Vector2> Decide(bool canTap);

    // Taps given so far (for tests and the result).
    int Taps() const { return _taps; }

private:
    bool PromptShown(const Tutorial::TutorialManager& manager) const;
    std::optional<Engine::Vector2> LightPoint(const Tutorial::TutorialManager& manager) const;
    std::optional<Engine::Vector2> WreckPoint() const;
    float DrawReaction();

    std::mt19937_64 _random;
    Engine::Ref<Tutorial::TutorialManager> _manager;
    bool _looked = false;
    // Seconds of the learner's own (unscaled) time.
    double _clock = 0.0;
    // When the current prompt was first seen; when it is answered.
    std::optional<double> _answerAt;
    int _tapsLeft = 0;
    double _nextTapAt = 0.0;
    double _lastAnswer = -1.0e9;
    std::optional<double> _wreckSeenAt;
    float _wreckReaction = 0.0f;
    int _taps = 0;
};

} // namespace Korvane::Bot
