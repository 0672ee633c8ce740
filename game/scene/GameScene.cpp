/*
 * Builds the physics scene for one level and turns touches and frame ticks into commands for the
 * level map. createScene makes the scene and its layer; init then loads the map, the border box,
 * the backdrop, the controls and the score board. Play waits for a first touch, which creates the
 * map's bodies and schedules frameStep; that step advances physics, tells the map to run or idle
 * according to controlMode, and shifts the parallax strips. Input handlers, dialogs and the frame
 * step share gameState and isPopUpShown, so every pause or pop-up has to be undone through
 * onResumeClick. Leaving goes through openLoadingScene, and onExit then drops the callbacks and
 * child pointers.
 */
#include "scene/GameScene.h"

#include <cmath>

#include "actions/Actions.h"
#include "app/GameAudio.h"
#include "app/GameNavigation.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/Log.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"
#include "dialogs/EndChapterDialog.h"
#include "dialogs/GameCompleteDialogv2.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/RatingDialog.h"
#include "dialogs/TutorialDialog.h"
#include "events/EventDispatcher.h"
#include "events/NotificationCenter.h"
#include "menus/ScreenLayout.h"
#include "menus/SimpleMenuItem.h"
#include "model/GameObject.h"
#include "model/GameRules.h"
#include "model/PhysicsCategories.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"
#include "render/Animation.h"
#include "render/Sprite.h"
#include "scene/EnvironmentParallax.h"
#include "scene/LevelScore.h"
#include "scene/ScoreBoard.h"
#include "services/NativeBridge.h"
#include "ui/Menu.h"

namespace kobrisk {

namespace {

constexpr const char* kTag = "GameScene";
// The one name under which frameStep is scheduled, unscheduled and queried; start, stop, pause,
// resume and the tutorial must agree on it.
constexpr const char* kFrameStepKey = "GameScene::frameStep";
constexpr const char* kNextGameMessage = "SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE";
/// 2656.25 = 850² ÷ (2 × 136): a plain jump at 850 points/s rises 136 points (four cells and a bit).
constexpr float kGravity = -2656.25f;
// Three steps of 1/180 s move the simulation 1/60 s per frame call. frameStep ignores its time
// argument, so this amount is fixed however long the frame really took.
constexpr float kPhysicsStep = 1.0f / 180.0f;
constexpr int kPhysicsStepsPerFrame = 3;
// Item counts of the two strips by world id − 1.
constexpr int kFirstStripItems[5] = {2, 2, 2, 2, 2};
constexpr int kSecondStripItems[5] = {2, 2, 2, 2, 2};

// A function-local static is built at the first call, so callers do not depend on the order in
// which static objects are initialised.
std::string& tileMapOverride() {
    static std::string file;
    return file;
}

// World ids start at 1, so world 3 reads table[2]. An id outside 1 to 5 gets 2 items instead of
// reading past the array.
int stripItems(const int (&table)[5], int world) { return world >= 1 && world <= 5 ? table[world - 1] : 2; }

}  // namespace

void GameScene::setTileMapFileOverride(const std::string& file) { tileMapOverride() = file; }
const std::string& GameScene::getTileMapFileOverride() { return tileMapOverride(); }

// Takes the level and world from LevelScore, so those must be set before the call. Returns null
// when no physics scene could be made; when just the layer fails, it returns a scene that sends
// the player back to the stage selection.
kb::Scene* GameScene::createScene() {
    kb::Scene* scene = kb::createSceneWithPhysics();
    if (!scene) return nullptr;
    if (kb::PhysicsWorld* world = scene->getPhysicsWorld()) {
        world->setGravity(kb::Vec2(0, kGravity));
        // frameStep calls step() itself. With automatic stepping left on, the world would also
        // advance outside the frame step, including while play is held.
        world->setAutoStep(false);
    }
    scene->setTag(kSceneTag);
    if (GameScene* layer = kb::createAutoreleased<GameScene>()) {
        scene->addChild(layer);
        return scene;
    }
    // Nothing to play and no controls: say so and go back to the stages as soon as the scene
    // is on screen, instead of leaving the player on a black screen without a way out.
    const int level = LevelScore::getInstance()->getCurrentLevel();
    const int world = LevelScore::getInstance()->getCurrentWorld();
    KB_LOGE(kTag, "level %d could not be loaded; back to the stage selection", level);
    showToast(kb::formatString("Level %d could not be loaded", level));
    // The action runs after this function has returned, so the world id is captured by value.
    scene->runAction(kb::Sequence::create(kb::DelayTime::create(0.0f), kb::CallFunc::create([world] {
                                              openLoadingScene(LOADING_STAGE_SELECTION, world, true);
                                          })));
    return scene;
}

// The tags find the candidate and the cast confirms its type. The fallback scene of createScene
// also carries the scene tag but has no layer, so the result is null there.
GameScene* GameScene::getRunningGameScene() {
    kb::Scene* scene = kb::Director::getInstance()->getRunningScene();
    if (!scene || scene->getTag() != kSceneTag) return nullptr;
    return dynamic_cast<GameScene*>(scene->getChildByTag(kLayerTag));
}

// A false result, from the base layer or from a map that did not load, is what sends createScene
// down its fallback path. The map has to exist before loadGameSceneAfterLoadResource, which calls
// it without a null check.
bool GameScene::init() {
    if (!initWithColor(kb::Color4B(0, 0, 0, 0), kb::Director::getInstance()->getVisibleSize().width,
                       kb::Director::getInstance()->getVisibleSize().height))
        return false;
    setTag(getTag());
    // A see-through layer: its own opacity 0 must not fade everything it holds.
    setCascadeOpacityEnabled(false);
    // The hit tests split the screen at half of this width; the layout callback replaces the value
    // when the screen size changes.
    winSize = kb::Director::getInstance()->getWinSize();

    GameObject::physicBodyCreatable = false;
    // The score keeper outlives scenes: every level starts from a fresh one, whichever way it was
    // reached (Next, a stage of the selection after the end of a world or of the chapter, a
    // retry). Before the map, which counts the level's training dummies into it as it reads.
    LevelScore::getInstance()->reset();
    const std::string& file = getTileMapFileOverride();
    map = file.empty() ? SimpleMap::create() : SimpleMap::createWithTileMapFile(file);
    if (!map || !map->isLoaded()) {
        KB_LOGE(kTag, "no level to play");
        return false;
    }
    map->setGlobalZOrder(-47);
    // The map reports its own dialogs through these two callbacks. They just flip isPopUpShown,
    // which is enough to make frameStep and the touch handlers return early.
    map->setHandleDialog([this] { showPopUpcallack(); }, [this] { closePopUPcallback(); });
    addChild(map);

    // Read before the resources are loaded, because the backdrop, strip and music file names are
    // formatted from it.
    currentWorld = LevelScore::getInstance()->getCurrentWorld();
    isPopUpShown = false;
    buildBorder();
    loadGameSceneAfterLoadResource();
    return true;
}

void GameScene::buildBorder() {
    border = kb::Node::create();
    fitBorder(kb::Director::getInstance()->getVisibleSize());
    addChild(border);
}

// The box is 320 wider and 192 taller than the screen and centred on it, which leaves 160 points
// on the left and right and 96 above and below. On an 800 × 480 screen it measures 1120 × 672. A
// call with an unchanged size returns early and keeps the existing body.
void GameScene::fitBorder(const kb::Size& screen) {
    if (!border || screen == borderScreen) return;
    borderScreen = screen;
    const kb::Vec2 origin = kb::Director::getInstance()->getVisibleOrigin();
    border->setPosition(origin.x + screen.width * 0.5f, origin.y + screen.height * 0.5f);
    // Wider and taller than the screen: objects that leave the visible area touch it and are removed.
    kb::PhysicsBody* body = kb::PhysicsBody::createEdgeBox(kb::Size(screen.width + 320, screen.height + 192),
                                                           kb::PHYSICSBODY_MATERIAL_DEFAULT, 1);
    if (body) {
        body->setMass(1000);
        body->setDynamic(true);
        body->setGravityEnable(false);
        body->setCategoryBitmask(CATEGORY_BORDER);
        body->setContactTestBitmask(CONTACT_MASK_BORDER);
        // No collision mask, so the box never pushes what touches it; the contact test mask above
        // makes the touch reported as a contact.
        body->setCollisionBitmask(0);
    }
    // A new screen size gets a box of its own; the old one leaves the world with it.
    border->setPhysicsBody(body);
}

// Global z orders fix the drawing order from back to front: sky −50, second strip −49, first strip
// −48, map −47, buttons 0 and dialogs 1. Pictures are optional: each pointer is tested before use,
// so a missing one costs its sprite and not the level.
void GameScene::loadGameSceneAfterLoadResource() {
    const kb::Vec2 o = kb::Director::getInstance()->getVisibleOrigin();
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    const float w = size.width, h = size.height;
    touchMoveSet = false;
    pauseDialog = nullptr;
    tutorialDialog = nullptr;

    kb::Sprite* far = kb::Sprite::create(kb::formatString("far_bg_%d.png", currentWorld));
    if (far) {
        far->setAnchorPoint(kb::Vec2::ZERO);
        // The anchor is the lower left corner, so the sky hangs from the top edge: with h = 480
        // and a picture 320 high it sits at y = 160.
        far->setPosition(0, h - far->getContentSize().height);
        far->setGlobalZOrder(-50);
        addChild(far);
    }
    nearParallax = EnvironmentParallax::create(0.2f, 0, 0, kb::formatString("parallax%d_1", currentWorld).c_str(),
                                               stripItems(kFirstStripItems, currentWorld), -48, false);
    if (nearParallax) {
        if (currentWorld == 1) nearParallax->setPosition(0, h * 0.5f);
        addChild(nearParallax);
    }
    farParallax = EnvironmentParallax::create(0.1f, 0, 0, kb::formatString("parallax%d_2", currentWorld).c_str(),
                                              stripItems(kSecondStripItems, currentWorld), -49, false);
    if (farParallax) addChild(farParallax);

    runButton = kb::Sprite::createWithSpriteFrameName("_btn_run.png");
    if (runButton) {
        runButton->setPosition(o.x + 55.5f, o.y + 47.75f);
        runButton->setGlobalZOrder(0);
        addChild(runButton);
    }
    shootButton = kb::Sprite::createWithSpriteFrameName("_btn_shoot.png");
    if (shootButton) {
        shootButton->setPosition(o.x + w - 45, o.y + h * 0.267f);
        shootButton->setGlobalZOrder(0);
        addChild(shootButton);
    }
    SimpleMenuItem* pause = SimpleMenuItem::create("_icon_pause.png", nullptr, [this](kb::Ref* s) { pauseGame(s); });
    // Declared outside the block because the layout callback below captures it; it stays null when
    // the pause button could not be made.
    kb::Menu* pauseMenu = nullptr;
    if (pause) {
        pause->setBouncing(false);
        pauseButton = pause;
        pauseMenu = kb::Menu::create(pause);
        pauseMenu->setPosition(w - pause->getContentSize().width, h - 30);
        addChild(pauseMenu);
    }
    const auto squared = [](float x) { return x * x; };
    // The touch radius is half the picture's width plus 10 %, kept squared so that hit tests need
    // no square root. A picture 80 wide gives 40 × 1.1 = 44, stored as 1936.
    shootRadiusSquared = shootButton ? squared(shootButton->getContentSize().width * 0.5f * 1.1f) : 0;
    runRadiusSquared = runButton ? squared(runButton->getContentSize().width * 0.5f * 1.1f) : 0;

    scoreBoard = ScoreBoard::create();
    if (scoreBoard) addChild(scoreBoard);

    map->loadMap();
    map->setGameSceneReturnMenuCallback([this] { onReturnMenuClick(); });
    map->setGameSceneUpdateControlButtonCallback([this] { updateControlButton(); });

    touchToStartSprite = kb::Sprite::createWithSpriteFrameName("touch_to_start_1.png");
    if (touchToStartSprite) {
        touchToStartSprite->setPosition(o.x + w * 0.5f, o.y + h * 0.5f);
        kb::Animation* animation = kb::Animation::createWithSpriteFrameNames(
            {kb::formatString("touch_to_start_%01d.png", 1), kb::formatString("touch_to_start_%01d.png", 2)}, 0.25f);
        if (animation) touchToStartSprite->runAction(kb::RepeatForever::create(kb::Animate::create(animation)));
        addChild(touchToStartSprite);
    }
    // The controls and the backdrop follow the screen: a resized window keeps the buttons in
    // their corners and the picture of the sky against the top.
    addChild(ScreenLayout::create([this, far, pauseMenu, pause](const kb::Size& screen) {
        const float sw = screen.width, sh = screen.height;
        // isOnShootButton and isOnRunButton divide the screen by winSize, so it must change
        // together with the button positions set below.
        winSize = screen;
        setContentSize(screen);
        fitBorder(screen);
        if (far) far->setPosition(0, sh - far->getContentSize().height);
        if (nearParallax && currentWorld == 1) nearParallax->setPosition(0, sh * 0.5f);
        if (runButton) runButton->setPosition(55.5f, 47.75f);
        if (shootButton) shootButton->setPosition(sw - 45, sh * 0.267f);
        if (pauseMenu && pause) pauseMenu->setPosition(sw - pause->getContentSize().width, sh - 30);
        if (touchToStartSprite) touchToStartSprite->setPosition(sw * 0.5f, sh * 0.5f);
    }));

    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    // With sound turned off the music still plays, at volume 0.
    audio->setBackgroundMusicVolume(ConfigInfo::getInstance()->getTurnOnSound() ? 0.4f : 0.0f);
    audio->stopBackgroundMusic(true);
    audio->playBackgroundMusic(kb::formatString("sync_assets/sound/world_%d.mp3", currentWorld), true);

    // Run mode from the start: the hero moves without any touch, and holding the stop button is
    // what changes the mode to 0.
    controlMode = 1;
    // The observer captures this layer, so onExit must remove it before the layer goes away.
    kb::NotificationCenter::getInstance()->addObserver(
        this, [this](kb::Ref* sender) { showNextGame(sender); }, kNextGameMessage);
}

// Falls back to the standard layout position when the picture is missing, so a caller gets a
// usable point either way.
kb::Vec2 GameScene::getRunButtonPosition() const {
    return runButton ? runButton->getPosition() : kb::Vec2(55.5f, 47.75f);
}

kb::Vec2 GameScene::getShootButtonPosition() const {
    return shootButton ? shootButton->getPosition() : kb::Vec2(winSize.width - 45, winSize.height * 0.267f);
}

// stage -------------------------------------------------------------------------------------

void GameScene::onEnter() {
    BaseLayer::onEnter();
    auto* listener = kb::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](kb::EventKeyboard::KeyCode key, kb::Event* event) { onKeyReleased(key, event); };
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // Kept so that onExit can take exactly this listener out of the dispatcher.
    keyboardListener = listener;
    // Touches arrive as lists, which lets one finger hold stop while another throws or jumps.
    setTouchMode(kb::TouchMode::ALL_AT_ONCE);
    setTouchEnabled(true);
}

void GameScene::onExit() {
    // Observers, touches, keys and scheduled calls all lead back into this layer, so they are cut
    // before the children are removed.
    kb::NotificationCenter::getInstance()->removeAllObservers(this);
    setTouchEnabled(false);
    if (keyboardListener)
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(keyboardListener.get());
    keyboardListener = nullptr;
    unscheduleAllCallbacks();
    BaseLayer::onExit();
    removeAllChildrenWithCleanup(true);
    // The raw pointers refer to children that have just been removed. Clearing them matters for
    // callers further up the stack: frameStep tests map again after each call that may end the
    // scene.
    map = nullptr;
    runButton = shootButton = touchToStartSprite = nullptr;
    border = nullptr;
    pauseButton = nullptr;
    scoreBoard = nullptr;
    nearParallax = farParallax = nullptr;
    pauseDialog = nullptr;
    tutorialDialog = nullptr;
    runTouch = shootTouch = nullptr;
}

// input -------------------------------------------------------------------------------------

int64_t GameScene::nowMilliseconds() {
    // The clock's seconds and fraction as whole milliseconds (seconds × 1000 + microseconds ÷ 1000).
    const double now = kb::Clock::get().now();
    const double seconds = std::floor(now);
    // For example, 12.3456 s splits into 12 and 345600 microseconds, which gives 12000 + 345 =
    // 12345 ms.
    const int64_t micros = static_cast<int64_t>((now - seconds) * 1e6);
    return static_cast<int64_t>(seconds) * 1000 + micros / 1000;
}

void GameScene::setRunButtonActive(bool active) {
    if (runButton) runButton->setSpriteFrame(active ? "_btn_run_active.png" : "_btn_run.png");
}

void GameScene::setShootButtonActive(bool active) {
    if (shootButton) shootButton->setSpriteFrame(active ? "_btn_shoot_active.png" : "_btn_shoot.png");
}

// The strict comparison here and the ≤ in isOnRunButton give the middle line to the run side, so a
// point can never hit both buttons.
bool GameScene::isOnShootButton(const kb::Vec2& p) const {
    return p.x > winSize.width * 0.5f && shootButton &&
           (p - shootButton->getPosition()).lengthSquared() < shootRadiusSquared;
}

bool GameScene::isOnRunButton(const kb::Vec2& p) const {
    return p.x <= winSize.width * 0.5f && runButton &&
           (p - runButton->getPosition()).lengthSquared() < runRadiusSquared;
}

void GameScene::onTouchesBegan(const std::vector<kb::Touch*>& touches, kb::Event*) {
    if (isPopUpShown || isComplete || !map) return;
    // A command to the map may end the scene; this reference keeps the layer alive until the
    // handler returns.
    kb::RefPtr<GameScene> keep(this);
    if (gameState == kStateWaiting) {
        // The first touch only starts play.
        gameState = kStatePlaying;
        if (touchToStartSprite) touchToStartSprite->removeFromParentAndCleanup(true);
        touchToStartSprite = nullptr;
        map->createBody();
        startPhysicsWorld();
        return;
    }
    for (kb::Touch* touch : touches) {
        const kb::Vec2 p = convertToNodeSpace(touch->getLocation());
        if (isOnShootButton(p)) {
            setShootButtonActive(true);
            map->shoot();
            shootTouch = touch;
            break;
        }
        if (isOnRunButton(p)) {
            setRunButtonActive(true);
            // Nothing is sent to the map here; frameStep reads the mode on its next call and asks
            // for idle instead of run.
            controlMode = 0;
            runTouch = touch;
            break;
        }
        // A touch that hits neither button jumps at once, without waiting to see whether it
        // becomes a swipe. A swipe down therefore begins with a jump and adds scrollDown when the
        // finger lifts.
        map->jump();
        if (!isSwipeTracking) {
            swipeStartPoint = touch->getLocation();
            swipeStartTime = nowMilliseconds();
            isSwipeTracking = true;
        } else {
            isSwipeTracking = false;
        }
    }
}

void GameScene::onTouchesMoved(const std::vector<kb::Touch*>&, kb::Event*) {}

void GameScene::onTouchesEnded(const std::vector<kb::Touch*>& touches, kb::Event*) {
    if (isPopUpShown || !map) return;
    kb::RefPtr<GameScene> keep(this);
    for (kb::Touch* touch : touches) {
        // Compared by touch and not by position, so a finger that slid off the button still
        // releases it when it lifts.
        if (runTouch == touch) {
            setRunButtonActive(false);
            runTouch = nullptr;
            controlMode = 1;
            continue;
        }
        if (shootTouch == touch) {
            setShootButtonActive(false);
            break;
        }
        const kb::Vec2 e = touch->getLocation();
        const kb::Vec2 s = swipeStartPoint;
        // y grows upwards, so a downward swipe has a start above its end. From (300, 400) to (310,
        // 320) the drop is 80 and the distance about 80.6, both at least 60, so it counts if it
        // took no more than 500 ms. A drop of 50 does not, however far the finger moved sideways.
        if (e.distance(s) >= kSwipeMinDistance && nowMilliseconds() - swipeStartTime <= kSwipeMaxTime &&
            s.y - e.y >= kSwipeMinDistance)
            onDidSwipeDown();
        isSwipeTracking = false;
    }
}

// Handled like a lift, otherwise a touch taken away by the system would leave the hero stopped
// with the button lit.
void GameScene::onTouchesCancelled(const std::vector<kb::Touch*>& touches, kb::Event* event) {
    onTouchesEnded(touches, event);
}

void GameScene::onDidSwipeDown() {
    KB_LOGD(kTag, "GameScene::onDidSwipeDown");
    if (map) map->scrollDown();
}

void GameScene::onKeyReleased(kb::EventKeyboard::KeyCode key, kb::Event*) {
    KB_LOGD(kTag, "GameScene::onKeyReleased");
    if (key != kb::EventKeyboard::KeyCode::KEY_BACK) return;
    // Under a tutorial gameState is still kStatePlaying while isPopUpShown is true, so neither
    // branch applies and Back does nothing. The same goes for the wait before the first touch.
    if (isPopUpShown && gameState == kStatePaused) onResumeClick();
    else if (!isPopUpShown && gameState == kStatePlaying) pauseGame(nullptr);
}

// frame -------------------------------------------------------------------------------------

void GameScene::frameStep(float) {
    // The order within a frame matters: physics first, then the hero's command, then the parallax
    // from the movement the map reports. The map is tested again after each stage because contacts
    // and commands can end the scene.
    if (isPopUpShown || !map) return;
    kb::RefPtr<GameScene> keep(this);
    if (kb::Scene* scene = getScene())
        if (kb::PhysicsWorld* world = scene->getPhysicsWorld())
            for (int i = 0; i < kPhysicsStepsPerFrame; ++i) world->step(kPhysicsStep);
    if (!map) return;  // a contact may have ended the scene
    if (controlMode == 0) map->idle();
    else map->run();
    if (!map) return;
    const kb::Vec2 d = map->getDeltaMove();
    if (nearParallax) nearParallax->move(kb::Vec2::ZERO, d);
    if (farParallax) farParallax->move(kb::Vec2::ZERO, d);
}

bool GameScene::isFrameStepScheduled() const { return isScheduled(kFrameStepKey); }

// Called by the first touch. An interval of 0 runs frameStep on every frame.
void GameScene::startPhysicsWorld() {
    GameObject::physicBodyCreatable = true;
    schedule([this](float dt) { frameStep(dt); }, 0, kFrameStepKey);
    setTouchEnabled(true);
}

// The stop used on the way out of the level: unlike pausePhysicsWorld it leaves the world's speed
// alone, and onReturnMenuClick does not resume afterwards.
void GameScene::stopPhysicsWorld() {
    unschedule(kFrameStepKey);
    setTouchEnabled(false);
    if (kb::Scene* scene = getScene())
        if (kb::PhysicsWorld* world = scene->getPhysicsWorld()) world->setAutoStep(false);
}

// The counterpart of resumePhysicsWorld: the frame step is taken off the schedule and the speed
// set to 0 here, and both are restored there. Touches to this layer are off in between.
void GameScene::pausePhysicsWorld() {
    unschedule(kFrameStepKey);
    setTouchEnabled(false);
    if (kb::Scene* scene = getScene())
        if (kb::PhysicsWorld* world = scene->getPhysicsWorld()) world->setSpeed(0);
}

void GameScene::resumePhysicsWorld() {
    schedule([this](float dt) { frameStep(dt); }, 0, kFrameStepKey);
    setTouchEnabled(true);
    if (kb::Scene* scene = getScene())
        if (kb::PhysicsWorld* world = scene->getPhysicsWorld()) world->setSpeed(1.0f);
}

// pause, resume, tutorial -----------------------------------------------------------------------

void GameScene::pauseGame(kb::Ref*) {
    if (gameState == kStateWaiting || gameState == kStatePaused || isPopUpShown || !map) return;
    // Effects are paused before the button sound starts, so the click itself is not caught by the
    // pause.
    kb::SimpleAudioEngine::getInstance()->pauseAllEffects();
    playSoundEffect("sync_assets/sound/button.mp3");
    gameState = kStatePaused;
    pausePhysicsWorld();
    map->pauseMap();
    // Set even if the dialog cannot be created, since onKeyReleased needs both this flag and
    // kStatePaused to let Back resume.
    isPopUpShown = true;
    if (!pauseDialog) {
        pauseDialog = PauseDialog::create();
        if (pauseDialog) {
            pauseDialog->setDialogCallBack([this](DialogAction action) { onPauseDialogCallBack(action); });
            pauseDialog->setGlobalZOrder(1.0f);
            addChild(pauseDialog.get());
        }
    }
    // Without a dialog the Back key still resumes.
    if (pauseDialog) pauseDialog->showDialog(this);
}

void GameScene::onPauseDialogCallBack(DialogAction action) {
    // Home and retry can tear the scene down while this callback is still running, and the ad call
    // comes after them.
    kb::RefPtr<GameScene> keep(this);
    switch (action) {
        case ACTION_RESUME: onResumeClick(); break;
        case ACTION_HOME:
            onReturnMenuClick();
            showInterstitialAd();
            break;
        case ACTION_RETRY:
            if (map) map->onTryAgainButtonClick();
            showInterstitialAd();
            break;
        default: break;
    }
}

// The common way back into play for the pause dialog, the Back key, a closed tutorial and the
// delayed resume. It therefore removes whichever dialog is held and sets kStatePlaying whatever
// the state was before.
void GameScene::onResumeClick() {
    kb::RefPtr<GameScene> keep(this);
    kb::SimpleAudioEngine::getInstance()->resumeAllEffects();
    gameState = kStatePlaying;
    resumePhysicsWorld();
    if (map) map->resumeMap();
    // Must be cleared, or the frameStep just scheduled again would return at its first line on
    // every frame.
    isPopUpShown = false;
    if (pauseDialog) pauseDialog->removeFromParentAndCleanup(true);
    pauseDialog = nullptr;
    if (tutorialDialog) tutorialDialog->removeFromParentAndCleanup(true);
    tutorialDialog = nullptr;
    resetControlState();
    followHeldControls();
}

// Ends in the same onResumeClick as the button, after the given number of seconds.
void GameScene::resumeGameWithDelay(float seconds) {
    runAction(kb::Sequence::create(kb::DelayTime::create(seconds), kb::CallFunc::create([this] { onResumeClick(); })));
}

void GameScene::resetControlState() {
    runTouch = nullptr;
    shootTouch = nullptr;
}

void GameScene::followHeldControls() {
    // Presses and lifts made while a dialog held the input (or while it flew out) never reached
    // this layer; what is down now is what the player means.
    kb::Touch* onStop = nullptr;
    kb::Touch* onThrow = nullptr;
    // The first finger found on each button takes it. Fingers elsewhere are passed over, so one
    // resting on the screen does not cause a jump on resume.
    for (kb::Touch* touch : kb::Director::getInstance()->getEventDispatcher()->getActiveTouches()) {
        const kb::Vec2 p = convertToNodeSpace(touch->getLocation());
        if (!onStop && isOnRunButton(p)) onStop = touch;
        else if (!onThrow && isOnShootButton(p)) onThrow = touch;
    }
    // If stop was held when the pause began and lifted over the dialog, no touch is found here:
    // the mode becomes 1 and the hero runs again. If it is still held, the mode stays 0.
    runTouch = onStop;
    controlMode = onStop ? 0 : 1;
    setRunButtonActive(onStop != nullptr);
    // A throw finger still down is only remembered (it threw when it went down); its lift resets the image.
    shootTouch = onThrow;
    setShootButtonActive(onThrow != nullptr);
}

// Returns null when the dialog cannot be made, which the map has to expect. The layer holds the
// dialog as a child, so the returned pointer carries no ownership.
kb::Node* GameScene::showGameOverDialog(SimpleMap& levelMap) {
    GameOverDialog* dialog = GameOverDialog::create();
    if (!dialog) return nullptr;
    dialog->setGlobalZOrder(1.0f);
    LevelScore* score = LevelScore::getInstance();
    dialog->setReward(score->pointAllObject());
    dialog->setTotalScore(score->getTotalScore());
    // The callback keeps the map's address and no reference count, so the map must live as long as
    // the dialog can report a button.
    SimpleMap* level = &levelMap;
    dialog->setDialogCallBack([level](DialogAction action) { level->onGameOverDialogCallBack(action); });
    addChild(dialog);
    dialog->showDialog(level);
    return dialog;
}

kb::Node* GameScene::showLevelCompleteDialog(SimpleMap& levelMap, bool askForRating) {
    GameCompleteDialogv2* dialog = GameCompleteDialogv2::create();
    if (!dialog) return nullptr;
    dialog->setGlobalZOrder(1.0f);
    LevelScore* score = LevelScore::getInstance();
    dialog->setReward(score->pointAllObject());
    dialog->setTotalScore(score->getTotalScore());
    dialog->setNumberStar(score->getStar());
    SimpleMap* level = &levelMap;
    dialog->setDialogCallBack([level](DialogAction action) { level->onGameCompleteDialogCallBack(action); });
    addChild(dialog);
    dialog->showDialog(level);
    // The interstitial flag and the rating question exclude each other: a level end that asks for
    // a rating does not set the flag.
    if (!askForRating) {
        dialog->setShowInterstitialAd(true);
    } else if (RatingDialog* rating = RatingDialog::create()) {
        addChild(rating);
        rating->showDialog(level);
    }
    return dialog;
}

// Holds play without changing gameState: the frame step and touches stop, and the physics speed is
// left as it is. A call under another pop-up is ignored.
void GameScene::displayTutorial(int id) {
    if (isPopUpShown) return;
    if (!tutorialDialog) {
        tutorialDialog = TutorialDialog::create(id);
        // No picture: play on rather than wait for a dialog that will never close.
        if (!tutorialDialog) return;
        // Closing the tutorial takes the full resume path, which schedules frameStep again, clears
        // isPopUpShown and picks up fingers already on the buttons.
        tutorialDialog->setCloseCallBack([this] { onResumeClick(); });
        tutorialDialog->setGlobalZOrder(1.0f);
        addChild(tutorialDialog.get());
    }
    isPopUpShown = true;
    unschedule(kFrameStepKey);
    setTouchEnabled(false);
    tutorialDialog->showDialog(this);
    resetControlState();
}

// leaving -------------------------------------------------------------------------------------

void GameScene::onReturnMenuClick() {
    kb::RefPtr<GameScene> keep(this);
    if (pauseDialog) pauseDialog->removeFromParentAndCleanup(true);
    pauseDialog = nullptr;
    // The frame step is stopped before the map is cleaned, so no later frame runs on a cleaned
    // map.
    stopPhysicsWorld();
    if (map) map->cleanMap();
    kb::SimpleAudioEngine::getInstance()->stopBackgroundMusic(true);
    kb::SimpleAudioEngine::getInstance()->stopAllEffects();
    openLoadingScene(LOADING_STAGE_SELECTION, currentWorld, true);
}

// Decides in order: after the last level of all comes the end dialog, or the stage selection if
// that cannot be made; after the last level of a world the next world must exist and be unlocked;
// otherwise level L + 1 is loaded if it has a record.
void GameScene::showNextGame(kb::Ref*) {
    LevelScore* score = LevelScore::getInstance();
    const int L = score->getCurrentLevel();
    const int W = score->getCurrentWorld();
    DataManager* data = DataManager::getInstance();
    if (L == kLevelCount) {
        if (TheEndDialog* end = TheEndDialog::create()) {
            end->setGlobalZOrder(1.0f);
            addChild(end);
            end->showDialog(this);
        } else {
            openLoadingScene(LOADING_STAGE_SELECTION, W, true);
        }
        return;
    }
    if (isLastLevelOfWorld(L)) {
        WorldInfo* next = data->getWorldInfoByID(W + 1);
        if (!next || !next->getUnlocked()) {
            openLoadingScene(LOADING_STAGE_SELECTION, L, true);
            return;
        }
    }
    LevelInfo* next = data->getLevelInfoByID(L + 1);
    if (!next) {
        KB_LOGW(kTag, "no record of level %d; back to the stages", L + 1);
        openLoadingScene(LOADING_STAGE_SELECTION, W, true);
        return;
    }
    // The next scene learns what to load from LevelScore alone, so world and level are stored
    // before the loading scene opens.
    score->setCurrentWorld(next->getWorldId());
    score->setCurrentLevel(next->getLevelId());
    score->reset();
    // The last argument is true when the world changes: going from world 1 to a level of world 2
    // passes true, while the next level within world 1 passes false.
    openLoadingScene(LOADING_GAME, next->getLevelId(), next->getWorldId() != W);
}

}  // namespace kobrisk
