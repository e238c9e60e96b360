#!/usr/bin/env python3
"""Writes assets/prefabs/ui/LevelUI.prefab.json: the interface every level
scene places once (HUD, goal page, pause and end pages, the rate prompt, the
toast), laid out for a 1080 x 1920 portrait screen.

Nothing level-specific lives here: the screens read the level's city and
goal from the level manager's data. References and button targets are
paths from the prefab's root. Run it after changing the layout:

    python3 tools/level_ui.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "prefabs", "ui", "LevelUI.prefab.json")

INK = "#1E2633"
WHITE = "#FFFFFF"
GREEN = "#3CC77A"
ORANGE = "#FF9F1C"
CORAL = "#F0775A"
SLATE = "#5B6B82"
BLUE = "#3D8BFD"


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"component": "Engine::UI::RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def fill_parent():
    return rect((0, 0), (1, 1), size=(0, 0))


def node(name, components, children=(), active=True, localized_label=True):
    components = list(components)
    # Every label is a localized one: its TSTextMesh (listed before the plain
    # text, so that what writes "a label's text" reaches it) shows the text,
    # right to left where the language reads so.
    if localized_label and any(c.get("component") == "Engine::UI::Text" for c in components):
        at = next(i for i, c in enumerate(components) if c.get("component") == "Engine::UI::Text")
        components.insert(at, {"component": "Tessel::MultiText::TSTextMesh"})
    n = {"name": name, "components": components}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def image(sprite=None, color=WHITE, raycast=True, **extra):
    c = {"component": "Engine::UI::Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = "sprites/ui/" + sprite
    c.update(extra)
    return c


def panel(color=WHITE, raycast=True):
    return image("panel_rounded", color, raycast, type="Sliced")


def text(value, size, color=INK, align="Center", bold=False, auto=True):
    c = {"component": "Engine::UI::Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False, "enableWordWrapping": True}
    if bold:
        c["fontStyle"] = "Bold"
    if auto:
        c.update({"enableAutoSizing": True, "fontSizeMin": 20, "fontSizeMax": size})
    return c


def localized(*keys):
    """A label that shows messages of the interface language when it starts."""
    return {"component": "Korvane::LocalizedText", "MessageKeys": list(keys)}


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def button(*calls, interactable=True, disabled="#C8C8C880", fade=0.1):
    return {"component": "Engine::UI::Button", "interactable": interactable,
            "colors": {"normalColor": WHITE, "pressedColor": "#D0D0D0", "disabledColor": disabled,
                       "fadeDuration": fade},
            "onClick": list(calls)}


def canvas(order, raycaster=True, override=False):
    comps = [fill_parent() if override else {"component": "Engine::UI::RectTransform"},
             {"component": "Engine::UI::Canvas", "sortingOrder": order, "overrideSorting": override}]
    if not override:
        comps.append({"component": "Engine::UI::CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                      "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5})
    if raycaster:
        comps.append({"component": "Engine::UI::GraphicRaycaster"})
    return comps


def labelled_button(name, r, color, calls, label, label_size=54, icon=None, extra=(), interactable=True):
    children = []
    if icon:
        children.append(node("Icon", [rect((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(90, 90)),
                                      image(icon, WHITE, False)]))
        children.append(node("Label", [rect((0, 0), (1, 1), pos=(50, 0), size=(-160, 0)),
                                       text(label, label_size, WHITE, bold=True)]))
    else:
        children.append(node("Label", [fill_parent(), text(label, label_size, WHITE, bold=True)]))
    return node(name, [r, panel(color), button(*calls, interactable=interactable), *extra], children)


def icon_button(name, r, color, icon, calls, extra=()):
    return node(name, [r, panel(color), button(*calls), *extra],
                [node("Icon", [rect(size=(90, 90)), image(icon, WHITE, False)])])


# ---- HUD --------------------------------------------------------------------

def hud():
    diamonds = [node(f"Diamond{i}", [rect(pos=(-405 + i * 90, 0), size=(78, 78)),
                                     image("diamond", WHITE, False),
                                     {"component": "Engine::Animator",
                                      "runtimeAnimatorController": "animations/Diamond"}])
                for i in range(10)]
    return node("HUD", [*canvas(10),
                        {"component": "Korvane::InGameUIManager", "CityName": "HUD/CityName",
                         "ProgressBar": "HUD/Bar/Fill", "DiamondsParent": "HUD/Diamonds"}], [
        node("CityName", [rect((0, 1), (1, 1), (0.5, 1), (0, -36), (-360, 80)),
                          text("City", 56, INK, bold=True)]),
        node("Bar", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -130), size=(760, 84)),
                     image("progress_frame", WHITE, False)], [
            node("Fill", [rect((0, 0), (1, 1), size=(-16, -16)),
                          image("progress_fill", WHITE, False, type="Filled", fillMethod="Horizontal",
                                fillOrigin=0, fillAmount=0),
                          {"component": "Engine::Animator", "runtimeAnimatorController": "animations/ProgressBar"}]),
        ]),
        node("Diamonds", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -236), size=(900, 80))], diamonds),
        node("Pause", [rect((1, 1), pivot=(1, 1), pos=(-36, -36), size=(130, 130)),
                       image("pause_button", WHITE, True),
                       button(call("HUD", "Korvane::InGameUIManager", "OnPauseClick")),
                       {"component": "GameHelper::UI::ClickOnBackPress"}]),
    ])


# ---- Goal page --------------------------------------------------------------

def stamina_panel(name, at):
    """The out-of-stamina panel: the points, the countdown and a video for 3."""
    return node(name, [fill_parent(), image(None, "#1E263399", True),
                       {"component": "TimeManager", "timeText": at + "/Box/Time", "powerText": at + "/Box/Points/Count",
                        "showCountDown": at + "/Box/Points", "CountDown": at + "/Box/Hint"},
                       {"component": "GameHelper::UI::HidePanel"}], [
        node("Box", [rect(size=(860, 1060)), panel(WHITE)], [
            node("Title", [rect((0, 1), (1, 1), (0.5, 1), (0, -60), (-80, 110)),
                           text("Out of stamina!", 72, CORAL, bold=True), localized("NO_STAMINA")]),
            node("Points", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -210), size=(300, 140)),
                            panel("#FFE9C2"), button(call(at, "TimeManager", "OnShowCountDownClicked"))], [
                node("Bolt", [rect((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(90, 90)),
                              image("icon_bolt", ORANGE, False)]),
                node("Count", [rect((0, 0), (1, 1), pos=(50, 0), size=(-140, 0)),
                               text("0", 80, INK, bold=True, auto=False)]),
            ]),
            node("Time", [rect((0, 1), (1, 1), (0.5, 1), (0, -380), (-120, 90)),
                          text("29:59", 56, SLATE)]),
            node("Offer", [rect((0, 1), (1, 1), (0.5, 1), (0, -480), (-120, 130)),
                           text("Watch a video to get 3 stamina points.", 44, INK), localized("STAMINA_AD")]),
            node("Hint", [rect((0, 1), (1, 1), (0.5, 1), (0, -610), (-120, 90)),
                          text("One stamina point comes back every 30 minutes.", 38, SLATE), localized("STAMINA_FULL")],
                 active=False),
            labelled_button("Watch", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 190), size=(620, 150)), GREEN,
                            [call(at, "TimeManager", "AdCallback")], "+3", 64, icon="icon_video"),
            icon_button("Close", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(130, 120)), SLATE,
                        "icon_close", [call(at, "GameHelper::UI::HidePanel", "DeActive")]),
        ]),
    ], active=False)


def goal_page():
    page = node("GoalPage", [*canvas(20),
                             {"component": "Korvane::GoalScreen", "ParentRaycaster": "GoalPage",
                              "CountryName": "GoalPage/Card/CountryName", "Goal": "GoalPage/Card/Goal",
                              "Line": "GoalPage/Card/Line", "chaosModeButton": "GoalPage/Card/Rush",
                              "chaosButtonText": "GoalPage/Card/Rush/Label",
                              "normalButtonText": "GoalPage/Card/Normal/Label",
                              "normalModeButton": "GoalPage/Card/Normal", "rateScreen": "RatePrompt",
                              "LineToCharRatio": 14, "AdPanel": "GoalPage/AdPanel"}], [
        node("Card", [rect(size=(940, 1160)), panel(WHITE)], [
            node("CountryName", [rect((0, 1), (1, 1), (0.5, 1), (0, -80), (-100, 140)),
                                 text("City", 96, INK, bold=True)]),
            node("Goal", [rect((0, 1), (1, 1), (0.5, 1), (0, -300), (-120, 180)),
                          text("Safely guide 20 cars to their destination.", 56, SLATE)]),
            node("Line", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -500), size=(1, 8)),
                          image(None, ORANGE, False)]),
            labelled_button("Normal", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 390), size=(700, 170)), GREEN,
                            [call("GoalPage", "Korvane::GoalScreen", "StartGame")], "Normal", 64,
                            icon="icon_next"),
            labelled_button("Rush", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 190), size=(700, 170)), ORANGE,
                            [call("GoalPage", "Korvane::GoalScreen", "StartRushMode")], "Rush Hour", 64,
                            icon="icon_bolt"),
            icon_button("Back", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(150, 120)), SLATE, "icon_list",
                        [call("GoalPage", "Korvane::GoalScreen", "BackToLevelSelect")],
                        extra=[{"component": "GameHelper::UI::ClickOnBackPress"}]),
        ]),
        stamina_panel("AdPanel", "GoalPage/AdPanel"),
    ])
    return page


# ---- The in-game menu: blur, pause, end screen, chaos and last pages ----------

def toggle(name, pos, icon, method):
    # The hit area takes the tap; the button inside shows the option by its
    # interactable flag (on = interactable), so a switched-off option can
    # still be switched on again.
    return node(name + "Toggle", [rect((0.5, 0), pivot=(0.5, 0), pos=pos, size=(170, 170)),
                                  image(None, "#FFFFFF00", True),
                                  button(call("Menu/Pause", "Korvane::PauseMenuUI", method))], [
        # Shown while the game is paused: the tint changes at once.
        node(name, [fill_parent(), panel(BLUE, False), button(disabled="#9AA7B8FF", fade=0)], [
            node("Icon", [rect(size=(96, 96)), image(icon, WHITE, False)])]),
    ])


def pause_page():
    pause = "Menu/Pause"
    P = "Menu/Pause/Box/"
    return node("Pause", [fill_parent(),
                          {"component": "Korvane::PauseMenuUI", "ParentRaycaster": "Menu",
                           "SoundButton": P + "SoundToggle/Sound", "ColorBlindButton": P + "ColorBlindToggle/ColorBlind",
                           "VibrateButton": P + "VibrateToggle/Vibrate", "DarkModeButton": P + "DarkModeToggle/DarkMode",
                           "pauseText": P + "Title", "continueText": P + "Continue/Label",
                           "restartText": P + "Restart/Label", "levelSelectText": P + "LevelSelect/Label",
                           "mainMenuText": P + "MainMenu/Label"}], [
        node("Box", [rect(size=(880, 1300)), panel(WHITE)], [
            node("Title", [rect((0, 1), (1, 1), (0.5, 1), (0, -70), (-100, 130)),
                           text("Paused", 90, INK, bold=True)]),
            labelled_button("Continue", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -250), size=(680, 150)), GREEN,
                            [call(pause, "Korvane::PauseMenuUI", "OnContinue")], "Continue", 60),
            labelled_button("Restart", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -430), size=(680, 150)), ORANGE,
                            [call(pause, "Korvane::PauseMenuUI", "OnRestart")], "Restart", 60),
            labelled_button("LevelSelect", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -610), size=(680, 150)), SLATE,
                            [call(pause, "Korvane::PauseMenuUI", "OnLevelSelect")], "Level Select", 60,
                            extra=[{"component": "GameHelper::UI::ClickOnBackPress"}]),
            labelled_button("MainMenu", rect((0.5, 1), pivot=(0.5, 1), pos=(0, -790), size=(680, 150)), SLATE,
                            [call(pause, "Korvane::PauseMenuUI", "OnMainMenu")], "Main Menu", 60),
            toggle("Sound", (-300, 70), "icon_sound", "OnSound"),
            toggle("ColorBlind", (-100, 70), "icon_colorblind", "OnColorBlind"),
            toggle("Vibrate", (100, 70), "icon_vibrate", "OnVibrate"),
            toggle("DarkMode", (300, 70), "icon_dark", "OnDarkMode"),
        ]),
    ], active=False)


def star(i, x, y, size):
    return node(f"Star{i}", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(x, y), size=(size, size)),
                             image("star_empty", "#FFFFFF00", False),
                             {"component": "Engine::Animator", "runtimeAnimatorController": "animations/StarNull",
                              "enabled": False}])


def end_screen():
    end = "Menu/EndScreen"
    comp = {"component": "Korvane::LevelEndScreen", "ParentRaycaster": "Menu", "Main": "Main", "EndBG": "Background",
            "SuccessBG": "sprites/ui/end_bg_success", "VIPCrashedBG": "sprites/ui/end_bg_vip",
            "FailureBG": "sprites/ui/end_bg_failure",
            "EndTitleText": "Main/Title", "InformationText": "Main/Information",
            "EndLine1": "Main/Line1", "EndLine2": "Main/Line2", "EndLine3": "Main/Line3",
            "EndTick": "Tick", "TickSuccessController": "animations/EndTickSuccess",
            "TickFailController": "animations/EndTickFail",
            "Star1": "Main/Star1", "Star2": "Main/Star2", "Star3": "Main/Star3",
            "StarSuccessController": "animations/StarSuccess",
            "RH_StarSuccessController": "animations/StarRushHourSuccess",
            "StarFailController": "animations/StarFail", "StarNullController": "animations/StarNull",
            "RushHourUnlocked": "Main/RushHour", "PlayNextButton": "Main/PlayNext",
            "EndToFadeImages": ["Main/PlayAgain/Icon", "Main/PlayNext/Icon", "Main/LevelList/Icon"],
            "playAgainLocalizedButton": "Main/PlayAgain", "playNextLocalizedButton": "Main/PlayNext",
            "chaosModeUnlocked": "Main/RushHour/Label", "AdPanel": "AdPanel"}
    for key, value in list(comp.items()):
        if key in ("component", "ParentRaycaster") or not isinstance(value, (str, list)):
            continue
        if isinstance(value, list):
            comp[key] = [end + "/" + v for v in value]
        elif not value.startswith(("sprites/", "animations/")):
            comp[key] = end + "/" + value
    return node("EndScreen", [fill_parent(), comp], [
        node("Background", [fill_parent(), image("end_bg_success", "#FFFFFF00", True)], active=False),
        node("Tick", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -300), size=(300, 300)),
                      image("tick", "#FFFFFF00", False),
                      {"component": "Engine::Animator", "runtimeAnimatorController": "animations/EndTickSuccess"}],
             active=False),
        node("Main", [fill_parent()], [
            node("Title", [rect((0, 1), (1, 1), (0.5, 1), (0, -480), (-120, 150)),
                           text("Completed!", 110, WHITE, bold=True)]),
            node("Information", [rect((0, 1), (1, 1), (0.5, 1), (0, -660), (-160, 200)),
                                 text("", 56, WHITE)]),
            star(1, -230, -740, 210), star(2, 0, -700, 250), star(3, 230, -740, 210),
            node("Line1", [rect((0, 1), (1, 1), (0.5, 1), (0, -880), (-200, 86)), text("Drivers : 0 / 0", 58, WHITE)]),
            node("Line2", [rect((0, 1), (1, 1), (0.5, 1), (0, -970), (-200, 86)), text("Angry : 0", 58, WHITE)]),
            node("Line3", [rect((0, 1), (1, 1), (0.5, 1), (0, -1060), (-200, 86)), text("Accident : 0", 58, WHITE)]),
            node("RushHour", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -1260), size=(640, 190)),
                              image("badge_rush_hour", "#FFFFFF00", True),
                              {"component": "Engine::Animator", "runtimeAnimatorController": "animations/RushHourBadge"},
                              button(call(end, "Korvane::LevelEndScreen", "OnRushHourClick"))], [
                node("Label", [rect((0, 0), (1, 1), size=(-220, -30)), text("Rush Hour unlocked!", 48, WHITE, bold=True)]),
            ], active=False),
            labelled_button("PlayAgain", rect((0.5, 0), pivot=(0.5, 0), pos=(-200, 300), size=(360, 170)), "#1E263340",
                            [call(end, "Korvane::LevelEndScreen", "PlayAgain")], "Play again", 46, icon="icon_replay"),
            labelled_button("PlayNext", rect((0.5, 0), pivot=(0.5, 0), pos=(200, 300), size=(360, 170)), "#1E263340",
                            [call(end, "Korvane::LevelEndScreen", "PlayNext")], "Play next", 46, icon="icon_next"),
            icon_button("LevelList", rect((0.5, 0), pivot=(0.5, 0), pos=(-240, 110), size=(150, 140)), "#FFFFFF40",
                        "icon_list", [call(end, "Korvane::LevelEndScreen", "OnLevelSelect")],
                        extra=[{"component": "GameHelper::UI::ClickOnBackPress"}]),
            icon_button("Stamina", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 110), size=(150, 140)), "#FFFFFF40",
                        "icon_video", [call(end + "/AdPanel", "GameObject", "SetActive", "true")]),
            icon_button("Leaderboards", rect((0.5, 0), pivot=(0.5, 0), pos=(240, 110), size=(150, 140)), "#FFFFFF40",
                        "icon_trophy", [call(end, "Korvane::LevelEndScreen", "ShowLeaderboards")]),
        ], active=False),
        node("AdPanel", [fill_parent(), image(None, "#1E263399", True), {"component": "GameHelper::UI::HidePanel"}], [
            node("Box", [rect(size=(860, 620)), panel(WHITE)], [
                node("Offer", [rect((0, 1), (1, 1), (0.5, 1), (0, -70), (-120, 200)),
                               text("Watch a video to get 3 stamina points.", 56, INK, bold=True),
                               localized("STAMINA_AD")]),
                labelled_button("Watch", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 200), size=(620, 150)), GREEN,
                                [call(end, "Korvane::LevelEndScreen", "AdCallback")], "+3", 64, icon="icon_video"),
                icon_button("Close", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(130, 120)), SLATE,
                            "icon_close", [call(end + "/AdPanel", "GameHelper::UI::HidePanel", "DeActive")]),
            ]),
        ], active=False),
    ])


def fade_page(name, order, title_text, body_text, close_call, graphics, body_key=None):
    comps = [*canvas(order, True, override=True), image(None, "#1E2633CC", True),
             {"component": "Korvane::FadeUIGroup", "FadeDuration": 1.0,
              "UIList": ["Menu/" + name + ("" if g == "." else "/" + g) for g in graphics]}]
    return node(name, comps, [
        node("Box", [rect(size=(900, 1100)), panel(WHITE)], [
            node("Title", [rect((0, 1), (1, 1), (0.5, 1), (0, -70), (-100, 140)), text(title_text, 84, ORANGE, bold=True)]),
            node("Text", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 40), (-120, -420)), text(body_text, 52, INK),
                          *([localized(body_key)] if body_key else [])]),
            icon_button("Close", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 70), size=(260, 150)), GREEN, "icon_next",
                        [close_call]),
        ]),
    ], active=False)


def menu():
    chaos = fade_page("ChaosPage", 30, "Rush Hour", "Earn 3 stars on a level to unlock its Rush Hour.",
                      call("Menu", "Korvane::InGameMenu", "HideChaosPage"),
                      [".", "Box", "Box/Title", "Box/Text", "Box/Close", "Box/Close/Icon"])
    complete = fade_page("GameComplete", 30, "", "Congratulations! You have completed every level.",
                         call("Menu", "Korvane::InGameMenu", "HideGameCompletePage"),
                         [".", "Box", "Box/Title", "Box/Text", "Box/Close", "Box/Close/Icon"], body_key="GAME_COMPLETE")
    return node("Menu", [*canvas(15),
                         {"component": "Korvane::InGameMenu", "PauseMenuParent": "Menu/Pause", "EndScreen": "Menu/EndScreen",
                          "BlurTexture": "Menu/Blur", "_blurProperty": "_Size", "BlurValue": 3,
                          "darkModeBlurColor": "#6E7891FF", "ToBlurDuration": 0.5,
                          "ChaosMode": "Menu/ChaosPage", "GameComplete": "Menu/GameComplete",
                          "chaosModeExplanationTitle": "Menu/ChaosPage/Box/Title",
                          "chaosModeExplanationText": "Menu/ChaosPage/Box/Text",
                          "levelEndClickOnBackPress": "Menu/EndScreen/Main/LevelList"}], [
        node("Blur", [fill_parent(), image(None, WHITE, False, material="materials/UI-Blur")], active=False),
        pause_page(), end_screen(), chaos, complete,
    ])


# ---- Rate prompt and toast ---------------------------------------------------

def rate_prompt():
    rate = "RatePrompt"
    answers = [("Green", "Rate now", GREEN, "ClickGreen", 330), ("Yellow", "Later", ORANGE, "ClickYellow", 170),
               ("Red", "No, thanks", CORAL, "ClickRed", 10)]
    return node("RatePrompt", [*canvas(40), image(None, "#1E263399", True),
                               {"component": "Korvane::MainMenu::ScreenRateScript", "TopText": "RatePrompt/Box/Question",
                                "GreenText": "RatePrompt/Box/Green/Label", "YellowText": "RatePrompt/Box/Yellow/Label",
                                "RedText": "RatePrompt/Box/Red/Label"}], [
        node("Box", [rect(size=(880, 980)), panel(WHITE)], [
            node("Stars", [rect((0.5, 1), pivot=(0.5, 1), pos=(0, -50), size=(420, 130))], [
                node(f"Star{i}", [rect(pos=(-140 + 140 * i, 0), size=(120, 120)), image("star_full", "#FFD54A", False)])
                for i in range(3)]),
            node("Question", [rect((0, 1), (1, 1), (0.5, 1), (0, -210), (-100, 260)),
                              text("Thank you for playing.\nPlease rate the game.", 54, INK)]),
            *[labelled_button(n, rect((0.5, 0), pivot=(0.5, 0), pos=(0, y + 40), size=(620, 140)), c,
                              [call(rate, "Korvane::MainMenu::ScreenRateScript", m)], l, 56)
              for n, l, c, m, y in answers],
        ]),
    ], active=False)


def toast():
    return node("Toast", [*canvas(50, raycaster=False),
                          {"component": "GameHelper::UI::Toast", "_text": "Toast/Box/Text", "FadeDuration": 1,
                           "Wait": 1.5, "IgnoreTimeScale": True}], [
        node("Box", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 220), size=(900, 130))], [
            # The toast writes its plain text itself.
            node("Text", [fill_parent(), text("", 48, INK)], localized_label=False),
        ]),
    ])


def level_ui():
    return {"name": "LevelUI", "components": [], "children": [hud(), menu(), goal_page(), rate_prompt(), toast()]}


if __name__ == "__main__":
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(level_ui(), f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", os.path.relpath(OUT, ROOT))
