/*
 * Builds a tip's text, fits the panel's width to it and keeps both as visible as the sprite being
 * faded. SetMessage handles text and size, while Update handles alpha alone, so changing the tip
 * does not by itself show or hide it.
 */
#include "game/tutorial/TutorialTips.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "text/TSTextMesh.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::Tutorial::TutorialTips, "Korvane::Tutorial::TutorialTips")

namespace Korvane::Tutorial {

void TutorialTips::Reflect(Engine::Reflector& r) {
    r.Field("message", message);
    r.Field("legacySpriteRenderer", legacySpriteRenderer);
}

void TutorialTips::Start() { thisSpriteRenderer = GetComponent<Engine::SpriteRenderer>(); }

void TutorialTips::Update() {
    const Engine::SpriteRenderer* legacy = legacySpriteRenderer.Get();
    if (!legacy) return;
    const float alpha = legacy->color.a;
    if (Tessel::MultiText::TSTextMesh* text = message.Get()) {
        // Only alpha is replaced, so the text keeps its own tint.
        Engine::Color c = text->color();
        c.a = alpha;
        text->SetColor(c);
    }
    if (Engine::SpriteRenderer* panel = thisSpriteRenderer.Get()) panel->color.a = alpha;
}

const char* TutorialTips::HighlightColor(int n) {
    switch (n) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 8: return WarningColor;
        default: return HintColor;
    }
}

std::string TutorialTips::Compose(int n) {
    const std::string stem = "TUT_" + std::to_string(n);
    return LocalizationManager::GetMessage(stem + "A") + "<color=" + HighlightColor(n) + ">" +
           LocalizationManager::GetMessage(stem + "B") + "</color>" + LocalizationManager::GetMessage(stem + "C");
}

int TutorialTips::CharacterCount(const std::string& text) {
    // Characters, not bytes: a Chinese tip is as long as it reads.
    int count = 0;
    // UTF-8 continuation bytes have 10 as their top two bits and are skipped: a three-byte Chinese
    // character adds 1, not 3.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void TutorialTips::SetMessage(int index) {
    _text = Compose(index + 1);
    if (Tessel::MultiText::TSTextMesh* text = message.Get()) text->SetText(_text);
    // The colour tags take 15 and 8 characters, so 40 readable ones count as 63 and give a width
    // scale of 63 x 0.042 = 2.646.
    SelfScale(CharacterCount(_text));
}

void TutorialTips::SelfScale(int charCount) {
    transform().SetLocalScale({static_cast<float>(charCount) * ScalePerCharacter, PanelHeightScale, 1.0f});
}

} // namespace Korvane::Tutorial
