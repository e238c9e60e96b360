#pragma once
// The localized label. It sits beside a plain Text and stands between the
// game and it: screens write `text` and `color` through it, and it decides
// whether the plain Text or a right-to-left twin shows them.
//
//   { "component": "Tessel::MultiText::TSTextMesh", "TextComponent": "Menu/Title",
//     "Invertable": true }
//
// When the interface language is one of the settings' right-to-left
// languages ("ar"), the label builds once, when it is created, a twin: a new
// object with the label's name beside it (the label's own object is renamed
// "_" + name), carrying an RTLText with every setting of the plain Text,
// the language's font and the same rectangle; the plain Text is switched
// off. From then on the twin shows the text.
//
// Every property reads from the twin if there is one (on or off), else from
// the plain Text; it writes to the plain Text if that is on, else to the twin
// if that exists and is on, else nowhere.
//
// Its "text" is also a reflected field, so code that sets any label's text
// by field name (KyxSDK::TextLabel) reaches the right text through it.
//
// `Invertable` false gives the text a material of its own with "_Inverted"
// held at 0, so the dark theme leaves its colours alone.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/ui/Font.h"
#include "engine/ui/RTLText.h"
#include "engine/ui/Text.h"
#include "text/DarkModeManager.h"
#include "text/TSTextMeshSettings.h"

namespace Tessel::MultiText {

class TSTextMesh : public Engine::Behaviour, public Korvane::DarkModeManager::RefreshableText {
public:
    Engine::Ref<Engine::Text> TextComponent;
    Engine::Ref<Engine::RTLText> RTLTextComponent;
    Engine::AssetRef<TSTextMeshSettings> Settings;
    std::string UserLanguage = "en";
    bool Invertable = true;

    static constexpr const char* LogTag = "[TSTextMesh] ";

    std::string text() const;
    void SetText(const std::string& value);
    Engine::Color color() const;
    void SetColor(Engine::Color value);
    std::shared_ptr<Engine::Font> font() const;
    void SetFont(const Engine::AssetRef<Engine::Font>& value);
    float fontSize() const;
    void SetFontSize(float value);
    bool enableAutoSizing() const;
    void SetEnableAutoSizing(bool value);
    Engine::Text::FontStyle fontStyle() const;
    void SetFontStyle(Engine::Text::FontStyle value);
    std::shared_ptr<Engine::Material> fontMaterial() const;
    void SetFontMaterial(std::shared_ptr<Engine::Material> value);
    std::vector<std::shared_ptr<Engine::Material>> fontMaterials() const;
    void SetFontMaterials(const std::vector<std::shared_ptr<Engine::Material>>& value);
    Engine::Text::TextGradient colorGradient() const;
    void SetColorGradient(Engine::Text::TextGradient value);
    // Our texts keep their gradient in the text itself; the preset is the
    // gradient with the vertex-gradient switch.
    bool colorGradientPreset() const;
    void SetColorGradientPreset(bool value);
    Engine::Text::TextAlignment alignment() const;
    void SetAlignment(Engine::Text::TextAlignment value);
    bool enableWordWrapping() const;
    void SetEnableWordWrapping(bool value);
    Engine::TextOverflowMode overflowMode() const;
    void SetOverflowMode(Engine::TextOverflowMode value);
    // The twin if there is one, else the plain text (what fades act on).
    Engine::Graphic* GetMaskableGraphic() const;

    // Runs the creation steps (settings, twin, material) once; Awake calls
    // it, and so does the first property used before the object woke.
    void EnsureCreated();

    void Awake() override;
    void ForceMeshUpdate() override;
    void Reflect(Engine::Reflector& r) override;

private:
    bool LoadSettings();
    void Initialize();
    bool BuildTwin();
    Engine::Text* ReadTarget() const;
    Engine::Text* WriteTarget() const;

    bool _created = false;
    std::string _pendingText;
    bool _hasPendingText = false;
};

} // namespace Tessel::MultiText
