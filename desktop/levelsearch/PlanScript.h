#pragma once
// A level's input plan and the frame-exact kobrisk-sim script it resolves to.
//
// Plan lines (written by the level generator, one step each, '#' comments):
//   x 740 tap                      when the hero's x first reaches 740 points: tap
//   x 2000 tap +16 tap             ... then another tap 16 frames later
//   blocked tap +10 tap +8 swipe-down   when he next stands still (against a wall)
//   anchor tap +16 tap             when he next clings to a wall
//   x 3000 wait 120                hold the stop button for 120 frames
//   x 3000 wait? 0                 the same, with the length left to the search (0 = no stop)
//   x 3500 throw?                  a throw whose moment is left to the search
// Commands: tap, swipe-down, throw, stop-press, stop-release.

#include <string>
#include <vector>

namespace levelsearch {

/// One frame of a kobrisk-sim trace, the fields the search reads.
struct TraceFrame {
    int f = 0;
    int state = 0;
    double x = 0, y = 0, vx = 0, vy = 0;
    int status = 0;
    bool anchor = false;
    int health = 5;
    int pandaKill = 0, pandaTotal = 0;
    bool over = false;
    bool dialog = false;
};

struct Action {
    int offset = 0;  ///< frames after the step's trigger
    std::string command;
};

struct Step {
    enum class Trigger { X, Blocked, Anchor };
    Trigger trigger = Trigger::X;
    double x = 0;
    std::vector<Action> actions;
    bool searchWait = false;   ///< `wait?`: the stop length is open
    int wait = 0;              ///< stop length in frames (0: no stop)
    bool searchThrow = false;  ///< `throw?`: the moment is open
    double shift = 0;          ///< search adjustment of x
    int frame = -1;            ///< resolved trigger frame
    std::string source;        ///< the plan line, for messages

    /// Every command with its frame offset, the stop hold included.
    std::vector<Action> commands() const;
    /// Frames from the trigger to the last command.
    int span() const;
};

/// Parses a plan; unreadable lines are reported in errors and skipped.
std::vector<Step> parsePlan(const std::string& text, std::vector<std::string>& errors);

/// The first frame after `after` at which the step's trigger holds in the trace; when the trace
/// ends first, an estimate from running on at 250 points per second (X) or 30 frames later.
int findTrigger(const Step& step, const std::vector<TraceFrame>& trace, int after);

/// The script: "0 start", then each step's commands at frame + offset (a command at frame F acts
/// before the step that trace line F + 1 reports), in frame order.
std::string renderScript(const std::vector<Step>& steps);

/// Reads a script back into frame/command pairs (for replaying a stored solution).
std::vector<std::pair<int, std::string>> parseScript(const std::string& text);

}  // namespace levelsearch
