#pragma once
// Opening a scene the way a run of the game reaches it, for the tools that
// open one directly (the window's --level, screenshots, the bot, replays):
// the entry scene comes first and does all of its set-up (the services'
// sales channel, the bridge and its receiver, the cloud sign-in, which it
// keeps for the whole run), and the scene asked for then opens in place of
// the entry scene's own next scene.

#include <functional>
#include <string>

namespace Korvane {

class SceneStart {
public:
    static constexpr int EntryBuildIndex = 0;

    // Steps the world with `step` (one frame a call) until the scene of
    // `buildIndex` is the active one: its objects are awake and none of them
    // has had its first frame. False, with `error` set, when it did not load.
    static bool Open(int buildIndex, const std::function<void()>& step, std::string& error);
};

} // namespace Korvane
