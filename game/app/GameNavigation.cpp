#include "app/GameNavigation.h"

#include "core/Director.h"
#include "loading/LoadingScene.h"

namespace kobrisk {

namespace {
LoadingRoute& route() {
    static LoadingRoute r;
    return r;
}
}  // namespace

void openLoadingScene(LOADING_TYPE type, int value, bool clearCaches) {
    if (route()) {
        LoadingRoute r = route();  // the route may replace itself
        r(type, value, clearCaches);
        return;
    }
    if (kb::Scene* scene = LoadingScene::createScene(type, value, clearCaches))
        kb::Director::getInstance()->replaceScene(scene);
}

void setLoadingRoute(LoadingRoute r) { route() = std::move(r); }

}  // namespace kobrisk
