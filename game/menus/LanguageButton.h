#pragma once
// One entry of the language page: the language's own name in a plain text,
// bright at the list's centre and dull elsewhere. Its colours are its own.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"
#include "game/progress/LevelState.h"

namespace Engine {
class Image;
class Text;
}

namespace Korvane::MainMenu {

class LanguageButton : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Text> LanguageText;
    Engine::Ref<Engine::Image> LockedImageComponent;
    Engine::Ref<Engine::Image> StarImageComponent;
    Engine::Color Dull{0.6f, 0.6f, 0.6f, 1.0f};
    Engine::Color Bright{0.0f, 0.0f, 0.0f, 1.0f};
    bool locked = false;
    SavedData::LevelState CurrentLevelState = SavedData::LevelState::ZeroStar;

    std::string LanguageName() const;
    void SetLanguageName(const std::string& name);

    void ChangeLevelState(SavedData::LevelState newState, const std::vector<Engine::AssetRef<Engine::Sprite>>& starsImages);
    void MakeButtonDull();
    void MakeButtonBright();
    void SetActiveUIColor(const Engine::Color& color);
    void FadeIn(float duration);
    void FadeInSelected();
    void FadeOut(float duration);

    void Reflect(Engine::Reflector& r) override;

private:
    Engine::Image* ActiveImage() const;
};

} // namespace Korvane::MainMenu
