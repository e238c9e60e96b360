#pragma once
// The one place that hears when something the player would lose could not be
// written: a save file, the stored preferences, the local cloud copy. Each
// distinct cause is announced once to the listeners (the game shows it to the
// player, a command prints it and exits non-zero); the same cause again is
// only counted. Causes are short texts such as
// "/home/p/.local/share/korvane: Read-only file system", so that every file of
// one broken folder counts as one cause.

#include <functional>
#include <string>
#include <vector>

namespace Engine {

class SaveFailures {
public:
    using Listener = std::function<void(const std::string& cause)>;

    static void Report(const std::string& cause);
    // Every distinct cause of this run, first one first.
    static const std::vector<std::string>& Causes();
    static bool Any() { return !Causes().empty(); }

    static int Subscribe(Listener listener);
    static void Unsubscribe(int token);
    // Forgets the causes (a new run); listeners stay.
    static void Clear();

    // The cause text for a failure of `path` with `errorText`: the folder
    // that holds it and the system's reason.
    static std::string CauseFor(const std::string& path, const std::string& errorText);
};

} // namespace Engine
