#pragma once
// Tells the player, once per cause, that their progress cannot be saved
// ("progress cannot be saved: <reason>"), and lets play go on. The text is the
// language files' "SAVE_FAILED" message with the reason in place of "{0}",
// or the English text when the languages have no such key. It goes to the
// scene's toast (GameHelper::UI::Toast) when the scene has one, and always to
// the log.

#include <functional>
#include <string>

namespace Korvane::SavedData {

class SaveFailureNotice {
public:
    using Toast = std::function<void(const std::string& text)>;
    // Where the notice is shown instead of the scene's toast (tests); an
    // empty function restores the scene's toast.
    static void SetToast(Toast toast);

    // The player's text for `cause`.
    static std::string Text(const std::string& cause);

    // Listens to the save failures of the run (done once at start-up).
    static bool Install();
};

} // namespace Korvane::SavedData
