#pragma once
// The page that asks the player to rate the game in the store: rate now
// (green), later (yellow) or no (red). Rating or refusing stops it for good;
// later brings it back after five more won levels.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/screens/ScreenText.h"

namespace Korvane::MainMenu {

class ScreenRateScript : public Engine::Behaviour {
public:
    Engine::Ref<ScreenText> TopText;
    Engine::Ref<ScreenText> GreenText;
    Engine::Ref<ScreenText> YellowText;
    Engine::Ref<ScreenText> RedText;
    // The app's own package name in the store (the link's "id").
    std::string applicationIdentifier = "com.korvane.traffic";

    static constexpr const char* StorePagePrefix = "market://details?id=";
    // Successes before a "later" prompt comes back.
    static constexpr int LaterCountdown = 5;

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    void ClickGreen();
    void ClickYellow();
    void ClickRed();

    // The question on two lines: what stands before its first "." and after
    // its last one, each closed with a full stop.
    static std::string TwoLineQuestion(const std::string& question);

private:
    void Hide();
};

} // namespace Korvane::MainMenu
