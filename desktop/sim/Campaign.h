#pragma once
// kobrisk-sim --campaign: the whole game as a player goes through it, in one process. It launches
// the game as the platform does (start-up, intro, splash, main menu), presses Play, turns the
// world pages and touches the stage's button, goes through the loading scene into the level and
// plays it with DIR/LevelN.script; on the level-complete dialog it presses Next, and wherever
// the game leads (the next level, or the stage selection when the next world is locked) it goes
// on to the next stage. After level 45 it turns the end-of-chapter pages back to the main menu.
//
// Only touches and keys drive it, fed where a finger would arrive (SyntheticInput), on virtual
// time, 1/60 s a frame. A level's script counts its frames from the level scene's start exactly
// as `kobrisk-sim --level` does: frame 0 is the state once the game scene has become the running
// scene, before any step of its own.
//
// Output: one JSON line per level as it ends, then one summary line (see runCampaign).

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "SimScript.h"
#include "SyntheticInput.h"
#include "model/GameRules.h"

namespace kb {
class AudioRecorder;
}

namespace kobrisk {

class GameApplication;

struct CampaignOptions {
    std::string assets;     // "" = the build's generated assets
    std::string dataDir;    // "" = a fresh temporary directory, removed at exit
    std::string scriptDir;  // holds LevelN.script for every level played
    int from = 1;           // the first level played; above 1 the progress must be in dataDir
    int to = kLevelCount;   // the last level played
    int framesPerLevel = 30000;
};

/// What one level came to, as printed on its line.
struct CampaignLevel {
    int level = 0;
    std::string outcome = "running";  // "complete", "dead" or "running"
    int score = 0, stars = 0, health = 0, kunai = 0;
    int frames = 0;  // from the level scene's start to its end dialog (or the frame limit)
    long rssKb = 0;  // resident memory when the level ended
};

/// The game driven through its scenes by synthetic input. One per process at a time: it installs
/// the virtual clock, the recording audio backend and the data directory, and owns the game's
/// application object. Every wait is bounded in frames; a wait that runs out returns false and
/// says what the screen showed instead.
class CampaignDriver {
public:
    /// `dataDir` must exist; `assets` "" = the build's generated assets.
    CampaignDriver(const std::string& assets, const std::string& dataDir, std::ostream& err);
    ~CampaignDriver();
    CampaignDriver(const CampaignDriver&) = delete;
    CampaignDriver& operator=(const CampaignDriver&) = delete;

    // moving through the game
    /// Launches the game and waits for the main menu.
    bool launch();
    /// From wherever the game stands (main menu, stage selection, a loading scene, a transition)
    /// to frame 0 of `level`: presses Play, turns the pages, touches the stage. False with a
    /// message when the stage is locked or a screen never comes.
    bool goToLevel(int level);
    /// Plays the running level with the script until its end dialog is up or `maxFrames` ran out.
    CampaignLevel playLevel(int level, const std::vector<SimCommand>& commands, int maxFrames);
    /// On the level-complete dialog: waits for its buttons, closes a rating prompt over it as a
    /// player would, and presses Next.
    bool pressNext();
    /// On the end-of-chapter pages: presses Next through the four pages and waits for the menu.
    bool finishChapter();

    // time
    /// Runs frames of 1/60 s (the delayed input steps first, then the frame, then the clock).
    void step(int frames = 1);
    /// Steps until `done` holds; false when it did not within `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames);
    /// Frames stepped since the driver was made.
    long getFramesStepped() const { return framesStepped; }

    /// A short name of what the screen shows ("MainScene", "LevelLayer", "GameScene", …).
    static std::string describeScreen();
    SyntheticInput& getInput() { return input; }

private:
    bool pressPlay();
    bool touchStage(int level);
    bool turnToPageOf(int level);

    std::ostream& err;
    std::string assets;
    std::unique_ptr<GameApplication> application;
    kb::AudioRecorder* audio = nullptr;  // the audio engine's backend
    SyntheticInput input;
    long framesStepped = 0;
};

/// The script of every level from `from` to `to`, read from `dir`; false with a message naming
/// the file for one that is missing or wrong.
bool readCampaignScripts(const std::string& dir, int from, int to, std::vector<std::vector<SimCommand>>& scripts,
                         std::string& error);

/// Resident memory of this process (after returning freed heap to the system) and its peak, in
/// kilobytes (0 when unknown).
long currentRssKb();
long peakRssKb();

/// Runs the campaign. Writes one line per level,
///   {"level":N,"outcome":"complete|dead|running","score":S,"stars":K,"health":H,"kunai":k,"frames":F,"rssKb":R}
/// then {"campaign":"complete"|"stopped","levels":n,"stars":total,"frames":total,"steppedFrames":A,"seconds":T,"fps":X,"rssKb":R,"peakRssKb":P}:
/// "frames" counts the levels' frames, "steppedFrames" every frame including the menus; "fps" is
/// steppedFrames per wall-clock second; "rssKb" is the resident memory at the end (before the
/// game is torn down).
/// Returns 0 when every level was completed, 1 when one was not or the game did not lead on,
/// 2 when it could not start (a missing or bad script, a locked first stage, no game).
int runCampaign(const CampaignOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kobrisk
