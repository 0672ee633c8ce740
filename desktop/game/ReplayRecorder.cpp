/*
 * Records each attempt at a level as a list of commands stamped with logic steps and saves it as a
 * simulator script. Commands come from two sides: record takes those already formed, and
 * observeTouch works them out from raw touches. afterStep, called once after each logic step,
 * advances `frame`, notices a change of scene or an end dialog, and then calls save or begin.
 * Between save and the next begin nothing is recorded. finish saves an attempt still open when the
 * program ends.
 */
#include "ReplayRecorder.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimScriptWriter.h"
#include "SyntheticInput.h"
#include "core/Log.h"
#include "dialogs/BaseDialog.h"
#include "dialogs/RatingDialog.h"
#include "map/SimpleMap.h"
#include "render/Sprite.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"
#include "ui/MenuItem.h"

namespace kobrisk {

namespace {

constexpr const char* kTag = "replay";
constexpr const char* kHeader = "kobrisk replay: level ";
// The game scene's swipe rule in logic steps: its game clock advances 1/60 s a step.
constexpr float kSwipeMinDistance = GameScene::kSwipeMinDistance;
// The static_assert ties this to 30 steps, half a second at 60 steps a second. If the game's limit
// changes, the build stops here.
constexpr int kSwipeMaxFrames = static_cast<int>(GameScene::kSwipeMaxTime * 60 / 1000);
static_assert(kSwipeMaxFrames == 30);
constexpr const char* kEndDialogs[] = {"GameCompleteDialogv2", "GameOverDialog"};

// The result must fit 64 characters with its terminator, since strftime leaves the buffer
// unspecified otherwise. Keep the formats short.
std::string utcNow(const char* format) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof(text), format, &utc);
    return text;
}

// A bounding box is in the parent's coordinates, so the point is converted through the parent. A
// null node or one without a parent counts as missed.
bool hits(const kb::Node* node, const kb::Vec2& worldPoint) {
    if (!node || !node->getParent()) return false;
    const kb::Vec2 local = node->getParent()->convertToNodeSpace(worldPoint);
    return node->getBoundingBox().containsPoint(local);
}

}  // namespace

// Finds the first '#' line holding the header and reads the level, then the optional world and
// map. `header` is written only on success, and a level that is missing or below 1 fails at once
// without trying later lines.
bool parseReplayHeader(const std::string& text, ReplayHeader& header) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(kHeader);
        if (line.empty() || line[0] != '#' || at == std::string::npos) continue;
        std::istringstream words(line.substr(at + std::string(kHeader).size()));
        std::string word;
        ReplayHeader h;
        if (!(words >> h.level) || h.level < 1) return false;
        while (words >> word) {
            if (word == "world") words >> h.world;
            else if (word == "map") {
                // The map takes the rest of the line, so a path with spaces survives: "map my
                // maps/a.tmx" gives "my maps/a.tmx" once the separating space is removed. It must
                // therefore come last.
                std::getline(words, h.mapFile);
                if (!h.mapFile.empty() && h.mapFile[0] == ' ') h.mapFile.erase(0, 1);
            }
        }
        header = h;
        return true;
    }
    return false;
}

ReplayRecorder::ReplayRecorder(std::string folder_, size_t keep_) : folder(std::move(folder_)), keep(keep_) {}

ReplayRecorder::~ReplayRecorder() = default;

// Starts afresh for a new scene, or stops recording when there is none. Level, world and map are
// noted now, so save describes the attempt as it began even if LevelScore has moved on by then.
void ReplayRecorder::begin(GameScene* next) {
    scene = next;
    recording = next != nullptr;
    started = false;
    frame = 0;
    commands.clear();
    touches.clear();
    if (!next) return;
    LevelScore* score = LevelScore::getInstance();
    level = score->getCurrentLevel();
    world = score->getCurrentWorld();
    mapFile = GameScene::getTileMapFileOverride();
}

void ReplayRecorder::add(SimCommand command) {
    if (!recording) return;
    // Only commands that play the level make it an attempt. Pausing, going back or pressing a
    // dialog's button doesn't, so a level merely opened and left saves nothing.
    if (command.kind == SimCommand::Kind::START || command.kind == SimCommand::Kind::TAP ||
        command.kind == SimCommand::Kind::SWIPE_DOWN || command.kind == SimCommand::Kind::STOP_PRESS ||
        command.kind == SimCommand::Kind::THROW)
        started = true;
    commands.push_back(std::move(command));
}

void ReplayRecorder::record(const SimCommand& command) {
    SimCommand c = command;
    // The recorder's own step count replaces whatever the command carried. It is the number of
    // steps finished, so the command belongs before the next one.
    c.frame = frame;
    add(c);
}

void ReplayRecorder::afterStep() {
    GameScene* running = GameScene::getRunningGameScene();
    if (running != scene.get()) {
        if (recording) {
            ++frame;  // the old scene took this step too, before the new one came on stage
            save("left");
        }
        // Must follow save, because begin clears the commands and the step count that save writes
        // out.
        begin(running);
        return;
    }
    if (!recording) return;
    ++frame;
    SimpleMap* map = scene->getMap();
    auto* endDialog = map ? dynamic_cast<BaseDialog*>(map->getEndDialog()) : nullptr;
    const char* name = endDialog ? endDialog->getDialogName() : nullptr;
    if (!name) return;
    for (const char* end : kEndDialogs)
        if (std::string(name) == end) {
            // save turns recording off, so later steps with the dialog still open return early and
            // the attempt is written once.
            save(scene->getIsComplete() ? "complete" : "dead");
            return;
        }
}

void ReplayRecorder::finish() {
    if (recording) save("quit");
}

// Gives the word a DIALOG command carries for the button under the point, or an empty string when
// the point misses them all.
std::string ReplayRecorder::dialogButtonAt(const kb::Vec2& point) const {
    // Top-most open dialog first, as the touch would find it.
    std::vector<BaseDialog*> open;
    for (kb::Node* child : scene->getChildren())
        if (auto* dialog = dynamic_cast<BaseDialog*>(child); dialog && dialog->isModal()) open.push_back(dialog);
    static const std::pair<DialogAction, const char*> actions[] = {
        {ACTION_RESUME, "RESUME"}, {ACTION_RETRY, "RETRY"}, {ACTION_NEXT, "NEXT"}, {ACTION_HOME, "HOME"}};
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        // The rating dialog's close and rate buttons have getters of their own, so they are tested
        // apart from the shared actions.
        if (auto* rating = dynamic_cast<RatingDialog*>(*it)) {
            if (hits(rating->getCloseButton(), point)) return "CLOSE";
            if (hits(rating->getRateButton(), point)) return "RATE";
        }
        for (const auto& [action, word] : actions)
            if (hits((*it)->getButtonForAction(action), point)) return word;
        return "";  // the top dialog swallows the touch
    }
    return "";
}

// Tells observeTouch whether a touch must find a button or may land anywhere. With no modal dialog
// it answers true, so that no tap is recorded for a pop-up of another kind.
bool ReplayRecorder::dialogHasButtons() const {
    BaseDialog* top = nullptr;
    for (kb::Node* child : scene->getChildren())
        if (auto* dialog = dynamic_cast<BaseDialog*>(child); dialog && dialog->isModal()) top = dialog;
    if (!top) return true;  // a pop-up that is no dialog: nothing to press
    if (dynamic_cast<RatingDialog*>(top)) return true;
    for (DialogAction action : {ACTION_RESUME, ACTION_RETRY, ACTION_NEXT, ACTION_HOME})
        if (top->getButtonForAction(action)) return true;
    return false;
}

// A finger's role is settled when it goes down and kept in `touches` until it lifts. Some roles
// give their command at once; pause, dialog buttons and jumps wait for the end, when it is known
// where the finger left the screen.
void ReplayRecorder::observeTouch(kb::InputTranslator::TouchPhase phase, int id, const kb::Vec2& point) {
    if (!recording) return;
    using Phase = kb::InputTranslator::TouchPhase;
    auto open = std::find_if(touches.begin(), touches.end(), [id](const OpenTouch& t) { return t.id == id; });
    if (phase == Phase::MOVED) return;
    if (phase == Phase::BEGAN) {
        // An id that begins again replaces its old entry, so each id has at most one.
        if (open != touches.end()) touches.erase(open);
        OpenTouch t{id, TouchRole::IGNORED, frame, point};
        SimCommand c;
        c.frame = frame;
        // Tested first: an open dialog covers the level, so its touch must not count as a pause,
        // throw or jump.
        if (openDialogName(scene.get()) || scene->getIsPopUpShown()) {
            t.role = TouchRole::DIALOG;
            // A dialog without buttons (the tutorial's picture) takes a touch anywhere; so does
            // the simulator's tap.
            if (!dialogHasButtons()) {
                c.kind = SimCommand::Kind::TAP;
                add(c);
                t.role = TouchRole::IGNORED;
            }
        } else if (hits(scene->getPauseButton(), point)) {
            t.role = TouchRole::PAUSE_BUTTON;
        } else if (scene->getGameState() == 1) {
            // The role stays IGNORED, so lifting this finger doesn't add a tap to the start.
            c.kind = SimCommand::Kind::START;
            add(c);
        } else if (scene->getIsComplete()) {
            // touches after the finish line are dropped by the game
        } else {
            const float half = scene->getContentSize().width * 0.5f;
            const kb::Vec2 p = scene->convertToNodeSpace(point);
            auto within = [&](kb::Sprite* button) {
                if (!button) return false;
                // The reach is a circle 10 percent wider than half the button: a width of 100
                // gives a radius of 55. Squared lengths are compared, so a point 50 away hits with
                // 2500 against 3025.
                const float r = button->getContentSize().width * 0.5f * 1.1f;
                return (p - button->getPosition()).lengthSquared() < r * r;
            };
            // Throw counts only in the right half and stop only in the left, with the exact middle
            // going to the left. A touch near a button but in the wrong half becomes a jump.
            if (p.x > half && within(scene->getShootButton())) {
                c.kind = SimCommand::Kind::THROW;
                add(c);
            } else if (p.x <= half && within(scene->getRunButton())) {
                c.kind = SimCommand::Kind::STOP_PRESS;
                add(c);
                t.role = TouchRole::STOP;
            } else {
                t.role = TouchRole::JUMP;  // a tap or a swipe: known when the finger lifts
            }
        }
        touches.push_back(t);
        return;
    }
    // ended or cancelled
    if (open == touches.end()) return;
    // Copied, because erase invalidates the iterator.
    const OpenTouch t = *open;
    touches.erase(open);
    SimCommand c;
    switch (t.role) {
        case TouchRole::IGNORED: return;
        // A cancelled touch releases the button as well, so a recorded STOP_PRESS isn't left held.
        case TouchRole::STOP:
            c.frame = frame;
            c.kind = SimCommand::Kind::STOP_RELEASE;
            add(c);
            return;
        case TouchRole::PAUSE_BUTTON:
            // As with a button, the finger must lift over it: sliding off or a cancelled touch
            // gives no pause.
            if (phase != Phase::ENDED || !hits(scene->getPauseButton(), point)) return;
            c.frame = frame;
            c.kind = SimCommand::Kind::PAUSE;
            add(c);
            return;
        case TouchRole::DIALOG: {
            if (phase != Phase::ENDED) return;
            std::string button = dialogButtonAt(point);
            if (button.empty()) return;
            c.frame = frame;
            c.kind = SimCommand::Kind::DIALOG;
            c.argument = button;
            add(c);
            return;
        }
        case TouchRole::JUMP: {
            // World y grows upwards, so start minus end is positive for a downward move. A long
            // enough move from step 100 to 112 is a swipe of 12 frames; the same move ending at
            // 131 took 31 steps, over the limit, and is a tap.
            const bool swipe = point.distance(t.start) >= kSwipeMinDistance &&
                               t.start.y - point.y >= kSwipeMinDistance && frame - t.frame <= kSwipeMaxFrames;
            // Stamped with the step the finger went down, though added when it lifts. The list can
            // thus hold an earlier step after a later one, if another finger acted in between.
            c.frame = t.frame;
            c.kind = swipe ? SimCommand::Kind::SWIPE_DOWN : SimCommand::Kind::TAP;
            c.frames = swipe ? frame - t.frame : 4;
            add(c);
            return;
        }
    }
}

// Closes the attempt, writes it to the folder and prunes old ones. Recording ends first, whatever
// happens after, so a failed write is logged and not tried again. The reasons "left" and "quit"
// both give the outcome "running".
void ReplayRecorder::save(const char* reason) {
    recording = false;
    touches.clear();
    if (!started) return;  // never touched: not an attempt
    SimCommand end;
    end.frame = frame;
    end.kind = SimCommand::Kind::END;
    // END carries the total number of steps, so a replay also covers the time after the last
    // input.
    commands.push_back(end);

    LevelScore* score = LevelScore::getInstance();
    const bool complete = std::string(reason) == "complete";
    const std::string outcome = complete ? "complete" : std::string(reason) == "dead" ? "dead" : "running";
    std::vector<std::string> comments;
    // parseReplayHeader reads this line back, so its wording and order must match: level, world,
    // then the map.
    comments.push_back(
        kb::formatString("%s%d world %d%s%s", kHeader, level, world, mapFile.empty() ? "" : " map ", mapFile.c_str()));
    comments.push_back(kb::formatString("played %s, %s: outcome %s, frames %d, score %d, stars %d, health %d",
                                        utcNow("%Y-%m-%dT%H:%M:%SZ").c_str(), reason, outcome.c_str(), frame,
                                        score->getTotalScore(), complete ? score->getStar() : 0,
                                        score->getHeathPoint()));
    comments.push_back(mapFile.empty()
                           ? kb::formatString("play it again: kobrisk-sim --level %d --script THIS_FILE", level)
                           : "play it again: kobrisk-sim --map " + mapFile + " --script THIS_FILE");
    const std::string text = formatSimScript(commands, comments);

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The time has no colons here, unlike in the comment, as some file systems refuse them. Level
    // 7 ends the stem with "-level07".
    const std::string stem = utcNow("%Y-%m-%dT%H%M%SZ") + kb::formatString("-level%02d", level);
    std::string path = folder + "/" + stem + ".sim";
    // A second replay with the same stem gets "-2", the next "-3", so no earlier one is
    // overwritten.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder + "/" + stem + "-" + std::to_string(n) + ".sim";
    // Written aside and renamed: a replay is whole or absent.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // The stream keeps an earlier write error, so this one test covers both the output and the
        // flush.
        if (!out.flush()) {
            KB_LOGW(kTag, "cannot write the replay \"%s\"", temporary.c_str());
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    // The stream was closed at the end of its block, so the file is complete on disk before it
    // takes its final name. Both names are in one folder, which keeps this a plain rename.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        KB_LOGW(kTag, "cannot save the replay \"%s\": %s", path.c_str(), ec.message().c_str());
        std::filesystem::remove(temporary, ec);
        return;
    }
    lastSaved = path;
    KB_LOGI(kTag, "replay saved: %s (%s after %d frames)", path.c_str(), reason, frame);
    // Comes after the rename, so the new replay counts among those kept.
    prune();
}

// Removes the oldest ".sim" files beyond `keep`. If the folder can't be read the list stays empty
// and nothing is removed. A leftover ".tmp" has another extension and isn't counted.
void ReplayRecorder::prune() const {
    std::error_code ec;
    std::vector<std::filesystem::path> replays;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".sim") replays.push_back(entry.path());
    if (replays.size() <= keep) return;
    // Names start with the UTC time: the oldest sort first.
    std::sort(replays.begin(), replays.end());
    // With 23 files and `keep` 20, indexes 0 to 2 go. Adding to `i` rather than subtracting from
    // the size avoids unsigned wrap-around.
    for (size_t i = 0; i + keep < replays.size(); ++i) std::filesystem::remove(replays[i], ec);
}

}  // namespace kobrisk
