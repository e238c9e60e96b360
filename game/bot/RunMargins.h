#pragma once
// How close a run came to going wrong, watched frame by frame: the least
// patience any waiting driver had left (seconds before it would have grown
// angry), and the closest two cars of different lanes came to each other
// (centre to centre, on the same road level, wrecks aside).
#include <limits>
#include <map>

namespace Korvane {
class Cars;
}

namespace Korvane::Bot {

class RunMargins {
public:
    static constexpr float Patience = 19.9f; // both waiting stages of a car

    // Once a frame, after the world has stepped.
    void Observe();
    float LeastPatienceLeft() const { return _leastPatience; }
    float ClosestApproach() const { return _closest; }

private:
    std::map<const Cars*, double> _waitingSince;
    float _leastPatience = Patience;
    float _closest = std::numeric_limits<float>::infinity();
};

} // namespace Korvane::Bot
