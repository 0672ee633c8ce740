#pragma once
// Finds an input script that finishes a level: the level's plan is resolved to frames against
// the simulator's trace, and wherever the hero gets hurt, dies or gets stuck, nearby steps are
// moved, stretched or added, keeping the change that gets furthest (a greedy repair search).

#include <string>
#include <vector>

#include "PlanScript.h"
#include "SimRunner.h"

namespace levelsearch {

/// The longest a solution lets the hero stand still at a time, in frames: the mentor gets angry
/// after two seconds, and a person should never be asked to wait that long.
constexpr int kLongestStand = 115;

/// Standing that resumes within this many frames of moving on is the same wait: a stop released
/// and pressed again a few frames later keeps the hero where he was.
constexpr int kStandBreak = 10;

/// The longest wait in a trace, in frames: the hero standing still outside a dialog, with breaks
/// shorter than kStandBreak frames counted in (a wait of stops pressed again and again is one).
int longestStand(const std::vector<TraceFrame>& trace);

/// The frame at which the first wait longer than kLongestStand began; -1 when there is none.
int firstLongStand(const std::vector<TraceFrame>& trace);

struct SearchOptions {
    int jobs = 2;                ///< simulator runs at once
    double budgetSeconds = 600;  ///< wall-clock limit for one level
    int maxFrames = 24000;       ///< a run longer than this counts as stuck
    bool verbose = false;
};

struct SearchResult {
    bool solved = false;      ///< the script finishes the level
    bool fullHealth = false;  ///< ... without losing health
    std::string script;       ///< the best script found (finishing, or furthest)
    RunResult run;            ///< its run
    int simulations = 0;
    std::vector<std::string> log;
};

SearchResult searchLevel(const SimConfig& config, std::vector<Step> plan, const SearchOptions& options);

}  // namespace levelsearch
