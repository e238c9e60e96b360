/*
 * Fills the rating page with localized texts and records the player's answer in the preferences.
 * Each of the three answers saves its value and then hides the page; green also opens the store.
 * The page only writes these values and does not decide when it is shown.
 */
#include "game/menus/ScreenRateScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Url.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/UIActions.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::ScreenRateScript, "Korvane::MainMenu::ScreenRateScript")
ENGINE_UI_ACTION(Korvane::MainMenu::ScreenRateScript, "ClickGreen", &Korvane::MainMenu::ScreenRateScript::ClickGreen)
ENGINE_UI_ACTION(Korvane::MainMenu::ScreenRateScript, "ClickYellow", &Korvane::MainMenu::ScreenRateScript::ClickYellow)
ENGINE_UI_ACTION(Korvane::MainMenu::ScreenRateScript, "ClickRed", &Korvane::MainMenu::ScreenRateScript::ClickRed)

namespace Korvane::MainMenu {

void ScreenRateScript::Reflect(Engine::Reflector& r) {
    r.Field("TopText", TopText);
    r.Field("GreenText", GreenText);
    r.Field("YellowText", YellowText);
    r.Field("RedText", RedText);
    r.Field("applicationIdentifier", applicationIdentifier);
}

// Anything between the first and last dot is dropped: "A.B.C" becomes "A." over "C.". A text
// without a dot is used whole on both lines, and a space after the last dot stays at the start of
// the second line.
std::string ScreenRateScript::TwoLineQuestion(const std::string& q) {
    const auto first = q.find('.');
    const auto last = q.rfind('.');
    const std::string before = first == std::string::npos ? q : q.substr(0, first);
    const std::string after = last == std::string::npos ? q : q.substr(last + 1);
    return before + ".\n" + after + ".";
}

void ScreenRateScript::Start() {
    ScreenTexts::Set(TopText.Get(), TwoLineQuestion(Korvane::LocalizationManager::GetMessage("RATE1")));
    ScreenTexts::Set(GreenText.Get(), Korvane::LocalizationManager::GetMessage("RATE2"));
    ScreenTexts::Set(YellowText.Get(), Korvane::LocalizationManager::GetMessage("RATE3"));
    ScreenTexts::Set(RedText.Get(), Korvane::LocalizationManager::GetMessage("RATE4"));
}

void ScreenRateScript::Hide() { gameObject().SetActive(false); }

void ScreenRateScript::ClickGreen() {
    Engine::Prefs::SetFloat("NeverShowRate", 1.0f);
    // Saved before the store opens, because the app then goes to the background and may be closed
    // there.
    Engine::Prefs::Save();
    Hide();
    Engine::Url::Open(StorePagePrefix + applicationIdentifier);
}

void ScreenRateScript::ClickYellow() {
    // Leaves NeverShowRate alone, so only the countdown is reset. It is an int while the flag is a
    // float; keep both types in step with the code that reads them.
    Engine::Prefs::SetInt("CountdownToShowRate", LaterCountdown);
    Engine::Prefs::Save();
    Hide();
}

// Sets the same flag as green, so the stored values do not tell a refusal from a rating.
void ScreenRateScript::ClickRed() {
    Engine::Prefs::SetFloat("NeverShowRate", 1.0f);
    Engine::Prefs::Save();
    Hide();
}

} // namespace Korvane::MainMenu
