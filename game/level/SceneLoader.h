#pragma once
// The fixed numbering of the game's scenes, and level numbers turned into
// scene numbers. Build order: 0 the entry scene, 1 the logo and consent
// screen, 2 the main menu with the level list, 3 a scene nothing loads by
// number, then level k at build index 4 + k (level 0 is the tutorial).

#include <memory>

namespace Engine {
class AsyncOperation;
}

namespace Korvane {

class SceneLoader {
public:
    static constexpr int MainMenuIndex = 2;
    // Build index of level 0.
    static constexpr int ExtraLevel = MainMenuIndex + 2;

    static int CurrentSceneIndex();
    static int CurrentLevelIndex();
    static int TotalScenes();
    // Number of levels in the build (scenes after the first four).
    static int TotalLevels();
    static int FromLevelToScene(int levelIndex) { return levelIndex + ExtraLevel; }
    static int FromSceneToLevel(int sceneIndex) { return sceneIndex - ExtraLevel; }
    // The active scene is the last one of the build.
    static bool IsLastLevel();

    // At once (at the end of this frame), replacing every open scene.
    static void LoadScene(int sceneIndex);
    static void LoadSceneNonAdditive(int sceneIndex);
    static void LoadLevel(int levelIndex);

    // In the background, replacing every open scene once activated. Null
    // (with the engine's error logged) for an index outside the build.
    static std::shared_ptr<Engine::AsyncOperation> LoadSceneAsync(int sceneIndex);
    static std::shared_ptr<Engine::AsyncOperation> LoadLevelAsync(int levelIndex);
    // The scene after this one; after the last scene of the build the game
    // starts again from the entry scene.
    static std::shared_ptr<Engine::AsyncOperation> NextLevelAsync();
    static std::shared_ptr<Engine::AsyncOperation> RestartLevelAsync();
};

} // namespace Korvane
