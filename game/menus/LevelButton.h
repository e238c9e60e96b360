#pragma once
// One entry of the level list: the level's city name, and its lock or its
// stars. The entry at the list's centre is bright, the others dull; a
// locked entry's name is see-through.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"
#include "game/progress/LevelState.h"

namespace Engine {
class Text;
class Image;
class Graphic;
}

namespace Korvane::MainMenu {

class LevelButton : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Text> CityNameText;
    Engine::Ref<Engine::Image> LockedImageComponent;
    Engine::Ref<Engine::Image> StarImageComponent;
    bool locked = false;

    // Copied from the level list when it starts.
    static inline Engine::Color Dull{0.6f, 0.6f, 0.6f, 1.0f};
    static inline Engine::Color Bright{0.0f, 0.0f, 0.0f, 1.0f};
    static inline float lockedOpacity = 0.6f;

    SavedData::LevelState CurrentLevelState() const { return _currentLevelState; }

    // Shows the lock (Locked) or the star picture of the state's star count.
    void ChangeLevelState(SavedData::LevelState newState, const std::vector<Engine::AssetRef<Engine::Sprite>>& starsImages);
    void MakeButtonDull();
    void MakeButtonBright();
    void SetActiveUIColor(const Engine::Color& color);
    void FadeIn(float duration);
    void FadeInSelected();
    void FadeOut(float duration);

    std::string CityName() const;
    void SetCityName(const std::string& name);

    void Reflect(Engine::Reflector& r) override;

private:
    Engine::Graphic* TextGraphic() const;
    // The image shown for the current state.
    Engine::Image* ActiveImage() const;

    SavedData::LevelState _currentLevelState = SavedData::LevelState::Locked;
};

} // namespace Korvane::MainMenu
