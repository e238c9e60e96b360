#include "game/progress/SaveFailureNotice.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/SaveFailures.h"
#include "helper/ui/Toast.h"
#include "text/LocalizationManager.h"

namespace Korvane::SavedData {
namespace {

// The scene's toast. A save that fails while a scene is still being built
// (the level manager loads the progress as it wakes) comes before the
// scene's toast exists: the notice then waits for the next scene that has
// finished loading and shows there.
struct Waiting {
    std::string text;
    const Engine::Runtime* world = nullptr;
};

Waiting& WaitingNotice() {
    static Waiting waiting;
    return waiting;
}

void SceneToast(const std::string& text) {
    if (GameHelper::UI::Toast::Instance) {
        GameHelper::UI::Toast::ShowNotification(text);
        return;
    }
    Waiting& waiting = WaitingNotice();
    waiting.text = text;
    if (!Engine::Runtime::HasCurrent() || waiting.world == &Engine::Runtime::Current()) return;
    waiting.world = &Engine::Runtime::Current();
    Engine::SceneManager::sceneLoaded().Subscribe([](Engine::Scene&) {
        Waiting& w = WaitingNotice();
        if (w.text.empty() || !GameHelper::UI::Toast::Instance) return;
        GameHelper::UI::Toast::ShowNotification(w.text);
        w.text.clear();
    });
}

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
