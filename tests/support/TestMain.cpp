// The main of every test executable: virtual wall clock, a private writable directory, then gtest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "TestEnvironment.h"
#include "app/GameScenes.h"
#include "core/Clock.h"
#include "core/FileUtils.h"
#include "core/Ref.h"
#include "core/UserDefault.h"
#include "services/AchievementManager.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No sound card in tests: the audio engine records what would be played.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Tools that tests start (the asset generators) leak inside fontconfig by design; in a
    // sanitizer build that must not fail them. This process read its own options already.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    kb::Clock::set(std::make_shared<kb::VirtualClock>());
    kb::FileUtils::getInstance().setWritablePath(kbtest::makeTempDir("kobrisk-data"));
    kb::UserDefault::getInstance().reload();
    // The screens open one another through the routes the application installs at start.
    kobrisk::installGameScenes();
    // A title no achievement has is a misspelt name somewhere in the game.
    kobrisk::AchievementManager::setUnknownTitleHandler(
        [](const std::string& title) { ADD_FAILURE() << "unknown achievement title \"" << title << "\""; });
    int result = RUN_ALL_TESTS();
    kb::AutoreleasePool::getInstance().clear();  // what the last test left for the next frame
    return result;
}
