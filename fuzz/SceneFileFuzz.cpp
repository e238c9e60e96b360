// Scene and prefab files as the validator and the scene loader read them:
// any text is built or refused with file-and-field messages, never a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/JsonLimits.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder();
    nlohmann::json json;
    try {
        json = Engine::JsonLimits::Parse(FuzzSupport::Text(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    Engine::Runtime rt;
    std::vector<std::string> problems;
    Engine::SerializeContext ctx;
    ctx.file = "fuzz.scene.json";
    ctx.errors = &problems;
    Engine::Scene& scene = rt.CreateScene("fuzz", -1, "fuzz.scene.json");
    Engine::SceneBuilder::BuildScene(json, scene, ctx, /*activate=*/false);
    if (json.is_object()) {
        Engine::Prefab prefab;
        prefab.root = json;
        prefab.resourcePath = "prefabs/Fuzz";
        Engine::Scene& prefabScene = rt.CreateScene("fuzz-prefab", -1, "fuzz.prefab.json");
        Engine::SceneBuilder::BuildPrefab(prefab, prefabScene, nullptr, ctx);
    }
    return 0;
}
