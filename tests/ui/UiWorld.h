#pragma once
// A world with interface canvases built from the same JSON a scene file
// holds, a scripted finger, and helpers to tap screen points.

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace UiTesting {

class UiWorldTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60.0f;

    void SetUp() override {
        Engine::EventSystem::Reset();
        Engine::Screen::SetSize(1080, 1920);
        Rt = std::make_unique<Engine::Runtime>();
        Script = std::make_shared<Engine::ScriptedInput>();
        Engine::Input::SetSource(Script);
    }
    void TearDown() override {
        Engine::Input::SetSource(nullptr);
        Rt.reset();
        Engine::EventSystem::Reset();
        Engine::Screen::SetSize(540, 960);
    }

    // Builds an object tree from scene-file JSON, awake.
    Engine::GameObject* Build(const std::string& json) {
        auto prefab = std::make_shared<Engine::Prefab>();
        prefab->root = nlohmann::json::parse(json);
        prefab->resourcePath = "tests/ui";
        Engine::GameObject* g = Engine::Instantiate(*prefab);
        // Copies are named "... (Clone)"; the tests find objects by the file's name.
        g->SetName(prefab->root.value("name", g->name()));
        Engine::Canvas::ForceUpdateCanvases();
        return g;
    }
    static Engine::GameObject* Find(const std::string& path) { return Engine::GameObject::Find(path); }
    template <class T>
    static T* Get(const std::string& path) {
        Engine::GameObject* g = Find(path);
        return g ? g->GetComponent<T>() : nullptr;
    }

    void Step(int frames = 1) { Rt->StepFrames(frames, Frame); }
    // Down in the next frame, up in the one after.
    void TapAt(Engine::Vector2 screen) {
        Script->Tap(screen);
        Step(3);
    }

    // Screen-pixel corners of an element: bottom-left and top-right.
    static std::pair<Engine::Vector2, Engine::Vector2> Corners(const std::string& path) {
        Engine::Vector3 c[4];
        Get<Engine::RectTransform>(path)->GetWorldCorners(c);
        return {{c[0].x, c[0].y}, {c[2].x, c[2].y}};
    }

    std::unique_ptr<Engine::Runtime> Rt;
    std::shared_ptr<Engine::ScriptedInput> Script;
};

// A canvas object with its scaler and raycaster, holding `children`.
inline std::string CanvasJson(const std::string& name, int order, const std::string& children,
                              const std::string& scaler = R"({"component": "Engine::UI::CanvasScaler",
                                  "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                                  "matchWidthOrHeight": 0.5})") {
    return R"({"name": ")" + name + R"(", "components": [
        {"component": "Engine::UI::RectTransform"},
        {"component": "Engine::UI::Canvas", "sortingOrder": )" + std::to_string(order) + R"(},
        )" + scaler + R"(,
        {"component": "Engine::UI::GraphicRaycaster"}],
      "children": [)" + children + "]}";
}

} // namespace UiTesting
