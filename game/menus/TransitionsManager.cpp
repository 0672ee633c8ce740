/*
 * Builds numbered scene changes and hands them to the director, either replacing the running scene
 * or pushed above it. Both routes go through createTransition, which also sets the shared depth
 * switch, and both leave the director alone when it returns null.
 */
#include "menus/TransitionsManager.h"

#include "core/Director.h"
#include "core/Log.h"
#include "menus/TransitionScene.h"

namespace kobrisk {

namespace {
bool depthTest = false;
}  // namespace

TransitionsManager* TransitionsManager::sharedManager() {
    static kb::RefPtr<TransitionsManager> manager;
    if (!manager) {
        manager = new TransitionsManager();
        manager->release();  // the RefPtr holds the only reference
        manager->init();
    }
    return manager.get();
}

bool TransitionsManager::isDepthTestEnabled() { return depthTest; }
void TransitionsManager::setDepthTest(bool on) { depthTest = on; }

TransitionScene* TransitionsManager::createTransition(int kind, float duration, kb::Scene* scene) {
    // Written before create can refuse, so a null result changes the switch too: kind 41 leaves it
    // off, kind 8 with a null scene leaves it on.
    setDepthTest(false);
    // The page turn draws its curl in 3-D.
    if (kind == TRANSITION_PAGE_TURN_FORWARD || kind == TRANSITION_PAGE_TURN_BACKWARD) setDepthTest(true);
    TransitionScene* transition = TransitionScene::create(kind, duration, scene);
    // A null scene returns null without this log line.
    if (!transition && scene) KB_LOGW("TransitionsManager", "no transition of kind %d", kind);
    return transition;
}

void TransitionsManager::transitionScene(int kind, float duration, kb::Scene* scene) {
    if (TransitionScene* transition = createTransition(kind, duration, scene))
        kb::Director::getInstance()->replaceScene(transition);
}

TransitionScene* TransitionsManager::transitionPushScene(int kind, float duration, kb::Scene* scene) {
    TransitionScene* transition = createTransition(kind, duration, scene);
    if (!transition) return nullptr;
    transition->setPushed(true);
    kb::Director::getInstance()->pushScene(transition);
    return transition;
}

}  // namespace kobrisk
