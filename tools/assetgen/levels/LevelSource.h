#pragma once
// The compact text a level is written in (assets/levels/LevelN.txt): a few header lines, then one
// segment per line, read left to right like the level itself.
//
//   rows 18            # map height in cells
//   floor 3            # starting floor height in cells
//   run 12             # segment name, positional arguments, key=value options
//   pit 3 to=+1
//   hop_run *2         # a room from Rooms.txt, here twice
//
// Rooms (assets/levels/Rooms.txt) are named runs of segments that levels reuse:
//   room hop_run
//     run 6
//     pit 2
//   end

#include <map>
#include <string>
#include <vector>

namespace kblevels {

/// One segment line: `name arg... key=value...`.
struct Command {
    std::string name;
    std::vector<std::string> args;
    std::map<std::string, std::string> options;
    int line = 0;  ///< 1-based line in the source, for messages

    /// The positional argument at index as an integer, or fallback when absent or not a number.
    int intArg(size_t index, int fallback) const;
    /// The option as an integer / number / text, or fallback when absent or unreadable.
    int intOption(const std::string& key, int fallback) const;
    double numberOption(const std::string& key, double fallback) const;
    std::string textOption(const std::string& key, const std::string& fallback) const;
};

struct LevelSource {
    std::string name;  ///< file name, for messages
    int rows = 18;
    int floor = 3;
    std::vector<Command> commands;
    std::vector<std::string> errors;  ///< "<name>:<line>: <what>" for every line skipped
};

/// Rooms by name.
using RoomTable = std::map<std::string, std::vector<Command>>;

/// Parses the room file; bad lines are reported in errors and skipped.
RoomTable parseRooms(const std::string& text, const std::string& name, std::vector<std::string>& errors);

/// Parses a level source; '#' starts a comment. Header keys ("rows", "floor") may appear before
/// the first segment only; bad header values keep the defaults and are reported. A line naming
/// a room is replaced by the room's segments ("*N" repeats it).
LevelSource parseLevelSource(const std::string& text, const std::string& name, const RoomTable& rooms = {});

}  // namespace kblevels
