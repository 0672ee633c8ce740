#pragma once
// The simulator's script: one command per line, "FRAME COMMAND", frames counted from 0 (the
// state before the first step); "#" starts a comment.
//
//   start | tap | stop-press | stop-release | swipe-down [FRAMES] | throw | back | pause
//   end                                the run stops here (the state after FRAME steps)
//   dialog RESUME|RETRY|NEXT|HOME      press the open dialog's button for that action
//   dialog CLOSE|RATE                  the rating dialog's two buttons

#include <string>
#include <vector>

namespace kobrisk {

struct SimCommand {
    enum class Kind { START, TAP, STOP_PRESS, STOP_RELEASE, SWIPE_DOWN, THROW, BACK, PAUSE, DIALOG, END };
    int frame = 0;
    Kind kind = Kind::TAP;
    /// For DIALOG: "RESUME", "RETRY", "NEXT", "HOME", "CLOSE" or "RATE".
    std::string argument;
    /// For SWIPE_DOWN: frames from the finger going down to its lift (4 when not given; 0 lifts it
    /// before the next step).
    int frames = 4;
    int line = 0;
};

struct SimScriptResult {
    std::vector<SimCommand> commands;  // sorted by frame, file order kept within a frame
    /// Empty when the script was read; otherwise "line N: what is wrong".
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

SimScriptResult parseSimScript(const std::string& text);

}  // namespace kobrisk
