/*
 * Plays the game from launch through a range of levels by synthetic touches and scripted commands,
 * and reports each level as a JSON line. runCampaign reads the scripts first, then builds a
 * CampaignDriver and loops over goToLevel, playLevel and pressNext, with finishChapter after the
 * final level. Everything the driver does comes down to step(), which moves input, game and
 * virtual clock on by one frame. The waits look at the Director's running scene between frames and
 * give up after a set number of them, so a stuck screen ends as a message and a false return.
 */
#include "Campaign.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include <cxxabi.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Simulator.h"
#include "app/GameApplication.h"
#include "audio/AudioRecorder.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/UserDefault.h"
#include "data/LevelInfo.h"
#include "dialogs/BaseDialog.h"
#include "dialogs/EndChapterDialog.h"
#include "dialogs/GameCompleteDialogv2.h"
#include "dialogs/RatingDialog.h"
#include "events/EventDispatcher.h"
#include "map/SimpleMap.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "menus/PageView.h"
#include "menus/SimpleMenuItem.h"
#include "menus/StageSelectorButton.h"
#include "menus/TransitionScene.h"
#include "model/GameRules.h"
#include "physics/PhysicsWorld.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "scene/GameScene.h"
#include "scene/LevelScore.h"

namespace kobrisk {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrameWidth = 1280, kFrameHeight = 720;
/// A player looks at a new screen for half a second before touching it.
constexpr int kLookFrames = 30;
/// Longest a screen may take to come: the splash lasts 2.3 s plus a 1 s fade; a loading scene
/// 0.8 s plus a 0.5 s fade.
constexpr int kScreenWaitFrames = 600;

// Depth-first search that tests the root itself before its children and returns the first match. A
// null root gives null, so callers can pass a scene that may not be there.
template <typename T> T* findNode(kb::Node* root) {
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (kb::Node* child : root->getChildren())
        if (T* t = findNode<T>(child)) return t;
    return nullptr;
}

template <typename T, typename Pred> T* findNodeIf(kb::Node* root, const Pred& pred) {
    if (!root) return nullptr;
    if (auto* t = dynamic_cast<T*>(root); t && pred(t)) return t;
    for (kb::Node* child : root->getChildren())
        if (T* t = findNodeIf<T>(child, pred)) return t;
    return nullptr;
}

/// The running scene once no transition is under way; null during one.
kb::Scene* settledScene() {
    kb::Scene* running = kb::Director::getInstance()->getRunningScene();
    if (!running || running->isTransition() || kb::Director::getInstance()->getNextScene()) return nullptr;
    return running;
}

// Null both while a transition runs and when the settled scene holds no T, so waits can poll it
// directly.
template <typename T> T* settledScreen() { return findNode<T>(settledScene()); }

// The centre is worked out in the node's own coordinates, from (0, 0) to its content size, and
// then converted. Touches are fed in world coordinates.
kb::Vec2 worldCentre(const kb::Node* node) {
    const kb::Size size = node->getContentSize();
    return node->convertToWorldSpace(kb::Vec2(size.width * 0.5f, size.height * 0.5f));
}

/// Hidden or disabled buttons, or buttons under a hidden parent, take no touch.
bool isTouchable(const kb::MenuItem* item) {
    if (!item || !item->isEnabled()) return false;
    for (const kb::Node* n = item; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Only a modal prompt counts, so one that is still in the scene but no longer modal is taken as
// closed.
RatingDialog* openRating(GameScene* scene) {
    return findNodeIf<RatingDialog>(scene, [](RatingDialog* r) { return r->isModal(); });
}

long statusValueKb(const char* key) {
    std::ifstream status("/proc/self/status");
    // The colon makes the match exact, so a key cannot match a longer name that starts the same
    // way. atol then skips the blanks before the number and stops at the unit after it.
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return 0;
}

std::string makeTempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kobrisk-campaign-XXXXXX").string();
    // mkdtemp replaces the X's in place, so on success the pattern itself is the path of the new
    // directory. An empty string tells the caller that it failed.
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}

/// A debug build of the physics library greets on stdout when the first world is made; stdout
/// carries the JSON lines only, so the greeting is sent to stderr once, before the game starts.
void greetPhysicsOnStderr() {
    // Both flushes matter: this one sends text already buffered to the real stdout, and the one
    // before the descriptor is restored pushes the greeting out while it still points at stderr.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    if (saved < 0) return;
    dup2(STDERR_FILENO, STDOUT_FILENO);
    kb::createSceneWithPhysics();  // autoreleased; gone at the first frame
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

// The outcome is written without JSON escaping, which holds as long as it is one of the fixed
// words that playLevel sets.
std::string levelLine(const CampaignLevel& r) {
    std::ostringstream o;
    o << "{\"level\":" << r.level << ",\"outcome\":\"" << r.outcome << "\",\"score\":" << r.score
      << ",\"stars\":" << r.stars << ",\"health\":" << r.health << ",\"kunai\":" << r.kunai
      << ",\"frames\":" << r.frames << ",\"rssKb\":" << r.rssKb << "}";
    return o.str();
}

}  // namespace

long currentRssKb() {
    // Freed heap goes back to the system first: the figure is what the process holds, not what
    // the allocator happens to keep around after a big level was freed.
    malloc_trim(0);
    return statusValueKb("VmRSS");
}

long peakRssKb() {
    // VmHWM is the kernel's own high-water mark. If it cannot be read, ru_maxrss stands in, which
    // Linux also gives in kilobytes.
    if (long hwm = statusValueKb("VmHWM")) return hwm;
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

// the driver ----------------------------------------------------------------------------------

CampaignDriver::CampaignDriver(const std::string& assetDir, const std::string& dataDir, std::ostream& errors)
    : err(errors), assets(assetDir.empty() ? std::string(KOBRISK_DEFAULT_ASSET_DIR) : assetDir) {
    // A virtual clock that is already installed is kept, along with the time it has reached; any
    // other clock is replaced.
    if (!dynamic_cast<kb::VirtualClock*>(&kb::Clock::get())) kb::Clock::set(std::make_shared<kb::VirtualClock>());
    audio = kb::SimpleAudioEngine::getInstance()->useRecorder();
    kb::FileUtils::getInstance().setWritablePath(dataDir);
    kb::UserDefault::getInstance().reload();
}

CampaignDriver::~CampaignDriver() {
    // The destructor body runs before the members are destroyed, so the director is reset while
    // the application object still exists.
    kb::Director::getInstance()->reset();
    kb::Director::getInstance()->getEventDispatcher()->forgetAllTouches();
}

// Delayed input goes in before the main loop so that this same frame sees it. The clock moves
// last, so the frame's code reads the time at which the frame began.
void CampaignDriver::step(int frames) {
    auto* clock = dynamic_cast<kb::VirtualClock*>(&kb::Clock::get());
    kb::Director* director = kb::Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        input.advanceFrame();
        director->mainLoop(kFrame);
        if (clock) clock->advance(kFrame);
        ++framesStepped;
    }
}

// The condition is tested before each step and once more after the last. One that already holds
// costs no frame, and one that comes true on the very last frame still counts.
bool CampaignDriver::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

std::string CampaignDriver::describeScreen() {
    kb::Scene* running = kb::Director::getInstance()->getRunningScene();
    if (!running) return "no scene";
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
        // During a transition the incoming scene is the one described, since that is where the
        // game is heading.
        kb::Scene* in = transition->getInScene();
        running = in;
        if (!running) return "a transition";
    }
    if (GameScene* game = dynamic_cast<GameScene*>(running->getChildByTag(GameScene::kLayerTag))) {
        const char* dialog = openDialogName(game);
        return "level " + std::to_string(LevelScore::getInstance()->getCurrentLevel()) +
               (dialog ? std::string(" under ") + dialog : std::string());
    }
    if (findNode<MainScene>(running)) return "the main menu";
    if (findNode<LevelLayer>(running)) return "the stage selection";
    // No known screen matched, so the type of the first child names it; the loop returns on its
    // first pass.
    for (kb::Node* child : running->getChildren()) {
        int status = 0;
        // __cxa_demangle returns memory from malloc, hence free as the deleter. If demangling
        // fails, the raw type name is used.
        std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(typeid(*child).name(), nullptr, nullptr, &status), std::free);
        return status == 0 && name ? name.get() : typeid(*child).name();
    }
    return "an empty scene";
}

bool CampaignDriver::launch() {
    application = std::make_unique<GameApplication>();
    application->setDisplayMetrics({kb::Size(kFrameWidth, kFrameHeight), 4096, 96});
    application->setAssetRoot(assets);
    if (!application->applicationDidFinishLaunching()) {
        err << "kobrisk-sim: the game did not launch\n";
        return false;
    }
    // The first frame shows the intro; the splash loads the progress and fades to the menu.
    step();
    // The menu has to be settled, not just fading in, because goToLevel acts only on settled
    // scenes.
    if (!stepUntil([] { return settledScreen<MainScene>() != nullptr; }, kScreenWaitFrames)) {
        err << "kobrisk-sim: no main menu after the intro; the screen shows " << describeScreen() << "\n";
        return false;
    }
    return true;
}

bool CampaignDriver::pressPlay() {
    step(kLookFrames);
    MainScene* menu = settledScreen<MainScene>();
    kb::SpriteFrame* playFrame = kb::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_play.png");
    // The Play button is recognised by the picture it shows. If the frame is not in the cache or
    // the menu is gone, the search gives null, and isTouchable turns that into the error below.
    SimpleMenuItem* play = findNodeIf<SimpleMenuItem>(menu, [&](SimpleMenuItem* item) {
        auto* image = dynamic_cast<kb::Sprite*>(item->getNormalImage());
        return image && playFrame && image->isFrameDisplayed(playFrame);
    });
    if (!isTouchable(play)) {
        err << "kobrisk-sim: the main menu has no Play button to touch\n";
        return false;
    }
    input.tapAt(worldCentre(play), SyntheticInput::kButtonTouch);
    if (!stepUntil([] { return settledScreen<LevelLayer>() != nullptr; }, kScreenWaitFrames)) {
        err << "kobrisk-sim: Play did not open the stage selection; the screen shows " << describeScreen() << "\n";
        return false;
    }
    return true;
}

// Looks through the pages for the one holding the level's button, then touches the arrows until
// that page is current. It returns true without a touch when the page is already showing.
bool CampaignDriver::turnToPageOf(int level) {
    LevelLayer* layer = settledScreen<LevelLayer>();
    PageView* pages = layer ? layer->getPageView() : nullptr;
    if (!pages) return false;
    int target = -1;
    for (int i = 0; i < pages->getPageCount() && target < 0; ++i)
        if (findNodeIf<StageSelectorButton>(pages->getPage(i), [&](StageSelectorButton* b) {
                return b->getLevelInfo() && b->getLevelInfo()->getLevelId() == level;
            }))
            target = i;
    if (target < 0) {
        err << "kobrisk-sim: no world page holds stage " << level << "\n";
        return false;
    }
    // One arrow touch a page, as a player turns them; each turn settles before the next touch.
    for (int turns = 0; pages->getCurrentPageIndex() != target; ++turns) {
        const int from = pages->getCurrentPageIndex();
        SimpleMenuItem* arrow = target > from ? layer->getRightArrow() : layer->getLeftArrow();
        // The turn limit stops an endless back and forth. With 3 pages, turns 0 to 3 may touch an
        // arrow, and a fifth attempt fails.
        if (!isTouchable(arrow) || turns > pages->getPageCount()) {
            err << "kobrisk-sim: the stage selection cannot turn from page " << from + 1 << " to page " << target + 1
                << "\n";
            return false;
        }
        input.tapAt(worldCentre(arrow), SyntheticInput::kButtonTouch);
        if (!stepUntil([&] { return pages->getCurrentPageIndex() != from; }, kScreenWaitFrames)) {
            err << "kobrisk-sim: the page arrow did not turn the page\n";
            return false;
        }
        // The page index can change before the scroll ends, so the scroll time, converted to
        // frames at 60 a second, is waited out as well.
        step(static_cast<int>(PageView::kScrollTime * 60) + kLookFrames);
    }
    return true;
}

// Returns as soon as the touch is made; goToLevel then watches for the level to open.
bool CampaignDriver::touchStage(int level) {
    step(kLookFrames);
    if (!turnToPageOf(level)) return false;
    LevelLayer* layer = settledScreen<LevelLayer>();
    StageSelectorButton* button = findNodeIf<StageSelectorButton>(
        layer, [&](StageSelectorButton* b) { return b->getLevelInfo() && b->getLevelInfo()->getLevelId() == level; });
    // The order of the tests protects the pointers: the level info is read only once a button has
    // been found, and the search accepts only buttons that have one.
    if (!button || !button->getLevelInfo()->getUnlocked() || !isTouchable(button)) {
        err << "kobrisk-sim: stage " << level << " is locked in this game's progress\n";
        return false;
    }
    input.tapAt(worldCentre(button), SyntheticInput::kButtonTouch);
    return true;
}

bool CampaignDriver::goToLevel(int level) {
    // The level on screen now is the one just played: wait for the game to leave it first.
    if (!stepUntil([] { return GameScene::getRunningGameScene() == nullptr; }, kScreenWaitFrames)) {
        err << "kobrisk-sim: the game stays on " << describeScreen() << "\n";
        return false;
    }
    // The counted reference keeps the old scene alive, so a new scene cannot be given the same
    // address and be mistaken for one already touched.
    kb::RefPtr<kb::Scene> actedOn;  // each screen gets one touch from here
    // The limit is 2400 passes, or 40 s of game time. Frames stepped inside pressPlay and
    // touchStage are not counted here, as those have their own limits.
    for (int frame = 0; frame < 4 * kScreenWaitFrames; ++frame) {
        // Frame 0 of the level: the game scene has just become the running scene.
        if (GameScene::getRunningGameScene()) {
            // The scene alone does not prove which level opened, so the number is compared before
            // a script is played into the wrong one.
            const int opened = LevelScore::getInstance()->getCurrentLevel();
            if (opened != level) {
                err << "kobrisk-sim: the game opened level " << opened << ", not " << level << "\n";
                return false;
            }
            return true;
        }
        kb::Scene* scene = settledScene();
        if (scene && scene != actedOn.get()) {
            if (findNode<MainScene>(scene)) {
                // Marked before the touch, so this scene is not touched again while it waits to
                // leave. The stage selection is a different scene and gets its own touch on a
                // later pass.
                actedOn = scene;
                if (!pressPlay()) return false;
                continue;
            }
            if (findNode<LevelLayer>(scene)) {
                actedOn = scene;
                if (!touchStage(level)) return false;
                continue;
            }
        }
        step();
    }
    err << "kobrisk-sim: level " << level << " never opened; the screen shows " << describeScreen() << "\n";
    return false;
}

// Applies each command before the step of its frame, then reads the state that the step left. The
// outcome is fixed at the first sign that the level is over, but frames go on until the end dialog
// appears, the scene goes away or the limit runs out. If the level was never over, the outcome
// stays "running".
CampaignLevel CampaignDriver::playLevel(int level, const std::vector<SimCommand>& commands, int maxFrames) {
    CampaignLevel result;
    result.level = level;
    LevelScore* score = LevelScore::getInstance();
    GameScene* game = GameScene::getRunningGameScene();
    // The commands must be in frame order: only the next one is looked at, so a later-listed
    // command for an earlier frame would wait behind it.
    size_t next = 0;
    int frame = 0;
    for (; frame < maxFrames && game; ++frame) {
        while (next < commands.size() && commands[next].frame <= frame) applySimCommand(commands[next++], input, err);
        step();
        // Fetched again after every step, because the step may have replaced the scene and left
        // the old pointer dangling.
        game = GameScene::getRunningGameScene();
        SimpleMap* map = game ? game->getMap() : nullptr;
        if (result.outcome == "running" && map && map->getIsLevelOver()) {
            result.outcome = game->getIsComplete() ? "complete" : "dead";
            if (result.outcome == "complete") result.stars = score->getStar();
        }
        auto* endDialog = map ? dynamic_cast<BaseDialog*>(map->getEndDialog()) : nullptr;
        const std::string dialog = endDialog ? endDialog->getDialogName() : "";
        if (dialog == "GameCompleteDialogv2" || dialog == "GameOverDialog") {
            // The break skips the loop's own increment, so the step just taken is counted here. A
            // dialog that comes up in the first step gives 1 frame, not 0.
            ++frame;
            break;
        }
    }
    if (!game) err << "kobrisk-sim: level " << level << " left its scene at frame " << frame << "\n";
    // Each level's sounds start a fresh log (the recorder keeps only the latest calls in any case).
    if (audio) audio->clear();
    result.frames = frame;
    result.score = score->getTotalScore();
    result.health = score->getHeathPoint();
    result.kunai = score->getNumberKunai();
    result.rssKb = currentRssKb();
    return result;
}

bool CampaignDriver::pressNext() {
    GameScene* game = GameScene::getRunningGameScene();
    SimpleMap* map = game ? game->getMap() : nullptr;
    auto* complete = map ? dynamic_cast<GameCompleteDialogv2*>(map->getEndDialog()) : nullptr;
    if (!complete) {
        err << "kobrisk-sim: no level-complete dialog to press Next on; the screen shows " << describeScreen() << "\n";
        return false;
    }
    // Frames are stepped while the dialog is still being read, so a reference is held in case the
    // game lets go of it meanwhile.
    kb::RefPtr<GameCompleteDialogv2> keep(complete);
    if (!stepUntil([&] { return complete->getButtonsEnabled(); }, kScreenWaitFrames)) {
        err << "kobrisk-sim: the level-complete dialog never enabled its buttons\n";
        return false;
    }
    // The rating prompt may sit over it: a player closes it first.
    if (RatingDialog* rating = openRating(game)) {
        step(kLookFrames);
        if (!isTouchable(rating->getCloseButton())) {
            err << "kobrisk-sim: the rating prompt has no close button to touch\n";
            return false;
        }
        input.tapAt(worldCentre(rating->getCloseButton()), SyntheticInput::kButtonTouch);
        // The search is repeated each frame instead of keeping the rating pointer, which may no
        // longer be valid once the prompt closes.
        if (!stepUntil([&] { return openRating(game) == nullptr; }, kScreenWaitFrames)) {
            err << "kobrisk-sim: the rating prompt did not close\n";
            return false;
        }
    }
    step(kLookFrames);
    // True means only that Next was pressed. Where it leads is checked afterwards by goToLevel or
    // finishChapter.
    if (!input.pressDialogButton(game, ACTION_NEXT)) {
        err << "kobrisk-sim: the level-complete dialog has no Next button\n";
        return false;
    }
    return true;
}

bool CampaignDriver::finishChapter() {
    TheEndDialog* end = nullptr;
    if (!stepUntil(
            [&] {
                // The dialog is captured by reference, so the one that ends the wait is still in
                // hand afterwards.
                end = findNodeIf<TheEndDialog>(GameScene::getRunningGameScene(),
                                               [](TheEndDialog* d) { return d->isModal(); });
                return end != nullptr;
            },
            kScreenWaitFrames)) {
        err << "kobrisk-sim: Next after the last level did not open the end-of-chapter pages; the screen shows "
            << describeScreen() << "\n";
        return false;
    }
    kb::RefPtr<TheEndDialog> keep(end);
    // Four pages: each press shows the next one once it has faded in; the fourth leads home.
    for (int page = 0; page < 4; ++page) {
        // Sixty frames, one second, pass before each press: thirty for the fade and thirty for
        // looking.
        step(kLookFrames + 30);
        if (!isTouchable(end->getNextButton())) {
            err << "kobrisk-sim: the end-of-chapter page " << page + 1 << " has no Next button\n";
            return false;
        }
        input.tapAt(worldCentre(end->getNextButton()), SyntheticInput::kButtonTouch);
        // The page number is compared with no frame in between, so it has to change during the
        // touch itself. After the press on page index 0 it must be 1; the fourth press has no next
        // page to compare.
        if (page < 3 && end->getCurrentPage() != page + 1) {
            err << "kobrisk-sim: Next on the end-of-chapter page " << page + 1 << " did not turn it\n";
            return false;
        }
    }
    if (!stepUntil([] { return settledScreen<MainScene>() != nullptr; }, kScreenWaitFrames)) {
        err << "kobrisk-sim: the last end-of-chapter page did not lead to the main menu; the screen shows "
            << describeScreen() << "\n";
        return false;
    }
    return true;
}

// the command ---------------------------------------------------------------------------------

bool readCampaignScripts(const std::string& dir, int from, int to, std::vector<std::vector<SimCommand>>& scripts,
                         std::string& error) {
    // Scripts are stored by position, so entry i belongs to level from + i. On failure the list
    // keeps those read so far, and a range with from above to gives an empty list and true.
    scripts.clear();
    for (int level = from; level <= to; ++level) {
        const std::string path = (std::filesystem::path(dir) / ("Level" + std::to_string(level) + ".script")).string();
        std::ifstream file(path);
        if (!file) {
            error = "no script for level " + std::to_string(level) + ": cannot read \"" + path + "\"";
            return false;
        }
        std::stringstream text;
        text << file.rdbuf();
        SimScriptResult script = parseSimScript(text.str());
        if (!script) {
            error = path + ": " + script.error;
            return false;
        }
        scripts.push_back(std::move(script.commands));
    }
    return true;
}

int runCampaign(const CampaignOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<std::vector<SimCommand>> scripts;
    std::string error;
    // Every script is read before anything starts, so a bad one for a late level fails at once and
    // not after many levels have been played.
    if (!readCampaignScripts(options.scriptDir, options.from, options.to, scripts, error)) {
        err << "kobrisk-sim: " << error << "\n";
        return 2;
    }
    // A level set in the environment wins over the quieter default.
    if (!std::getenv("KOBRISK_LOG_LEVEL")) kb::setLogLevel(kb::LogLevel::Warn);
    std::string dataDir = options.dataDir;
    const bool removeDataDir = dataDir.empty();
    if (removeDataDir) dataDir = makeTempDataDir();
    std::error_code ec;
    // create_directories also returns false for a directory that already exists, so the comma
    // expression drops its result and tests the error code.
    if (dataDir.empty() || (std::filesystem::create_directories(dataDir, ec), ec)) {
        err << "kobrisk-sim: cannot make the data directory \"" << dataDir << "\"\n";
        return 2;
    }
    greetPhysicsOnStderr();

    int status = 0;
    int levels = 0, stars = 0;
    long levelFrames = 0;
    const auto started = std::chrono::steady_clock::now();
    long stepped = 0, endRss = 0;
    {
        // The driver lives in its own block so that the game is torn down before a temporary data
        // directory is removed. The final memory figure is taken inside the block, with the game
        // still up.
        CampaignDriver driver(options.assets, dataDir, err);
        if (!driver.launch()) status = 2;
        for (int level = options.from; status == 0 && level <= options.to; ++level) {
            if (!driver.goToLevel(level)) {
                // Failing to reach the first level means the campaign never started, status 2;
                // failing at a later one means it stopped on the way, status 1.
                status = level == options.from ? 2 : 1;
                break;
            }
            const CampaignLevel result =
                driver.playLevel(level, scripts[static_cast<size_t>(level - options.from)], options.framesPerLevel);
            // endl flushes, so a reader sees each level as it ends and finished lines survive a
            // later crash.
            out << levelLine(result) << std::endl;
            ++levels;
            stars += result.stars;
            levelFrames += result.frames;
            if (result.outcome != "complete") {
                err << "kobrisk-sim: level " << level << " ended " << result.outcome << " after " << result.frames
                    << " frames; the campaign stops\n";
                status = 1;
                break;
            }
            // The last level asked for ends on its dialog, with its finish stored; after level 45
            // the game goes on through the end of the chapter to the main menu.
            const bool last = level == options.to;
            if (last && level != kLevelCount) break;
            // finishChapter runs only after the final level and only if Next was pressed. For
            // other levels the loop goes on to goToLevel, which follows wherever the game leads.
            if (!driver.pressNext() || (level == kLevelCount && !driver.finishChapter())) status = 1;
        }
        stepped = driver.getFramesStepped();
        endRss = currentRssKb();
    }
    // Measured after the block, so the time includes launch, menus and teardown as well as the
    // levels.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A run that never got as far as a level prints no summary, only its message on the error
    // stream.
    if (status != 2 || levels > 0) {
        char secondsText[32];
        std::snprintf(secondsText, sizeof(secondsText), "%.2f", seconds);
        out << "{\"campaign\":\"" << (status == 0 ? "complete" : "stopped") << "\",\"levels\":" << levels
            << ",\"stars\":" << stars << ",\"frames\":" << levelFrames << ",\"steppedFrames\":" << stepped
            << ",\"seconds\":" << secondsText << ",\"fps\":" << static_cast<long>(seconds > 0 ? stepped / seconds : 0)
            << ",\"rssKb\":" << endRss << ",\"peakRssKb\":" << peakRssKb() << "}" << std::endl;
    }
    // The error-code form does not throw on a failed removal, and the exit status stays that of
    // the campaign.
    if (removeDataDir) std::filesystem::remove_all(dataDir, ec);
    return status;
}

}  // namespace kobrisk
