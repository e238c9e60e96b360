/*
 * Routes the label's reads and writes to one of two text components and builds the right-to-left
 * one when the language needs it. EnsureCreated runs LoadSettings and then Initialize once, and
 * Initialize calls BuildTwin when a twin is needed and missing. After that ReadTarget picks a
 * component by which references are set, WriteTarget by which component is enabled. Text that
 * Reflect loads before creation waits in _pendingText until EnsureCreated writes it.
 */
#include "text/TSTextMesh.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/ui/RectTransform.h"
#include "text/LocalizationManager.h"

namespace Tessel::MultiText {

using Engine::Text;

// RTLText is itself a Text, so GetComponents<Text> returns both kinds and the cast filters the
// right-to-left ones out.
Text* TSTextMesh::ReadTarget() const {
    if (Engine::RTLText* twin = RTLTextComponent.Get()) return twin;
    if (Text* plain = TextComponent.Get()) return plain;
    // Looked up on the object when the reference is empty.
    for (Text* t : gameObject().GetComponents<Text>())
        if (!dynamic_cast<Engine::RTLText*>(t)) return t;
    return nullptr;
}

// Goes by the enabled flags that Initialize and BuildTwin leave behind, not by the language. While
// a twin shows the text the plain one is off, so a write falls through to the twin; with both off
// the result is null and the setters drop the value.
Text* TSTextMesh::WriteTarget() const {
    Text* plain = TextComponent.Get();
    if (!plain)
        for (Text* t : gameObject().GetComponents<Text>())
            if (!dynamic_cast<Engine::RTLText*>(t)) plain = t;
    if (plain && plain->enabled()) return plain;
    if (Engine::RTLText* twin = RTLTextComponent.Get(); twin && twin->enabled()) return twin;
    return nullptr;
}

// Generates one getter and setter pair. The getter is const yet may be the first use of the label,
// hence the const_cast around EnsureCreated; it returns FALLBACK when there is no text. The setter
// marks the vertices dirty so that the new value gets drawn.
#define TS_PROPERTY(TYPE, GETTER, SETTER, FIELD, FALLBACK)                                                      \
    TYPE TSTextMesh::GETTER() const {                                                                         \
        const_cast<TSTextMesh*>(this)->EnsureCreated();                                                       \
        const Text* t = ReadTarget();                                                                         \
        return t ? t->FIELD : FALLBACK;                                                                       \
    }                                                                                                         \
    void TSTextMesh::SETTER(TYPE value) {                                                                     \
        EnsureCreated();                                                                                      \
        if (Text* t = WriteTarget()) {                                                                        \
            t->FIELD = value;                                                                                 \
            t->SetVerticesDirty();                                                                            \
        }                                                                                                     \
    }

std::string TSTextMesh::text() const {
    const_cast<TSTextMesh*>(this)->EnsureCreated();
    const Text* t = ReadTarget();
    return t ? t->text : std::string();
}
void TSTextMesh::SetText(const std::string& value) {
    EnsureCreated();
    if (Text* t = WriteTarget()) t->text = value;
}
TS_PROPERTY(Engine::Color, color, SetColor, color, Engine::Colors::White)
TS_PROPERTY(float, fontSize, SetFontSize, fontSize, 0.0f)
TS_PROPERTY(bool, enableAutoSizing, SetEnableAutoSizing, enableAutoSizing, false)
TS_PROPERTY(Text::FontStyle, fontStyle, SetFontStyle, fontStyle, Text::FontStyle::Normal)
TS_PROPERTY(Text::TextGradient, colorGradient, SetColorGradient, colorGradient, Text::TextGradient{})
TS_PROPERTY(bool, colorGradientPreset, SetColorGradientPreset, enableVertexGradient, false)
TS_PROPERTY(Text::TextAlignment, alignment, SetAlignment, alignment, Text::TextAlignment::TopLeft)
TS_PROPERTY(bool, enableWordWrapping, SetEnableWordWrapping, enableWordWrapping, true)
TS_PROPERTY(Engine::TextOverflowMode, overflowMode, SetOverflowMode, overflowMode, Engine::TextOverflowMode::Overflow)

std::shared_ptr<Engine::Font> TSTextMesh::font() const {
    const_cast<TSTextMesh*>(this)->EnsureCreated();
    const Text* t = ReadTarget();
    return t ? t->fontAsset() : nullptr;
}
void TSTextMesh::SetFont(const Engine::AssetRef<Engine::Font>& value) {
    EnsureCreated();
    if (Text* t = WriteTarget()) {
        t->font = value;
        t->SetVerticesDirty();
    }
}

std::shared_ptr<Engine::Material> TSTextMesh::fontMaterial() const {
    const_cast<TSTextMesh*>(this)->EnsureCreated();
    const Text* t = ReadTarget();
    return t ? t->material() : nullptr;
}
void TSTextMesh::SetFontMaterial(std::shared_ptr<Engine::Material> value) {
    EnsureCreated();
    if (Text* t = WriteTarget()) t->SetMaterial(std::move(value));
}
std::vector<std::shared_ptr<Engine::Material>> TSTextMesh::fontMaterials() const {
    auto m = fontMaterial();
    return m ? std::vector<std::shared_ptr<Engine::Material>>{m} : std::vector<std::shared_ptr<Engine::Material>>{};
}
void TSTextMesh::SetFontMaterials(const std::vector<std::shared_ptr<Engine::Material>>& value) {
    // A text draws with one material; the first one counts.
    if (!value.empty()) SetFontMaterial(value.front());
}

Engine::Graphic* TSTextMesh::GetMaskableGraphic() const {
    const_cast<TSTextMesh*>(this)->EnsureCreated();
    return ReadTarget();
}

// Skips EnsureCreated, so a call before creation acts on whatever ReadTarget finds and builds no
// twin.
void TSTextMesh::ForceMeshUpdate() {
    if (Text* t = ReadTarget()) t->ForceMeshUpdate();
}

// Overwrites the reflected UserLanguage with the current interface language, so a value from the
// scene does not survive creation. Only a missing settings resource returns false; uneven lists
// are logged and creation goes on, which is why BuildTwin checks its font index itself.
bool TSTextMesh::LoadSettings() {
    UserLanguage = Korvane::LocalizationManager::userLanguage;
    if (Settings.empty()) Settings = Engine::AssetRef<TSTextMeshSettings>(std::string(TSTextMeshSettings::ResourceName));
    const TSTextMeshSettings* s = Settings.Get();
    if (!s) {
        Engine::Log::Error(std::string(LogTag) + "The resource \"" + TSTextMeshSettings::ResourceName +
                           "\" is missing; '" + gameObject().name() + "' stays as it is.");
        return false;
    }
    if (s->RTLLanguages.empty()) Engine::Log::Warning(std::string(LogTag) + "Please add language code in Text Mesh Settings!");
    else if (s->RTLFontAssets.empty())
        Engine::Log::Warning(std::string(LogTag) + "Please add font assets for respective languages in Text Mesh Settings!");
    else if (s->RTLLanguages.size() != s->RTLFontAssets.size())
        Engine::Log::Warning(std::string(LogTag) + "Size of Languages and Font assets in Text Mesh Settings need to be the same!");
    return true;
}

// Runs only after LoadSettings has returned true, because it reads the settings directly.
void TSTextMesh::Initialize() {
    if (!TextComponent)
        for (Text* t : gameObject().GetComponents<Text>())
            if (!dynamic_cast<Engine::RTLText*>(t)) {
                TextComponent = t;
                break;
            }
    const TSTextMeshSettings* s = Settings.Get();
    const auto& rtl = s->RTLLanguages;
    const bool rightToLeft = std::find(rtl.begin(), rtl.end(), UserLanguage) != rtl.end();
    Text* plain = TextComponent.Get();
    Engine::RTLText* twin = RTLTextComponent.Get();
    // Left to right turns the plain text on and the twin off. For a right-to-left language a
    // missing twin is built, and one that is off is switched on in place of the plain text.
    if (!rightToLeft) {
        if (plain && !plain->enabled()) plain->SetEnabled(true);
        if (twin && twin->enabled()) twin->SetEnabled(false);
    } else if (!twin) {
        BuildTwin();
    } else if (!twin->enabled()) {
        twin->SetEnabled(true);
        if (plain && plain->enabled()) plain->SetEnabled(false);
    }
    // Comes after the choice above so that the clone lands on the text now shown. The value is set
    // on a clone because other texts may be using the material read here.
    if (!Invertable) {
        if (auto m = fontMaterial()) {
            auto own = m->Clone();
            own->SetFloat("_Inverted", 0.0f);
            SetFontMaterial(own);
        }
    }
}

// Returns false before creating an object when there is no plain text or no font at the language's
// index. With two languages and one font, the second language has index 1, and 1 >= 1 stops here.
bool TSTextMesh::BuildTwin() {
    Text* plain = TextComponent.Get();
    if (!plain) {
        Engine::Log::Warning(std::string(LogTag) + "'" + gameObject().name() + "' has no text to show right to left.");
        return false;
    }
    const TSTextMeshSettings* s = Settings.Get();
    const auto it = std::find(s->RTLLanguages.begin(), s->RTLLanguages.end(), UserLanguage);
    const auto index = static_cast<size_t>(it - s->RTLLanguages.begin());
    if (index >= s->RTLFontAssets.size()) {
        Engine::Log::Error(std::string(LogTag) + "Text Mesh Settings name no font for \"" + UserLanguage + "\"; '" +
                           gameObject().name() + "' stays left to right.");
        return false;
    }

    // 1-2. A new object beside this one takes its name; this one becomes "_" + name.
    Engine::GameObject& self = gameObject();
    // Kept before the rename below: for a label called Title the twin becomes Title and this
    // object _Title, next to each other under one parent.
    const std::string name = self.name();
    Engine::GameObject* twinObject = Engine::GameObject::Create(name, &self.scene());
    twinObject->SetTag(self.tag());
    twinObject->SetLayer(self.layer());
    twinObject->transform().SetParent(self.transform().parent(), false);
    twinObject->transform().SetSiblingIndex(self.transform().GetSiblingIndex() + 1);
    self.SetName("_" + name);

    // 3-4. The right-to-left text with every setting of the plain one.
    auto* twin = twinObject->AddComponent<Engine::RTLText>();
    RTLTextComponent = twin;
    // Copies the fields by saving the plain text to JSON and loading that into the twin. The two
    // callbacks answer with nothing, so references to scene objects are not carried over by the
    // copy.
    Engine::SerializeContext ctx;
    std::vector<std::string> errors;
    ctx.errors = &errors;
    ctx.checkAssets = false;
    ctx.referenceOf = [](const Engine::GameObject*) { return Engine::Json(); };
    ctx.resolveObject = [](const Engine::Json&) -> Engine::GameObject* { return nullptr; };
    const Engine::Json fields = Engine::SceneBuilder::SaveComponent(*plain, ctx);
    Engine::SceneBuilder::LoadComponent(*twin, fields, ctx, name);
    if (plain->material() != plain->defaultMaterial()) twin->SetMaterial(plain->material());
    twin->CrossFadeColor(plain->currentTint(), 0.0f, true);
    // Read before the plain text is switched off at the end; taken later, the flag would leave the
    // twin off as well and WriteTarget would find nothing.
    twin->SetEnabled(plain->enabled());

    // 5-6. Right to left, tags repaired, digits as written, the language's font.
    twin->isRightToLeftText = true;
    twin->fixTags = true;
    twin->farsi = false;
    twin->preserveNumbers = true;
    // Set after LoadComponent, which would otherwise put the plain text's font back. The index was
    // checked against the font list above.
    twin->font = s->RTLFontAssets[index];

    // 7. The same rectangle.
    auto* rect = twinObject->AddComponent<Engine::RectTransform>();
    if (const auto* own = self.GetComponent<Engine::RectTransform>()) {
        rect->anchorMin = own->anchorMin;
        rect->anchorMax = own->anchorMax;
        rect->anchoredPosition = own->anchoredPosition;
        rect->sizeDelta = own->sizeDelta;
        // The pivot and turn too: without them the twin would sit elsewhere.
        rect->pivot = own->pivot;
        twinObject->transform().SetLocalRotationZ(self.transform().localRotationZ());
    }
    // Both objects have the same parent, so equal local values put the twin in the same place.
    twinObject->transform().SetLocalScale(self.transform().localScale());
    twinObject->transform().SetLocalPosition(self.transform().localPosition());

    // 8. The plain text steps back.
    plain->SetEnabled(false);
    return true;
}

// The flag is set before the work because Initialize can call fontMaterial and SetFontMaterial,
// which come back here; set afterwards, they would recurse without end. Pending text is written
// last so that it reaches a twin built in this call, and the attempt is made even when the
// settings were missing.
void TSTextMesh::EnsureCreated() {
    if (_created) return;
    _created = true;
    if (LoadSettings()) Initialize();
    if (_hasPendingText) {
        _hasPendingText = false;
        SetText(_pendingText);
    }
}

void TSTextMesh::Awake() { EnsureCreated(); }

void TSTextMesh::Reflect(Engine::Reflector& r) {
    r.Field("TextComponent", TextComponent);
    r.Field("RTLTextComponent", RTLTextComponent);
    r.Field("Settings", Settings);
    r.Field("UserLanguage", UserLanguage);
    r.Field("Invertable", Invertable);
    // The shown text, by field name: read without creating anything, and
    // written once the label exists.
    if (r.saving()) {
        const Text* t = ReadTarget();
        std::string shown = t ? t->text : std::string();
        r.Field("text", shown);
    } else {
        std::string value;
        // Tells an absent field from an empty one: without it, loading a scene that names no text
        // would blank the label.
        bool given = false;
        if (r.node().is_object() && r.node().contains("text")) {
            r.Field("text", value);
            given = true;
        } else {
            r.Field("text", value); // marks the field as known
        }
        if (given) {
            if (_created) SetText(value);
            else {
                _pendingText = value;
                _hasPendingText = true;
            }
        }
    }
}

} // namespace Tessel::MultiText

ENGINE_REGISTER_TYPE(Tessel::MultiText::TSTextMesh, "Tessel::MultiText::TSTextMesh")
