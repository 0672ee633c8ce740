// bench-level: the goal figures of a real shipped level, each with its bare anchor in the same run.
//
//   bench-level frame N [--rounds R]     whole frames of level N against bare Chipmunk doing what
//                                        the game's world did with Chipmunk in each of those frames
//                                        (KOBRISK_BENCH_TRACE=FILE keeps that trace)
//   bench-level alloc N                  heap allocations per frame in steady running
//   bench-level tenfold N [--frames F] [--rounds R]
//                                        the first F frames of level N against the same frames of
//                                        the level repeated tenfold to the right
//   bench-level read N [--rounds R]      level N into its cell grid against pugixml parse + decode
//   bench-level startup                  launch to an interactive main menu: work beyond the
//                                        scripted delays, on a 60 Hz frame budget
//   bench-level rss N                    peak resident memory after playing level N to its end
//
// Every mode plays the level with its recorded solution (assets/levels/solutions/LevelN.script)
// through the real game scene, headless, on virtual time, without drawing: scene, map, objects,
// skeletons and HUD all run. Only the director's frame is timed, not the script's input.
// Each mode prints one JSON line.

#include <sys/resource.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <chipmunk.h>

#include "AllocationCounter.h"
#include "ChipmunkReplay.h"
#include "PugixmlLevel.h"
#include "SimScript.h"
#include "Simulator.h"
#include "SpaceDump.h"
#include "SyntheticInput.h"
#include "app/GameApplication.h"
#include "app/GameResources.h"
#include "app/GameStartup.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/UserDefault.h"
#include "map/SimpleMap.h"
#include "menus/MainScene.h"
#include "menus/TransitionScene.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace {

using Clock = std::chrono::steady_clock;
// Goes both to the director's mainLoop and to gClock->advance, so the frame step and the virtual
// clock move together however long the frame really took. kFrameBudgetMs is the same span in
// milliseconds, about 16.67, for comparing with measured time.
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

double micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// Takes its own copy to sort, so the caller's samples keep their order. With an even count it
// returns the upper of the two middle values rather than their mean: of 4 sorted samples it gives
// the third. No samples gives 0, which the goals treat as "no ratio".
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Nearest rank: the result is a real sample, never an interpolated value. With 150 samples and p =
// 0.99 the rank is ceil(148.5) = 149, so index 148. The clamp keeps p = 0 at the first sample and
// stops rounding from running past the last.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// Created by setUp and advanced by hand after the timed frames in play and startupGoal, so setUp
// must run before either of them. The steady_clock alias Clock measures cost and has no link to
// this one.
std::shared_ptr<kb::VirtualClock> gClock;

void setUp(bool recorderAudio) {
    // The final 0 means do not overwrite: an audio driver already chosen in the environment stays.
    // The log level below gives way to KOBRISK_LOG_LEVEL in the same spirit.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("KOBRISK_LOG_LEVEL")) kb::setLogLevel(kb::LogLevel::Error);
    gClock = std::make_shared<kb::VirtualClock>();
    kb::Clock::set(gClock);
    if (recorderAudio) kb::SimpleAudioEngine::getInstance()->useRecorder();
    // mkdtemp replaces the X's inside the string's own buffer, so dir holds the real folder name
    // once it returns. UserDefault is reloaded after the writable path has been switched, not
    // before, so that the run does not go on with values read earlier.
    std::string dir = (std::filesystem::temp_directory_path() / "kobrisk-bench-XXXXXX").string();
    if (mkdtemp(dir.data())) kb::FileUtils::getInstance().setWritablePath(dir);
    kb::UserDefault::getInstance().reload();
}

// Needed by the modes that play or read a level, after setUp. The startup mode leaves it out,
// because there GameApplication does the launching and that work is what gets measured.
void setUpLevelScreen() {
    kobrisk::setUpScreen(KOBRISK_DEFAULT_ASSET_DIR, kb::Size(1280, 720), 4096, 96);
    kobrisk::prepareGameData();
}

// Ends the process with status 2 when the script can't be opened or parsed, so callers need no
// check of their own. The stream's state tells whether the file opened, since copying through
// rdbuf does not touch its flags; a script that opened but is malformed is caught by the parser's
// result.
std::vector<kobrisk::SimCommand> solution(int level) {
    std::string path = kb::formatString("%s/assets/levels/solutions/Level%d.script", KOBRISK_SOURCE_DIR, level);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    kobrisk::SimScriptResult script = kobrisk::parseSimScript(text.str());
    if (!file || !script) {
        std::fprintf(stderr, "bench-level: cannot read the solution %s\n", path.c_str());
        std::exit(2);
    }
    return script.commands;
}

std::string levelFile(int level) {
    return kb::formatString("%s/sync_assets/Level%d.tmx", KOBRISK_DEFAULT_ASSET_DIR, level);
}

struct PlayOptions {
    int level = 1;
    std::string mapFile;  // "" = the shipped level
    int maxFrames = 20000;
    int warmUpAfterStart = 60;  // allocations counted from here on
    std::ostream* snapshots = nullptr;
    int snapshotEvery = 60;
    kbbench::SpaceTrace* trace = nullptr;  // records the game world's every frame
    bool countAllocations = false;
    int framesAfterEnd = 0;  // frames played on once the level is over (its dialog and sounds)
};

struct PlayResult {
    std::vector<double> frameMicros;            // every frame from the first touch on
    std::vector<uint64_t> allocations;          // per counted frame, up to the one in which the level ended
    std::vector<uint64_t> allocationsAfterEnd;  // per frame after that one
    // Index in `allocations` of the frame in which the hero crossed the finish line (the level is
    // complete from there on, the celebration starts), or npos.
    size_t finishedAt = std::string::npos;
    uint64_t inputAllocations = 0;  // made dispatching the touches of the steady frames
    int frames = 0;
    int startFrame = 0;  // the first timed frame
    // Stays "running" when maxFrames is reached first. Otherwise play sets "complete" for a
    // finished level, or "over" when it ended without being completed or the map is gone.
    std::string outcome = "running";
};

PlayResult play(const PlayOptions& o) {
    PlayResult r;
    std::vector<kobrisk::SimCommand> commands = solution(o.level);
    kobrisk::LevelScore* score = kobrisk::LevelScore::getInstance();
    score->setCurrentWorld((o.level - 1) / 15 + 1);
    score->setCurrentLevel(o.level);
    score->reset();
    kobrisk::GameResources::loadLevelResources(o.level, true);
    kobrisk::GameScene::setTileMapFileOverride(o.mapFile);
    kb::Director* director = kb::Director::getInstance();
    kb::Scene* scene = kobrisk::GameScene::createScene();
    if (!scene || !scene->getChildByTag(kobrisk::GameScene::kLayerTag)) {
        std::fprintf(stderr, "bench-level: cannot load level %d\n", o.level);
        std::exit(2);
    }
    director->runWithScene(scene);
    director->mainLoop(0);
    if (o.snapshots) {
        kb::PhysicsWorld* world = scene->getPhysicsWorld();
        kbbench::dumpSpaceHeader(world, *o.snapshots);
    }
    kb::RefPtr<kb::PhysicsWorld> traced(o.trace ? scene->getPhysicsWorld() : nullptr);
    if (traced) traced->setObserver(o.trace);
    kobrisk::SyntheticInput input;
    size_t next = 0;
    const int startFrame = commands.empty() ? 0 : commands.front().frame;
    r.startFrame = startFrame;
    int afterEnd = -1;  // frames played since the level ended; -1 while it runs
    for (int frame = 0; frame < o.maxFrames; ++frame) {
        while (next < commands.size() && commands[next].frame <= frame)
            kobrisk::applySimCommand(commands[next++], input, std::cerr);
        const bool counting = o.countAllocations && frame >= startFrame + o.warmUpAfterStart;
        {
            // The touches of the frame reach the dispatcher before the director's frame runs.
            const uint64_t inputBefore = kbbench::countedAllocations();
            if (counting && afterEnd < 0 && r.finishedAt == std::string::npos) kbbench::countAllocations(true);
            input.advanceFrame();
            kbbench::countAllocations(false);
            r.inputAllocations += kbbench::countedAllocations() - inputBefore;
        }
        const uint64_t before = kbbench::countedAllocations();
        if (counting) kbbench::countAllocations(true);
        if (o.trace) o.trace->frame(frame);
        const auto t0 = Clock::now();
        director->mainLoop(kFrame);
        const auto t1 = Clock::now();
        if (counting) {
            kbbench::countAllocations(false);
            (afterEnd < 0 ? r.allocations : r.allocationsAfterEnd).push_back(kbbench::countedAllocations() - before);
        }
        gClock->advance(kFrame);
        if (frame >= startFrame) r.frameMicros.push_back(micros(t0, t1));
        r.frames = frame + 1;
        kobrisk::GameScene* game = kobrisk::GameScene::getRunningGameScene();
        kobrisk::SimpleMap* map = game ? game->getMap() : nullptr;
        if (counting && afterEnd < 0 && r.finishedAt == std::string::npos && game && game->getIsComplete())
            r.finishedAt = r.allocations.size() - 1;
        if (o.snapshots && map && !map->getIsLevelOver() && frame >= startFrame &&
            (frame - startFrame) % o.snapshotEvery == 0)
            kbbench::dumpSpace(director->getRunningScene()->getPhysicsWorld(), *o.snapshots, frame);
        if (afterEnd >= 0) {
            if (++afterEnd > o.framesAfterEnd) break;
        } else if (!map || map->getIsLevelOver()) {
            r.outcome = map && game->getIsComplete() ? "complete" : "over";
            if (o.framesAfterEnd <= 0 || !map) break;
            afterEnd = 0;
        }
    }
    if (traced) traced->setObserver(nullptr);
    traced = nullptr;
    if (o.trace) o.trace->finish();
    director->reset();
    kobrisk::GameScene::setTileMapFileOverride("");
    return r;
}

// The level repeated `copies` times to the right: every tile layer and object group copied, the
// start and finish (the Player layer) only in the first copy, so the first copy plays as before.
std::string writeRepeated(const std::string& source, int copies) {
    pugi::xml_document doc;
    if (!doc.load_file(source.c_str())) {
        std::fprintf(stderr, "bench-level: cannot read %s\n", source.c_str());
        std::exit(2);
    }
    pugi::xml_node map = doc.child("map");
    const int width = map.attribute("width").as_int(), height = map.attribute("height").as_int();
    const double tileWidth = map.attribute("tilewidth").as_double();
    map.attribute("width").set_value(width * copies);
    for (pugi::xml_node layer : map.children("layer")) {
        const bool player = std::string(layer.attribute("name").value()) == "Player";
        layer.attribute("width").set_value(width * copies);
        pugi::xml_node data = layer.child("data");
        std::vector<std::string> cells;
        std::string cell;
        for (const char* p = data.child_value(); *p; ++p) {
            if (*p >= '0' && *p <= '9') cell += *p;
            else if (!cell.empty()) cells.push_back(cell), cell.clear();
        }
        if (!cell.empty()) cells.push_back(cell);
        std::string csv = "\n";
        for (int row = 0; row < height; ++row) {
            for (int copy = 0; copy < copies; ++copy)
                for (int c = 0; c < width; ++c) {
                    size_t i = static_cast<size_t>(row) * width + c;
                    csv += (player && copy > 0) || i >= cells.size() ? "0" : cells[i];
                    csv += (row == height - 1 && copy == copies - 1 && c == width - 1) ? "\n" : ",";
                }
            if (row < height - 1) csv += "\n";
        }
        data.text().set(csv.c_str());
    }
    for (pugi::xml_node group : map.children("objectgroup")) {
        std::vector<pugi::xml_node> originals(group.children("object").begin(), group.children("object").end());
        for (int copy = 1; copy < copies; ++copy)
            for (pugi::xml_node o : originals) {
                pugi::xml_node c = group.append_copy(o);
                c.attribute("x").set_value(o.attribute("x").as_double() + copy * width * tileWidth);
            }
    }
    std::string out =
        (std::filesystem::temp_directory_path() / kb::formatString("kobrisk-bench-tenfold-%d.tmx", getpid())).string();
    if (!doc.save_file(out.c_str(), "  ")) {
        std::fprintf(stderr, "bench-level: cannot write %s\n", out.c_str());
        std::exit(2);
    }
    return out;
}

// The value is the argument after the first match, raised to at least 1, so zero, negative or
// non-numeric text becomes 1. A flag in last place has no value and yields the fallback.
int intArg(const std::vector<std::string>& args, const std::string& name, int fallback) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return std::max(1, std::atoi(args[i + 1].c_str()));
    return fallback;
}

// Ours: the whole director frame. The anchor: bare Chipmunk doing, frame by frame, what the
// game's world did with Chipmunk in the same frames (recorded once, untimed, in a first play);
// its timer covers only Chipmunk's calls. The older undriven figure (snapshots stepped with
// nothing moved or steered) is reported beside it.
int frameGoal(int level, int rounds) {
    std::ostringstream trace, dump;
    kbbench::SpaceTrace recorder(trace);
    PlayOptions recording;
    recording.level = level;
    recording.snapshots = &dump;
    recording.trace = &recorder;
    const PlayResult recorded = play(recording);
    if (const char* keep = std::getenv("KOBRISK_BENCH_TRACE")) std::ofstream(keep) << trace.str();
    std::vector<double> ours, bare, undriven;
    kbanchor::ChipmunkTraceReplay replay;
    int snapshots = 0, snapshotBodies = 0, frames = 0;
    std::string outcome;
    for (int round = 0; round < rounds; ++round) {
        PlayOptions o;
        o.level = level;
        PlayResult r = play(o);
        ours.insert(ours.end(), r.frameMicros.begin(), r.frameMicros.end());
        frames = r.frames;
        outcome = r.outcome;
        replay = kbanchor::replayChipmunkTrace(trace.str());
        if (!replay.error.empty()) {
            std::fprintf(stderr, "bench-level: %s\n", replay.error.c_str());
            return 2;
        }
        for (size_t i = 0; i < replay.frameMicros.size(); ++i)
            if (replay.frameNumbers[i] >= recorded.startFrame) bare.push_back(replay.frameMicros[i]);
        kbanchor::ChipmunkReplay b = kbanchor::replayChipmunk(dump.str(), 60);
        if (!b.error.empty()) {
            std::fprintf(stderr, "bench-level: %s\n", b.error.c_str());
            return 2;
        }
        undriven.insert(undriven.end(), b.frameMicros.begin(), b.frameMicros.end());
        snapshots = b.snapshots;
        snapshotBodies = b.bodies;
    }
    double mo = median(ours), mb = median(bare), mu = median(undriven);
    std::printf(
        "{\"goal\":\"frame-vs-chipmunk\",\"ours\":%.2f,\"anchor\":%.2f,\"ratio\":%.3f,\"unit\":\"us/frame\","
        "\"level\":%d,\"frames\":%d,\"outcome\":\"%s\",\"ours_p99\":%.2f,\"anchor_p99\":%.2f,"
        "\"steps_ours\":%llu,\"steps_anchor\":%llu,\"contact_begins_ours\":%llu,\"contact_begins_anchor\":%llu,"
        "\"contact_collisions_ours\":%llu,\"contact_collisions_anchor\":%llu,\"anchor_bodies_added\":%d,"
        "\"trace_bytes\":%zu,\"undriven_anchor\":%.2f,\"undriven_ratio\":%.3f,\"snapshots\":%d,"
        "\"bodies_per_snapshot\":%.1f,\"rounds\":%d}\n",
        mo, mb, mb > 0 ? mo / mb : 0, level, frames, outcome.c_str(), percentile(ours, 0.99), percentile(bare, 0.99),
        static_cast<unsigned long long>(recorder.steps), static_cast<unsigned long long>(replay.steps),
        static_cast<unsigned long long>(recorder.begins), static_cast<unsigned long long>(replay.begins),
        static_cast<unsigned long long>(recorder.collisions), static_cast<unsigned long long>(replay.collisions),
        replay.bodies, trace.str().size(), mu, mu > 0 ? mo / mu : 0, snapshots,
        snapshots ? double(snapshotBodies) / snapshots : 0, rounds);
    return 0;
}

int allocGoal(int level) {
    PlayOptions o;
    o.level = level;
    o.countAllocations = true;
    o.framesAfterEnd = 180;  // the end dialog comes 1.5 s after the finish
    PlayResult r = play(o);
    // The figure is steady running: every frame of play before the level ends, which is the frame
    // in which the hero crosses the finish line (the confetti, the level complete) or, without
    // one, the frame in which the level is over (a death). That frame and those up to the level
    // being over (the run to the end point, its sequences and the stored progress) are reported
    // on their own, and so are the frames after (dialog, achievements, labels). The touches
    // dispatched before each steady frame (the input, outside the director's frame) are counted
    // on their own too.
    size_t steadyEnd = r.allocations.size();
    if (r.finishedAt != std::string::npos) steadyEnd = r.finishedAt;
    else if (!r.allocations.empty() && r.outcome != "running") steadyEnd = r.allocations.size() - 1;
    const std::vector<uint64_t> steady(r.allocations.begin(), r.allocations.begin() + static_cast<long>(steadyEnd));
    uint64_t endFrames = 0;
    for (size_t i = steadyEnd; i < r.allocations.size(); ++i) endFrames += r.allocations[i];
    uint64_t total = 0, most = 0;
    size_t with = 0;
    for (uint64_t a : steady) {
        total += a;
        most = std::max(most, a);
        with += a > 0;
    }
    uint64_t afterEnd = 0;
    for (uint64_t a : r.allocationsAfterEnd) afterEnd += a;
    const double perFrame = steady.empty() ? 0 : double(total) / double(steady.size());
    std::printf(
        "{\"goal\":\"allocations-per-frame\",\"value\":%.3f,\"unit\":\"allocations/frame\",\"level\":%d,"
        "\"counts\":\"steady frames before the finish line (or the death)\",\"allocations\":%llu,"
        "\"frames_counted\":%zu,\"frames_with_any\":%zu,\"max_in_a_frame\":%llu,"
        "\"finish_to_level_over\":%llu,\"finish_to_level_over_frames\":%zu,\"frames_after_end\":%zu,"
        "\"after_end\":%llu,\"input_dispatch\":%llu,\"outcome\":\"%s\"}\n",
        perFrame, level, static_cast<unsigned long long>(total), steady.size(), with,
        static_cast<unsigned long long>(most), static_cast<unsigned long long>(endFrames),
        r.allocations.size() - steadyEnd, r.allocationsAfterEnd.size(), static_cast<unsigned long long>(afterEnd),
        static_cast<unsigned long long>(r.inputAllocations), r.outcome.c_str());
    return 0;
}

int tenfoldGoal(int level, int frames, int rounds) {
    const std::string repeated = writeRepeated(levelFile(level), 10);
    std::vector<double> once, tenfold;
    for (int round = 0; round < rounds; ++round) {
        PlayOptions o;
        o.level = level;
        o.maxFrames = frames;
        PlayResult a = play(o);
        once.insert(once.end(), a.frameMicros.begin(), a.frameMicros.end());
        o.mapFile = repeated;
        PlayResult b = play(o);
        tenfold.insert(tenfold.end(), b.frameMicros.begin(), b.frameMicros.end());
    }
    std::filesystem::remove(repeated);
    double mt = median(tenfold), mo = median(once);
    std::printf(
        "{\"goal\":\"tenfold-frame-cost\",\"ours\":%.2f,\"anchor\":%.2f,\"ratio\":%.3f,\"unit\":\"us/frame\","
        "\"level\":%d,\"frames\":%d,\"rounds\":%d,\"note\":\"anchor: the same frames of the level as shipped\"}\n",
        mt, mo, mo > 0 ? mt / mo : 0, level, frames, rounds);
    return 0;
}

int readGoal(int level, int rounds) {
    const std::string file = levelFile(level);
    kb::Director* director = kb::Director::getInstance();
    kobrisk::LevelScore::getInstance()->setCurrentWorld((level - 1) / 15 + 1);
    kobrisk::LevelScore::getInstance()->setCurrentLevel(level);
    kobrisk::GameResources::loadLevelResources(level, true);
    std::vector<double> ours, bare;
    for (int round = 0; round < rounds; ++round) {
        {
            auto t0 = Clock::now();
            kb::RefPtr<kobrisk::SimpleMap> map(kobrisk::SimpleMap::createWithTileMapFile(file));
            auto t1 = Clock::now();
            if (!map || !map->isLoaded()) {
                std::fprintf(stderr, "bench-level: cannot read %s\n", file.c_str());
                return 2;
            }
            ours.push_back(micros(t0, t1));
        }
        kb::AutoreleasePool::getInstance().clear();
        auto t0 = Clock::now();
        kbanchor::PugixmlLevel bareLevel = kbanchor::readLevelWithPugixml(file);
        auto t1 = Clock::now();
        if (!bareLevel.ok) return 2;
        bare.push_back(micros(t0, t1));
    }
    director->reset();
    double mo = median(ours), mb = median(bare);
    std::printf(
        "{\"goal\":\"level-read-vs-pugixml\",\"ours\":%.1f,\"anchor\":%.1f,\"ratio\":%.3f,\"unit\":\"us\","
        "\"level\":%d,\"rounds\":%d}\n",
        mo, mb, mb > 0 ? mo / mb : 0, level, rounds);
    return 0;
}

int startupGoal() {
    kb::Director* director = kb::Director::getInstance();
    director->setFrameSize(kb::Size(1280, 720));
    kobrisk::GameApplication app;
    app.setDisplayMetrics({kb::Size(1280, 720), 4096, 160});
    app.setAssetRoot(KOBRISK_DEFAULT_ASSET_DIR);
    auto t0 = Clock::now();
    app.applicationDidFinishLaunching();
    const double launchMs = micros(t0, Clock::now()) / 1000;
    double beyond = launchMs, work = launchMs, worst = 0;
    int frames = 0;
    auto interactive = [director] {
        kb::Scene* running = director->getRunningScene();
        if (!running || dynamic_cast<kobrisk::TransitionScene*>(running)) return false;
        for (kb::Node* child : running->getChildren())
            if (dynamic_cast<kobrisk::MainScene*>(child)) return true;
        return false;
    };
    for (; frames < 60 * 60 && !interactive(); ++frames) {
        auto a = Clock::now();
        director->mainLoop(kFrame);
        double ms = micros(a, Clock::now()) / 1000;
        gClock->advance(kFrame);
        work += ms;
        worst = std::max(worst, ms);
        beyond += std::max(0.0, ms - kFrameBudgetMs);
    }
    if (!interactive()) {
        std::fprintf(stderr, "bench-level: the main menu never became interactive\n");
        return 2;
    }
    std::printf(
        "{\"goal\":\"startup-beyond-scripted-ms\",\"value\":%.1f,\"unit\":\"ms\",\"scripted_ms\":%.0f,"
        "\"launch_ms\":%.1f,\"work_ms\":%.1f,\"worst_frame_ms\":%.1f,\"frames\":%d}\n",
        beyond, frames * kFrameBudgetMs, launchMs, work, worst, frames);
    director->reset();
    return 0;
}

int rssGoal(int level) {
    PlayOptions o;
    o.level = level;
    PlayResult r = play(o);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "{\"goal\":\"peak-rss-mb\",\"value\":%.1f,\"unit\":\"MB\",\"level\":%d,\"frames\":%d,\"outcome\":\"%s\"}\n",
        static_cast<double>(usage.ru_maxrss) / 1024.0, level, r.frames, r.outcome.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fprintf(stderr,
                     "usage: bench-level frame|alloc|tenfold|read|rss N [--rounds R] [--frames F]\n"
                     "       bench-level startup\n");
        return 2;
    }
    const std::string mode = args[0];
    const int level = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 45;
    if (mode == "startup") {
        setUp(false);
        return startupGoal();
    }
    setUp(true);
    setUpLevelScreen();
    if (mode == "frame") return frameGoal(level, intArg(args, "--rounds", 3));
    if (mode == "alloc") return allocGoal(level);
    if (mode == "tenfold") return tenfoldGoal(level, intArg(args, "--frames", 3000), intArg(args, "--rounds", 3));
    if (mode == "read") return readGoal(level, intArg(args, "--rounds", 15));
    if (mode == "rss") return rssGoal(level);
    std::fprintf(stderr, "bench-level: unknown mode \"%s\"\n", mode.c_str());
    return 2;
}
