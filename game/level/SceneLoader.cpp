/*
 * Turns level numbers into build indices and passes the loads to the engine's SceneManager.
 * Positions are worked out from the active scene at each call; nothing is stored here.
 */
#include "game/level/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace Korvane {

int SceneLoader::CurrentSceneIndex() { return Engine::SceneManager::GetActiveScene().buildIndex(); }

// Build index 7 is level 3. Scenes before the levels give negative numbers, such as -2 for the
// main menu.
int SceneLoader::CurrentLevelIndex() { return FromSceneToLevel(CurrentSceneIndex()); }

int SceneLoader::TotalScenes() { return Engine::SceneManager::sceneCountInBuildSettings(); }

// A build of 12 scenes holds 8 levels, numbered 0 to 7.
int SceneLoader::TotalLevels() { return TotalScenes() - ExtraLevel; }

bool SceneLoader::IsLastLevel() { return CurrentSceneIndex() + 1 == TotalScenes(); }

void SceneLoader::LoadScene(int sceneIndex) { Engine::SceneManager::LoadScene(sceneIndex); }

void SceneLoader::LoadSceneNonAdditive(int sceneIndex) { Engine::SceneManager::LoadScene(sceneIndex); }

void SceneLoader::LoadLevel(int levelIndex) { LoadScene(FromLevelToScene(levelIndex)); }

std::shared_ptr<Engine::AsyncOperation> SceneLoader::LoadSceneAsync(int sceneIndex) {
    return Engine::SceneManager::LoadSceneAsync(sceneIndex);
}

std::shared_ptr<Engine::AsyncOperation> SceneLoader::LoadLevelAsync(int levelIndex) {
    Engine::Log::Info("Load Level");
    return LoadSceneAsync(FromLevelToScene(levelIndex));
}

std::shared_ptr<Engine::AsyncOperation> SceneLoader::NextLevelAsync() {
    const int next = CurrentSceneIndex() + 1;
    // With 12 scenes, scene 11 would lead to 12, which doesn't exist, so index 0 is loaded.
    return LoadSceneAsync(next < TotalScenes() ? next : 0);
}

std::shared_ptr<Engine::AsyncOperation> SceneLoader::RestartLevelAsync() { return LoadSceneAsync(CurrentSceneIndex()); }

} // namespace Korvane
