/*
 * Turns level and room text into lists of commands, one per line that holds more than a comment.
 * Rooms are parsed first, because parseLevelSource needs the finished table to replace a line
 * naming a room with that room's steps. Both parsers share readCommand and collect problems as
 * "name:line:" messages while they carry on with the next line. Argument values stay text until
 * the Command getters convert them, and a missing or malformed value then gives the caller's
 * fallback.
 */
#include "LevelSource.h"

#include <cstdlib>
#include <sstream>

namespace kblevels {

namespace {

// Succeeds only if the number runs to the end of the text: "12" passes, "12x" and "" fail. On
// failure out is left untouched, which the room repeat count relies on.
bool toInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    out = static_cast<int>(value);
    return true;
}

bool toNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0') return false;
    out = value;
    return true;
}

// Returns false for a line that is blank or all comment. A '#' cuts the line wherever it stands,
// even inside a word.
bool readCommand(const std::string& raw, int number, Command& command) {
    std::string line = raw;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    command = Command{};
    command.line = number;
    if (!(words >> command.name)) return false;
    std::string word;
    while (words >> word) {
        // Splits at the first '=': "height=3" becomes option "height" with text "3". A repeated
        // key keeps its last value, while plain words keep their order in args.
        const size_t eq = word.find('=');
        if (eq == std::string::npos) command.args.push_back(word);
        else command.options[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return true;
}

}  // namespace

RoomTable parseRooms(const std::string& text, const std::string& name, std::vector<std::string>& errors) {
    RoomTable rooms;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::string current;
    while (std::getline(lines, line)) {
        ++number;
        Command command;
        if (!readCommand(line, number, command)) continue;
        auto where = [&] { return name + ":" + std::to_string(number) + ": "; };
        if (command.name == "room") {
            // The unclosed room keeps the segments read so far; the new one simply takes over.
            if (!current.empty()) errors.push_back(where() + "room \"" + current + "\" has no \"end\"");
            current = command.args.empty() ? "" : command.args[0];
            if (current.empty()) errors.push_back(where() + "room without a name (skipped)");
            else if (rooms.count(current))
                errors.push_back(where() + "room \"" + current + "\" defined twice; the later one wins");
            // Creates the entry even if no segment follows, so an empty room is still known by
            // name. For a repeated name it drops the earlier segments.
            if (!current.empty()) rooms[current].clear();
        } else if (command.name == "end") {
            current.clear();
        } else if (current.empty()) {
            errors.push_back(where() + "segment outside a room (skipped)");
        } else {
            rooms[current].push_back(std::move(command));
        }
    }
    if (!current.empty()) errors.push_back(name + ": room \"" + current + "\" has no \"end\"");
    return rooms;
}

int Command::intArg(size_t index, int fallback) const {
    int value = fallback;
    if (index < args.size() && toInt(args[index], value)) return value;
    return fallback;
}

int Command::intOption(const std::string& key, int fallback) const {
    auto it = options.find(key);
    int value = fallback;
    if (it != options.end() && toInt(it->second, value)) return value;
    return fallback;
}

double Command::numberOption(const std::string& key, double fallback) const {
    auto it = options.find(key);
    double value = fallback;
    if (it != options.end() && toNumber(it->second, value)) return value;
    return fallback;
}

std::string Command::textOption(const std::string& key, const std::string& fallback) const {
    auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

LevelSource parseLevelSource(const std::string& text, const std::string& name, const RoomTable& rooms) {
    LevelSource source;
    source.name = name;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        Command command;
        if (!readCommand(line, number, command)) continue;
        // Header lines are taken only before the first command, since any stored command makes
        // them an error. They are tested before the rooms, so a room called "rows" or "floor"
        // cannot be used.
        if (command.name == "rows" || command.name == "floor") {
            int value = 0;
            const bool ok = command.args.size() == 1 && toInt(command.args[0], value);
            const bool inRange = command.name == "rows" ? value >= 15 && value <= 40 : value >= 1 && value <= 12;
            if (!source.commands.empty() || !ok || !inRange) {
                source.errors.push_back(name + ":" + std::to_string(number) + ": bad header line \"" + line +
                                        "\" (ignored)");
                continue;
            }
            (command.name == "rows" ? source.rows : source.floor) = value;
            continue;
        }
        // A room takes precedence over a segment of the same name.
        if (auto room = rooms.find(command.name); room != rooms.end()) {
            int times = 1;
            // "*3" repeats the room three times; "*0" becomes 1 and "*50" becomes 20. With several
            // such arguments the last valid one counts, and other arguments are ignored.
            for (const std::string& arg : command.args)
                if (arg.size() > 1 && arg[0] == '*' && toInt(arg.substr(1), times))
                    times = times < 1 ? 1 : times > 20 ? 20 : times;
            // Steps are copied because the table is const and a room may be used again. They are
            // not looked up as rooms themselves, so rooms do not nest.
            for (int i = 0; i < times; ++i)
                for (Command step : room->second) {
                    // Later messages then point to the line in the level that uses the room, not
                    // to the line in the room text.
                    step.line = number;
                    source.commands.push_back(std::move(step));
                }
            continue;
        }
        source.commands.push_back(std::move(command));
    }
    return source;
}

}  // namespace kblevels
