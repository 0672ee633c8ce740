#pragma once
// Runs kobrisk-sim as a process on one level with one script and reads back its summary line
// and its trace.

#include <string>
#include <vector>

#include "PlanScript.h"
#include "model/GameRules.h"

namespace levelsearch {

struct SimConfig {
    std::string simPath;   ///< the kobrisk-sim executable
    std::string assetDir;  ///< --assets; empty for the simulator's default
    std::string workDir;   ///< where scripts and traces are written
    int level = 1;
    std::string mapFile;  ///< --map instead of the shipped level when not empty
};

struct RunResult {
    bool ran = false;     ///< the simulator ran and printed its summary
    std::string error;    ///< why not, when it did not
    std::string outcome;  ///< "complete", "dead" or "running"
    int frames = 0, score = 0, stars = 0, health = 0;
    std::vector<TraceFrame> trace;        ///< only when asked for
    std::vector<std::string> traceLines;  ///< the same trace as the simulator wrote it
};

/// Runs the script for at most maxFrames frames, until the level is over. Safe to call from
/// several threads at once (each call uses its own files).
RunResult runSim(const SimConfig& config, const std::string& script, int maxFrames, bool withTrace);

/// Runs a script that differs from a base run's (played with its trace) only from frame `from`
/// on. Once this run's trace has matched the base trace line for line, every field of the hero
/// and the score, for `rejoin` frames after `from`, the rest of the run is the base run's: the
/// simulator is stopped there and the base's result returned (without a trace). A run that
/// never rejoins plays to its end like runSim.
RunResult runSimRejoining(const SimConfig& config, const std::string& script, int maxFrames, const RunResult& base,
                          int from, int rejoin = 60);

/// The world of a level id: 1-15 → 1, 16-30 → 2, 31-45 → 3.
using kobrisk::worldOfLevel;

}  // namespace levelsearch
