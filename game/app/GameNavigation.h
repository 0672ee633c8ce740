#pragma once
// Where the game scene goes when a level is left: the loading scene, towards the stage selection
// or towards a level. One place, so that a host or a test can take the route over.

#include <cstdint>
#include <functional>

namespace kobrisk {

/// The loading scene's routes (also LoadingScene::LOADING_TYPE).
enum LOADING_TYPE : int32_t { LOADING_STAGE_SELECTION = 1, LOADING_GAME = 2 };

/// `value`: the level to load for LOADING_GAME (a world id otherwise); `clearCaches`: drop
/// unused resources first.
void openLoadingScene(LOADING_TYPE type, int value, bool clearCaches);

using LoadingRoute = std::function<void(LOADING_TYPE type, int value, bool clearCaches)>;
/// Replaces what openLoadingScene does (default: replace the running scene with
/// LoadingScene::createScene); an empty route restores the default.
void setLoadingRoute(LoadingRoute route);

}  // namespace kobrisk
