/*
 * Turns script text into a list of commands ordered by frame, or into one error for the first bad
 * line. Each line loses its comment, is split into words and is checked from left to right, so the
 * first fault found ends the parse. A failed result carries no commands, so a caller tests the
 * result before it uses the list.
 */
#include "SimScript.h"

#include <algorithm>
#include <sstream>

namespace kobrisk {

namespace {

// Matches the whole word, case included, and leaves kind untouched when nothing matches. kindName
// in the writer must spell the same words, or saved scripts no longer parse.
bool parseKind(const std::string& word, SimCommand::Kind& kind) {
    static const std::pair<const char*, SimCommand::Kind> names[] = {{"start", SimCommand::Kind::START},
                                                                     {"tap", SimCommand::Kind::TAP},
                                                                     {"stop-press", SimCommand::Kind::STOP_PRESS},
                                                                     {"stop-release", SimCommand::Kind::STOP_RELEASE},
                                                                     {"swipe-down", SimCommand::Kind::SWIPE_DOWN},
                                                                     {"throw", SimCommand::Kind::THROW},
                                                                     {"back", SimCommand::Kind::BACK},
                                                                     {"pause", SimCommand::Kind::PAUSE},
                                                                     {"dialog", SimCommand::Kind::DIALOG},
                                                                     {"end", SimCommand::Kind::END}};
    for (const auto& [name, k] : names)
        if (word == name) {
            kind = k;
            return true;
        }
    return false;
}

}  // namespace

SimScriptResult parseSimScript(const std::string& text) {
    SimScriptResult result;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Reads number by reference, so the message names the line being parsed. Commands gathered
    // from earlier lines are dropped.
    auto fail = [&](const std::string& what) {
        result.error = "line " + std::to_string(number) + ": " + what;
        result.commands.clear();
        return result;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so the number matches the one in a
        // text editor.
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string frameText, command, argument, extra;
        if (!(words >> frameText)) continue;
        SimCommand c;
        c.line = number;
        size_t used = 0;
        // stoi stops at the first character that is no digit: "12abc" gives 12 with used 2, not 5,
        // and is refused below. Input that throws leaves used at 0, which cannot equal the length
        // of a non-empty word.
        try {
            c.frame = std::stoi(frameText, &used);
        } catch (...) {
            used = 0;
        }
        if (used != frameText.size() || c.frame < 0) return fail("\"" + frameText + "\" is not a frame number");
        if (!(words >> command)) return fail("a frame without a command");
        if (!parseKind(command, c.kind)) return fail("unknown command \"" + command + "\"");
        if (c.kind == SimCommand::Kind::DIALOG) {
            if (!(words >> argument)) return fail("dialog needs RESUME, RETRY, NEXT, HOME, CLOSE or RATE");
            static const char* const actions[] = {"RESUME", "RETRY", "NEXT", "HOME", "CLOSE", "RATE"};
            if (std::none_of(std::begin(actions), std::end(actions), [&](const char* a) { return argument == a; }))
                return fail("unknown dialog button \"" + argument + "\"");
            c.argument = argument;
        }
        // Without a count the extraction fails and the stream stays failed, so the check for extra
        // words passes and frames keeps its default.
        if (c.kind == SimCommand::Kind::SWIPE_DOWN && words >> argument) {
            size_t end = 0;
            try {
                c.frames = std::stoi(argument, &end);
            } catch (...) {
                end = 0;
            }
            if (end != argument.size() || c.frames < 0)
                return fail("swipe-down takes a frame count, not \"" + argument + "\"");
            argument.clear();
        }
        if (words >> extra) return fail("unexpected \"" + extra + "\"");
        result.commands.push_back(c);
    }
    // Stable, because commands of one frame run in the order they were written; the run loop
    // relies on the list being sorted.
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const SimCommand& a, const SimCommand& b) { return a.frame < b.frame; });
    return result;
}

}  // namespace kobrisk
