#pragma once
// How forgiving a solution is: for every input of a script, the run of consecutive frames at
// which that input alone can be given and the level still finishes with the same stars. The
// simulator plays each shifted script; a person's tap a few frames early or late is exactly
// such a shift.

#include <string>
#include <vector>

#include "SimRunner.h"

namespace levelsearch {

struct WindowOptions {
    int jobs = 2;    ///< simulator runs at once
    int reach = 30;  ///< frames searched each way
    int maxFrames = 24000;
    /// Move every input to the middle of its window (in script order) while measuring, so the
    /// script that comes back is the most forgiving one of its shape.
    bool centre = false;
};

struct InputWindow {
    int frame = 0;  ///< the input's frame in the script measured
    std::string command;
    int early = 0;  ///< frames it may come earlier (0..reach)
    int late = 0;   ///< frames it may come later (0..reach)
    int size() const { return early + late + 1; }
};

struct WindowReport {
    bool ran = false;    ///< the script finishes the level, so there is something to measure
    RunResult base;      ///< the run of the (centred) script
    std::string script;  ///< the script measured; centred when asked for
    std::vector<InputWindow> inputs;
    int simulations = 0;
    int minWindow() const;
    int p10Window() const;  ///< the tenth percentile, nearest rank
    double medianWindow() const;
};

/// A script as frame/command lines, without its comments.
struct ScriptLine {
    int frame = 0;
    std::string command;
};
std::vector<ScriptLine> readScriptLines(const std::string& script);
std::string writeScriptLines(const std::vector<ScriptLine>& lines);

/// Measures the windows of every input but "start" (the first touch sets the clock).
WindowReport measureWindows(const SimConfig& config, const std::string& script, const WindowOptions& options);

/// The JSON line of a level: {"level":N,"inputs":K,"minWindow":F,"p10Window":F,"medianWindow":F}.
std::string windowJson(int level, const WindowReport& report);

}  // namespace levelsearch
