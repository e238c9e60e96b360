/*
 * Drives one entry of a level list. ChangeLevelState picks which of two images is visible and sets
 * the locked flag; the colour methods then read that flag to choose the image to paint and the
 * opacity of the dulled name. Dull, Bright and lockedOpacity are static, so entries share them,
 * and a change shows only when a name is next painted.
 */
#include "game/menus/LevelButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Image.h"
#include "helper/Helper.h"
#include "game/menus/MenuText.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::LevelButton, "Korvane::MainMenu::LevelButton")

namespace Korvane::MainMenu {

using SavedData::LevelState;

namespace {
constexpr Engine::Color ClearWhite{1.0f, 1.0f, 1.0f, 0.0f};
} // namespace

void LevelButton::Reflect(Engine::Reflector& r) {
    r.Field("CityNameText", CityNameText);
    r.Field("LockedImageComponent", LockedImageComponent);
    r.Field("StarImageComponent", StarImageComponent);
}

Engine::Graphic* LevelButton::TextGraphic() const {
    return CityNameText ? CityNameText.Get() : nullptr;
}

Engine::Image* LevelButton::ActiveImage() const {
    return locked ? LockedImageComponent.Get() : StarImageComponent.Get();
}

void LevelButton::ChangeLevelState(LevelState newState, const std::vector<Engine::AssetRef<Engine::Sprite>>& starsImages) {
    // Both images go off first, so whichever state comes in, at most one is on afterwards.
    _currentLevelState = newState;
    if (LockedImageComponent) LockedImageComponent->gameObject().SetActive(false);
    if (StarImageComponent) StarImageComponent->gameObject().SetActive(false);
    if (newState != LevelState::Locked) {
        locked = false;
        if (StarImageComponent) {
            StarImageComponent->gameObject().SetActive(true);
            // The star picture's index is the state's value less one: value 1 takes picture 0,
            // value 3 picture 2. An index outside the list leaves the sprite as it was.
            const int stars = static_cast<int>(newState) - 1;
            if (stars >= 0 && stars < static_cast<int>(starsImages.size()))
                StarImageComponent->sprite = starsImages[static_cast<size_t>(stars)];
        }
    } else {
        locked = true;
        if (LockedImageComponent) LockedImageComponent->gameObject().SetActive(true);
        if (CityNameText) MenuText::SetColor(CityNameText.Get(), GameHelper::Helper::ChangeColorAlpha(Dull, lockedOpacity));
    }
}

void LevelButton::MakeButtonDull() {
    if (CityNameText) MenuText::SetColor(CityNameText.Get(), locked ? GameHelper::Helper::ChangeColorAlpha(Dull, lockedOpacity) : Dull);
}

void LevelButton::MakeButtonBright() {
    if (CityNameText) MenuText::SetColor(CityNameText.Get(), Bright);
}

void LevelButton::SetActiveUIColor(const Engine::Color& color) {
    if (CityNameText) MenuText::SetColor(CityNameText.Get(), color);
    if (Engine::Image* image = ActiveImage()) image->color = color;
}

// White leaves a sprite's own colours untinted, so the image fades to white while the name fades
// to the dull colour.
void LevelButton::FadeIn(float duration) {
    const Engine::Color text = locked ? GameHelper::Helper::ChangeColorAlpha(Dull, lockedOpacity) : Dull;
    if (Engine::Graphic* g = TextGraphic()) GameHelper::Helper::ChangeUIColor(g, text, duration);
    if (Engine::Image* image = ActiveImage()) GameHelper::Helper::ChangeUIColor(image, Engine::Colors::White, duration);
}

// Paints the image at once and leaves the name alone; the caller colours the name with
// MakeButtonBright.
void LevelButton::FadeInSelected() {
    if (Engine::Image* image = ActiveImage()) image->color = Engine::Colors::White;
}

void LevelButton::FadeOut(float duration) {
    if (Engine::Graphic* g = TextGraphic()) GameHelper::Helper::ChangeUIColor(g, ClearWhite, duration);
    if (Engine::Image* image = ActiveImage()) GameHelper::Helper::ChangeUIColor(image, ClearWhite, duration);
}

std::string LevelButton::CityName() const { return CityNameText ? CityNameText->text : std::string(); }

void LevelButton::SetCityName(const std::string& name) {
    if (CityNameText) MenuText::Set(CityNameText.Get(), name);
}

} // namespace Korvane::MainMenu
