/*
 * Loads the scene at `NextSceneIndex` from Start, with no input or delay in between.
 */
#include "helper/ui/VurneEnterScene.h"

#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"

ENGINE_REGISTER_TYPE(GameHelper::UI::VurneEnterScene, "GameHelper::UI::VurneEnterScene")

namespace GameHelper::UI {

void VurneEnterScene::Start() { Engine::SceneManager::LoadScene(NextSceneIndex); }

} // namespace GameHelper::UI
