#pragma once
// The tutorial's tip panel: composes tip n from three localized pieces
// ("TUT_" n "A", "B" and "C"), colouring the middle one with the text
// component's rich-text colour tag, and sizes the panel to the text's length.
// Every frame the tip's text and the panel follow the alpha of the sprite the
// tutorial fades (its TextRenderer), so the tip fades with it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/serialize/Reflector.h"

namespace Engine {
class SpriteRenderer;
}
namespace Tessel::MultiText {
class TSTextMesh;
}

namespace Korvane::Tutorial {

class TutorialTips : public Engine::Behaviour {
public:
    // Highlight colours of the middle piece: warnings (tips 3 to 6 and 8) and
    // the rest.
    static constexpr const char* WarningColor = "#ef3860";
    static constexpr const char* HintColor = "#0dc19e";
    // Panel width per character of the composed text (markup included).
    static constexpr float ScalePerCharacter = 0.042f;
    static constexpr float PanelHeightScale = 2.0f;

    // The tip's text.
    Engine::Ref<Tessel::MultiText::TSTextMesh> message;
    // The sprite whose alpha the tip follows (the tutorial's TextRenderer).
    Engine::Ref<Engine::SpriteRenderer> legacySpriteRenderer;
    // The panel's own sprite, found when the panel starts.
    Engine::Ref<Engine::SpriteRenderer> thisSpriteRenderer;

    // Shows tip `index` + 1.
    void SetMessage(int index);
    // The panel's local scale becomes (charCount x 0.042, 2, 1).
    void SelfScale(int charCount);

    // The highlight colour of tip n.
    static const char* HighlightColor(int n);
    // Tip n composed from the three messages.
    static std::string Compose(int n);
    // The length of a UTF-8 text in characters.
    static int CharacterCount(const std::string& text);
    // The composed text last shown, markup included.
    const std::string& Text() const { return _text; }

    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

private:
    std::string _text;
};

} // namespace Korvane::Tutorial
