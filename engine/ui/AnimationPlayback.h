#pragma once
// Shows what the animators' states say: once a frame, after every Update
// and LateUpdate and before drawing, each running animator's current state
// (blended with the state it is fading into) writes its tracks to the
// objects below it: sprite frames and tints of sprite renderers (or of
// interface images), local scale, position and rotation, and whether an
// object is active.
//
// It is part of every world, headless ones too, so a test or the bot sees
// the same objects switched on and off as a player would. A disabled
// animator, or one on an inactive object, writes nothing.
//
// It lives on the interface floor because it writes to both kinds of
// drawable: the map's sprite renderers and the canvas's images.

#include <cstdint>
#include <vector>

#include "engine/core/Runtime.h"

namespace Engine {

class Animator;
class GameObject;

class AnimationPlayback : public Subsystem {
public:
    void Render() override;

    // Writes one animator's tracks now.
    static void Apply(Animator& animator);

private:
    // Where the animators sit in the world's behaviour list, as of layout
    // `_layout` of that list, and which animator sat there.
    struct KeptAnimator {
        size_t slot;
        Animator* animator;
    };
    std::vector<KeptAnimator> _animators;
    uint64_t _layout = ~uint64_t{0};
};

} // namespace Engine
