#include "game/progress/SaveFailureNotice.h"

#include "engine/core/Log.h"
#include "engine/platform/SaveFailures.h"
#include "helper/ui/Toast.h"
#include "text/LocalizationManager.h"

namespace Korvane::SavedData {
namespace {

// The scene's toast, when it has one (the helper's toast shows nothing
// without one; the log line is written either way).
void SceneToast(const std::string& text) { GameHelper::UI::Toast::ShowNotification(text); }

SaveFailureNotice::Toast& CurrentToast() {
    static SaveFailureNotice::Toast toast = SceneToast;
    return toast;
}

constexpr const char* FallbackText = "progress cannot be saved: {0}";

} // namespace

void SaveFailureNotice::SetToast(Toast toast) { CurrentToast() = toast ? std::move(toast) : Toast(SceneToast); }

std::string SaveFailureNotice::Text(const std::string& cause) {
    std::string text = LocalizationManager::GetMessage("SAVE_FAILED");
    // "-", "." and "?" are the lookup's answers for no language, no file, no key.
    if (text.find("{0}") == std::string::npos) text = FallbackText;
    const std::size_t at = text.find("{0}");
    return text.replace(at, 3, cause);
}

bool SaveFailureNotice::Install() {
    static const bool installed = [] {
        Engine::SaveFailures::Subscribe([](const std::string& cause) {
            Engine::Log::Error(std::string("progress cannot be saved: ") + cause);
            if (const Toast& toast = CurrentToast()) toast(Text(cause));
        });
        return true;
    }();
    return installed;
}

namespace {
const bool kInstalled = SaveFailureNotice::Install();
} // namespace

} // namespace Korvane::SavedData
