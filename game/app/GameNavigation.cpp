/*
 * Holds one replaceable loading route and one set of scene factories, both in function-local
 * statics that exist from first use, so they can be installed at any point of start-up. The create
 * functions only build a scene and hand it back; openLoadingScene alone changes what is running,
 * and only when no route has taken it over.
 */
#include "app/GameNavigation.h"

#include "core/Director.h"
#include "core/Log.h"

namespace kobrisk {

namespace {

LoadingRoute& route() {
    static LoadingRoute r;
    return r;
}

SceneFactories& factories() {
    static SceneFactories f;
    return f;
}

template <typename Factory, typename... Args> kb::Scene* build(const Factory& factory, const char* name, Args... args) {
    if (!factory) {
        KB_LOGE("GameNavigation", "no factory for the %s scene", name);
        return nullptr;
    }
    return factory(args...);
}

}  // namespace

void openLoadingScene(LOADING_TYPE type, int value, bool clearCaches) {
    if (route()) {
        LoadingRoute r = route();  // the route may replace itself
        r(type, value, clearCaches);
        return;
    }
    // A null scene leaves the running one in place.
    if (kb::Scene* scene = createLoadingScene(type, value, clearCaches))
        kb::Director::getInstance()->replaceScene(scene);
}

void setLoadingRoute(LoadingRoute r) { route() = std::move(r); }

// The whole set is replaced: a factory left empty in the new set removes the earlier one.
void setSceneFactories(SceneFactories f) { factories() = std::move(f); }

kb::Scene* createSplashScene() { return build(factories().splash, "splash"); }
kb::Scene* createMainMenuScene() { return build(factories().mainMenu, "main menu"); }
kb::Scene* createStageSelectionScene() { return build(factories().stageSelection, "stage selection"); }
kb::Scene* createGameScene() { return build(factories().game, "game"); }
kb::Scene* createLoadingScene(LOADING_TYPE type, int value, bool clearCaches) {
    return build(factories().loading, "loading", type, value, clearCaches);
}

}  // namespace kobrisk
