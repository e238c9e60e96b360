/*
 * Shows one language entry as a text plus one of two images, the lock or the stars.
 * ChangeLevelState picks the image through `locked`, and the colour and fade methods then act on
 * that image alone. Each reference may be unset, in which case its part is skipped.
 */
#include "game/menus/LanguageButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::LanguageButton, "Korvane::MainMenu::LanguageButton")

namespace Korvane::MainMenu {

using SavedData::LevelState;

namespace {
// Alpha 0 makes this invisible, while an image that was white keeps its tint as it fades.
constexpr Engine::Color ClearWhite{1.0f, 1.0f, 1.0f, 0.0f};
} // namespace

void LanguageButton::Reflect(Engine::Reflector& r) {
    r.Field("LanguageText", LanguageText);
    r.Field("LockedImageComponent", LockedImageComponent);
    r.Field("StarImageComponent", StarImageComponent);
    r.Field("Dull", Dull);
    r.Field("Bright", Bright);
}

std::string LanguageButton::LanguageName() const { return LanguageText ? LanguageText->text : std::string(); }

void LanguageButton::SetLanguageName(const std::string& name) {
    if (LanguageText) {
        LanguageText->text = name;
        LanguageText->ForceMeshUpdate();
    }
}

// Null when the chosen reference is unset, so callers test the result.
Engine::Image* LanguageButton::ActiveImage() const {
    return locked ? LockedImageComponent.Get() : StarImageComponent.Get();
}

// Hides both images before showing one, so the picture of the previous state can't stay behind.
void LanguageButton::ChangeLevelState(LevelState newState, const std::vector<Engine::AssetRef<Engine::Sprite>>& starsImages) {
    CurrentLevelState = newState;
    if (LockedImageComponent) LockedImageComponent->gameObject().SetActive(false);
    if (StarImageComponent) StarImageComponent->gameObject().SetActive(false);
    locked = newState == LevelState::Locked;
    if (locked) {
        if (LockedImageComponent) LockedImageComponent->gameObject().SetActive(true);
        return;
    }
    if (!StarImageComponent) return;
    StarImageComponent->gameObject().SetActive(true);
    // Star sprites are indexed from 0, one below the state's number: a state of value 2 takes
    // `starsImages[1]`. A number outside the list leaves the present sprite in place.
    const int stars = static_cast<int>(newState) - 1;
    if (stars >= 0 && stars < static_cast<int>(starsImages.size()))
        StarImageComponent->sprite = starsImages[static_cast<size_t>(stars)];
}

void LanguageButton::MakeButtonDull() {
    if (LanguageText) LanguageText->color = Dull;
}

void LanguageButton::MakeButtonBright() {
    if (LanguageText) LanguageText->color = Bright;
}

void LanguageButton::SetActiveUIColor(const Engine::Color& color) {
    if (LanguageText) LanguageText->color = color;
    if (Engine::Image* image = ActiveImage()) image->color = color;
}

// The text ends at Dull, not Bright, so a selected entry needs MakeButtonBright or other handling.
void LanguageButton::FadeIn(float duration) {
    if (LanguageText) GameHelper::Helper::ChangeUIColor(LanguageText.Get(), Dull, duration);
    if (Engine::Image* image = ActiveImage()) GameHelper::Helper::ChangeUIColor(image, Engine::Colors::White, duration);
}

// Takes effect at once and leaves the text colour as it was.
void LanguageButton::FadeInSelected() {
    if (Engine::Image* image = ActiveImage()) image->color = Engine::Colors::White;
}

// The text moves toward white as well as toward transparent, so fading it back in has to restore
// its own colour.
void LanguageButton::FadeOut(float duration) {
    if (LanguageText) GameHelper::Helper::ChangeUIColor(LanguageText.Get(), ClearWhite, duration);
    if (Engine::Image* image = ActiveImage()) GameHelper::Helper::ChangeUIColor(image, ClearWhite, duration);
}

} // namespace Korvane::MainMenu
