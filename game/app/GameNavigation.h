#pragma once
// Where a screen goes next. The menus, the loading and splash scenes, the dialogs, the map and
// the game scene open one another's scenes through here, so none of them depends on another's
// scene classes: the application installs the factories of the real scenes at start
// (installGameScenes, app/GameScenes.h), and a host or a test can take a route over.

#include <cstdint>
#include <functional>

namespace kb {
class Scene;
}

namespace kobrisk {

/// The loading scene's routes (also LoadingScene::LOADING_TYPE).
enum LOADING_TYPE : int32_t { LOADING_STAGE_SELECTION = 1, LOADING_GAME = 2 };

/// `value`: the level to load for LOADING_GAME (a world id otherwise); `clearCaches`: drop
/// unused resources first.
void openLoadingScene(LOADING_TYPE type, int value, bool clearCaches);

using LoadingRoute = std::function<void(LOADING_TYPE type, int value, bool clearCaches)>;
/// Replaces what openLoadingScene does (default: replace the running scene with the loading
/// scene the factories build); an empty route restores the default.
void setLoadingRoute(LoadingRoute route);

/// The scenes one screen opens from another. A factory returns null when its scene cannot be
/// built; an empty one builds nothing.
struct SceneFactories {
    std::function<kb::Scene*()> splash;          // the splash scene (after the intro)
    std::function<kb::Scene*()> mainMenu;        // the main menu
    std::function<kb::Scene*()> stageSelection;  // the world and stage selection
    std::function<kb::Scene*()> game;            // the game scene of the current level
    std::function<kb::Scene*(LOADING_TYPE type, int value, bool clearCaches)> loading;
};
void setSceneFactories(SceneFactories factories);

/// Each builds its scene with the installed factory; null (after one log line) when none is
/// installed or the scene cannot be built. The caller runs or replaces it.
kb::Scene* createSplashScene();
kb::Scene* createMainMenuScene();
kb::Scene* createStageSelectionScene();
kb::Scene* createGameScene();
kb::Scene* createLoadingScene(LOADING_TYPE type, int value, bool clearCaches);

}  // namespace kobrisk
