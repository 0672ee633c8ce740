/*
 * Builds the level-choosing screen: a page view with one page per world, two arrows that turn the
 * pages and a Home button. The sprite frames are loaded and the children built once, in init;
 * onEnter then starts the music, the back key and the banner. Arrow presses only ask the page view
 * to scroll, and its event comes back to pageTurningCallback, which decides which arrows show.
 * onExit takes the children down and nulls the pointers to them, so the methods that use them test
 * for null first.
 */
#include "menus/LevelLayer.h"

#include <algorithm>

#include "app/GameAudio.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/DataManager.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/NotificationCenter.h"
#include "menus/MainScene.h"
#include "menus/PageView.h"
#include "menus/ScreenLayout.h"
#include "menus/SimpleMenuItem.h"
#include "menus/StageChooserBackgroundLayer.h"
#include "menus/StageChooserLayer.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"
#include "services/NativeBridge.h"
#include "ui/Menu.h"

namespace kobrisk {

namespace {
const char* kButtonSound = "sync_assets/sound/button.mp3";
const char* kMenuMusic = "sync_assets/sound/main_menu.mp3";
}  // namespace

kb::Scene* LevelLayer::scene() {
    LevelLayer* layer = create();
    if (!layer) return nullptr;
    kb::Scene* scene = kb::Scene::create();
    scene->addChild(layer);
    return scene;
}

LevelLayer* LevelLayer::create() { return kb::createAutoreleased<LevelLayer>(); }

LevelLayer::LevelLayer() : winSize(kb::Director::getInstance()->getWinSize()) {}

bool LevelLayer::init() {
    if (!kb::Layer::init()) return false;
    // The frames must be in the cache before createUI, which asks for the button images by frame
    // name.
    setupCache();
    createUI();
    kb::SimpleAudioEngine::getInstance()->stopBackgroundMusic(true);
    return true;
}

void LevelLayer::setupCache() {
    kb::SpriteFrameCache* cache = kb::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("level_scene1.plist");
    cache->addSpriteFramesWithFile("level_scene2.plist");
    cache->addSpriteFramesWithFile("dialog_reuse.plist");
}

void LevelLayer::createUI() {
    pageView = PageView::create(winSize);
    // Without a page view there are no arrows and no Home button either, but the back key still
    // works because onEnter sets it up separately.
    if (!pageView) return;
    pageView->setUsingCustomScrollThreshold(true);
    pageView->setCustomScrollThreshold(0.25f * winSize.width);
    addChild(pageView);

    DataManager* data = DataManager::getInstance();
    for (const kb::RefPtr<WorldInfo>& world : data->getWorldInfoList()) {
        const int id = world->getWorldId();
        kb::Node* page = kb::Node::create();
        page->setContentSize(winSize);
        // The background goes in before the grid so that the grid is drawn over it. The page is
        // added even when either is null, which keeps page indexes in step with the world list.
        if (StageChooserBackgroundLayer* background = StageChooserBackgroundLayer::create(id))
            page->addChild(background);
        if (StageChooserLayer* grid = StageChooserLayer::create(id)) page->addChild(grid);
        pageView->addPage(page);
    }
    pageView->addEventListener([this](kb::Ref* sender, int type) { pageTurningCallback(sender, type); });

    // Takes the highest unlocked id, not the number of unlocked levels: with 1, 2 and 7 unlocked
    // it is 7, and with none it stays 0.
    int highest = 0;
    for (const kb::RefPtr<LevelInfo>& level : data->getLevelInfoList())
        if (level->getUnlocked()) highest = std::max(highest, level->getLevelId());
    pageView->scrollToPage(initialPageFor(highest));

    kb::Menu* menu = kb::Menu::create();
    menu->setPosition(kb::Vec2::ZERO);
    addChild(menu);
    leftArrow = SimpleMenuItem::create("left_arrrow_pageview_btn.png", "left_arrrow_pageview_btn.png",
                                       [this](kb::Ref* s) { leftArrowBtnCallback(s); });
    if (leftArrow) {
        leftArrow->setVisible(false);
        menu->addChild(leftArrow);
    }
    rightArrow = SimpleMenuItem::create("right_arrrow_pageview_btn.png", "right_arrrow_pageview_btn.png",
                                        [this](kb::Ref* s) { rightArrowBtnCallback(s); });
    if (rightArrow) menu->addChild(rightArrow);
    homeButton = SimpleMenuItem::create("level_scene_home_btn.png", nullptr, [this](kb::Ref* s) { onBackClick(s); });
    if (homeButton) menu->addChild(homeButton);
    addChild(ScreenLayout::create([this](const kb::Size& size) { layoutButtons(size); }));
}

void LevelLayer::layoutButtons(const kb::Size& size) {
    winSize = size;
    if (pageView) pageView->setCustomScrollThreshold(0.25f * size.width);
    // The arrows in the bottom corners, Home in the top right corner.
    if (leftArrow) {
        const kb::Size s = leftArrow->getContentSize();
        leftArrow->setPosition(s.width / 2 + 20, s.height / 2 + 5);
    }
    if (rightArrow) {
        const kb::Size s = rightArrow->getContentSize();
        rightArrow->setPosition(size.width - s.width / 2 - 20, s.height / 2 + 5);
    }
    if (homeButton) {
        const kb::Size s = homeButton->getContentSize();
        // The gap above Home is 20 points, or 4% of the height on screens lower than 500: a height
        // of 720 gives min(20, 28.8) = 20, a height of 400 gives 16.
        homeButton->setPosition(size.width - s.width / 2 - 20,
                                size.height - s.height / 2 - std::min(20.0f, size.height * 0.04f));
    }
}

void LevelLayer::onEnter() {
    kb::Layer::onEnter();
    playBackgroundMusic(kMenuMusic);
    keyListener = kb::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](kb::EventKeyboard::KeyCode key, kb::Event*) {
        if (key == kb::EventKeyboard::KeyCode::KEY_BACK) onBackClick(nullptr);
    };
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener.get(), this);
    showBannerAd();
}

void LevelLayer::onExit() {
    kb::Layer::onExit();
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
    if (keyListener && keyListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener.get());
    keyListener = nullptr;
    // The buttons' callbacks and the layout helper go with the children; onEnter does not build
    // them again, as createUI is called only from init.
    removeAllChildrenWithCleanup(true);
    pageView = nullptr;
    leftArrow = rightArrow = homeButton = nullptr;
    hideBannerAd();
}

void LevelLayer::onBackClick(kb::Ref*) {
    // Back during the fade out would start a second one.
    if (leaving) return;
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
    kb::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    kb::TextureCache::getInstance()->removeUnusedTextures();
    kb::Scene* menu = MainScene::createScene();
    if (!menu) {
        KB_LOGE("LevelLayer", "the main menu could not be built");
        return;
    }
    // Set only once the menu scene exists, so that after a failed build the next press can try
    // again.
    leaving = true;
    kb::Director::getInstance()->replaceScene(TransitionScene::create(TRANSITION_FADE_BLACK, 0.5f, menu));
}

void LevelLayer::leftArrowBtnCallback(kb::Ref*) {
    playSoundEffect(kButtonSound);
    // On the first page the press still sounds but nothing scrolls, so the index cannot fall below
    // 0.
    if (pageView && pageView->getCurrentPageIndex() > 0) pageView->scrollToPage(pageView->getCurrentPageIndex() - 1);
}

void LevelLayer::rightArrowBtnCallback(kb::Ref*) {
    playSoundEffect(kButtonSound);
    if (pageView && pageView->getCurrentPageIndex() < pageView->getPageCount() - 1)
        pageView->scrollToPage(pageView->getCurrentPageIndex() + 1);
}

void LevelLayer::pageTurningCallback(kb::Ref*, int) {
    if (!pageView || !leftArrow || !rightArrow) return;
    // Both arrows are shown first and then hidden by two separate tests, so a single page, where
    // index 0 is also the last, ends with neither. With three pages, index 1 shows both and index
    // 2 hides the right one.
    leftArrow->setVisible(true);
    rightArrow->setVisible(true);
    if (pageView->getCurrentPageIndex() == 0) leftArrow->setVisible(false);
    if (pageView->getCurrentPageIndex() == pageView->getPageCount() - 1) rightArrow->setVisible(false);
}

}  // namespace kobrisk
