#pragma once
// Named analytics events. No analytics service is connected: the hooks carry
// the event names a connected build sends, and record nothing.

#include <string_view>

namespace Korvane::SDK {

class Analytics {
public:
    Analytics() = delete;

    static constexpr std::string_view APP_START = "appStart";
    static constexpr std::string_view GAMEPLAY_FINISHED = "gameplayFinished";
    static constexpr std::string_view DEEP_LINK_SOURCE_OPEN = "deepLinkSourceOpened";

    static bool Initialized() { return _initialized; }

    // Starts the remote-data hook when it is not started, then counts as initialized.
    static void Init();
    static void LevelOpened(int levelNumber);
    static void AppStarted();
    static void GameplayFinished();
    static void LinkOpened();

    static void ResetForTests();

private:
    static inline bool _initialized = false;
};

} // namespace Korvane::SDK
