#pragma once
// The shared settings of the localized labels: which languages read right
// to left, and the font each of them uses (at the same index). Loaded from
// the resource "Text Mesh Settings" (assets/Text Mesh Settings.asset.json):
//
//   { "type": "Tessel::MultiText::TSTextMeshSettings",
//     "RTLLanguages": ["ar"], "RTLFontAssets": ["Fonts/NotoSansArabic"] }

#include <string>
#include <vector>

#include "engine/platform/Resources.h"
#include "engine/ui/Font.h"

namespace Tessel::MultiText {

class TSTextMeshSettings : public Engine::ScriptableObject {
public:
    std::vector<std::string> RTLLanguages;
    std::vector<Engine::AssetRef<Engine::Font>> RTLFontAssets;

    static constexpr const char* ResourceName = "Text Mesh Settings";

    void Reflect(Engine::Reflector& r) override;
};

} // namespace Tessel::MultiText
