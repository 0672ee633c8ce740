/*
 * Turns commands back into script text that parseSimScript accepts, with the comment lines first
 * and then one line per command in frame order.
 */
#include "SimScriptWriter.h"

#include <algorithm>

namespace kobrisk {

namespace {

// The inverse of parseKind's table; a new kind needs its word in both.
const char* kindName(SimCommand::Kind kind) {
    using K = SimCommand::Kind;
    switch (kind) {
        case K::START: return "start";
        case K::TAP: return "tap";
        case K::STOP_PRESS: return "stop-press";
        case K::STOP_RELEASE: return "stop-release";
        case K::SWIPE_DOWN: return "swipe-down";
        case K::THROW: return "throw";
        case K::BACK: return "back";
        case K::PAUSE: return "pause";
        case K::DIALOG: return "dialog";
        case K::END: return "end";
    }
    // Reached only by a value outside the enumerators, since the switch covers them all.
    return "tap";
}

}  // namespace

std::string formatSimCommand(const SimCommand& c) {
    std::string line = std::to_string(c.frame) + " " + kindName(c.kind);
    if (c.kind == SimCommand::Kind::DIALOG) line += " " + c.argument;
    // The parser fills in 4 when the count is absent, so 4 is left out: frame 120 with 6 gives
    // "120 swipe-down 6", with 4 just "120 swipe-down".
    if (c.kind == SimCommand::Kind::SWIPE_DOWN && c.frames != 4) line += " " + std::to_string(c.frames);
    return line;
}

std::string formatSimScript(const std::vector<SimCommand>& commands, const std::vector<std::string>& comments) {
    std::string text;
    for (const std::string& comment : comments) {
        // A comment is one line: a newline inside would start a command line.
        std::string oneLine = comment;
        std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
        text += "# " + oneLine + "\n";
    }
    std::vector<SimCommand> sorted = commands;
    // Sorted the way the parser sorts, so commands that share a frame keep their order after a
    // round trip.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SimCommand& a, const SimCommand& b) { return a.frame < b.frame; });
    for (const SimCommand& c : sorted) text += formatSimCommand(c) + "\n";
    return text;
}

}  // namespace kobrisk
