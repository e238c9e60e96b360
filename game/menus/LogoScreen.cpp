/*
 * Holds the player on the logo while the menu scene loads behind it, then lets that scene in.
 * Start fills the labels and launches two coroutines: one enables the animator after a delay, the
 * other fades the picture in, starts the load and waits for the cloud. Update sets the consent
 * page's visibility from the stored consent, and the last wait in ShowLogo watches only that
 * visibility, so a change to Update also changes when the menu opens.
 */
#include "game/menus/LogoScreen.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Url.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIActions.h"
#include "game/progress/StoredPreferences.h"
#include "helper/Helper.h"
#include "services/cloud/CloudGames.h"
#include "text/LocalizationManager.h"
#include "game/menus/MenuText.h"

ENGINE_REGISTER_TYPE(Korvane::LogoScreen, "Korvane::LogoScreen")

namespace Korvane {

using SavedData::StoredPreferences;

void LogoScreen::Reflect(Engine::Reflector& r) {
    r.Field("Loading", Loading);
    r.Field("text", text);
    r.Field("animator", animator);
    r.Field("GDPRScreen", GDPRScreen);
    r.Field("gdprTextA", gdprTextA);
    r.Field("gdprTextB", gdprTextB);
    r.Field("gdprTextC", gdprTextC);
    r.Field("PrivacyPolicyUrl", PrivacyPolicyUrl);
}

void LogoScreen::Start() {
    if (Loading) Loading->gameObject().SetActive(false);
    if (text) MainMenu::MenuText::Set(text.Get(), LocalizationManager::GetMessage("LOADINGSCREEN"));
    StartCoroutine(ShowLogo());
    StartCoroutine(TurnOnTextLater(1.5f));
    if (gdprTextA) MainMenu::MenuText::Set(gdprTextA.Get(), LocalizationManager::GetMessage("GDPRA"));
    if (gdprTextB) MainMenu::MenuText::Set(gdprTextB.Get(), LocalizationManager::GetMessage("GDPRB"));
    if (gdprTextC) MainMenu::MenuText::Set(gdprTextC.Get(), LocalizationManager::GetMessage("GDPRC"));
    GDPRAccept();
}

void LogoScreen::Update() {
    if (GDPRScreen) GDPRScreen->SetActive(!StoredPreferences::HasGDPRConsent());
}

void LogoScreen::GDPRAccept() { StoredPreferences::StoreGDPRConsent(); }

void LogoScreen::TurnOnText() {
    if (animator) animator->SetEnabled(true);
}

void LogoScreen::OpenPrivacyPolicyLink() { Engine::Url::Open(PrivacyPolicyUrl); }

Engine::Routine LogoScreen::TurnOnTextLater(float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    TurnOnText();
}

Engine::Routine LogoScreen::ShowLogo() {
    if (Loading) {
        // _clear is white with zero alpha, so the fade to white changes only the alpha. Setting it
        // before the activation keeps the picture from flashing up at its scene colour.
        Loading->color = _clear;
        Loading->gameObject().SetActive(true);
        GameHelper::Helper::ChangeUIColor(Loading.Get(), Engine::Colors::White, 2.5f);
    }
    loadLevel = Engine::SceneManager::LoadSceneAsync(MenuSceneIndex);
    // Without this hold the menu could take over as soon as it is loaded, cutting the waits below
    // short.
    if (loadLevel) loadLevel->allowSceneActivation = false;

    // 5.0 / 0.25 gives 20 polls; after the last one the loop simply ends and the menu opens
    // without waiting longer.
    const int q = static_cast<int>(std::ceil(5.0f / waitTime));
    bool use = true;
    // A missing key counts as cloud on, and the 1 stored below makes later reads agree.
    if (Engine::Prefs::HasKey(StoredPreferences::UsingCloudKey)) {
        use = Engine::Prefs::GetInt(StoredPreferences::UsingCloudKey) != 0;
        Engine::Log::Info(std::string("Has Using Clud Key: It is- ") + (use ? "True" : "False"));
    } else {
        Engine::Log::Info("Has No UsingCloud Key!");
        Engine::Prefs::SetInt(StoredPreferences::UsingCloudKey, 1);
    }
    for (int i = 0; i < q; ++i) {
        // With the cloud switched off the first pass goes straight to the break, so no time is
        // spent here.
        if (use && !Engine::CloudGames::IsCloudLoadComplete()) {
            co_await Engine::WaitForSeconds{waitTime};
            continue;
        }
        Engine::Log::Info("OnCloudLoadComplete");
        break;
    }

    co_await Engine::NextFrame{};
    while (true) {
        // A missing page counts as closed, so a scene without one still reaches the menu.
        if (!GDPRScreen || !GDPRScreen->activeSelf()) {
            if (loadLevel) loadLevel->allowSceneActivation = true;
            co_return;
        }
        co_await Engine::NextFrame{};
    }
}

} // namespace Korvane

ENGINE_UI_ACTION(Korvane::LogoScreen, "GDPRAccept", &Korvane::LogoScreen::GDPRAccept)
ENGINE_UI_ACTION(Korvane::LogoScreen, "OpenPrivacyPolicyLink", &Korvane::LogoScreen::OpenPrivacyPolicyLink)
