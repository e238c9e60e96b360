#!/usr/bin/env python3
"""Writes the scenes of the way into the game: the entry scene's objects are
hand-kept, the logo screen and the menu scene (main menu and level list) are
made here, with the screen fader prefab. Run from the repository root:

    python3 tools/menu_scenes.py

Layout is in the canvas's reference pixels (1080 x 1920, portrait)."""
import json
import os

INK = "#2B3140"
DIM = "#9AA3B0"
ACCENT = "#7B61FF"
# Labels carry the localized text component beside the plain text.
LOCALIZED = False


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"component": "Engine::UI::RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def image(sprite=None, color="#FFFFFF", raycast=False, invert=True, **extra):
    # The menus' pictures follow the theme through their material, except
    # the coloured ones (logo, stars, stamina), which keep their colours.
    c = {"component": "Engine::UI::Image", "color": color, "raycastTarget": raycast}
    if invert:
        c["material"] = "materials/Menu-UI"
    if sprite:
        c["sprite"] = sprite
    c.update(extra)
    return c


def text(value, size=48, color=INK, align="Center", style="Normal", **extra):
    c = {"component": "Engine::UI::Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "fontStyle": style, "raycastTarget": False, "enableWordWrapping": True}
    c.update(extra)
    return c


def label(name, value, pos, size, font=48, color=INK, align="Center", style="Normal", amin=(0.5, 0.5), **extra):
    comps = [rect(pos, size, amin), text(value, font, color, align, style, **extra)]
    if LOCALIZED:
        comps.append({"component": "Tessel::MultiText::TSTextMesh"})
    return obj(name, comps)


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def button(name, pos, size, sprite, calls, color="#FFFFFF", amin=(0.5, 0.5), children=None, extra=None, active=True):
    comps = [rect(pos, size, amin), image(sprite, color, raycast=True),
             {"component": "Engine::UI::Button", "onClick": calls}]
    comps += extra or []
    return obj(name, comps, children, active)


def canvas(name, order, children, raycaster=True):
    comps = [{"component": "Engine::UI::RectTransform"}, {"component": "Engine::UI::Canvas", "sortingOrder": order},
             {"component": "Engine::UI::CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
              "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}]
    if raycaster:
        comps.append({"component": "Engine::UI::GraphicRaycaster"})
    return obj(name, comps, children)


def camera(color="#FFFFFF"):
    return obj("Main Camera", [{"component": "Engine::Camera", "orthographicSize": 10, "backgroundColor": color}]) | {
        "tag": "MainCamera", "position": [0, 0, -10]}


def dark_mode():
    return obj("Dark Mode", [{"component": "Korvane::DarkModeManager", "invertMaterial": "materials/Menu-UI",
                              "darkModeCameraColor": "#000000",
                              "textMaterials": ["materials/Text-Default"], "gameCamera": "Main Camera",
                              "blurMaterial": "materials/UI-Blur"}])


def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


# ---- The screen fader -------------------------------------------------------

FADER = canvas("Screen Fader", 1000, [
    obj("Fader", [stretch(), image("sprites/menus/fade_white", "#FFFFFF00", invert=False),
                  {"component": "GameHelper::ScreenFader", "FadeImages": [
                      "sprites/menus/fade_white", "sprites/menus/fade_purple", "sprites/menus/fade_green",
                      "sprites/menus/fade_orange", "sprites/menus/fade_black"], "fader": "Fader"}])],
    raycaster=False)

# ---- The logo screen ----------------------------------------------------------


def consent_page(with_buttons=True):
    return obj("GDPR", [stretch(), image(None, "#1C2230B0", raycast=True)], [
        obj("Panel", [rect((0, 0), (900, 1100)), image("sprites/menus/panel", "#FFFFFF")], [
            label("Title", "We respect your privacy", (0, 420), (780, 140), 56, INK, style="Bold"),
            label("Body", "", (0, 120), (780, 440), 38, INK),
            label("Agree", "", (0, -150), (780, 140), 36, DIM),
            button("Privacy Link", (0, -270), (560, 90), None,
                   [call("Logo Screen", "Korvane::LogoScreen", "OpenPrivacyPolicyLink")], "#FFFFFF00",
                   children=[label("Label", "Privacy Policy", (0, 0), (560, 90), 38, ACCENT, style="Bold")]),
            button("Accept", (0, -400), (520, 120), "sprites/menus/button_wide",
                   [call("Logo Screen", "Korvane::LogoScreen", "GDPRAccept")], ACCENT,
                   children=[label("Label", "OK", (0, 4), (520, 120), 52, "#FFFFFF", style="Bold")]),
        ])
    ])


def logo_scene():
    screen = {"component": "Korvane::LogoScreen", "Loading": "Logo Canvas/Loading",
              "text": "Logo Canvas/Loading Text", "animator": "Logo Canvas/Loading Text",
              "GDPRScreen": "Logo Canvas/GDPR", "gdprTextA": "Logo Canvas/GDPR/Panel/Title",
              "gdprTextB": "Logo Canvas/GDPR/Panel/Body", "gdprTextC": "Logo Canvas/GDPR/Panel/Agree",
              "PrivacyPolicyUrl": "https://korvane.example/privacy"}
    objects = [camera(), canvas("Logo Canvas", 0, [
        obj("Loading", [rect((0, 160), (560, 560)), image("sprites/menus/logo", invert=False)]),
        obj("Loading Text", [rect((0, -300), (900, 100)), text("", 56, INK, style="Bold"),
                             {"component": "Engine::Animator", "runtimeAnimatorController": "animations/LoadingText",
                              "enabled": False}]),
        consent_page(),
    ]), obj("Logo Screen", [screen])]
    return {"name": "Logo", "objects": objects}


# ---- The menu scene -------------------------------------------------------------

OPTION_SIZE = (120, 120)


def option(name, x, method, sprite):
    return button(name, (x, 150), OPTION_SIZE, sprite,
                  [call("Level Select Canvas/Level Select", "Korvane::MainMenu::LevelSelectScreen", method)],
                  "#000000", amin=(0.5, 0))


def level_entry():
    return obj("Level 0", [rect((0, 0), (900, 150), (0.5, 1)), {"component": "Korvane::MainMenu::LevelButton",
                                                                 "CityNameText": "Level Select Canvas/Level Select/List/Content/Level 0/Name",
                                                                 "LockedImageComponent": "Level Select Canvas/Level Select/List/Content/Level 0/Lock",
                                                                 "StarImageComponent": "Level Select Canvas/Level Select/List/Content/Level 0/Stars"}], [
        label("Name", "", (-170, 0), (540, 120), 60, INK, align="Right", style="Bold", overflowMode="Ellipsis",
              enableAutoSizing=True, fontSizeMin=30, fontSizeMax=60),
        obj("Stars", [rect((270, 0), (250, 76)), image("sprites/menus/stars_0", invert=False)]),
        obj("Lock", [rect((190, 0), (90, 90)), image("sprites/menus/lock")], active=False),
    ])


def language_entry():
    return obj("Language", [rect((0, 0), (700, 120), (0.5, 1)), {"component": "Korvane::MainMenu::LanguageButton",
                                                                 "LanguageText": "Level Select Canvas/Level Select/Languages/Panel/List/Content/Language/Name",
                                                                 "Dull": "#9AA3B0", "Bright": INK}], [
        obj("Name", [rect((0, 0), (700, 110)), text("", 56, DIM, style="Bold")]),
    ])


def snap_list(name, pos, size, content_children, spacing):
    # The first entry tops the content column; the screen lays the others
    # out below it. The list clips what passes its edges.
    for child in content_children:
        child["components"][0]["anchoredPosition"] = [0, -spacing / 2]
    return obj(name, [rect(pos, size), image(None, "#FFFFFF00", raycast=True),
                      {"component": "Engine::UI::ScrollSnap", "content": None},
                      {"component": "Engine::UI::RectMask2D"}],
               [obj("Content", [rect((0, 0), (size[0], spacing), (0.5, 1), pivot=(0.5, 1))], content_children)])


def menu_scene():
    ls = "Level Select Canvas/Level Select"
    level_list = snap_list("List", (0, 130), (1000, 1000), [level_entry()], 170)
    level_list["components"][2]["content"] = ls + "/List/Content"
    lang_list = snap_list("List", (0, 40), (800, 720), [language_entry()], 130)
    lang_list["components"][2]["content"] = ls + "/Languages/Panel/List/Content"
    select = {
        "component": "Korvane::MainMenu::LevelSelectScreen", "ParentRaycaster": "Level Select Canvas",
        "VisibleOnStart": False, "AllUnlock": False,
        "PlayButton": ls + "/Play", "LockButton": ls + "/Unlock", "SoundButton": ls + "/Options/Sound",
        "VibrateButton": ls + "/Options/Vibrate", "DarkButton": ls + "/Options/Dark", "CloudButton": ls + "/Options/Cloud",
        "LeaderboardsButton": ls + "/Options/Leaderboards", "LanguagesButton": ls + "/Options/Languages",
        "CountDown": ls + "/Stamina", "playText": ls + "/Play/Label", "lockText": ls + "/Unlock/Label",
        "FirstButton": ls + "/List/Content/Level 0", "LevelListBox": ls + "/List/Content", "ScrollObject": ls + "/List",
        "DullLevelButton": DIM, "BrightLevelButton": INK, "lockedOpacity": 0.6,
        "StarsSprites": [f"sprites/menus/stars_{n}" for n in range(7)],
        "Background": ls + "/Background", "Line": ls + "/Line", "BGFadeDuration": 1, "TextFadeInWait": 1.5,
        "TextFadeInTime": 1, "MainScreen": "Main Menu Canvas/Main Menu",
        "soundOn": "sprites/menus/sound_on", "soundOff": "sprites/menus/sound_off",
        "vibrateOn": "sprites/menus/vibrate_on", "vibrateOff": "sprites/menus/vibrate_off",
        "darkOn": "sprites/menus/dark_on", "darkOff": "sprites/menus/dark_off",
        "cloudOn": "sprites/menus/cloud_on", "cloudOff": "sprites/menus/cloud_off",
        "LeaderboardsOn": "sprites/menus/leaderboards_on", "LeaderboardsOff": "sprites/menus/leaderboards_off",
        "LanguagesMenu": ls + "/Languages", "LanguagesScrollObject": ls + "/Languages/Panel/List",
        "LanguageTemplate": ls + "/Languages/Panel/List/Content/Language",
        "languagesTitle": ls + "/Languages/Panel/Title", "saveText": ls + "/Languages/Panel/Save/Label"}
    stamina = obj("Stamina", [rect((-60, -110), (420, 110), (1, 1), pivot=(1, 0.5)),
                              {"component": "TimeManager", "timeText": ls + "/Stamina/Time",
                               "powerText": ls + "/Stamina/Points", "CountDown": ls + "/Stamina/Time",
                               "showCountDown": ls + "/Stamina"},
                              image(None, "#FFFFFF00", raycast=True),
                              {"component": "Engine::UI::Button",
                               "onClick": [call(ls + "/Stamina", "TimeManager", "OnShowCountDownClicked")]}], [
        obj("Icon", [rect((-170, 0), (90, 90)), image("sprites/menus/stamina", invert=False)]),
        obj("Points", [rect((-80, 0), (90, 90)), text("3", 60, INK, style="Bold", align="Left")]),
        obj("Time", [rect((-200, -90), (420, 70)), text("", 34, DIM, align="Right")], active=False),
    ], active=False)
    level_select = obj("Level Select", [stretch(), select], [
        obj("Background", [stretch(), image("sprites/menus/fade_white", "#FFFFFF", raycast=True)]),
        obj("Line", [rect((0, -200), (900, 8), (0.5, 1)), image("sprites/menus/line", "#D7DCE4")]),
        button("Home", (100, -110), (110, 110), "sprites/menus/home",
               [call(ls, "Korvane::MainMenu::LevelSelectScreen", "OnHomeDown")], "#000000", amin=(0, 1)),
        stamina,
        obj("Selector", [rect((0, 130), (940, 164)), image("sprites/menus/selector", "#D7DCE4")]),
        level_list,
        button("Play", (0, 440), (620, 170), "sprites/menus/button_play",
               [call(ls, "Korvane::MainMenu::LevelSelectScreen", "PlayButtonDown")], "#FFFFFF", amin=(0.5, 0),
               children=[label("Label", "", (0, 6), (600, 150), 72, "#FFFFFF", style="Bold")],
               extra=[{"component": "Korvane::MainMenu::PlayButton", "text": ls + "/Play/Label",
                       "defaultSpace": "#FFFFFF", "negativeSpace": "#FFFFFFB0"}]),
        button("Unlock", (0, 440), (620, 170), "sprites/menus/button_unlock",
               [call(ls, "Korvane::MainMenu::LevelSelectScreen", "UnlockButtonDown")], "#FFFFFF", amin=(0.5, 0),
               children=[obj("Icon", [rect((-200, 6), (90, 90)), image("sprites/menus/ad_reward")]),
                         label("Label", "", (40, 6), (420, 150), 64, "#FFFFFF", style="Bold")], active=False),
        obj("Options", [rect((0, 0), (0, 0), (0, 0), (1, 1))], [
            option("Sound", -300, "OnSoundButtonDown", "sprites/menus/sound_on"),
            option("Vibrate", -100, "OnVibrateButtonDown", "sprites/menus/vibrate_off"),
            option("Dark", 100, "OnDarkModeButtonDown", "sprites/menus/dark_off"),
            option("Languages", 300, "OnLanguagesButtonDown", "sprites/menus/languages"),
            option("Cloud", -400, "OnCloudButtonDown", "sprites/menus/cloud_off"),
            option("Leaderboards", 400, "ShowLeaderboards", "sprites/menus/leaderboards_off"),
        ]),
        obj("Languages", [stretch(), image(None, "#1C2230B0", raycast=True)], [
            obj("Panel", [rect((0, 0), (900, 1200)), image("sprites/menus/panel", "#FFFFFF")], [
                label("Title", "", (0, 500), (780, 120), 60, INK, style="Bold"),
                obj("Selector", [rect((0, 40), (760, 130)), image("sprites/menus/selector", "#D7DCE4")]),
                lang_list,
                button("Save", (0, -480), (520, 130), "sprites/menus/button_wide",
                       [call(ls, "Korvane::MainMenu::LevelSelectScreen", "OnSaveLanguagesButtonDown")], ACCENT,
                       children=[label("Label", "", (0, 4), (500, 120), 56, "#FFFFFF", style="Bold")]),
            ])
        ], active=False),
    ])
    menu = {"component": "Korvane::MainMenu::MainMenu", "ScreenFaderTemplate": "prefabs/ui/ScreenFader",
            "Cover": "Main Menu Canvas/Cover", "FadeDuration": 0.5, "playText": "Main Menu Canvas/Main Menu/Play/Label",
            "mainMenuCamera": "Main Camera"}
    title = {"component": "Korvane::MainMenu::MainMenu_TitleAnimator",
             "AllAnimators": ["Main Menu Canvas/Main Menu/Title/Word 1", "Main Menu Canvas/Main Menu/Title/Word 2",
                              "Main Menu Canvas/Main Menu/Title/Word 3"],
             "waitTimeForNextWord": 0.3, "RoadRenderer": "Main Menu Canvas/Main Menu/Title/Road",
             "RoadSprite": "sprites/menus/title_road", "RoadColorDuration": 3,
             "RoadColors": ["#C5CBD5", "#B8F0FF", "#FFD866", "#A9DD8F"]}

    def word(n, value, x, width, align):
        return obj(f"Word {n}", [rect((x, 20), (width, 200)), text(value, 150, INK, align, "Bold", enableWordWrapping=False),
                                 {"component": "Engine::Animator", "runtimeAnimatorController": "animations/TitleWord"}])

    main_menu = obj("Main Menu", [stretch(), menu], [
        obj("Title", [rect((0, -520), (1000, 400), (0.5, 1)), title], [
            obj("Road", [rect((0, -40), (980, 174)), image("sprites/menus/title_road", "#C5CBD5", invert=False)]),
            word(1, "KOR", -210, 320, "Right"), word(2, "VA", 55, 210, "Center"), word(3, "NE", 265, 210, "Left"),
        ]),
        obj("Logo", [rect((0, 60), (520, 520)), image("sprites/menus/logo", invert=False)]),
        button("Play", (0, 420), (640, 180), "sprites/menus/button_play",
               [call("Main Menu Canvas/Main Menu", "Korvane::MainMenu::MainMenu", "OnPlayDown")], "#FFFFFF", amin=(0.5, 0),
               children=[label("Label", "", (0, 6), (620, 160), 80, "#FFFFFF", style="Bold")],
               extra=[{"component": "Korvane::MainMenu::PlayButton", "text": "Main Menu Canvas/Main Menu/Play/Label",
                       "defaultSpace": "#FFFFFF", "negativeSpace": "#FFFFFFB0"}]),
        button("Sound", (-100, 110), (110, 110), "sprites/menus/sound_menu",
               [call("Main Menu Canvas/Main Menu", "Korvane::MainMenu::MainMenu", "OnSoundDown")], "#000000",
               amin=(1, 0)),
        obj("Toast", [rect((0, 250), (900, 120), (0.5, 0)), {"component": "GameHelper::UI::Toast", "Wait": 1.0,
                                                              "FadeDuration": 1.0, "IgnoreTimeScale": True}], [
            label("Text", "", (0, 0), (900, 120), 44, INK, style="Bold")]),
    ])
    objects = [
        camera(),
        obj("GameManager", [{"component": "Korvane::GameManager", "ScreenFaderTemplate": "prefabs/ui/ScreenFader",
                             "darkModeManager": "Dark Mode",
                             "DeveloperPageUrl": "https://play.google.com/store/apps/developer?id=Korvane"}]),
        {"prefab": "prefabs/sound/SoundManager"},
        dark_mode(),
        canvas("Main Menu Canvas", 0, [main_menu, obj("Cover", [stretch(), image("sprites/menus/fade_white")], active=False)]),
        canvas("Level Select Canvas", 10, [level_select]),
    ]
    return {"name": "MainMenu", "objects": objects}


if __name__ == "__main__":
    os.makedirs("assets/prefabs/ui", exist_ok=True)
    write("assets/prefabs/ui/ScreenFader.prefab.json", FADER)
    write("assets/scenes/Logo.scene.json", logo_scene())
    write("assets/scenes/MainMenu.scene.json", menu_scene())
