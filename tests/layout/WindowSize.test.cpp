// kobrisk --size WxH: the window (or the headless surface) at that size, and the last frame
// written at that size.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "TestEnvironment.h"

namespace {

/// Runs the game headless; its exit code.
int runGame(const std::string& args) {
    const std::string command = kbtest::buildDir() + "/desktop/game/kobrisk --headless " + args + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

TEST(WindowSizeTest, TheLastFrameIsWrittenAtTheSizeAsked) {
    const std::string game = kbtest::buildDir() + "/desktop/game/kobrisk";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no " << game;
    const std::string dir = kbtest::makeTempDir("kobrisk-size");
    struct Case {
        const char* size;
        int width, height;
    };
    for (const Case& c : {Case{"1170x540", 1170, 540}, Case{"960x720", 960, 720}, Case{"2520X1080", 2520, 1080}}) {
        SCOPED_TRACE(c.size);
        const std::string shot = dir + "/shot-" + c.size + ".png";
        ASSERT_EQ(runGame(std::string("--size ") + c.size + " --frames 3 --screenshot " + shot + " --data-dir " + dir),
                  0);
        SDL_Surface* image = IMG_Load(shot.c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->w, c.width);
        EXPECT_EQ(image->h, c.height);
        SDL_FreeSurface(image);
    }
    // Sizes that cannot be a window are refused with the usage text.
    for (const char* bad : {"640", "0x480", "640x", "x480", "640x480x2", "-640x480", "99999x480"})
        EXPECT_NE(runGame(std::string("--size ") + bad + " --frames 1 --data-dir " + dir), 0) << bad;
}

TEST(WindowSizeTest, ARenderScaleDrawsTheFrameSmallerFromTheOptionOrTheSetting) {
    const std::string game = kbtest::buildDir() + "/desktop/game/kobrisk";
    if (!std::filesystem::exists(game)) GTEST_SKIP() << "no " << game;
    const std::string dir = kbtest::makeTempDir("kobrisk-scale");
    auto shotSize = [&](const std::string& args, const std::string& dataDir) {
        const std::string shot = dir + "/shot.png";
        std::filesystem::remove(shot);
        EXPECT_EQ(runGame("--size 960x720 --frames 3 --screenshot " + shot + " --data-dir " + dataDir + " " + args), 0);
        SDL_Surface* image = IMG_Load(shot.c_str());
        std::pair<int, int> size{0, 0};
        if (image) size = {image->w, image->h};
        if (image) SDL_FreeSurface(image);
        return size;
    };
    EXPECT_EQ(shotSize("--render-scale 0.5", dir), std::make_pair(480, 360));
    // The stored setting, and the option over it.
    const std::string stored = kbtest::makeTempDir("kobrisk-scale-setting");
    std::ofstream(stored + "/UserDefault.json") << "{\"renderScale\": 0.75}";
    EXPECT_EQ(shotSize("", stored), std::make_pair(720, 540));
    EXPECT_EQ(shotSize("--render-scale 1", stored), std::make_pair(960, 720));
    // A stored value out of range is left out; one on the command line is refused.
    std::ofstream(stored + "/UserDefault.json") << "{\"renderScale\": 7}";
    EXPECT_EQ(shotSize("", stored), std::make_pair(960, 720));
    for (const char* bad : {"0", "0.2", "1.5", "half", "nan"})
        EXPECT_NE(runGame(std::string("--render-scale ") + bad + " --frames 1 --data-dir " + dir), 0) << bad;
}

}  // namespace
