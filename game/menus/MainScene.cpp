/*
 * Builds the main menu as a layer in a scene of its own and answers its buttons. init creates
 * artwork and buttons once, then leaves all placing to one ScreenLayout function that can run
 * again whenever the visible size changes. The sound switch is kept in ConfigInfo, not here:
 * soundOn() reads it for clicks, music and button picture, and sound() is where it is flipped and
 * saved. onExit removes the children and clears the plain pointers to them, so a menu that has
 * left the screen is not shown again; createScene builds a fresh one.
 */
#include "menus/MainScene.h"

#include <algorithm>

#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/ConfigInfo.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/NotificationCenter.h"
#include "menus/LevelLayer.h"
#include "menus/ScreenLayout.h"
#include "menus/SimpleMenuItem.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"
#include "services/AchievementManager.h"
#include "services/BackKeyExit.h"
#include "services/GameServiceHelper.h"
#include "services/GameSharingManager.h"
#include "ui/Menu.h"

#ifndef KOBRISK_SHARE_STORE_URL
// Used only when the build supplies no value, so a build flag can replace the link.
#define KOBRISK_SHARE_STORE_URL "https://play.google.com/store/apps/details?id=com.velmora.kobrisk"
#endif

namespace kobrisk {

const char* MainScene::kMenuMusic = "sync_assets/sound/main_menu.mp3";
const char* MainScene::kButtonSound = "sync_assets/sound/button.mp3";

const char* MainScene::getShareStoreUrl() { return KOBRISK_SHARE_STORE_URL; }

namespace {

bool soundOn() { return ConfigInfo::getInstance()->getTurnOnSound(); }

void buttonSound() {
    if (soundOn()) kb::SimpleAudioEngine::getInstance()->playEffect(MainScene::kButtonSound);
}

// Frames go before textures: a cached frame that still refers to a texture would keep that texture
// in use.
void dropUnusedResources() {
    kb::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    kb::TextureCache::getInstance()->removeUnusedTextures();
}

}  // namespace

kb::Scene* MainScene::createScene() {
    MainScene* layer = create();
    if (!layer) return nullptr;
    kb::Scene* scene = kb::Scene::create();
    scene->addChild(layer);
    return scene;
}

MainScene* MainScene::create() { return kb::createAutoreleased<MainScene>(); }

bool MainScene::init() {
    if (!kb::Layer::init()) return false;
    // Must come before the sprites and buttons below, which ask for their pictures by frame name.
    kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Mainmenu.plist");
    kb::Sprite* background = kb::Sprite::createWithSpriteFrameName("Mainmenu_BG.png");
    if (background) addChild(background);
    kb::Sprite* logo = kb::Sprite::createWithSpriteFrameName("logo.png");
    if (logo) {
        // Anchored at the top centre, so the layout can place the logo by its top edge and
        // subtract its scaled height to find its bottom.
        logo->setAnchorPoint(kb::Vec2(0.5f, 1.0f));
        addChild(logo);
    }

    auto button = [](const char* frame, kb::ccMenuCallback callback) {
        return SimpleMenuItem::create(frame, nullptr, callback);
    };
    SimpleMenuItem* playItem = button("btn_play.png", [this](kb::Ref* s) { play(s); });
    if (playItem) playItem->setAnchorPoint(kb::Vec2(0.5f, 0.5f));
    soundItem = button(soundOn() ? "mainmenu_btn_sound_on.png" : "mainmenu_btn_sound_off.png",
                       [this](kb::Ref* s) { sound(s); });
    SimpleMenuItem* shareItem = button("mainmenu_btn_share.png", [this](kb::Ref* s) { share(s); });
    SimpleMenuItem* boardItem = button("mainmenu_btn_leaderboard.png", [this](kb::Ref* s) { leaderboard(s); });
    SimpleMenuItem* rateItem = button("mainmenu_btn_rate.png", [this](kb::Ref* s) { rate(s); });
    kb::Menu* menu = kb::Menu::create(playItem, soundItem, shareItem, boardItem, rateItem);
    // With the menu at the origin, item positions are in the same coordinates as the logo and
    // background, so the layout can compare them directly.
    menu->setPosition(kb::Vec2::ZERO);
    addChild(menu);

    // A local copy lets the layout function hold the item without capturing the layer. It stays
    // valid when the sound picture changes, because updateSoundImage swaps the image inside the
    // same item.
    SimpleMenuItem* sound = soundItem;
    // The function runs once before create returns, so every piece it places has to exist by now.
    // Pieces whose picture was missing are null and are skipped one by one.
    addChild(ScreenLayout::create([=](const kb::Size& size) {
        const float w = size.width, h = size.height;
        if (background) {
            background->setScale(coverScale(background->getContentSize(), size));
            background->setPosition(w * 0.5f, h * 0.5f);
        }
        // The corner buttons on a row at the bottom, the logo at the top, Play between them; on
        // a short screen the row comes down a little and the logo shrinks to leave Play its room.
        float rowTop = 0;
        // Two buttons keep their distance from each side: a width of 480 gives 80, 180, 300 and
        // 400.
        const float xs[4] = {80, 180, w - 180, w - 80};
        SimpleMenuItem* row[4] = {sound, shareItem, boardItem, rateItem};
        for (int i = 0; i < 4; ++i) {
            if (!row[i]) continue;
            const float half = row[i]->getContentSize().height * 0.5f;
            // Below 360 the row sits at 16% of the height, but never so low that a button comes
            // within 12 points of the edge. With h = 320 and a button 60 tall, y is 51.2 and
            // rowTop 81.2. std::clamp needs its lower bound to stay at or below 60, so these
            // buttons may be at most 96 points tall.
            const float y = h >= 360 ? 60.0f : std::clamp(h * 0.16f, half + 2 * kEdgeMargin, 60.0f);
            row[i]->setPosition(xs[i], y);
            rowTop = std::max(rowTop, y + half);
        }
        const float playHeight = playItem ? playItem->getContentSize().height : 0;
        float logoBottom = h;
        if (logo) {
            // The logo gets at most 45% of the height, and no more than is left after the top gap
            // of 10, the row, Play and two gaps of 6. Continuing with h = 320 and a Play button 80
            // tall, 136.8 is left, less than 144, so room is 136.8.
            const float room = std::max(40.0f, std::min(h * 0.45f, h - 10 - rowTop - playHeight - 12));
            logo->setScale(fitScale(logo->getContentSize(), kb::Size(w - 2 * kEdgeMargin, room)));
            logo->setPosition(w * 0.5f, h - 10);
            logoBottom = h - 10 - logo->getBoundingBox().size.height;
        }
        if (playItem) {
            // Where there is room, a little below the middle; on a short screen, in the gap.
            const float half = playHeight * 0.5f;
            float y = h * 0.5f - 30;
            y = std::min(y, logoBottom - half - 6);
            // Applied last, so clearing the button row wins over clearing the logo when both
            // cannot be met. In the example with a logo filling its room, y goes from 130 to 127.2
            // under the logo, and the row asks for the same 127.2.
            y = std::max(y, rowTop + half + 6);
            playItem->setPosition(w * 0.5f, y);
        }
    }));

    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    audio->setBackgroundMusicVolume(soundOn() ? 1.0f : 0.0f);
    audio->stopBackgroundMusic(true);

    backKeyExit = DoubleBackKeyExitUtil::create(this);
    if (backKeyExit) {
        backKeyExit->setEnabled(true);
        addChild(backKeyExit);
    }
    // With sound off no music is started here at all; sound() starts it when the player turns the
    // switch on.
    if (soundOn()) audio->playBackgroundMusic(kMenuMusic, true);
    return true;
}

void MainScene::onEnter() {
    kb::Layer::onEnter();
    // Back is the exit handler's; this listener only keeps key releases on this screen.
    keyListener = kb::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [](kb::EventKeyboard::KeyCode, kb::Event*) {};
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener.get(), this);
}

void MainScene::onExit() {
    kb::Layer::onExit();
    if (keyListener && keyListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener.get());
    keyListener = nullptr;
    // This also removes the ScreenLayout, whose function holds plain pointers to its siblings. The
    // two members cleared next do not own their nodes and must not outlive them.
    removeAllChildrenWithCleanup(true);
    soundItem = nullptr;
    backKeyExit = nullptr;
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
}

void MainScene::play(kb::Ref* sender) {
    if (auto* item = dynamic_cast<kb::MenuItem*>(sender)) {
        // A second tap before the fade has started must not open a second selection screen.
        if (!item->isEnabled()) return;
        item->setEnabled(false);
    }
    buttonSound();
    dropUnusedResources();
    ConfigInfo* config = ConfigInfo::getInstance();
    // The first-run flag is cleared and saved before the selection is built, so later starts no
    // longer count as the first.
    if (config->getIsFirstTime()) {
        config->setIsFirstTime(false);
        config->updateConfigInfo();
    }
    kb::Scene* selection = LevelLayer::scene();
    if (!selection) {
        KB_LOGE("MainScene", "the stage selection could not be built");
        return;
    }
    kb::Director::getInstance()->replaceScene(TransitionScene::create(TRANSITION_FADE_BLACK, 0.5f, selection));
}

void MainScene::sound(kb::Ref*) {
    ConfigInfo* config = ConfigInfo::getInstance();
    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    // The click is played directly while the switch is still on. Turning sound on raises the
    // volume as well, because init set it to 0 if the menu opened with sound off.
    if (config->getTurnOnSound()) {
        audio->playEffect(kButtonSound);
        audio->stopBackgroundMusic(false);
    } else {
        audio->playBackgroundMusic(kMenuMusic, true);
        audio->setBackgroundMusicVolume(1.0f);
    }
    config->setTurnOnSound(!config->getTurnOnSound());
    config->updateConfigInfo();
    // Has to follow the flip, since the picture is chosen from the stored switch.
    updateSoundImage();
}

void MainScene::updateSoundImage() {
    if (!soundItem) return;
    const char* frame = soundOn() ? "mainmenu_btn_sound_on.png" : "mainmenu_btn_sound_off.png";
    // If the frame cannot be found, the button keeps its present picture.
    if (kb::Sprite* image = kb::Sprite::createWithSpriteFrameName(frame)) soundItem->setNormalImage(image);
}

void MainScene::share(kb::Ref*) {
    buttonSound();
    GameSharingManager* sharing = GameSharingManager::getInstance();
    // The link is set before the request so that the request goes out with it. The achievement
    // depends on asking to share, not on the outcome.
    sharing->setShareLink(getShareStoreUrl());
    sharing->requestShare(0);
    AchievementManager::getInstance()->unlockAchievement(achievement::FAMOUS_PERSON);
}

void MainScene::leaderboard(kb::Ref*) {
    GameServiceHelper::showLeaderBoard();
    buttonSound();
}

void MainScene::rate(kb::Ref*) { GameServiceHelper::showAchievements(); }

}  // namespace kobrisk
