/*
 * Builds one snapping list of level entries and a second of languages, then runs the screen
 * through timed fades, a per-frame selection check and button handlers. Awake clones the template
 * entries and fills them from stored progress; Start relies on those entries, picks the level to
 * centre and either hides the screen or schedules Show. Show ends by setting Visible, and until
 * then Update does nothing. The snapping list holds the selection, which Update, Play and Unlock
 * ask for through SelectedIndex. ToShowUI and SelectLevelIndex are static, so a request made
 * before the screen exists waits there for Start.
 */
#include "game/menus/LevelSelectScreen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <spdlog/fmt/fmt.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/UIActions.h"
#include "game/level/GameManager.h"
#include "game/level/LevelData.h"
#include "game/level/SceneLoader.h"
#include "game/menus/LanguageButton.h"
#include "game/menus/LevelButton.h"
#include "game/menus/MainMenu.h"
#include "game/progress/GameProgress.h"
#include "game/progress/StoredPreferences.h"
#include "game/sound/SoundManager.h"
#include "helper/Helper.h"
#include "helper/sound/SoundManager.h"
#include "services/KyxSDKManager.h"
#include "text/LocalizationManager.h"
#include "game/menus/MenuText.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::LevelSelectScreen, "Korvane::MainMenu::LevelSelectScreen")

namespace Korvane::MainMenu {

using Engine::Color;
using GameHelper::Helper;
using SavedData::GameProgress;
using SavedData::LevelState;
using SavedData::StoredPreferences;
using HapticKind = Engine::Haptics::Kind;

namespace {

constexpr Color ClearWhite{1.0f, 1.0f, 1.0f, 0.0f};
// The tint of the sound and vibration buttons while their option is off; Black is the tint while
// it is on.
constexpr Color HalfBlack{0.0f, 0.0f, 0.0f, 0.5f};
constexpr Color Black{0.0f, 0.0f, 0.0f, 1.0f};

void PlayMenuSound(bool forward) {
    if (!Korvane::SoundManager::Instance) return;
    if (forward)
        Korvane::SoundManager::Instance->PlayUIForward();
    else
        Korvane::SoundManager::Instance->PlayUIBackward();
}

} // namespace

// Lists the scene settings only. Run-time state such as allButton, Visible and darkMode is left
// out, because Awake and Start fill it.
void LevelSelectScreen::Reflect(Engine::Reflector& r) {
    r.Field("ParentRaycaster", ParentRaycaster);
    r.Field("VisibleOnStart", VisibleOnStart);
    r.Field("AllUnlock", AllUnlock);
    r.Field("PlayButton", PlayButton);
    r.Field("LockButton", LockButton);
    r.Field("SoundButton", SoundButton);
    r.Field("VibrateButton", VibrateButton);
    r.Field("DarkButton", DarkButton);
    r.Field("CloudButton", CloudButton);
    r.Field("LeaderboardsButton", LeaderboardsButton);
    r.Field("LanguagesButton", LanguagesButton);
    r.Field("CountDown", CountDown);
    r.Field("playText", playText);
    r.Field("lockText", lockText);
    r.Field("FirstButton", FirstButton);
    r.Field("LevelListBox", LevelListBox);
    r.Field("ScrollObject", ScrollObject);
    r.Field("LevelSpacing", LevelSpacing);
    r.Field("LanguageSpacing", LanguageSpacing);
    r.Field("DullLevelButton", DullLevelButton);
    r.Field("BrightLevelButton", BrightLevelButton);
    r.Field("lockedOpacity", lockedOpacity);
    r.Field("StarsSprites", StarsSprites);
    r.Field("Background", Background);
    r.Field("Line", Line);
    r.Field("BGFadeDuration", BGFadeDuration);
    r.Field("TextFadeInWait", TextFadeInWait);
    r.Field("TextFadeInTime", TextFadeInTime);
    r.Field("MainScreen", MainScreen);
    r.Field("soundOn", soundOn);
    r.Field("soundOff", soundOff);
    r.Field("vibrateOn", vibrateOn);
    r.Field("vibrateOff", vibrateOff);
    r.Field("darkOn", darkOn);
    r.Field("darkOff", darkOff);
    r.Field("cloudOn", cloudOn);
    r.Field("cloudOff", cloudOff);
    r.Field("LeaderboardsOn", LeaderboardsOn);
    r.Field("LeaderboardsOff", LeaderboardsOff);
    r.Field("LanguagesMenu", LanguagesMenu);
    r.Field("LanguagesScrollObject", LanguagesScrollObject);
    r.Field("LanguageTemplate", LanguageTemplate);
    r.Field("languagesTitle", languagesTitle);
    r.Field("saveText", saveText);
}

const std::map<std::string, std::string>& LevelSelectScreen::DisplayNames() {
    // Keys must be lower case: BuildLanguageEntries lowers each code before it searches, so
    // "PT_BR" finds "pt_br".
    static const std::map<std::string, std::string> names{
        {"en", "English"},    {"pt_br", "Português (Brasil)"}, {"zh", "中文"},         {"nl", "Nederlands"},
        {"fi", "Suomalainen"}, {"fr", "Français"},              {"de", "Deutsche"},     {"id", "Indonesia"},
        {"it", "Italiano"},   {"ja", "日本人"},                 {"ko", "한국어"},       {"pt_pt", "Português"},
        {"es", "Español"},    {"ru", "русский"},               {"tr", "Türk"},         {"vi", "Tiếng Việt"},
        {"ar", "عربى"}};
    return names;
}

// ---- Static requests ----------------------------------------------------------

void LevelSelectScreen::ShowUI() {
    // The request is stored even when a screen exists, so a Start that comes later reads it too.
    // The object is activated before Show because Hide leaves it inactive.
    ToShowUI = true;
    if (Instance) {
        Instance->gameObject().SetActive(true);
        Instance->Show();
    }
}

// Only records the request for the next Start; a screen already on display is not touched.
void LevelSelectScreen::HideUI() { ToShowUI = false; }

// The build index is turned into a level index here, since Start uses the stored value directly as
// a position in the list.
void LevelSelectScreen::SelectLevel(int buildIndex) { SelectLevelIndex = SceneLoader::FromSceneToLevel(buildIndex); }

// ---- Creation and start -----------------------------------------------------------

void LevelSelectScreen::Awake() {
    // A second screen destroys itself and leaves before it builds entries or subscribes, so the
    // first one stays in charge.
    if (Instance && Instance.Get() != this) {
        Engine::Object::Destroy(&gameObject());
        return;
    }
    Init();
    _languageNames = DisplayNames();
    // The entries read the stored progress: normally the level manager has
    // loaded it already, being made before this screen.
    if (!GameProgress::StarsReceived()) GameManager::LoadData(false);

    // A negative count would become a huge size in the cast below, so it is raised to 0.
    totalLevels = std::max(0, SceneLoader::TotalLevels());
    // The slots must exist before any entry is configured, as ConfigureLevelButton stores an entry
    // only in a slot that is there. A copy that fails leaves its slot empty, which keeps slot
    // number and level index equal.
    allButton.assign(static_cast<size_t>(totalLevels), {});
    if (FirstButton && totalLevels > 0) {
        // The template itself serves as level 0, so the copies start at 1.
        ConfigureLevelButton(*FirstButton, 0);
        Engine::Transform* box = LevelListBox ? &LevelListBox->transform() : FirstButton->transform().parent();
        for (int i = 1; i < totalLevels; ++i) {
            LevelButton* copy = Engine::Instantiate(*FirstButton, box);
            if (!copy) continue;
            PlaceBelow(*FirstButton, *copy, i, LevelSpacing);
            ConfigureLevelButton(*copy, i);
        }
    }
    BuildLanguageEntries();
    // The callback holds a bare `this`, so the subscription must not outlive the screen; OnDestroy
    // ends it with this token.
    _progressToken = GameManager::ProgressReloaded.Subscribe([this] { ReconfigureButtons(); });
}

void LevelSelectScreen::OnDestroy() {
    // Token 0 means no subscription, which is the case for a duplicate that left Awake early.
    if (_progressToken) GameManager::ProgressReloaded.Unsubscribe(_progressToken);
    _progressToken = 0;
}

// Serves both the first build and each later progress reload; on a reload the last line stores the
// same entry in its slot again.
void LevelSelectScreen::ConfigureLevelButton(LevelButton& entry, int index) {
    entry.gameObject().SetName("Level " + std::to_string(index));
    entry.SetCityName(LocalizationManager::GetMessage(GetMapName(index)));
    entry.ChangeLevelState(GameProgress::GetState(index), StarsSprites);
    if (index >= 0 && index < static_cast<int>(allButton.size())) allButton[static_cast<size_t>(index)] = &entry;
}

void LevelSelectScreen::BuildLanguageEntries() {
    if (!LanguageTemplate) return;
    Engine::Transform* parent = LanguageTemplate->transform().parent();
    const auto& languages = LocalizationManager::validLanguages;
    for (size_t i = 0; i < languages.size(); ++i) {
        // As with the levels, the template becomes entry 0 and only the others are copies. The
        // entries follow validLanguages, and OnSaveLanguagesButtonDown uses the selected position
        // as an index into that same list.
        LanguageButton* entry = i == 0 ? LanguageTemplate.Get() : Engine::Instantiate(*LanguageTemplate, parent);
        if (!entry) continue;
        if (i > 0) PlaceBelow(*LanguageTemplate, *entry, static_cast<int>(i), LanguageSpacing);
        // Works on a copy, because the code's own spelling is still needed for the object's name
        // and as the label when no display name is known.
        std::string code = languages[i];
        // The parameter is unsigned char because tolower is undefined for negative character
        // values.
        std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto name = _languageNames.find(code);
        entry->gameObject().SetName("Language " + languages[i]);
        entry->SetLanguageName(name != _languageNames.end() ? name->second : languages[i]);
        _languageEntries.emplace_back(entry);
    }
}

void LevelSelectScreen::PlaceBelow(const Engine::Component& first, Engine::Component& entry, int index, float spacing) {
    const auto* from = first.GetComponent<Engine::RectTransform>();
    auto* to = entry.GetComponent<Engine::RectTransform>();
    // Without a rectangle on either side the entry stays where it was created.
    if (!from || !to) return;
    // Lower on the screen means a smaller y: with the first entry at y 0 and a spacing of 170,
    // index 3 lands at -510.
    to->anchoredPosition = from->anchoredPosition - Engine::Vector2{0.0f, spacing * static_cast<float>(index)};
}

std::string LevelSelectScreen::GetMapName(int index) {
    // Level 0 has a fixed key and needs neither a scene path nor a data asset.
    if (index == 0) return "Tutorial";
    const auto path = Engine::SceneManager::ScenePathByBuildIndex(SceneLoader::FromLevelToScene(index));
    if (!path) return {};
    std::string name = std::filesystem::path(*path).filename().string();
    // Cuts at the first dot, so a file name such as "Level12.scene" becomes "Level12".
    name = name.substr(0, name.find('.'));
    // Level scenes are numbered: "12" (or "Level12") is level data "Level12".
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
    // Nothing was walked over, so the name does not end in a digit. The warning is logged and the
    // key stays empty.
    if (digits == name.size()) {
        Engine::Log::Warning("The level scene '" + *path + "' carries no level number.");
        return {};
    }
    const std::string number = name.substr(digits);
    // Going through an integer drops leading zeros: "07" loads "Data/LevelData/Level7". When the
    // asset is not found the key is empty.
    const auto data = Engine::Resources::Load<LevelData>(fmt::format("{0}Level{1}", LeveDataFolderPath, std::stoi(number)));
    return data ? data->Location : std::string();
}

// Empty slots are left out, so a position in the result need not be a level index. Loops that need
// the index walk allButton instead.
std::vector<LevelButton*> LevelSelectScreen::Entries() const {
    std::vector<LevelButton*> out;
    for (const auto& b : allButton)
        if (b) out.push_back(b.Get());
    return out;
}

void LevelSelectScreen::Start() {
    // These labels are looked up once per start; a newly saved language reaches them through the
    // scene reload in OnSaveLanguagesButtonDown.
    if (playText) MenuText::Set(playText.Get(), LocalizationManager::GetMessage("play"));
    if (lockText) MenuText::Set(lockText.Get(), LocalizationManager::GetMessage("UnLock"));
    if (languagesTitle) MenuText::Set(languagesTitle.Get(), LocalizationManager::GetMessage("LANGUAGE"));
    if (saveText) MenuText::Set(saveText.Get(), LocalizationManager::GetMessage("SAVE"));

    std::vector<Engine::RectTransform*> elements;
    int highest = 0;
    for (size_t i = 0; i < allButton.size(); ++i) {
        if (!allButton[i]) continue;
        elements.push_back(allButton[i]->GetComponent<Engine::RectTransform>());
        // The last open level wins, even past a locked one: open, open, locked, open gives 3.
        if (allButton[i]->CurrentLevelState() != LevelState::Locked) highest = static_cast<int>(i);
    }
    // A level asked for through SelectLevel goes before the highest open one. It is reset to -1 so
    // that it counts for one start only.
    if (SelectLevelIndex != -1) {
        LastUnlockedLevel = SelectLevelIndex;
        SelectLevelIndex = -1;
    } else {
        LastUnlockedLevel = highest;
    }
    // The request may lie outside the list: with 20 levels, 25 becomes 19. The inner max keeps the
    // upper bound at 0 when there are no levels, since clamp needs its bounds in order.
    LastUnlockedLevel = std::clamp(LastUnlockedLevel, 0, std::max(0, totalLevels - 1));
    // Starting from the centred level keeps the first Update from taking it for a scroll and
    // playing the sound.
    _lastSelected = LastUnlockedLevel;
    if (ScrollObject) {
        // The list gets its elements before it is sent to one of them. It stays inactive until
        // Show turns it on.
        ScrollObject->SetElements(elements);
        ScrollObject->gameObject().SetActive(false);
        ScrollObject->startingIndex = LastUnlockedLevel;
        ScrollObject->GoToScreen(LastUnlockedLevel);
    }
    if (LanguagesScrollObject) {
        std::vector<Engine::RectTransform*> languages;
        for (const auto& e : _languageEntries)
            if (e) languages.push_back(e->GetComponent<Engine::RectTransform>());
        LanguagesScrollObject->SetElements(languages);
    }
    if (LanguagesMenu) LanguagesMenu->SetActive(false);

    // Only the pictures are set here; the tints of these buttons come with the fades in Show.
    SetSoundButtonSprite();
    darkMode = GameManager::Instance ? GameManager::Instance->darkMode : false;
    SetDarkModeButtonSprite();
    ShowButton(LeaderboardsButton, false);
    ShowButton(CloudButton, false);
    ShowButton(LanguagesButton, false);
    SetVibrateButtonSprite();

    // Awake has already painted locked names with the earlier static values, so once the scene's
    // colours are copied every entry is painted again.
    LevelButton::Dull = DullLevelButton;
    LevelButton::Bright = BrightLevelButton;
    LevelButton::lockedOpacity = lockedOpacity;
    for (LevelButton* entry : Entries()) entry->MakeButtonDull();

    // A stored request, whether true or false, overrides the scene's own setting.
    if (ToShowUI) VisibleOnStart = *ToShowUI;
    Visible = false;
    if (!VisibleOnStart) {
        Hide(0.0f);
        return;
    }
    // Must be set before the next call, which then leaves the background's alpha alone. Show sees
    // it too and brings the background up in zero time.
    _preloadBackground = true;
    SetAllToTransparent();
    // The reference is tested when the timer fires, because the screen may be gone by then. Show
    // and UnlockButtonDown guard their callbacks the same way.
    Engine::Ref<LevelSelectScreen> self(this);
    Helper::Instance()->WaitAndDo(0.01f, [self] {
        if (self) self->Show();
    });
}

void LevelSelectScreen::ReconfigureButtons() {
    for (size_t i = 0; i < allButton.size(); ++i)
        if (allButton[i]) ConfigureLevelButton(*allButton[i], static_cast<int>(i));
}

// Without a scroll list the selection is level 0.
int LevelSelectScreen::SelectedIndex() const { return ScrollObject ? ScrollObject->SelectedIndex() : 0; }

// ---- Showing and hiding -------------------------------------------------------------

Engine::Image* LevelSelectScreen::ImageOf(const Engine::Ref<Engine::Button>& button) {
    return button ? button->GetComponent<Engine::Image>() : nullptr;
}

void LevelSelectScreen::ShowButton(const Engine::Ref<Engine::Button>& button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}

void LevelSelectScreen::SetButtonImageSprite(const Engine::Ref<Engine::Button>& button, const Picture& picture) {
    if (Engine::Image* image = ImageOf(button)) image->sprite = picture;
}

void LevelSelectScreen::FadeButtonImage(const Engine::Ref<Engine::Button>& button, const Color& to, float duration) {
    if (Engine::Image* image = ImageOf(button)) Helper::ChangeUIColor(image, to, duration);
}

// On the images only the alpha is cleared and the tint stays; level entries are set to transparent
// white.
void LevelSelectScreen::SetAllToTransparent() {
    const auto clearAlpha = [](Engine::Image* image) {
        if (image) image->color.a = 0.0f;
    };
    if (!_preloadBackground) clearAlpha(Background.Get());
    clearAlpha(Line.Get());
    // The lock button is missing here and in Hide, because it is only switched on and off and
    // takes no part in the fades.
    for (const auto* b : {&PlayButton, &SoundButton, &LanguagesButton, &CloudButton, &VibrateButton, &DarkButton,
                          &LeaderboardsButton})
        clearAlpha(ImageOf(*b));
    for (LevelButton* entry : Entries()) entry->SetActiveUIColor(ClearWhite);
}

void LevelSelectScreen::Show() {
    if (Background) Helper::ChangeUIColor(Background.Get(), Engine::Colors::White, _preloadBackground ? 0.0f : BGFadeDuration);
    if (ScrollObject) {
        ScrollObject->gameObject().SetActive(true);
        // Sends the newly activated list to its own current selection, so showing the screen again
        // keeps the player's place.
        ScrollObject->GoToScreen(ScrollObject->SelectedIndex());
    }
    Engine::Ref<LevelSelectScreen> self(this);
    Helper::Instance()->WaitAndDo(TextFadeInWait, [self] {
        if (!self) return;
        LevelSelectScreen& s = *self;
        if (s.Line) Helper::ChangeUIColor(s.Line.Get(), Engine::Colors::White, s.TextFadeInTime);
        s.FadeButtonImage(s.PlayButton, Engine::Colors::White, s.TextFadeInTime);
        s.SetSoundButtonColor();
        s.SetCloudButtonColor();
        s.SetDarkModeButtonColor();
        s.SetLeaderboardsButtonColor();
        s.SetVibrateButtonColor();
        s.FadeButtonImage(s.LanguagesButton, Black, s.TextFadeInTime);
        if (s.CountDown) s.CountDown->SetActive(true);
        // Read after the wait, so a scroll made in the meantime decides which entry is bright.
        const int selected = s.SelectedIndex();
        for (size_t i = 0; i < s.allButton.size(); ++i) {
            LevelButton* entry = s.allButton[i].Get();
            if (!entry) continue;
            // The selected entry takes its final colours at once, while the others go through a
            // timed fade.
            if (static_cast<int>(i) == selected) {
                entry->MakeButtonBright();
                entry->FadeInSelected();
            } else {
                entry->MakeButtonDull();
                entry->FadeIn(s.TextFadeInTime);
            }
        }
        // Update ignores keys and selection changes until this second timer has run out.
        Helper::Instance()->WaitAndDo(s.TextFadeInTime, [self] {
            if (self) self->Visible = true;
        });
    });
    // Reached before the delayed part runs. The flag covers one showing only, so a later Show
    // fades the background over BGFadeDuration.
    _preloadBackground = false;
}

void LevelSelectScreen::Hide(float duration) {
    if (ScrollObject) ScrollObject->gameObject().SetActive(false);
    Engine::Ref<Engine::GameObject> object(&gameObject());
    // The object is switched off just after the fades end: Hide(0.5) does so after 0.51 seconds.
    // Doing it at once would cut the fades short.
    Helper::Instance()->WaitAndDo(duration + 0.01f, [object] {
        if (object) object->SetActive(false);
    });
    if (LanguagesMenu) LanguagesMenu->SetActive(false);
    if (Background) Helper::ChangeUIColor(Background.Get(), ClearWhite, duration);
    // The line goes faster than the rest, in 0.1 seconds at most; a duration of 0 stays 0.
    if (Line) Helper::ChangeUIColor(Line.Get(), ClearWhite, std::min(0.1f, duration));
    for (const auto* b : {&PlayButton, &SoundButton, &CloudButton, &LanguagesButton, &VibrateButton, &DarkButton,
                          &LeaderboardsButton})
        FadeButtonImage(*b, ClearWhite, duration);
    for (LevelButton* entry : Entries()) entry->FadeOut(duration);
    // Tests whether a request is present, not whether it is true. A stored request becomes false,
    // so the next start stays hidden unless ShowUI is called again; an unset one keeps leaving the
    // choice to the scene.
    if (ToShowUI) ToShowUI = false;
}

// ---- Every frame ------------------------------------------------------------------

void LevelSelectScreen::Update() {
    if (!Visible) return;
    // The raycaster also marks that the screen is being left: it is disabled here and in
    // PlayButtonDown, so a second Escape, or one after Play, does not start another load.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape) && ParentRaycaster && ParentRaycaster->enabled()) {
        ParentRaycaster->SetEnabled(false);
        if (GameManager::Instance) GameManager::Instance->LoadMainMenuAsynced();
    }
    const int s = SelectedIndex();
    // The names are painted again on every frame, so the bright one follows the list while it
    // scrolls.
    for (size_t i = 0; i < allButton.size(); ++i) {
        if (!allButton[i]) continue;
        if (static_cast<int>(i) == s)
            allButton[i]->MakeButtonBright();
        else
            allButton[i]->MakeButtonDull();
    }
    // Sound and haptic come once per change: moving from 3 to 4 gives one of each, and resting on
    // 4 gives none.
    if (s != _lastSelected) {
        if (MainScreen) SoundManager::PlaySound(MainScreen->ScrollValueChangeSFX);
        SoundManager::Haptic(HapticKind::LightImpact);
        _lastSelected = s;
    }
    // An index out of range or an empty slot counts as not locked, which leads to the Play button.
    const bool locked = s >= 0 && s < static_cast<int>(allButton.size()) && allButton[static_cast<size_t>(s)] &&
                        allButton[static_cast<size_t>(s)]->CurrentLevelState() == LevelState::Locked;
    // The two conditions are exact opposites, so one of the two buttons is shown and the other
    // hidden.
    ShowButton(PlayButton, AllUnlock || !locked);
    ShowButton(LockButton, !AllUnlock && locked);
}

// ---- Buttons ----------------------------------------------------------------------

void LevelSelectScreen::PlayButtonDown() {
    PlayMenuSound(true);
    const int l = SelectedIndex();
    // Asks the stored progress rather than the state kept in the entry.
    if (AllUnlock || GameProgress::LevelUnlocked(l)) {
        // The tutorial's switch shows the light cover.
        if (l == 0 && GameManager::Instance) GameManager::Instance->darkMode = false;
        GameManager::LoadLevelAsynced(l);
        // Input goes off while the level loads, so a second tap cannot start another load.
        if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    } else {
        ShowButton(PlayButton, false);
    }
    SoundManager::Haptic(HapticKind::Selection);
}

void LevelSelectScreen::UnlockButtonDown() {
    PlayMenuSound(true);
    // The level is fixed at the press, so scrolling before the reward arrives does not change
    // which one is opened.
    const int c = SelectedIndex();
    Engine::Ref<LevelSelectScreen> self(this);
    KyxSDK::KyxSDKManager::ShowReward([c, self] {
        // Progress is written before the screen is checked, so the reward counts even when the
        // screen has gone in the meantime.
        GameProgress::SetStar(c, 0, true);
        if (!self) return;
        ShowButton(self->LockButton, false);
        // The entries keep their own copy of the state; refreshing them lets Update offer Play for
        // the opened level.
        self->ReconfigureButtons();
    });
    SoundManager::Haptic(HapticKind::Selection);
}

void LevelSelectScreen::OnHomeDown() {
    PlayMenuSound(false);
    // The main menu is shown without waiting for this fade, so the two overlap for half a second.
    Hide(0.5f);
    if (MainScreen) MainScreen->Show();
    SoundManager::Haptic(HapticKind::Selection);
}

void LevelSelectScreen::SetLeaderboardsProgress(const std::string& leaderboardId, int progress) {
    KyxSDK::KyxSDKManager::SetLeaderboardsProgress(leaderboardId, progress);
}

void LevelSelectScreen::ShowLeaderboards() { KyxSDK::KyxSDKManager::ShowLeaderboards(); }

// ---- Options ----------------------------------------------------------------------

void LevelSelectScreen::OnSoundButtonDown() {
    // The mute state flips first because both setters below read it back.
    SoundManager::SetMuted(!SoundManager::Muted());
    SetSoundButtonSprite();
    SetSoundButtonColor();
    SoundManager::Haptic(HapticKind::Selection);
}

void LevelSelectScreen::SetSoundButtonSprite() { SetButtonImageSprite(SoundButton, SoundManager::Muted() ? soundOff : soundOn); }

void LevelSelectScreen::SetSoundButtonColor() {
    FadeButtonImage(SoundButton, SoundManager::Muted() ? HalfBlack : Black, TextFadeInTime);
}

void LevelSelectScreen::OnVibrateButtonDown() {
    // This is the helper library's sound manager, a different class from the game's own
    // SoundManager, which plays the haptic at the end.
    auto* registry = GameHelper::Sound::SoundManager::Instance();
    const bool on = !registry->Vibrate();
    registry->SetVibrate(on);
    // The running value and the stored preference are written together, so they agree.
    StoredPreferences::WriteVibrate(on);
    SetVibrateButtonSprite();
    SetVibrateButtonColor();
    SoundManager::Haptic(HapticKind::Selection);
}

void LevelSelectScreen::SetVibrateButtonSprite() {
    SetButtonImageSprite(VibrateButton, GameHelper::Sound::SoundManager::Instance()->Vibrate() ? vibrateOn : vibrateOff);
}

void LevelSelectScreen::SetVibrateButtonColor() {
    FadeButtonImage(VibrateButton, GameHelper::Sound::SoundManager::Instance()->Vibrate() ? Black : HalfBlack,
                    TextFadeInTime);
}

void LevelSelectScreen::OnDarkModeButtonDown() {
    // Without a game manager the press does nothing, as the theme belongs to it.
    if (!GameManager::Instance) return;
    GameManager::Instance->ToggleDarkMode(false);
    // The local copy is read back after the toggle rather than flipped here, so the picture
    // follows the manager. The tint needs no update, being black in both themes.
    darkMode = GameManager::Instance->darkMode;
    SetDarkModeButtonSprite();
}

void LevelSelectScreen::SetDarkModeButtonSprite() { SetButtonImageSprite(DarkButton, darkMode ? darkOn : darkOff); }

void LevelSelectScreen::SetDarkModeButtonColor() { FadeButtonImage(DarkButton, Black, TextFadeInTime); }

void LevelSelectScreen::OnCloudButtonDown() {
    // This flag lives only in the screen object and starts as false each time the screen is made.
    _usingCloud = !_usingCloud;
    if (GameManager::Instance) GameManager::Instance->TurnOnOffCloud(_usingCloud);
    PlayMenuSound(false);
    SoundManager::Haptic(HapticKind::Selection);
}

void LevelSelectScreen::SetCloudButtonSprite() { SetButtonImageSprite(CloudButton, _usingCloud ? cloudOn : cloudOff); }

void LevelSelectScreen::SetCloudButtonColor() { FadeButtonImage(CloudButton, Black, TextFadeInTime); }

void LevelSelectScreen::SetLeaderboardsButtonColor() { FadeButtonImage(LeaderboardsButton, Black, TextFadeInTime); }

void LevelSelectScreen::OnLanguagesButtonDown() {
    // A press while the page is already open is ignored, so the list does not jump back to the
    // current language.
    if (!LanguagesMenu || LanguagesMenu->activeSelf()) return;
    const auto& languages = LocalizationManager::validLanguages;
    const auto it = std::find(languages.begin(), languages.end(), LocalizationManager::userLanguage);
    // A language missing from the list is kept as -1, and the page then opens at entry 0.
    LastSelectLanguageIndex = it == languages.end() ? -1 : static_cast<int>(it - languages.begin());
    // The starting index is set while the page is still inactive, and the list is sent to the
    // entry once the page is on.
    if (LanguagesScrollObject) LanguagesScrollObject->startingIndex = std::max(0, LastSelectLanguageIndex);
    LanguagesMenu->SetActive(true);
    if (LanguagesScrollObject) LanguagesScrollObject->GoToScreen(std::max(0, LastSelectLanguageIndex));
    SoundManager::Haptic(HapticKind::Selection);
}

bool LevelSelectScreen::PickLanguage(const std::string& code) {
    // The returned text is dropped; the call matters for its side effect and has to come before
    // the check and the assignment below.
    LocalizationManager::GetMessage("PLAY"); // the start-up runs first
    // An unknown code changes neither the current language nor the stored one.
    if (!LocalizationManager::HasLanguage(code)) {
        Engine::Log::Warning("No language file for '" + code + "'; the language stays " + LocalizationManager::userLanguage);
        return false;
    }
    LocalizationManager::userLanguage = code;
    StoredPreferences::WriteLanguage(code);
    return true;
}

void LevelSelectScreen::OnSaveLanguagesButtonDown() {
    const auto& languages = LocalizationManager::validLanguages;
    // Without a scroll list this is -1, which fails the range check: no language is picked, but
    // the page still closes and the scene reloads.
    const int selected = LanguagesScrollObject ? LanguagesScrollObject->SelectedIndex() : -1;
    if (selected >= 0 && selected < static_cast<int>(languages.size()))
        PickLanguage(languages[static_cast<size_t>(selected)]);
    if (LanguagesMenu) LanguagesMenu->SetActive(false);
    // Every text is asked for again in the new language.
    Engine::SceneManager::LoadScene(Engine::SceneManager::GetActiveScene().name());
    SoundManager::Haptic(HapticKind::Selection);
}

} // namespace Korvane::MainMenu

// Ties each handler to the name given as a string. All the handlers listed take no arguments;
// SetLeaderboardsProgress needs two and is not among them.
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "PlayButtonDown", &Korvane::MainMenu::LevelSelectScreen::PlayButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "UnlockButtonDown", &Korvane::MainMenu::LevelSelectScreen::UnlockButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnHomeDown", &Korvane::MainMenu::LevelSelectScreen::OnHomeDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnSoundButtonDown", &Korvane::MainMenu::LevelSelectScreen::OnSoundButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnVibrateButtonDown", &Korvane::MainMenu::LevelSelectScreen::OnVibrateButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnDarkModeButtonDown", &Korvane::MainMenu::LevelSelectScreen::OnDarkModeButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnCloudButtonDown", &Korvane::MainMenu::LevelSelectScreen::OnCloudButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "ShowLeaderboards", &Korvane::MainMenu::LevelSelectScreen::ShowLeaderboards)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnLanguagesButtonDown", &Korvane::MainMenu::LevelSelectScreen::OnLanguagesButtonDown)
ENGINE_UI_ACTION(Korvane::MainMenu::LevelSelectScreen, "OnSaveLanguagesButtonDown", &Korvane::MainMenu::LevelSelectScreen::OnSaveLanguagesButtonDown)
