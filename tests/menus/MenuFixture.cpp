/*
 * Builds the world a menu test runs in and puts the former one back afterwards. Setup redirects
 * file access to a temporary writable directory and the generated assets, resets the director,
 * installs a recording bridge and audio recorder, then drops the data singletons so the database
 * and data manager are rebuilt from the new paths. The helpers drive that world by running
 * director frames by hand or by feeding touches and keys straight to the event dispatcher.
 * Teardown removes scenes before singletons and caches, then restores the bridge and paths saved
 * at the start.
 */
#include "MenuFixture.h"

#include <cstdlib>
#include <filesystem>

#include "TestEnvironment.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/DatabaseManager.h"
#include "data/WorldConfigInfo.h"
#include "events/EventDispatcher.h"
#include "loading/SkeletonPool.h"
#include "menus/TransitionScene.h"
#include "render/BMFontConfiguration.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"
#include "services/AchievementManager.h"

namespace kbtest {

namespace {

std::string assetDir() { return buildDir() + "/assets"; }

// The pool is drained on both sides: objects already waiting are released before the singletons
// go, and whatever the destruction leaves in the pool does not carry over into the next test.
void forgetSingletons() {
    kb::AutoreleasePool::getInstance().clear();
    kobrisk::ConfigInfo::destroyInstance();
    kobrisk::DataManager::destroyInstance();
    kobrisk::WorldConfigInfo::destroyInstance();
    kobrisk::AchievementManager::destroyInstance();
    kobrisk::SkeletonPool::getInstance()->purgePool();
    kb::AutoreleasePool::getInstance().clear();
}

}  // namespace

void MenuTest::SetUp() {
    // The skip returns before anything is saved or replaced. The bridge pointer is then still
    // null, which is how TearDown knows there is nothing to restore.
    if (!std::filesystem::exists(assetDir() + "/sd/Mainmenu.plist"))
        GTEST_SKIP() << "no generated assets under " << assetDir() << " (build the assets target)";
    auto& files = kb::FileUtils::getInstance();
    previousWritable = files.getWritablePath();
    previousRoot = files.getAssetRoot();
    previousPaths = files.getSearchPaths();
    writableDir = makeTempDir("menus-writable");
    files.setWritablePath(writableDir);
    files.setAssetRoot(assetDir());
    files.setSearchPaths({"sd", "font_ttf"});
    // Reloading must follow the change of writable path, otherwise settings held from an earlier
    // test would carry on into this one.
    kb::UserDefault::getInstance().reload();

    kb::Director* director = kb::Director::getInstance();
    director->reset();
    director->setRenderer(nullptr);
    director->setContentScaleFactor(1);
    director->setFrameSize(kb::Size(1280, 720));
    // With the width fixed, 1280 pixels over 640 points give a scale of 2, so 720 pixels show 360
    // points of height, not the 640 passed here.
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);

    bridge = std::make_shared<RecordingBridge>();
    previousBridge = kb::PlatformBridge::install(bridge);
    audio = kb::SimpleAudioEngine::getInstance()->useRecorder();

    // The managers are dropped once the paths point at this test's directory. The database is then
    // prepared before initData fills the data manager.
    forgetSingletons();
    kobrisk::DatabaseManager::getInstance()->prepareDatabase();
    kobrisk::DataManager::getInstance()->initData();
}

void MenuTest::TearDown() {
    if (!bridge) return;  // skipped
    kb::Director* director = kb::Director::getInstance();
    // Scenes go first, while the managers and caches their nodes may refer to still exist.
    director->reset();
    forgetSingletons();
    kb::SpriteFrameCache::getInstance()->removeSpriteFrames();
    kb::TextureCache::getInstance()->removeAllTextures();
    kb::BMFontConfiguration::purgeCache();
    kb::AutoreleasePool::getInstance().clear();
    kb::PlatformBridge::install(previousBridge);
    auto& files = kb::FileUtils::getInstance();
    files.setWritablePath(previousWritable);
    files.setAssetRoot(previousRoot);
    // The first saved entry is left out of the list handed back. With no entry or one saved, both
    // iterators are the end and the list is empty.
    std::vector<std::string> rest(previousPaths.size() > 1 ? previousPaths.begin() + 1 : previousPaths.end(),
                                  previousPaths.end());
    files.setSearchPaths(rest);
    kb::UserDefault::getInstance().reload();
}

void MenuTest::step(int frames) {
    for (int i = 0; i < frames; ++i) kb::Director::getInstance()->mainLoop(1.0f / 60);
}

// The predicate is checked before a frame runs, so a condition that already holds returns 0, and
// one that becomes true during the third frame returns 3.
int MenuTest::stepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i <= maxFrames; ++i) {
        if (pred()) return i;
        step();
    }
    return -1;
}

kb::Scene* MenuTest::shownScene() {
    kb::Scene* running = kb::Director::getInstance()->getRunningScene();
    // A null running scene makes the cast yield null too, so the caller gets null back.
    if (auto* transition = dynamic_cast<kobrisk::TransitionScene*>(running)) return transition->getInScene();
    return running;
}

// Casting a reference throws std::bad_cast if another kind of clock is installed, so a wrong setup
// stops the test here.
kb::VirtualClock& MenuTest::clock() { return dynamic_cast<kb::VirtualClock&>(kb::Clock::get()); }

void MenuTest::setProgress(int highestUnlocked, const std::vector<std::pair<int, int>>& starsByLevel) {
    for (const auto& level : kobrisk::DataManager::getInstance()->getLevelInfoList()) {
        level->setUnlocked(level->getLevelId() <= highestUnlocked);
        // Stars are cleared first so that levels missing from the list end at 0. If an id appears
        // twice the later entry wins, and stars are set whether or not the level is unlocked.
        level->setStar(0);
        for (auto [id, stars] : starsByLevel)
            if (id == level->getLevelId()) level->setStar(stars);
        level->updateInfo();
    }
}

void MenuTest::tap(const kb::Vec2& point) {
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    events->touchesBegan({{1, point}});
    // The frame between down and up lets the press take effect. The one after the lift lets a
    // scene change requested by the callback happen before the test looks.
    step();
    events->touchesEnded({{1, point}});
    step();
}

::testing::AssertionResult colorNear(const kb::Color4B& a, const kb::Color4B& e, int tolerance) {
    // The bound is inclusive: with a tolerance of 3, a channel of 252 matches 255 and 251 does
    // not.
    auto near = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    if (near(a.r, e.r) && near(a.g, e.g) && near(a.b, e.b) && near(a.a, e.a)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
                                         << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b) << ","
                                         << int(e.a) << ")";
}

// Unlike tap, this runs no frame, so a test must step before it can see a scene change.
void MenuTest::pressBack() {
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    events->keyPressed(kb::EventKeyboard::KeyCode::KEY_BACK);
    events->keyReleased(kb::EventKeyboard::KeyCode::KEY_BACK);
}

}  // namespace kbtest
