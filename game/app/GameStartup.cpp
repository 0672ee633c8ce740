/*
 * Carries out the start-up work that does not depend on who hosts the game: picking the asset set
 * for the screen, then preparing stored data and sounds. Screen set-up comes first, since the
 * search paths it sets decide which folder assets are found in.
 */
#include "app/GameStartup.h"

#include "app/GameScenes.h"

#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/DatabaseManager.h"
#include "data/WorldConfigInfo.h"
#include "model/GameRules.h"

namespace kobrisk {

AssetResolution chooseAssetResolution(float frameWidthPixels, int maxTextureSize, float dpi) {
    // A 1080 pixel frame with 2048 textures at 160 dpi gets "hd"; a width of exactly 1000 gets
    // "sd".
    if (frameWidthPixels > 1000 && maxTextureSize > 1024 && dpi > 159) return {2.0f, "hd"};
    return {1.0f, "sd"};
}

AssetResolution setUpScreen(const std::string& assetRoot, const kb::Size& framePixels, int maxTextureSize, float dpi) {
    kb::Director* director = kb::Director::getInstance();
    director->setFrameSize(framePixels);
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);
    director->setAnimationInterval(1.0 / 60.0);
    // Takes the width in real pixels: the design width of 640 would select "sd" on every screen.
    AssetResolution resolution = chooseAssetResolution(framePixels.width, maxTextureSize, dpi);
    director->setContentScaleFactor(resolution.contentScale);
    kb::FileUtils& files = kb::FileUtils::getInstance();
    if (!assetRoot.empty()) files.setAssetRoot(assetRoot);
    files.setSearchPaths({resolution.folder, "font_ttf"});
    return resolution;
}

void prepareGameData() {
    installGameScenes();
    DatabaseManager::getInstance()->prepareDatabase();
    kb::UserDefault::getInstance().setBoolForKey("MESSAGE_FIRST_TIME_PLATFORM_LOGIN_SINCE_LAUNCHED", true);
    // Needs the database prepared above, because it adds missing progress rows and then reads the
    // lists.
    DataManager::getInstance()->initData();
    WorldConfigInfo::getInstance();
    kb::SimpleAudioEngine* audio = kb::SimpleAudioEngine::getInstance();
    for (const char* sound : kPreloadedSounds) audio->preloadEffect(sound);
}

}  // namespace kobrisk
