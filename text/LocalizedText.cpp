/*
 * Fills the numbered marks of a format with looked-up messages and writes the result into the
 * label; Start runs it once, and a later call of Refresh composes the text afresh.
 */
#include "text/LocalizedText.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Text.h"
#include "text/LocalizationManager.h"
#include "text/TSTextMesh.h"

namespace Korvane {

std::string LocalizedText::Compose() const {
    std::string out = Format.empty() ? "{0}" : Format;
    for (size_t i = 0; i < MessageKeys.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        const std::string message = LocalizationManager::GetMessage(MessageKeys[i]);
        // The search resumes behind the inserted message, so a message that contains its own mark,
        // such as {0}, is not expanded again and the loop ends.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + message.size()))
            out.replace(at, mark.size(), message);
    }
    return out;
}

void LocalizedText::Refresh() {
    const std::string text = Compose();
    if (auto* mesh = GetComponent<Tessel::MultiText::TSTextMesh>()) mesh->SetText(text);
    else if (auto* plain = GetComponent<Engine::Text>()) plain->text = text;
}

void LocalizedText::Start() { Refresh(); }

void LocalizedText::Reflect(Engine::Reflector& r) {
    r.Field("MessageKeys", MessageKeys);
    r.Field("Format", Format);
}

} // namespace Korvane

ENGINE_REGISTER_TYPE(Korvane::LocalizedText, "Korvane::LocalizedText")
