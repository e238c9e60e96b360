#pragma once
// The scrolling list of every level of the build, in the menu scene, shown
// over the main menu. The entry at the list's centre is the selected one:
// Play starts it when it is open, Unlock opens a locked one after a
// rewarded advertisement. The screen also carries the option buttons
// (sound, vibration, theme; cloud, leaderboards and languages stay hidden),
// the language page and the stamina countdown. Showing and hiding are
// staged colour fades of every element.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"
#include "helper/Singleton.h"

namespace Engine {
class Text;
class Button;
class GameObject;
class GraphicRaycaster;
class Image;
class ScrollSnap;
}

namespace Korvane::MainMenu {

class LanguageButton;
class LevelButton;
class MainMenu;

class LevelSelectScreen : public GameHelper::Singleton<LevelSelectScreen> {
public:
    using Label = Engine::Text;
    using Picture = Engine::AssetRef<Engine::Sprite>;

    static constexpr const char* LeveDataFolderPath = "Data/LevelData/";
    // A request from another scene to show (true) or hide the screen when
    // the menu scene starts; unset: the scene's own choice.
    static inline std::optional<bool> ToShowUI;
    // The level to centre the list on when the screen next starts; -1 none.
    static inline int SelectLevelIndex = -1;
    // Where the current language stood in the language list when the page
    // last opened; -1 before that.
    static inline int LastSelectLanguageIndex = -1;

    // ---- Scene settings ----------------------------------------------------
    Engine::Ref<Engine::GraphicRaycaster> ParentRaycaster;
    bool VisibleOnStart = false;
    bool AllUnlock = false;
    Engine::Ref<Engine::Button> PlayButton;
    Engine::Ref<Engine::Button> LockButton;
    Engine::Ref<Engine::Button> SoundButton;
    Engine::Ref<Engine::Button> VibrateButton;
    Engine::Ref<Engine::Button> DarkButton;
    Engine::Ref<Engine::Button> CloudButton;
    Engine::Ref<Engine::Button> LeaderboardsButton;
    Engine::Ref<Engine::Button> LanguagesButton;
    Engine::Ref<Engine::GameObject> CountDown;
    Engine::Ref<Label> playText;
    Engine::Ref<Label> lockText;
    Engine::Ref<LevelButton> FirstButton;
    Engine::Ref<Engine::GameObject> LevelListBox;
    Engine::Ref<Engine::ScrollSnap> ScrollObject;
    // Distance between two entries of the list, and of the language page
    // (reference pixels); the copies are laid out below the first entry.
    float LevelSpacing = 170.0f;
    float LanguageSpacing = 130.0f;
    Engine::Color DullLevelButton{0.6f, 0.6f, 0.6f, 1.0f};
    Engine::Color BrightLevelButton{0.0f, 0.0f, 0.0f, 1.0f};
    float lockedOpacity = 0.6f;
    std::vector<Picture> StarsSprites;
    Engine::Ref<Engine::Image> Background;
    Engine::Ref<Engine::Image> Line;
    float BGFadeDuration = 1.0f;
    float TextFadeInWait = 1.5f;
    float TextFadeInTime = 1.0f;
    Engine::Ref<MainMenu> MainScreen;
    // Option pictures.
    Picture soundOn, soundOff, vibrateOn, vibrateOff, darkOn, darkOff, cloudOn, cloudOff, LeaderboardsOn,
        LeaderboardsOff;
    // The language page: a second snapping list, one entry per language in
    // the order of the localization's language list, made from the template.
    Engine::Ref<Engine::GameObject> LanguagesMenu;
    Engine::Ref<Engine::ScrollSnap> LanguagesScrollObject;
    Engine::Ref<LanguageButton> LanguageTemplate;
    // The language page's title and its save button's label.
    Engine::Ref<Label> languagesTitle;
    Engine::Ref<Label> saveText;

    // ---- Run-time state ----------------------------------------------------
    std::vector<Engine::Ref<LevelButton>> allButton;
    int totalLevels = 0;
    int LastUnlockedLevel = 0;
    // The screen takes input (after its fade-in).
    bool Visible = false;
    bool darkMode = false;

    // ---- Static requests ---------------------------------------------------
    static void ShowUI();
    static void HideUI();
    // `buildIndex` is the build index of the level just left.
    static void SelectLevel(int buildIndex);

    // ---- Engine calls ------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(Engine::Reflector& r) override;

    // ---- Screen ------------------------------------------------------------
    void ReconfigureButtons();
    void Show();
    void Hide(float duration);
    void SetAllToTransparent();
    // The localization key of a level's name: "Tutorial" for level 0, else
    // the location of the level's data asset.
    static std::string GetMapName(int index);
    // The entry at the list's centre.
    int SelectedIndex() const;

    // ---- Buttons -----------------------------------------------------------
    void PlayButtonDown();
    void UnlockButtonDown();
    void OnHomeDown();
    void SetLeaderboardsProgress(const std::string& leaderboardId, int progress);
    void ShowLeaderboards();

    // ---- Options -----------------------------------------------------------
    void OnSoundButtonDown();
    void SetSoundButtonSprite();
    void SetSoundButtonColor();
    void OnVibrateButtonDown();
    void SetVibrateButtonSprite();
    void SetVibrateButtonColor();
    void OnDarkModeButtonDown();
    void SetDarkModeButtonSprite();
    void SetDarkModeButtonColor();
    void OnCloudButtonDown();
    void SetCloudButtonSprite();
    void SetCloudButtonColor();
    void SetLeaderboardsButtonColor();
    void OnLanguagesButtonDown();
    void OnSaveLanguagesButtonDown();

    // Makes `code` the interface language for the rest of the run, as the
    // language page does: the languages are loaded first (the run's start
    // stores "zh"), then the choice is stored as "Language". False for a
    // code the game has no language file for.
    static bool PickLanguage(const std::string& code);

    // The display names of the languages, by code (lower case).
    const std::map<std::string, std::string>& LanguageNames() const { return _languageNames; }
    // The language page's entries, in the order of the language list.
    const std::vector<Engine::Ref<LanguageButton>>& LanguageEntries() const { return _languageEntries; }
    static const std::map<std::string, std::string>& DisplayNames();

private:
    void ConfigureLevelButton(LevelButton& entry, int index);
    static void PlaceBelow(const Engine::Component& first, Engine::Component& entry, int index, float spacing);
    void BuildLanguageEntries();
    std::vector<LevelButton*> Entries() const;
    static Engine::Image* ImageOf(const Engine::Ref<Engine::Button>& button);
    void SetButtonImageSprite(const Engine::Ref<Engine::Button>& button, const Picture& picture);
    void FadeButtonImage(const Engine::Ref<Engine::Button>& button, const Engine::Color& to, float duration);
    static void ShowButton(const Engine::Ref<Engine::Button>& button, bool shown);

    bool _preloadBackground = false;
    int _lastSelected = 0;
    bool _usingCloud = false;
    std::map<std::string, std::string> _languageNames;
    std::vector<Engine::Ref<LanguageButton>> _languageEntries;
    int _progressToken = 0;
};

} // namespace Korvane::MainMenu
