#pragma once
// kobrisk-sim: plays a level headless through the real game scene and the real input path, on
// virtual time (1/60 s a frame), with the recording audio backend and no window. What it writes:
// an optional trace (one JSON object per frame), optional screenshots, and one JSON summary line.
//
// Frame numbers: frame 0 is the level on stage before any step; the trace line "f": n is the
// state after n steps; a script command of frame F acts on that state, before step F + 1.
// --until stops once the matching end-of-level dialog is up (by then a finish is stored), the
// outcome is decided when the level ends: "complete" when the hero crossed the complete line.

#include <iosfwd>
#include <string>
#include <vector>

namespace kobrisk {

struct SimOptions {
    std::string assets;   // "" = the build's generated assets
    std::string dataDir;  // "" = a fresh temporary directory, removed at exit
    int world = 0;        // 0 = the level's own world (1 with --map)
    int level = 0;        // 0 = level 1
    std::string mapFile;  // plays this file as the level
    std::string scriptFile;
    int frames = 3600;
    std::string until;  // "", "complete", "dead" or "over"
    std::string traceFile;
    int screenshotEvery = 0;
    std::string screenshotDir;
    bool framesGiven = false;  // --frames was on the command line
    // --campaign DIR [--from N] [--to M]: the whole game through its scenes (Campaign.h)
    std::string campaignDir;
    int from = 0;  // 0 = not given
    int to = 0;
};

/// Reads the command line; false with a message for bad arguments.
bool parseSimArguments(const std::vector<std::string>& args, SimOptions& options, std::string& error);
std::string simUsage();

struct SimCommand;
class SyntheticInput;
class GameScene;
/// One trace line (JSON and a newline) of the state after `frame` steps of the running level.
std::string traceLine(int frame, GameScene* scene);
/// Feeds one script command through the input path to the running game scene; a command that
/// finds nothing to press (no dialog button) writes one line to `err`.
void applySimCommand(const SimCommand& command, SyntheticInput& input, std::ostream& err);

/// Runs a level, or the campaign with --campaign; returns the exit status (0 ran, 2 could not
/// run; the campaign also 1 when a level was not completed). The JSON lines go to `out`,
/// messages to `err`.
int runSimulator(const SimOptions& options, std::ostream& out, std::ostream& err);

}  // namespace kobrisk
