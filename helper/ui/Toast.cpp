/*
 * Shows a notice and fades it out on a coroutine. The static calls reach the scene's toast through
 * the singleton; Show brings the text to full opacity and replaces a running fade, and FadeRoutine
 * waits, lowers the alpha frame by frame and switches the text's object off.
 */
#include "helper/ui/Toast.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

ENGINE_REGISTER_TYPE(GameHelper::UI::Toast, "GameHelper::UI::Toast")

namespace GameHelper::UI {

void Toast::Reflect(Engine::Reflector& r) {
    r.Field("_text", _text);
    r.Field("FadeDuration", FadeDuration);
    r.Field("Wait", Wait);
    r.Field("IgnoreTimeScale", IgnoreTimeScale);
}

Engine::Text* Toast::TextComponent() {
    if (!_text) _text = gameObject().GetComponentInChildren<Engine::Text>(true);
    return _text.Get();
}

void Toast::Start() {
    // Hidden until asked, unless it was asked for before its first frame.
    if (!_fade) gameObject().SetActive(false);
}

void Toast::SetText(const std::string& text) {
    if (Engine::Text* t = TextComponent()) {
        t->text = text;
        t->ForceMeshUpdate();
    }
}

void Toast::ShowNotification() {
    if (Toast* toast = Instance.Get()) toast->Show();
}

void Toast::ShowNotification(const std::string& text) {
    if (Toast* toast = Instance.Get()) {
        toast->SetText(text);
        toast->Show();
    }
}

void Toast::Show() {
    gameObject().SetActive(true);
    Engine::Text* t = TextComponent();
    if (!t) return;
    // A finished fade leaves this object switched off, so activating the toast alone would not
    // bring the text back.
    t->gameObject().SetActive(true);
    t->color.a = 1.0f;
    // Two fades at once would both write the colour, so the old one ends first.
    if (_fade) StopCoroutine(_fade);
    _fade = StartCoroutine(FadeRoutine(Engine::Ref<Toast>(this)));
}

// Reads only the cached reference and never searches, so the result stays empty until something
// has filled `_text`.
std::string Toast::ShownText() const {
    const Engine::Text* t = _text.Get();
    return t && t->gameObject().activeInHierarchy() ? t->text : std::string();
}

Engine::Routine Toast::FadeRoutine(Engine::Ref<Toast> toast) {
    const bool realTime = toast->IgnoreTimeScale;
    if (realTime) co_await Engine::WaitForSecondsRealtime{toast->Wait};
    else co_await Engine::WaitForSeconds{toast->Wait};
    Engine::Text* text = toast->TextComponent();
    if (!text) co_return;
    const Engine::Color from = text->color;
    const Engine::Color to{from.r, from.g, from.b, 0.0f};
    float t = 0.0f;
    while (t < 1.0f) {
        text->color = Engine::Lerp(from, to, t);
        const float frame = realTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
        // With a `FadeDuration` of 1 and frames of 0.25 s, t runs 0, 0.25, 0.5, 0.75 and then ends
        // the loop; a duration of 0 or less ends it after one pass.
        t = toast->FadeDuration > 0.0f ? t + frame / toast->FadeDuration : 1.0f;
        co_await Engine::NextFrame{};
        // The toast or its text may be gone after a frame's wait.
        if (!toast || !toast->_text) co_return;
    }
    // The loop stops before drawing t = 1, so the last step is set here.
    text->color = to;
    text->gameObject().SetActive(false);
}

} // namespace GameHelper::UI
