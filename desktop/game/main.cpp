// kobrisk: the game on the desktop. Without arguments it starts at the intro; `kobrisk --level N`
// opens the window on that level.
//
//   kobrisk [--level N] [--world W] [--map FILE.tmx] [--assets DIR] [--data-dir DIR] [--size WxH]
//           [--frames N] [--screenshot FILE.png] [--headless] [--software]
//           [--script FILE --screenshot-every K --screenshot-dir DIR]
//
// A script (the simulator's format) plays the level by itself on fixed 1/60 s frames, for demos
// and for screenshots of the window.
//
// Keys: Space/Up/W jump, Down/S stomp (swipe down), hold Left/A/Shift to stop, X/J/Enter throw,
// Escape/Backspace Back, P pause, F11 fullscreen, F12 screenshot; mouse and touch as on the phone.

#include <filesystem>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopApp.h"
#include "KeyboardControls.h"
#include "ServiceOverlayNode.h"
#include "SimScript.h"
#include "Simulator.h"
#include "app/GameResources.h"
#include "app/GameStartup.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "app/GameApplication.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "services/DesktopServices.h"

namespace {

/// A level file named on the command line is relative to where the command runs, not to the
/// asset folder.
std::string absoluteFromHere(const std::string& path) {
    std::error_code ec;
    if (path.empty() || path[0] == '/') return path;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}


void usage() {
    std::fprintf(stderr,
                 "usage: kobrisk [--level N] [--world W] [--map FILE.tmx] [--assets DIR] [--data-dir DIR] [--size WxH]\n"
                 "               [--frames N] [--screenshot FILE.png] [--headless] [--software]\n"
                 "               [--script FILE --screenshot-every K --screenshot-dir DIR]\n");
}

bool toInt(const char* text, int& out, int minimum) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < minimum || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

/// "WxH" in pixels, each side 16 to 16384.
bool toSize(const char* text, int& width, int& height) {
    std::string s = text;
    const size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::string w = s.substr(0, x), h = s.substr(x + 1);
    int a = 0, b = 0;
    if (w.empty() || h.empty() || !toInt(w.c_str(), a, 16) || !toInt(h.c_str(), b, 16) || a > 16384 || b > 16384)
        return false;
    width = a;
    height = b;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kb::DesktopAppConfig config;
    config.title = "Kobrisk";
    int level = 0, world = 0, frames = 0, screenshotEvery = 0;
    std::string assets = KOBRISK_DEFAULT_ASSET_DIR, mapFile, dataDir, scriptFile, screenshotDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        bool ok = true;
        if (a == "--level") ok = (v = next()) && toInt(v, level, 1);
        else if (a == "--world") ok = (v = next()) && toInt(v, world, 1);
        else if (a == "--frames") ok = (v = next()) && toInt(v, frames, 1);
        else if (a == "--map") ok = (v = next()) && (mapFile = absoluteFromHere(v), true);
        else if (a == "--assets") ok = (v = next()) && (assets = v, true);
        else if (a == "--data-dir") ok = (v = next()) && (dataDir = v, true);
        else if (a == "--script") ok = (v = next()) && (scriptFile = v, true);
        else if (a == "--screenshot-every") ok = (v = next()) && toInt(v, screenshotEvery, 1);
        else if (a == "--screenshot-dir") ok = (v = next()) && (screenshotDir = v, true);
        else if (a == "--screenshot") ok = (v = next()) && (config.finalScreenshot = v, true);
        else if (a == "--size") ok = (v = next()) && toSize(v, config.width, config.height);
        else if (a == "--headless") config.headless = true;
        else if (a == "--software") config.renderDriver = "software";
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else ok = false;
        if (!ok) {
            std::fprintf(stderr, "kobrisk: bad argument \"%s\"\n", a.c_str());
            usage();
            return 2;
        }
    }
    config.maxFrames = static_cast<unsigned>(frames);
    std::vector<kobrisk::SimCommand> commands;
    if (!scriptFile.empty()) {
        std::ifstream file(scriptFile);
        std::stringstream text;
        text << file.rdbuf();
        kobrisk::SimScriptResult script = kobrisk::parseSimScript(text.str());
        if (!file || !script) {
            std::fprintf(stderr, "kobrisk: %s: %s\n", scriptFile.c_str(), file ? script.error.c_str() : "cannot read");
            return 2;
        }
        commands = std::move(script.commands);
        config.fixedStep = true;
    }
    if (!dataDir.empty()) {
        kb::FileUtils::getInstance().setWritablePath(dataDir);
        kb::UserDefault::getInstance().reload();
    }

    kb::DesktopApp app;
    kb::Director* director = kb::Director::getInstance();
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);
    if (!app.init(config)) return 1;
    int maxTexture = 4096;
    if (kb::SDLRenderer* r = app.getRenderer()) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r->getSDLRenderer(), &info) == 0 && info.max_texture_width > 0)
            maxTexture = info.max_texture_width;
    }
    float dpi = 96;
    if (app.getWindow()) {
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(app.getWindow()), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            dpi = ddpi;
    }
    // A monitor is seen from further away than a phone: its pixels count as dense as a phone's,
    // so a wide window gets the sharp set of art instead of the small one scaled up.
    {
        constexpr float kPhoneLikeDensity = 160;
        if (const char* forced = std::getenv("KOBRISK_DPI")) dpi = static_cast<float>(std::atof(forced));
        else dpi = std::max(dpi, kPhoneLikeDensity);
    }
    const kb::Size frame = director->getFrameSize();
    kobrisk::desktop::DesktopServices services;
    services.install();
    services.getUrlOpener().setLaunchEnabled(true);  // a player's game may open the browser

    // Without a level the game starts as on the phone: intro, splash, main menu.
    kobrisk::GameApplication application;
    const bool startAtLevel = level > 0 || !mapFile.empty();
    if (!startAtLevel) {
        application.setAssetRoot(assets);
        application.setDisplayMetrics({frame, maxTexture, dpi});
        application.applicationDidFinishLaunching();
    }
    if (level == 0) level = 1;
    if (startAtLevel) {
        kobrisk::AssetResolution resolution = kobrisk::setUpScreen(assets, frame, maxTexture, dpi);
        KB_LOGI("kobrisk", "frame %.0fx%.0f px, %d max texture, %.0f dpi: \"%s\" assets", frame.width, frame.height,
                maxTexture, dpi, resolution.folder);
        kobrisk::prepareGameData();

        kobrisk::LevelInfo* record = mapFile.empty() ? kobrisk::DataManager::getInstance()->getLevelInfoByID(level) : nullptr;
        if (world == 0) world = record ? record->getWorldId() : (mapFile.empty() ? (level - 1) / 15 + 1 : 1);
        kobrisk::LevelScore* score = kobrisk::LevelScore::getInstance();
        score->setCurrentWorld(world);
        score->setCurrentLevel(level);
        score->reset();
        kobrisk::GameResources::loadLevelResources(level, true);
        kobrisk::GameScene::setTileMapFileOverride(mapFile);
        kb::Scene* scene = kobrisk::GameScene::createScene();
        if (!scene || !scene->getChildByTag(kobrisk::GameScene::kLayerTag)) {
            std::fprintf(stderr, "kobrisk: cannot load level %d\n", level);
            return 2;
        }
        director->runWithScene(scene);
    }

    kobrisk::KeyboardControls controls;
    kobrisk::SyntheticInput scripted;
    size_t nextCommand = 0;
    app.setEventFilter([&controls, &application](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT) {
            // The window's focus and minimising stand for the phone's lifecycle.
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST: application.applicationWillResignActive(); break;
                case SDL_WINDOWEVENT_MINIMIZED: application.applicationDidEnterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED: application.applicationWillEnterForeground(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: application.applicationDidBecomeActive(); break;
                default: break;
            }
        }
        return controls.handle(e);
    });
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    unsigned done = 0;
    for (;;) {
        const double interval = director->getAnimationInterval();
        if (config.maxFrames > 0 && done + 1 >= config.maxFrames && !config.finalScreenshot.empty())
            app.requestScreenshot(config.finalScreenshot);
        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = app.isHeadless() ? interval : static_cast<double>(now - last) / static_cast<double>(frequency);
        last = now;
        dt = std::clamp(dt, 0.0, 0.1);  // a stall must not become one giant step
        if (config.fixedStep) dt = interval;
        // The window shows the scene from its first step on: a command of frame F runs after F + 1 steps.
        while (nextCommand < commands.size() && commands[nextCommand].frame < static_cast<int>(done))
            kobrisk::applySimCommand(commands[nextCommand++], scripted, std::cerr);
        scripted.advanceFrame();
        if (screenshotEvery > 0 && (done + 1) % static_cast<unsigned>(screenshotEvery) == 0)
            app.requestScreenshot(kb::formatString("%s/window-%05u.png", screenshotDir.c_str(), done + 1));
        controls.advanceFrame();
        services.update(static_cast<float>(dt));
        kobrisk::ServiceOverlayNode::present(services);
        if (!app.step(static_cast<float>(dt))) break;
        ++done;
    }
    director->reset();
    services.uninstall();
    return 0;
}
