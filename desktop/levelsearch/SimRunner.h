#pragma once
// Runs kobrisk-sim as a process on one level with one script and reads back its summary line
// and its trace.

#include <string>
#include <vector>

#include "PlanScript.h"

namespace levelsearch {

struct SimConfig {
    std::string simPath;   ///< the kobrisk-sim executable
    std::string assetDir;  ///< --assets; empty for the simulator's default
    std::string workDir;   ///< where scripts and traces are written
    int level = 1;
    std::string mapFile;   ///< --map instead of the shipped level when not empty
};

struct RunResult {
    bool ran = false;           ///< the simulator ran and printed its summary
    std::string error;          ///< why not, when it did not
    std::string outcome;        ///< "complete", "dead" or "running"
    int frames = 0, score = 0, stars = 0, health = 0;
    std::vector<TraceFrame> trace;  ///< only when asked for
};

/// Runs the script for at most maxFrames frames, until the level is over. Safe to call from
/// several threads at once (each call uses its own files).
RunResult runSim(const SimConfig& config, const std::string& script, int maxFrames, bool withTrace);

/// The world of a level id: 1-15 → 1, 16-30 → 2, 31-45 → 3.
inline int worldOfLevel(int level) { return (level - 1) / 15 + 1; }

}  // namespace levelsearch
