/*
 * Shows a black loading screen, fills the caches for what comes next and then fades to the game or
 * the stage selection. createScene stores the request in the layer, onEnter starts the work after
 * a short delay, and loadResources branches on loadingType. Both branches end in
 * onLoadingResourceFinished and onChangeScene, which reads loadingType again to pick the next
 * scene.
 */
#include "loading/LoadingScene.h"

#include "actions/Actions.h"
#include "app/GameNavigation.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/DataManager.h"
#include "loading/SkeletonPool.h"
#include "menus/ScreenLayout.h"
#include "menus/TransitionsManager.h"
#include "render/Label.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"
#include "skeleton/SkeletonAnimation.h"

namespace kobrisk {

void addLoadingVisuals(kb::Node* layer, const kb::Size& visibleSize) {
    (void)visibleSize;  // laid out below, and again on every change of the screen size
    kb::Label* label = kb::Label::createWithTTF("LOADING...", "BerlinSansFBDemi-Bold.ttf", 18, kb::Size::ZERO,
                                                kb::TextHAlignment::CENTER);
    if (label) {
        label->setTextColor(kb::Color4B(255, 255, 255, 255));
        // Anchored at its bottom right corner, the text grows to the left: on a screen 960 wide it
        // ends at 948, whatever its length.
        label->setAnchorPoint(kb::Vec2(1, 0));
        layer->addChild(label);
    }
    kb::SkeletonAnimation* hero =
        kb::SkeletonAnimation::createWithJsonFile("jack/tavrino.json", "jack/tavrino.atlas", 0.25f);
    if (hero) {
        hero->setSkin("skin_1");
        hero->setAnimation(0, "run", true);
        layer->addChild(hero);
    }
    // The callback keeps plain pointers to the label and the hero. They are children of the same
    // layer as the layout node, and either may be null if it could not be made.
    layer->addChild(ScreenLayout::create([label, hero](const kb::Size& visible) {
        // The caption in the bottom right corner, clear of both edges.
        if (label) label->setPosition(visible.width - 12, 10);
        if (hero) hero->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    }));
}

// The request is stored after create, so init cannot use it; it is first read when the start delay
// has run out. `value` is the level to load and `clear` asks for clearing first, and both matter
// only for LOADING_GAME.
kb::Scene* LoadingScene::createScene(LOADING_TYPE type, int value, bool clear) {
    LoadingScene* layer = create();
    if (!layer) {
        KB_LOGE("LoadingScene", "the loading layer could not be built");
        return nullptr;
    }
    kb::Scene* scene = kb::Scene::create();
    layer->loadingType = type;
    layer->levelId = value;
    layer->clearCaches = clear;
    scene->addChild(layer);
    return scene;
}

LoadingScene* LoadingScene::create() { return kb::createAutoreleased<LoadingScene>(); }

bool LoadingScene::init() {
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    if (!initWithColor(kb::Color4B(0, 0, 0, 255), visibleSize.width, visibleSize.height)) return false;
    addLoadingVisuals(this, visibleSize);
    return true;
}

void LoadingScene::onEnter() {
    kb::LayerColor::onEnter();
    // The sheets are loaded in one go within a single call, so the delay gives the loading picture
    // a chance to be drawn first.
    runAction(
        kb::Sequence::create(kb::DelayTime::create(kStartDelay), kb::CallFunc::create([this] { startLoading(); })));
}

void LoadingScene::onExit() {
    kb::LayerColor::onExit();
    // Only init adds the visuals, so a layer that has left the stage would come back empty.
    removeAllChildrenWithCleanup(true);
}

void LoadingScene::startLoading() { loadResources(); }

void LoadingScene::loadResources() {
    switch (loadingType) {
        case LOADING_GAME:
            if (clearCaches) clearResourcesOfGameScene();
            loadingResourcesOfGameScene();
            break;
        case LOADING_STAGE_SELECTION:
            // The way back to the stage selection clears without asking for clearCaches.
            clearResourcesOfGameScene();
            runAction(kb::Sequence::create(kb::DelayTime::create(kSelectionDelay),
                                           kb::CallFunc::create([this] { onLoadingResourceFinished(); })));
            break;
        default: KB_LOGW("LoadingScene", "loading type %d leads nowhere", static_cast<int>(loadingType)); break;
    }
}

// Frames and textures still in use stay in their caches. For a game this has to come before the
// new sheets are loaded, or they could be dropped again as unused.
void LoadingScene::clearResourcesOfGameScene() {
    kb::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    kb::TextureCache::getInstance()->removeUnusedTextures();
    SkeletonPool::getInstance()->purgePool();
}

// Two background sheets, three that are the same in every world, and the world's own. World 2
// gives "parallax/parallax2_1.plist", "parallax/parallax2_2.plist" and "World2.plist" around the
// shared ones.
std::vector<std::string> LoadingScene::sheetsForWorld(int w) {
    return {kb::formatString("parallax/parallax%d_%d.plist", w, 1),
            kb::formatString("parallax/parallax%d_%d.plist", w, 2),
            "sprites.plist",
            "dialog_reuse.plist",
            "rating.plist",
            kb::formatString("World%d.plist", w)};
}

void LoadingScene::loadingResourcesOfGameScene() {
    LevelInfo* level = DataManager::getInstance()->getLevelInfoByID(levelId);
    if (!level) {
        // Nothing to play: go back to where a level can be chosen.
        KB_LOGE("LoadingScene", "no level %d in the progress data; back to the stage selection", levelId);
        // Changing the type redirects onChangeScene to the stage selection. This path skips the
        // clearing and the delay of a normal return.
        loadingType = LOADING_STAGE_SELECTION;
        onLoadingResourceFinished();
        return;
    }
    kb::SpriteFrameCache* cache = kb::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheetsForWorld(level->getWorldId())) {
        cache->addSpriteFramesWithFile(sheet);
        sheetsLoaded.push_back(sheet);
    }
    // Runs before the scene change because onChangeScene builds the game scene at once, and the
    // skeleton data should be in the pool by then.
    loadSkeletonDataWithLevelID(level->getLevelId());
    onLoadingResourceFinished();
}

void LoadingScene::loadSkeletonDataWithLevelID(int level) {
    SkeletonPool* pool = SkeletonPool::getInstance();
    pool->loadDataWithLevelID(level);
    pool->loadCommonData();
}

void LoadingScene::onLoadingResourceFinished() { onChangeScene(); }

void LoadingScene::onChangeScene() {
    unscheduleUpdate();
    kb::Scene* next = nullptr;
    if (loadingType == LOADING_GAME) next = createGameScene();
    else if (loadingType == LOADING_STAGE_SELECTION) next = createStageSelectionScene();
    else return;
    // On failure the loading screen stays up and changedScene is left as it was; the flag is set
    // only when a transition really starts.
    if (!next) {
        KB_LOGE("LoadingScene", "the next scene could not be built");
        return;
    }
    changedScene = true;
    TransitionsManager::sharedManager()->transitionScene(TRANSITION_FADE_BLACK, kFadeDuration, next);
}

}  // namespace kobrisk
