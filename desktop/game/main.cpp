// kobrisk: the game on the desktop. Without arguments it starts at the intro; `kobrisk --level N`
// opens the window on that level. Run `kobrisk --help` for the options.
//
// The host (engine/host) keeps the game at 60 logic steps a second on any display. A script (the
// simulator's format) plays the level by itself, for demos and screenshots; every attempt played
// is saved as such a script in <data-dir>/replays, and `--replay FILE` shows one again.
//
// Keys and gamepad: see DesktopControls.h; the mouse and touch screens act as on the phone.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "DesktopControls.h"
#include "FrameTimeOverlay.h"
#include "ReplayRecorder.h"
#include "ServiceOverlayNode.h"
#include "SimScript.h"
#include "Simulator.h"
#include "app/GameApplication.h"
#include "app/GameResources.h"
#include "app/GameStartup.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "host/AppHost.h"
#include "model/GameRules.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "services/DesktopServices.h"

#ifndef KOBRISK_VERSION
#define KOBRISK_VERSION "0.0.0"
#endif

namespace {

/// The generated assets: the installed layout next to the program (<prefix>/games/kobrisk →
/// <prefix>/share/games/kobrisk, wherever the package was unpacked), else the build's folder.
std::string defaultAssets(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    const std::filesystem::path installed = self.parent_path() / ".." / "share" / "games" / "kobrisk";
    if (std::filesystem::is_directory(installed / "sync_assets", ec)) return installed.lexically_normal().string();
    return KOBRISK_DEFAULT_ASSET_DIR;
}

/// Progress lives in the XDG data folder: $XDG_DATA_HOME/kobrisk, else ~/.local/share/kobrisk.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kobrisk";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/kobrisk";
    return "";
}

struct Options {
    kb::AppHostConfig host;
    int level = 0, world = 0, frames = 0, screenshotEvery = 0;
    std::string assets, mapFile, dataDir, scriptFile, screenshotDir, traceFile, replayFile, inputFile, fpsLog;
    bool version = false, help = false, renderScaleGiven = false;
};

/// A render scale: 0.25 to 1, the whole text.
bool readScale(const std::string& text, float& out) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || !end || *end || !(v >= 0.25f && v <= 1.0f)) return false;
    out = v;
    return true;
}

/// The options, stored into `o`. A path named on the command line is relative to where the
/// command runs (the simulator takes its paths the same way).
std::vector<kobrisk::cli::Option> optionTable(Options& o) {
    using namespace kobrisk::cli;
    auto absolute = [](const char* name, const char* value, const char* help, std::string& target) {
        return Option{name, value, help, [&target](const std::string& text, std::string&) {
                          target = kb::FileUtils::absoluteFromWorkingDirectory(text);
                          return true;
                      }};
    };
    return {
        intOption("--level", "N", "start on level N", o.level, 1),
        intOption("--world", "W", "the level's world (its own by default)", o.world, 1),
        absolute("--map", "FILE.tmx", "play a level file", o.mapFile),
        absolute("--assets", "DIR", "the generated assets", o.assets),
        absolute("--data-dir", "DIR", "progress, settings and replays (default ~/.local/share/kobrisk)", o.dataDir),
        {"--size", "WxH", "the window's size (or the off-screen size), 1280x720 by default",
         [&o](const std::string& text, std::string& error) {
             if (readSize(text, 16, 16384, o.host.width, o.host.height)) return true;
             error = "--size needs WIDTHxHEIGHT, each 16 to 16384, not \"" + text + "\"";
             return false;
         }},
        intOption("--frames", "N", "stop after N drawn frames", o.frames, 1),
        intOption("--display-hz", "HZ", "headless, on a virtual clock presenting HZ frames a second", o.host.displayHz,
                  1),
        textOption("--trace", "FILE", "one JSON line per logic step of the level, as kobrisk-sim writes", o.traceFile),
        textOption("--script", "FILE", "play the level by a kobrisk-sim script", o.scriptFile),
        textOption("--input", "FILE", "feed SDL key events: lines \"FRAME down|up KEY\" (level frames, as in scripts)",
                   o.inputFile),
        textOption("--replay", "FILE", "show a saved replay (its level and its input)", o.replayFile),
        textOption("--fps-log", "FILE", "every drawn frame's time in ms (F3 shows them on screen)", o.fpsLog),
        textOption("--screenshot", "FILE.png", "write the last frame", o.host.finalScreenshot),
        intOption("--screenshot-every", "K", "a screenshot every K logic steps, into --screenshot-dir",
                  o.screenshotEvery, 1),
        textOption("--screenshot-dir", "DIR", "where --screenshot-every writes (window-NNNNN.png)", o.screenshotDir),
        switchOption("--headless", "no window (draws off-screen)", o.host.headless),
        {"--render-scale", "S",
         "draw at S (0.25 to 1) of the window's pixels, stretched over it, for a slow GPU (the \"renderScale\" "
         "setting; 1 by default)",
         [&o](const std::string& text, std::string& error) {
             if (readScale(text, o.host.renderScale)) return o.renderScaleGiven = true;
             error = "--render-scale needs a number from 0.25 to 1, not \"" + text + "\"";
             return false;
         }},
        {"--software", nullptr, "SDL's software renderer",
         [&o](const std::string&, std::string&) { return o.host.renderDriver = "software", true; }},
        switchOption("--version", "print the version", o.version),
        switchOption("--help", "this text", o.help),
    };
}

void usage(std::FILE* to) {
    Options unused;
    std::fprintf(to, "usage: kobrisk [options]\n%s", kobrisk::cli::describe(optionTable(unused)).c_str());
}

bool parseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::string& a : args)
        if (a == "-h") a = "--help";
    std::string error;
    if (kobrisk::cli::parse(args, optionTable(options), error)) return true;
    std::fprintf(stderr, "kobrisk: %s\n", error.c_str());
    return false;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream file(path);
    if (!file) return false;
    std::stringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return true;
}

/// Key events to push into SDL's queue at level frames: what a person's keyboard would send.
struct KeyInput {
    int frame;
    SDL_Event event;
};

bool parseKeyInput(const std::string& text, std::vector<KeyInput>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string frameText, direction, key;
        if (!(words >> frameText)) continue;
        std::getline(words >> direction >> std::ws, key);
        int frame = 0;
        SDL_Keycode code = SDL_GetKeyFromName(key.c_str());
        if (!kobrisk::cli::readInt(frameText, 0, 1000000, frame) || (direction != "down" && direction != "up") ||
            code == SDLK_UNKNOWN) {
            error = "line " + std::to_string(number) + ": expected \"FRAME down|up KEY\"";
            return false;
        }
        SDL_Event e{};
        e.type = direction == "down" ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = direction == "down" ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        out.push_back({frame, e});
    }
    std::stable_sort(out.begin(), out.end(), [](const KeyInput& a, const KeyInput& b) { return a.frame < b.frame; });
    return true;
}

/// Counts logic steps of the running level the way the simulator numbers them: 0 when its scene
/// has come on stage, +1 each step after.
class LevelFrames {
public:
    /// After a step: true when a level scene came on stage in it.
    bool afterStep() {
        kobrisk::GameScene* running = kobrisk::GameScene::getRunningGameScene();
        if (running != scene.get()) {
            scene = running;
            frame = 0;
            return running != nullptr;
        }
        if (scene) ++frame;
        return false;
    }
    bool inLevel() const { return scene != nullptr; }
    int getFrame() const { return frame; }

private:
    kb::RefPtr<kobrisk::GameScene> scene;
    int frame = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.host.title = "Kobrisk";
    if (!parseArguments(argc, argv, options)) {
        usage(stderr);
        return 2;
    }
    if (options.help) {
        usage(stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kobrisk %s\n", KOBRISK_VERSION);
        return 0;
    }
    if (options.assets.empty()) options.assets = defaultAssets(argv[0]);
    KB_LOGI("kobrisk", "kobrisk %s, assets \"%s\"", KOBRISK_VERSION, options.assets.c_str());
    options.host.maxFrames = static_cast<unsigned>(options.frames);

    // A replay is a script with its level named in its header.
    if (!options.replayFile.empty()) {
        std::string text;
        kobrisk::ReplayHeader header;
        if (!readFile(options.replayFile, text) || !kobrisk::parseReplayHeader(text, header)) {
            std::fprintf(stderr, "kobrisk: %s: not a replay (no \"# kobrisk replay: level N\" line)\n",
                         options.replayFile.c_str());
            return 2;
        }
        options.scriptFile = options.replayFile;
        options.level = header.level;
        if (options.world == 0) options.world = header.world;
        if (options.mapFile.empty()) options.mapFile = header.mapFile;
    }
    std::vector<kobrisk::SimCommand> commands;
    if (!options.scriptFile.empty()) {
        std::string text;
        const bool read = readFile(options.scriptFile, text);
        kobrisk::SimScriptResult script = kobrisk::parseSimScript(text);
        if (!read || !script) {
            std::fprintf(stderr, "kobrisk: %s: %s\n", options.scriptFile.c_str(),
                         read ? script.error.c_str() : "cannot read");
            return 2;
        }
        commands = std::move(script.commands);
        if (options.level == 0 && options.mapFile.empty()) options.level = 1;
    }
    std::vector<KeyInput> keyInput;
    if (!options.inputFile.empty()) {
        std::string text, error;
        if (!readFile(options.inputFile, text) || !parseKeyInput(text, keyInput, error)) {
            std::fprintf(stderr, "kobrisk: %s: %s\n", options.inputFile.c_str(),
                         error.empty() ? "cannot read" : error.c_str());
            return 2;
        }
    }
    if (options.dataDir.empty()) options.dataDir = defaultDataDir();
    if (!options.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        kb::FileUtils::getInstance().setWritablePath(options.dataDir);
        kb::UserDefault::getInstance().reload();
    }
    // The command line wins over the stored setting; a stored value out of range is logged and left out.
    if (!options.renderScaleGiven && kb::UserDefault::getInstance().hasKey("renderScale")) {
        const float stored = kb::UserDefault::getInstance().getFloatForKey("renderScale", 1);
        if (stored >= 0.25f && stored <= 1.0f) options.host.renderScale = stored;
        else KB_LOGW("kobrisk", "ignoring the renderScale setting %g: it must be 0.25 to 1", stored);
    }
    // Play logic reads the time from a clock that moves with the logic steps, so an attempt
    // replayed step by step (a swipe's 500 ms, the Back key's two seconds) decides alike.
    auto clock = std::make_shared<kb::VirtualClock>(kb::SystemClock().now());
    kb::Clock::set(clock);

    kb::AppHost app;
    kb::Director* director = kb::Director::getInstance();
    director->setDesignResolutionSize(640, 640, kb::ResolutionPolicy::FIXED_WIDTH);
    if (!app.init(options.host)) return 1;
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
    const bool startAtLevel = options.level > 0 || !options.mapFile.empty();
    if (!startAtLevel) {
        application.setAssetRoot(options.assets);
        application.setDisplayMetrics({frame, maxTexture, dpi});
        application.applicationDidFinishLaunching();
    } else {
        const int level = options.level > 0 ? options.level : 1;
        kobrisk::AssetResolution resolution = kobrisk::setUpScreen(options.assets, frame, maxTexture, dpi);
        KB_LOGI("kobrisk", "frame %.0fx%.0f px, %d max texture, %.0f dpi: \"%s\" assets", frame.width, frame.height,
                maxTexture, dpi, resolution.folder);
        kobrisk::prepareGameData();

        kobrisk::LevelInfo* record =
            options.mapFile.empty() ? kobrisk::DataManager::getInstance()->getLevelInfoByID(level) : nullptr;
        int world = options.world;
        if (world == 0)
            world = record ? record->getWorldId() : (options.mapFile.empty() ? kobrisk::worldOfLevel(level) : 1);
        kobrisk::LevelScore* score = kobrisk::LevelScore::getInstance();
        score->setCurrentWorld(world);
        score->setCurrentLevel(level);
        score->reset();
        kobrisk::GameResources::loadLevelResources(level, true);
        kobrisk::GameScene::setTileMapFileOverride(options.mapFile);
        kb::Scene* scene = kobrisk::GameScene::createScene();
        if (!scene || !scene->getChildByTag(kobrisk::GameScene::kLayerTag)) {
            std::fprintf(stderr, "kobrisk: cannot load level %d\n", level);
            return 2;
        }
        director->runWithScene(scene);
    }

    std::unique_ptr<std::ofstream> trace;
    if (!options.traceFile.empty()) {
        trace = std::make_unique<std::ofstream>(options.traceFile);
        if (!*trace) {
            std::fprintf(stderr, "kobrisk: cannot write the trace \"%s\"\n", options.traceFile.c_str());
            return 2;
        }
    }

    // A replay being shown is not saved again.
    std::unique_ptr<kobrisk::ReplayRecorder> recorder;
    if (commands.empty() && !options.dataDir.empty())
        recorder = std::make_unique<kobrisk::ReplayRecorder>(options.dataDir + "/replays");

    kobrisk::DesktopControls controls;
    if (std::string bound = kb::UserDefault::getInstance().getStringForKey("controls"); !bound.empty())
        controls.applyBindings(bound);
    controls.setObserver([&recorder](const kobrisk::SimCommand& c) {
        if (recorder) recorder->record(c);
    });
    // A dialog button pressed through the focus is recorded as the tap on it that it stands for.
    controls.setPressObserver([&recorder](const kb::Vec2& centre) {
        if (!recorder) return;
        constexpr int kFocusTouch = 2000;
        recorder->observeTouch(kb::InputTranslator::TouchPhase::BEGAN, kFocusTouch, centre);
        recorder->observeTouch(kb::InputTranslator::TouchPhase::ENDED, kFocusTouch, centre);
    });
    app.setTouchObserver([&recorder](kb::InputTranslator::TouchPhase phase, int id, const kb::Vec2& point) {
        if (recorder) recorder->observeTouch(phase, id, point);
    });
    kobrisk::FrameTimeMeter frameTimes;
    if (!options.fpsLog.empty() && !frameTimes.openLog(options.fpsLog)) return 2;
    app.setEventFilter([&controls, &frameTimes](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3) {
            if (!e.key.repeat) frameTimes.toggleOverlay();
            return true;
        }
        return controls.handle(e);
    });
    Uint64 lastFrameEnd = 0;
    app.setAfterFrame([&frameTimes, &lastFrameEnd](double seconds) {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double interval =
            lastFrameEnd ? static_cast<double>(now - lastFrameEnd) * 1000.0 / SDL_GetPerformanceFrequency() : 0;
        lastFrameEnd = now;
        frameTimes.record(seconds * 1000.0, interval);
        frameTimes.present();
    });
    app.setLifecycle({[&application] { application.applicationDidEnterBackground(); },
                      [&application] { application.applicationWillResignActive(); },
                      [&application, &clock] {
                          // Back from the background: the play clock catches up with the wall's
                          // (no touch is under way then; the host cancelled them).
                          clock->setNow(std::max(clock->now(), kb::SystemClock().now()));
                          application.applicationWillEnterForeground();
                      },
                      [&application] { application.applicationDidBecomeActive(); }});

    kobrisk::SyntheticInput scripted;
    size_t nextCommand = 0;
    LevelFrames levelFrames;
    size_t nextKey = 0;
    bool scriptEnded = false;
    const float step = static_cast<float>(director->getAnimationInterval());
    app.setBeforeStep([&] {
        // Script frames count from the first level on stage on and run on (a retry keeps counting).
        if (levelFrames.inLevel())
            while (nextCommand < commands.size() && commands[nextCommand].frame <= levelFrames.getFrame()) {
                const kobrisk::SimCommand& c = commands[nextCommand++];
                if (c.kind == kobrisk::SimCommand::Kind::END && !scriptEnded) {
                    scriptEnded = true;
                    KB_LOGI("kobrisk", "the script ends at frame %d", c.frame);
                }
                kobrisk::applySimCommand(c, scripted, std::cerr);
            }
        // Off-screen a script's end ends the run; in a window the player closes it (the end
        // dialog of a replay stays up to be seen).
        if (scriptEnded && app.isHeadless()) app.quit();
        // Taken when this step's frame is drawn.
        if (const unsigned long next = app.getStepCount() + 1;
            options.screenshotEvery > 0 && next % static_cast<unsigned>(options.screenshotEvery) == 0)
            app.requestScreenshot(kb::formatString("%s/window-%05lu.png", options.screenshotDir.c_str(), next));
        scripted.advanceFrame();
        controls.advanceFrame();
        services.update(step);
        kobrisk::ServiceOverlayNode::present(services);
    });
    app.setAfterStep([&] {
        clock->advance(step);
        if (!levelFrames.afterStep() && levelFrames.inLevel() && trace)
            *trace << kobrisk::traceLine(levelFrames.getFrame(), kobrisk::GameScene::getRunningGameScene());
        if (recorder) recorder->afterStep();
        // Pushed now, polled at the next drawn frame: they act on this state, before the next step.
        while (nextKey < keyInput.size() && levelFrames.inLevel() && keyInput[nextKey].frame <= levelFrames.getFrame())
            SDL_PushEvent(&keyInput[nextKey++].event);
    });
    const Uint64 started = SDL_GetPerformanceCounter();
    app.run();
    const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - started) / SDL_GetPerformanceFrequency();
    if (recorder) recorder->finish();
    if (trace) trace->close();
    // The level scenes they hold go while the director still stands.
    recorder.reset();
    levelFrames = LevelFrames();
    KB_LOGI("kobrisk", "%u frames drawn, %lu logic steps in %.2f s of real time", app.getFrameCount(),
            app.getStepCount(), seconds);
    director->reset();
    services.uninstall();
    return 0;
}
