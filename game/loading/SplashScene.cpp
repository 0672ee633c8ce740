/*
 * Shows a black loading layer and runs a timed chain of steps behind it. onEnter starts the first
 * wait, each wait ends in a callback that starts the next step, and the last one loads data,
 * preloads sounds and hands over to the main menu. The waits are actions of the layer itself, so
 * leaving the scene ends the chain wherever it stands.
 */
#include "loading/SplashScene.h"

#include "actions/Actions.h"
#include "app/GameNavigation.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/DataManager.h"
#include "events/NotificationCenter.h"
#include "loading/LoadingScene.h"
#include "menus/TransitionsManager.h"
#include "model/GameRules.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"

namespace kobrisk {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<std::string>& SplashScene::soundEffects() {
    static const std::vector<std::string> effects(std::begin(kPreloadedSounds), std::end(kPreloadedSounds));
    return effects;
}

kb::Scene* SplashScene::createScene() {
    SplashScene* layer = create();
    if (!layer) {
        KB_LOGE("SplashScene", "the splash layer could not be built");
        return nullptr;
    }
    kb::Scene* scene = kb::Scene::create();
    scene->addChild(layer);
    return scene;
}

SplashScene* SplashScene::create() { return kb::createAutoreleased<SplashScene>(); }

bool SplashScene::init() {
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    if (!initWithColor(kb::Color4B(0, 0, 0, 255), visibleSize.width, visibleSize.height)) return false;
    addLoadingVisuals(this, visibleSize);
    return true;
}

void SplashScene::onEnter() {
    kb::LayerColor::onEnter();
    // The callback captures this without holding a reference, which relies on onExit stopping the
    // layer's actions.
    runAction(kb::Sequence::create(kb::DelayTime::create(kStartDelay),
                                   kb::CallFunc::create([this] { onStartCheckUpdateSyncAsset(); })));
}

void SplashScene::onExit() {
    kb::LayerColor::onExit();
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
    // Also stops the pending steps: they are actions of this layer.
    stopAllActions();
    // The visuals are added in init and not in onEnter, so a layer that has been left stays empty.
    // Show the splash again through createScene.
    removeAllChildrenWithCleanup(true);
}

void SplashScene::onStartCheckUpdateSyncAsset() {
    // With the first delay, loading begins 0.3 + 2.0 = 2.3 s after the layer enters.
    runAction(kb::Sequence::create(kb::DelayTime::create(kSyncDelay),
                                   kb::CallFunc::create([this] { onFinishDownloadingSyncAsset(); })));
}

void SplashScene::onFinishDownloadingSyncAsset() {
    unscheduleUpdate();
    // Runs to its end before onChangeScene, so the data is initialised by the time the main menu
    // scene is built.
    DataManager::getInstance()->initData();
    preLoadSound();
    onChangeScene();
}

void SplashScene::preLoadSound() {
    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    for (const std::string& effect : soundEffects()) audio->preloadEffect(effect);
}

void SplashScene::onChangeScene() {
    // Frames go before textures because a cached frame holds its texture, which would otherwise
    // still count as used.
    kb::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    kb::TextureCache::getInstance()->removeUnusedTextures();
    TransitionsManager::sharedManager()->transitionScene(TRANSITION_FADE_BLACK, kFadeDuration, createMainMenuScene());
}

}  // namespace kobrisk
