/*
 * Binds each navigation route to a concrete scene class, which keeps those classes out of the
 * navigation code. The lambdas capture nothing and build no scene until a route is opened.
 */
#include "app/GameScenes.h"

#include "app/GameNavigation.h"
#include "loading/LoadingScene.h"
#include "loading/SplashScene.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "scene/GameScene.h"

namespace kobrisk {

void installGameScenes() {
    SceneFactories f;
    f.splash = [] { return SplashScene::createScene(); };
    f.mainMenu = [] { return MainScene::createScene(); };
    f.stageSelection = [] { return LevelLayer::scene(); };
    f.game = [] { return GameScene::createScene(); };
    f.loading = [](LOADING_TYPE type, int value, bool clearCaches) {
        return LoadingScene::createScene(type, value, clearCaches);
    };
    setSceneFactories(std::move(f));
}

}  // namespace kobrisk
