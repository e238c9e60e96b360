/*
 * Reads and writes a component's text through its reflection, so no widget class has to be known
 * here. Reading saves the component into a temporary JSON node and picks out "text"; writing loads
 * it from a node that holds nothing else. Both first settle which component of the object is
 * meant.
 */
#include "services/TextLabel.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serialize/Reflector.h"

namespace KyxSDK {
namespace {

// context.errors points into the same object, so a Scratch must stay where it was built; a copy
// would report into the original's list.
struct Scratch {
    std::vector<std::string> errors;
    Engine::SerializeContext context;
    Scratch() {
        context.file = "text label";
        context.errors = &errors;
        context.checkAssets = false;
        context.referenceOf = [](const Engine::GameObject*) { return Engine::Json(); };
        context.resolveObject = [](const Engine::Json&) -> Engine::GameObject* { return nullptr; };
    }
};

std::optional<std::string> ReadText(Engine::Component& label) {
    Scratch scratch;
    Engine::Json node = Engine::Json::object();
    Engine::Reflector saver(Engine::Reflector::Mode::Save, node, scratch.context, "text label");
    label.Reflect(saver);
    const auto it = node.find("text");
    // A "text" field that is not a string counts as no text.
    if (it == node.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A reference to "any component" of an object names its first one (its
// transform, on an interface element): the label is the first component of
// that object that has a text.
Engine::Component* WithText(Engine::Component* label) {
    if (!label || ReadText(*label)) return label;
    for (const auto& c : label->gameObject().components())
        if (c.get() != label && ReadText(*c)) return c.get();
    // With no text found on the object the given component comes back, so that Set can name it in
    // its error.
    return label;
}

} // namespace

bool TextLabel::Set(Engine::Component* given, const std::string& text) {
    if (!given) return false;
    Engine::Component* label = WithText(given);
    if (!ReadText(*label)) {
        Engine::Log::Error("The label '" + label->gameObject().name() + "' (" + std::string(label->TypeName()) +
                           ") has no text to set.");
        return false;
    }
    Scratch scratch;
    Engine::Json node = {{"text", text}};
    Engine::Reflector loader(Engine::Reflector::Mode::Load, node, scratch.context, "text label");
    label->Reflect(loader);
    scratch.context.RunFixups();
    return true;
}

std::optional<std::string> TextLabel::Get(Engine::Component* label) {
    if (!label) return std::nullopt;
    return ReadText(*WithText(label));
}

} // namespace KyxSDK
