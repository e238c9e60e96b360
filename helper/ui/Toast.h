#pragma once
// A short notice at the bottom of the screen: the text shows fully for
// `Wait` seconds, then fades out over `FadeDuration` (real time when
// `IgnoreTimeScale`, so it also fades while the game is paused). Showing it
// again during a fade starts it afresh at full opacity.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"
#include "helper/Singleton.h"

namespace GameHelper::UI {

class Toast : public Singleton<Toast> {
public:
    // Found on the same object (or below it) when first needed.
    Engine::Ref<Engine::Text> _text;
    float FadeDuration = 1.0f;
    float Wait = 1.5f;
    bool IgnoreTimeScale = true;

    // Shows the text the toast holds / this text. Nothing without a toast
    // in the scene.
    static void ShowNotification();
    static void ShowNotification(const std::string& text);
    void SetText(const std::string& text);

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    // The text now shown (empty while hidden).
    std::string ShownText() const;

private:
    Engine::Text* TextComponent();
    void Show();
    static Engine::Routine FadeRoutine(Engine::Ref<Toast> toast);

    Engine::Coroutine _fade;
};

} // namespace GameHelper::UI
