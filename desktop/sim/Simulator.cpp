/*
 * Plays one level from a script at a fixed step and reports how it went, or hands the whole job to
 * runCampaign. parseSimArguments fills the options; runSimulator then reads the script, replaces
 * the clock, audio and data directory, builds the scene and enters the loop. Each turn of the loop
 * applies the commands that are due, steps the director, advances the clock and then looks at the
 * level's state. The director, the score, the clock and the map override are shared by the whole
 * process, so they are set before the scene is created, and the director and the override are
 * reset after the run.
 */
#include "Simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>

#include <unistd.h>

#include "Campaign.h"
#include "CommandLine.h"
#include "SimScript.h"
#include "SyntheticInput.h"
#include "app/GameResources.h"
#include "app/GameStartup.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/UserDefault.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "dialogs/BaseDialog.h"
#include "dialogs/RatingDialog.h"
#include "map/SimpleMap.h"
#include "model/GameRules.h"
#include "physics/PhysicsBody.h"
#include "player/Player.h"
#include "render/SDLRenderer.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "ui/MenuItem.h"

namespace kobrisk {

namespace {

// Both the director's step and the virtual clock advance by this amount; they must stay equal or
// game time and clock time drift apart.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameWidth = 1280, kFrameHeight = 720;

// A null pointer becomes the bare word null, not an empty string. Quotes and backslashes are
// escaped, and control characters are dropped instead of escaped.
std::string jsonString(const char* text) {
    if (!text) return "null";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        // Without the cast, bytes of UTF-8 text would be negative where char is signed and would
        // be dropped here too.
        if (static_cast<unsigned char>(*p) < 0x20) continue;
        out += *p;
    }
    return out + "\"";
}

// Three fixed decimals keep traces easy to compare: 1.5 is written as 1.500.
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.3f", static_cast<double>(v));
    return buffer;
}

}  // namespace

// Works at any moment of a run: each step from scene to map to hero to body allows for null, and a
// missing link gives null, 0 or false in its fields. The score fields come from the LevelScore
// singleton, so they are filled even without a scene.
std::string traceLine(int frame, GameScene* scene) {
    LevelScore* score = LevelScore::getInstance();
    std::ostringstream o;
    o << "{\"f\":" << frame << ",\"state\":" << (scene ? scene->getGameState() : 0);
    SimpleMap* map = scene ? scene->getMap() : nullptr;
    Player* hero = map ? map->getPlayer() : nullptr;
    kb::Vec2 velocity;
    if (hero)
        if (kb::PhysicsBody* body = hero->getPhysicsBody()) velocity = body->getVelocity();
    // The c_str pointers below stay valid even if the getters return by value, because temporaries
    // live until the end of this whole statement.
    o << ",\"x\":" << (hero ? number(hero->getPositionX()) : "null")
      << ",\"y\":" << (hero ? number(hero->getPositionY()) : "null") << ",\"vx\":" << number(velocity.x)
      << ",\"vy\":" << number(velocity.y) << ",\"status\":" << (hero ? static_cast<int>(hero->getPlayerStatus()) : 0)
      << ",\"anim\":" << jsonString(hero ? hero->getAnimationName().c_str() : nullptr)
      << ",\"skin\":" << jsonString(hero ? hero->getSkinName().c_str() : nullptr)
      << ",\"immortal\":" << (hero && hero->getIsImmotal() ? "true" : "false")
      << ",\"poison\":" << (hero && hero->getIsPoison() ? "true" : "false")
      << ",\"anchor\":" << (hero && hero->isAnchoringToWall() ? "true" : "false")
      << ",\"health\":" << score->getHeathPoint() << ",\"score\":" << score->getTotalScore()
      << ",\"kunai\":" << score->getNumberKunai() << ",\"pandaKill\":" << score->getNumberPandaKill()
      << ",\"pandaTotal\":" << score->getTotalPanda()
      << ",\"over\":" << (map && map->getIsLevelOver() ? "true" : "false")
      << ",\"live\":" << (map ? map->countLiveObjects() : 0)
      << ",\"mapX\":" << (map ? number(map->getPositionX()) : "null")
      << ",\"mapY\":" << (map ? number(map->getPositionY()) : "null")
      << ",\"dialog\":" << jsonString(openDialogName(scene)) << "}\n";
    return o.str();
}

namespace {

// mkdtemp writes the chosen name over the X's in the string's own buffer, so pattern holds the
// real path afterwards. An empty result means that no directory was made.
std::string makeTempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kobrisk-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}

/// Sends what libraries print to stdout to stderr while it lives: stdout carries the summary only.
class StdoutToStderr {
public:
    StdoutToStderr() {
        // Flushed before the switch, so text already buffered for stdout still goes there.
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        if (saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~StdoutToStderr() {
        // Text printed during the redirection may still be buffered; it has to leave while
        // descriptor 1 points at stderr.
        std::fflush(stdout);
        // A negative value means dup failed and nothing was redirected, so there is nothing to
        // restore.
        if (saved >= 0) {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

private:
    int saved = -1;
};

// Searches the scene's direct children and returns the last modal rating dialog among them, or
// null when there is none or no scene.
RatingDialog* openRatingDialog(GameScene* scene) {
    if (!scene) return nullptr;
    RatingDialog* found = nullptr;
    for (kb::Node* child : scene->getChildren())
        if (auto* r = dynamic_cast<RatingDialog*>(child); r && r->isModal()) found = r;
    return found;
}

}  // namespace

// The running scene is looked up for each command, because an earlier command or step may have
// changed it. Commands go through SyntheticInput and do not call the game's logic directly.
void applySimCommand(const SimCommand& c, SyntheticInput& input, std::ostream& err) {
    GameScene* scene = GameScene::getRunningGameScene();
    using K = SimCommand::Kind;
    switch (c.kind) {
        // Start and tap are the same touch; what it does depends on the state the game is in.
        case K::START:
        case K::TAP: input.tap(); break;
        case K::STOP_PRESS: input.stopPress(scene); break;
        case K::STOP_RELEASE: input.stopRelease(scene); break;
        case K::SWIPE_DOWN: input.swipeDown(c.frames); break;
        // Nothing to press here: the loop in runSimulator looks for this kind itself and stops.
        case K::END: break;
        case K::THROW: input.throwKunai(scene); break;
        case K::BACK: input.back(); break;
        case K::PAUSE:
            if (!input.pause(scene)) err << "kobrisk-sim: frame " << c.frame << ": no pause button\n";
            break;
        case K::DIALOG: {
            bool pressed = false;
            // The rating dialog has no DialogAction for its buttons here, so they are found as
            // menu items and tapped at their position.
            if (c.argument == "CLOSE" || c.argument == "RATE") {
                if (RatingDialog* rating = openRatingDialog(scene)) {
                    kb::MenuItem* b = c.argument == "CLOSE" ? rating->getCloseButton() : rating->getRateButton();
                    if (b) {
                        const kb::Size s = b->getContentSize();
                        // The middle of the button in its own coordinates, converted to world
                        // space: a 100 by 40 button is touched at its local point (50, 20).
                        input.tapAt(b->convertToWorldSpace(kb::Vec2(s.width * 0.5f, s.height * 0.5f)),
                                    SyntheticInput::kButtonTouch);
                        pressed = true;
                    }
                }
            } else {
                // HOME is the last case without a test of its own; parseSimScript has already
                // refused words outside its list.
                DialogAction action = c.argument == "RESUME"  ? ACTION_RESUME
                                      : c.argument == "RETRY" ? ACTION_RETRY
                                      : c.argument == "NEXT"  ? ACTION_NEXT
                                                              : ACTION_HOME;
                pressed = input.pressDialogButton(scene, action);
            }
            if (!pressed)
                err << "kobrisk-sim: frame " << c.frame << ": no open dialog has a " << c.argument << " button\n";
            break;
        }
    }
}

std::string simUsage() {
    return "usage: kobrisk-sim [--assets DIR] [--data-dir DIR] [--world W] [--level N | --map FILE.tmx]\n"
           "                   [--script FILE] [--frames N] [--until complete|dead|over] [--trace FILE.jsonl]\n"
           "                   [--screenshot-every K --screenshot-dir DIR]\n"
           "       kobrisk-sim --campaign DIR [--from N] [--to M] [--assets DIR] [--data-dir DIR] [--frames N]\n"
           "Script lines: FRAME COMMAND, with start, tap, stop-press, stop-release, swipe-down, throw,\n"
           "back, pause, dialog RESUME|RETRY|NEXT|HOME|CLOSE|RATE, end (stop there); swipe-down takes an\n"
           "optional frame count; # starts a comment.\n"
           "Prints one JSON line: outcome (complete, dead or running), frames, score, stars, health.\n"
           "--campaign plays levels N to M (1 to " +
           std::to_string(kLevelCount) +
           ") through the game's own screens, each with\n"
           "DIR/LevelN.script, --frames at most per level; one JSON line per level, then a summary.\n"
           "Exit 0 all completed, 1 a level was not, 2 it could not start.\n";
}

// Runs in two stages: the table parses and range-checks each option by itself, then the checks
// below it refuse combinations that do not fit together. On false, o may already be partly filled,
// so the caller should use only the error.
bool parseSimArguments(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    using namespace cli;
    constexpr int kAny = std::numeric_limits<int>::max();
    // Paths that name files to read are made absolute here; main does the rest.
    auto absolute = [](const char* name, std::string& target) {
        return Option{name, "PATH", "", [&target](const std::string& text, std::string&) {
                          target = kb::FileUtils::absoluteFromWorkingDirectory(text);
                          return true;
                      }};
    };
    const std::vector<Option> options = {
        textOption("--assets", "DIR", "", o.assets),
        textOption("--data-dir", "DIR", "", o.dataDir),
        intOption("--world", "W", "", o.world, 1, kAny),
        intOption("--level", "N", "", o.level, 1, kAny),
        absolute("--map", o.mapFile),
        textOption("--script", "FILE", "", o.scriptFile),
        {"--frames", "N", "",
         [&o, frames = intOption("--frames", "N", "", o.frames, 0, kAny)](const std::string& text, std::string& e) {
             // framesGiven is set only after the number was accepted. It is needed because frames
             // has a default, so its value cannot tell whether the option was given.
             return frames.apply(text, e) && (o.framesGiven = true);
         }},
        absolute("--campaign", o.campaignDir),
        intOption("--from", "N", "", o.from, 1, kAny),
        intOption("--to", "M", "", o.to, 1, kAny),
        {"--until", "END", "",
         [&o](const std::string& text, std::string& e) {
             o.until = text;
             if (text == "complete" || text == "dead" || text == "over") return true;
             e = "--until takes complete, dead or over, not \"" + text + "\"";
             return false;
         }},
        textOption("--trace", "FILE", "", o.traceFile),
        intOption("--screenshot-every", "K", "", o.screenshotEvery, 1, kAny),
        textOption("--screenshot-dir", "DIR", "", o.screenshotDir),
    };
    if (!parse(args, options, error)) return false;
    if (o.screenshotEvery > 0 && o.screenshotDir.empty()) {
        error = "--screenshot-every needs --screenshot-dir";
        return false;
    }
    if (o.campaignDir.empty()) {
        // Zero means not given, which works because the options accept values from 1 up.
        if (o.from > 0 || o.to > 0) {
            error = "--from and --to go with --campaign";
            return false;
        }
        return true;
    }
    // --frames is not in this list because a campaign takes it as its limit per level.
    if (o.level > 0 || o.world > 0 || !o.mapFile.empty() || !o.scriptFile.empty() || !o.until.empty() ||
        !o.traceFile.empty() || o.screenshotEvery > 0) {
        error =
            "--campaign plays DIR/LevelN.script on every level; it takes no --level, --world, --map, --script, "
            "--until, --trace or screenshots";
        return false;
    }
    // A missing end of the range is filled in before the check: --from 5 alone means level 5 to
    // the last one.
    const int from = o.from > 0 ? o.from : 1, to = o.to > 0 ? o.to : kLevelCount;
    if (from > kLevelCount || to > kLevelCount || from > to) {
        error = "--from and --to need 1 <= N <= M <= " + std::to_string(kLevelCount) + ", not " + std::to_string(from) +
                " and " + std::to_string(to);
        return false;
    }
    return true;
}

int runSimulator(const SimOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.campaignDir.empty()) {
        CampaignOptions campaign;
        campaign.assets = options.assets;
        campaign.dataDir = options.dataDir;
        campaign.scriptDir = options.campaignDir;
        campaign.from = options.from > 0 ? options.from : 1;
        campaign.to = options.to > 0 ? options.to : kLevelCount;
        // Without --frames the campaign keeps its own default instead of the 3600 meant for a
        // single level.
        if (options.framesGiven) campaign.framesPerLevel = options.frames;
        return runCampaign(campaign, out, err);
    }
    // The script first: a bad script must not cost a level load.
    std::vector<SimCommand> commands;
    if (!options.scriptFile.empty()) {
        std::ifstream file(options.scriptFile);
        if (!file) {
            err << "kobrisk-sim: cannot read the script \"" << options.scriptFile << "\"\n";
            return 2;
        }
        std::stringstream text;
        text << file.rdbuf();
        SimScriptResult script = parseSimScript(text.str());
        if (!script) {
            err << "kobrisk-sim: " << options.scriptFile << ": " << script.error << "\n";
            return 2;
        }
        commands = std::move(script.commands);
    }
    if (!options.mapFile.empty() && !std::filesystem::exists(options.mapFile)) {
        err << "kobrisk-sim: no level file \"" << options.mapFile << "\"\n";
        return 2;
    }

    // A level chosen through the environment wins over this quieter default.
    if (!std::getenv("KOBRISK_LOG_LEVEL")) kb::setLogLevel(kb::LogLevel::Warn);
    // Virtual time, no sound device, and a data directory that is never the player's.
    auto clock = std::make_shared<kb::VirtualClock>();
    // The local pointer is kept as well, since the loop below has to advance this same clock.
    kb::Clock::set(clock);
    kb::SimpleAudioEngine::getInstance()->useRecorder();
    std::string dataDir = options.dataDir;
    bool removeDataDir = false;
    if (dataDir.empty()) {
        dataDir = makeTempDataDir();
        // Marks a directory made here for removal; one named with --data-dir is left in place.
        removeDataDir = true;
        if (dataDir.empty()) {
            err << "kobrisk-sim: cannot make a temporary data directory\n";
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    kb::FileUtils::getInstance().setWritablePath(dataDir);
    // Comes after the path is set, so that the stored values are read from the new directory.
    kb::UserDefault::getInstance().reload();

    const std::string assets = options.assets.empty() ? std::string(KOBRISK_DEFAULT_ASSET_DIR) : options.assets;
    setUpScreen(assets, kb::Size(kFrameWidth, kFrameHeight), 4096, 96);
    prepareGameData();

    int level = options.level > 0 ? options.level : 1;
    int world = options.world;
    // An explicit --world wins. Otherwise a map file plays in world 1, and a numbered level takes
    // the world from its data record, or from worldOfLevel when it has no record.
    if (world == 0) {
        LevelInfo* record = options.mapFile.empty() ? DataManager::getInstance()->getLevelInfoByID(level) : nullptr;
        world = record ? record->getWorldId() : (options.mapFile.empty() ? worldOfLevel(level) : 1);
    }
    LevelScore* score = LevelScore::getInstance();
    // World and level are set before the reset, the resource loading and the creation of the
    // scene, which all come after them.
    score->setCurrentWorld(world);
    score->setCurrentLevel(level);
    score->reset();
    GameResources::loadLevelResources(level, true);
    GameScene::setTileMapFileOverride(options.mapFile);

    kb::Director* director = kb::Director::getInstance();
    kb::Scene* scene = nullptr;
    {
        // A debug build of the physics library greets on stdout when the first world is made.
        StdoutToStderr quiet;
        scene = GameScene::createScene();
    }
    // A scene without a GameScene layer under the expected tag counts as a failed load, just like
    // a null scene.
    if (!scene || !dynamic_cast<GameScene*>(scene->getChildByTag(GameScene::kLayerTag))) {
        err << "kobrisk-sim: cannot load level " << level << " ("
            << (options.mapFile.empty() ? kb::formatString("sync_assets/Level%d.tmx", level) : options.mapFile)
            << ")\n";
        director->reset();
        if (removeDataDir) std::filesystem::remove_all(dataDir, ec);
        return 2;
    }
    director->runWithScene(scene);
    // Frame 0: the scene is on stage (its listeners registered) and nothing has been stepped.
    director->mainLoop(0);

    std::unique_ptr<std::ofstream> trace;
    if (!options.traceFile.empty()) {
        trace = std::make_unique<std::ofstream>(options.traceFile);
        if (!*trace) {
            err << "kobrisk-sim: cannot write the trace \"" << options.traceFile << "\"\n";
            director->reset();
            return 2;
        }
    }
    std::unique_ptr<kb::SDLRenderer> renderer;
    if (options.screenshotEvery > 0) {
        std::filesystem::create_directories(options.screenshotDir, ec);
        renderer = kb::SDLRenderer::createOffscreen(kFrameWidth, kFrameHeight);
        // A missing renderer is not fatal: the level is still played and the pointer stays null.
        if (!renderer) err << "kobrisk-sim: no off-screen renderer; no screenshots\n";
    }

    SyntheticInput input;
    // Index of the first command not yet applied; it only moves forward, so each command runs at
    // most once.
    size_t next = 0;
    std::string outcome = "running";
    int stars = 0;
    // Counts completed steps and is declared outside the loop because the summary reports it.
    int frame = 0;
    const auto started = std::chrono::steady_clock::now();
    for (; frame < options.frames; ++frame) {
        bool ended = false;
        // Applies what is due before the step. An end command does not cut this short: the other
        // commands of the same frame still run, and only then does the loop stop, so "600 end"
        // reports 600 frames.
        while (next < commands.size() && commands[next].frame <= frame) {
            ended = ended || commands[next].kind == SimCommand::Kind::END;
            applySimCommand(commands[next++], input, err);
        }
        if (ended) break;
        input.advanceFrame();
        // The renderer is tested first, which also keeps the remainder from dividing by zero when
        // no screenshots were asked for. With K = 60 the first picture follows step 60 and is
        // named frame-00060.png.
        const bool shoot = renderer && (frame + 1) % options.screenshotEvery == 0;
        if (shoot) {
            // Attached just for the frames that are saved and detached right after, so the other
            // steps run without this renderer.
            director->setRenderer(renderer.get());
            renderer->beginFrame(kb::Color4B(0, 0, 0, 255));
        }
        director->mainLoop(kFrame);
        // Advanced after the step, so that the game sees the time at which the step began.
        clock->advance(kFrame);
        if (shoot) {
            renderer->saveScreenshot(kb::formatString("%s/frame-%05d.png", options.screenshotDir.c_str(), frame + 1));
            renderer->endFrame();
            director->setRenderer(nullptr);
        }
        GameScene* game = GameScene::getRunningGameScene();
        if (trace) *trace << traceLine(frame + 1, game);
        SimpleMap* map = game ? game->getMap() : nullptr;
        // The first level end fixes the outcome; a retry or a next level played later in the run
        // does not change it. Stars stay 0 unless that first end was a completion.
        if (outcome == "running" && map && map->getIsLevelOver()) {
            outcome = game->getIsComplete() ? "complete" : "dead";
            if (outcome == "complete") stars = score->getStar();
        }
        // The level's own end dialog decides, even when another (the rating prompt) sits above it.
        auto* endDialog = map ? dynamic_cast<BaseDialog*>(map->getEndDialog()) : nullptr;
        // Null until the end dialog exists, which can be later than the frame on which the level
        // was over. The run therefore goes on after the outcome is known.
        const char* dialog = endDialog ? endDialog->getDialogName() : nullptr;
        const bool completeUp = dialog && std::string(dialog) == "GameCompleteDialogv2";
        const bool overUp = dialog && std::string(dialog) == "GameOverDialog";
        // A run waiting for complete does not stop when the hero dies; it goes on to the frame
        // limit or an end command.
        if ((options.until == "complete" && completeUp) || (options.until == "dead" && overUp) ||
            (options.until == "over" && (completeUp || overUp))) {
            // The break skips the loop's own increment, but this step was made: stopping in the
            // turn with frame 119 must report 120.
            ++frame;
            break;
        }
    }
    // Real elapsed time, not virtual time, so fps tells how fast the simulation ran: 3600 frames
    // in 2 seconds give 1800.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    out << "{\"outcome\":\"" << outcome << "\",\"frames\":" << frame << ",\"score\":" << score->getTotalScore()
        << ",\"stars\":" << stars << ",\"health\":" << score->getHeathPoint()
        << ",\"fps\":" << static_cast<long>(seconds > 0 ? frame / seconds : 0) << "}" << std::endl;

    if (trace) trace->close();
    // The director is reset before the temporary directory is removed, so the scene is not left
    // running over deleted data.
    director->reset();
    GameScene::setTileMapFileOverride("");
    if (removeDataDir) std::filesystem::remove_all(dataDir, ec);
    // Zero says that the run took place, whatever the outcome; callers read complete, dead or
    // running from the JSON line.
    return 0;
}

}  // namespace kobrisk
