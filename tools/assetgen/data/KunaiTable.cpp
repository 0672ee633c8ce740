/*
 * Reads the kunai table from text and writes it out as JSON. The parser starts from a complete
 * list of default entries and overwrites those the text names, so bad input costs only its own
 * line and the result has an entry for every level. Problems are collected as messages with the
 * line number.
 */
#include "KunaiTable.h"

#include <sstream>

namespace kbdata {

// Levels count from 1, hence the shift: 15 gives 14 / 15 + 1 = 1, and 16 gives 2.
int worldOfLevel(int level) { return (level - 1) / kLevelsPerWorld + 1; }

KunaiTable parseKunaiTable(const std::string& text, const std::string& name) {
    KunaiTable table;
    for (int level = 1; level <= kLevelCount; ++level)
        table.entries.push_back({worldOfLevel(level), level, kDefaultKunai});
    // Indexed by level directly, so element 0 stays unused.
    std::vector<bool> seen(kLevelCount + 1, false);

    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string first;
        // Blank and comment-only lines are skipped without an error.
        if (!(words >> first)) continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        std::istringstream fields(line.substr(0, line.find('#')));
        long level = 0, kunai = 0;
        std::string rest;
        // Reading a further word must fail, so "12 8 x" is refused.
        if (!(fields >> level >> kunai) || (fields >> rest)) {
            table.errors.push_back(where + "expected '<level> <kunai>'; line skipped");
        } else if (level < 1 || level > kLevelCount) {
            table.errors.push_back(where + "level " + std::to_string(level) + " is outside 1.." +
                                   std::to_string(kLevelCount) + "; line skipped");
        } else if (kunai < 0 || kunai > 999) {
            table.errors.push_back(where + "kunai count " + std::to_string(kunai) + " is outside 0..999; line skipped");
        } else if (seen[level]) {
            table.errors.push_back(where + "level " + std::to_string(level) + " is listed twice; the first line wins");
        } else {
            // Set only for accepted lines, so a rejected line does not block a later correct one.
            seen[level] = true;
            table.entries[level - 1].kunainumber = static_cast<int>(kunai);
        }
    }
    return table;
}

std::string toWorldJson(const std::vector<KunaiEntry>& entries) {
    std::string json = "[\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const KunaiEntry& e = entries[i];
        json += "  {\"world\": " + std::to_string(e.world) + ", \"level\": " + std::to_string(e.level) +
                ", \"kunainumber\": " + std::to_string(e.kunainumber) + "}" + (i + 1 < entries.size() ? "," : "") +
                "\n";
    }
    return json + "]\n";
}

}  // namespace kbdata
