/*
 * Brings the game from process start to its intro and then turns platform lifecycle calls into
 * pauses and resumes. The constructor registers the object and installs the scene factories;
 * launch then fixes the screen, texture settings and database before it builds the first scene.
 * Both ways of leaving the foreground share one helper for level and audio, while the two ways
 * back restart only the engine and the music.
 */
#include "app/GameApplication.h"

#include "app/GameScenes.h"
#include "app/GameStartup.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "core/UserDefault.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseManager.h"
#include "menus/IntroScene.h"
#include "scene/GameScene.h"

// The texture key is a build setting: four 32-bit parts.
#ifndef KOBRISK_TEXTURE_KEY_0
#define KOBRISK_TEXTURE_KEY_0 0u
#endif
#ifndef KOBRISK_TEXTURE_KEY_1
#define KOBRISK_TEXTURE_KEY_1 0u
#endif
#ifndef KOBRISK_TEXTURE_KEY_2
#define KOBRISK_TEXTURE_KEY_2 0u
#endif
#ifndef KOBRISK_TEXTURE_KEY_3
#define KOBRISK_TEXTURE_KEY_3 0u
#endif

namespace kobrisk {

namespace {

GameApplication*& current() {
    static GameApplication* application = nullptr;
    return application;
}

}  // namespace

GameApplication::GameApplication() {
    current() = this;
    // Done before launch because the screens that follow the intro are built through these
    // factories.
    installGameScenes();
    kb::UserDefault::getInstance().hasKey("DATABASE_VERSION_KEY");
}

GameApplication* GameApplication::getInstance() { return current(); }

const std::array<uint32_t, 4>& GameApplication::getTextureKey() { return textureKey; }

// An index outside 0 to 3 is ignored, so the four-part array is never written past its end.
void GameApplication::setTextureKeyPart(uint32_t value, int index) {
    if (index >= 0 && index < 4) textureKey[static_cast<size_t>(index)] = value;
}

bool GameApplication::applicationDidFinishLaunching() {
    kb::Director* director = kb::Director::getInstance();
    // Both sides must be positive: a reported 1080 by 0 falls back to the director's frame size as
    // a whole.
    const kb::Size frame = displayMetrics.framePixels.width > 0 && displayMetrics.framePixels.height > 0
                               ? displayMetrics.framePixels
                               : director->getFrameSize();
    const AssetResolution resolution = setUpScreen(assetRoot, frame, displayMetrics.maxTextureSize, displayMetrics.dpi);
    KB_LOGI("GameApplication", "frame %.0f x %.0f px, max texture %d, %.0f dpi: \"%s\" assets at scale %.1f",
            frame.width, frame.height, displayMetrics.maxTextureSize, displayMetrics.dpi, resolution.folder,
            resolution.contentScale);

    // The key and the alpha flag are static and filled in before the first scene exists, so
    // textures loaded for it find them set.
    setTextureKeyPart(KOBRISK_TEXTURE_KEY_0, 0);
    setTextureKeyPart(KOBRISK_TEXTURE_KEY_1, 1);
    setTextureKeyPart(KOBRISK_TEXTURE_KEY_2, 2);
    setTextureKeyPart(KOBRISK_TEXTURE_KEY_3, 3);
    pvrPremultipliedAlpha = true;

    DatabaseManager::getInstance()->prepareDatabase();
    kb::UserDefault::getInstance().setBoolForKey("MESSAGE_FIRST_TIME_PLATFORM_LOGIN_SINCE_LAUNCHED", true);
    // The renderer is two-dimensional (orthographic) already.
    director->runWithScene(IntroScene::createScene());
    return true;
}

// The tag rules out other scenes before the layer is looked up and cast; a missing layer or
// another state leaves everything as it is. A second call after the level has paused therefore
// does nothing.
void GameApplication::pauseRunningLevel() {
    kb::Scene* running = kb::Director::getInstance()->getRunningScene();
    if (!running || running->getTag() != GameScene::kSceneTag) return;
    auto* layer = dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kLayerTag));
    if (layer && layer->getGameState() == GameScene::kStatePlaying) layer->pauseGame(nullptr);
}

namespace {

// Music is paused so that it can resume, but effects are stopped for good. Each follows its own
// switch.
void pauseLevelAndAudio() {
    GameApplication::pauseRunningLevel();
    ConfigInfo* config = ConfigInfo::getInstance();
    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    if (config->getTurnOnMusic()) audio->pauseBackgroundMusic();
    if (config->getTurnOnSound()) audio->stopAllEffects();
}

}  // namespace

void GameApplication::applicationDidEnterBackground() {
    kb::Director* director = kb::Director::getInstance();
    director->stopAnimation();
    director->pause();
    pauseLevelAndAudio();
}

void GameApplication::applicationWillResignActive() { pauseLevelAndAudio(); }

void GameApplication::applicationWillEnterForeground() {
    kb::Director* director = kb::Director::getInstance();
    // Stopping first gives startAnimation a stopped loop even when the background handler did not
    // run before this.
    director->stopAnimation();
    director->resume();
    director->startAnimation();
    // A level paused on the way out stays paused: the player resumes it from the pause dialog.
    if (ConfigInfo::getInstance()->getTurnOnSound()) kb::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

// With music on and sound off, the foreground handler resumes nothing and the music comes back
// here.
void GameApplication::applicationDidBecomeActive() {
    if (ConfigInfo::getInstance()->getTurnOnMusic()) kb::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}

}  // namespace kobrisk
