#pragma once
// A label for right-to-left languages: the plain Text with the paragraph
// direction set right to left when `isRightToLeftText` is on. Shaping
// (joined Arabic letters), the display order of mixed runs (numbers and
// Latin words read left to right inside Arabic) and the rich-text tags work
// as in every Text, since tags are taken out before the text is reordered.
//
//   { "component": "Engine::UI::RTLText", "isRightToLeftText": true,
//     "fixTags": true, "farsi": false, "preserveNumbers": true,
//     "font": "Fonts/NotoSansArabic", "text": "...", "alignment": "Left" }
//
// With the direction on, the text's start is its right edge: "Left" and
// "Right" alignments trade places, so a label laid out for English starts
// at the side an Arabic reader starts from. `preserveNumbers` keeps the
// digits 0-9 as written; off, they show as Arabic-Indic digits (Persian
// digits with `farsi`). `fixTags` off reads tags in right-to-left text as
// plain characters.

#include "engine/ui/Text.h"

namespace Engine {

class RTLText : public Text {
public:
    bool isRightToLeftText = false;
    bool fixTags = true;
    bool farsi = false;
    bool preserveNumbers = false;

    void Reflect(Reflector& r) override;

protected:
    bool baseRightToLeft() const override { return isRightToLeftText; }
    bool parseTags() const override { return richText && (fixTags || !isRightToLeftText); }
    void Preprocess(RichTextResult& text) const override;
    HorizontalAlignment EffectiveHorizontal() const override;
    int layoutVariant() const override { return (fixTags ? 1 : 0) | (farsi ? 2 : 0) | (preserveNumbers ? 4 : 0); }
};

} // namespace Engine
