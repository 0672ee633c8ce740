#pragma once
// The per-level kunai table (assets/data/kunai.txt) and the "sync_assets/world.json" it becomes.

#include <string>
#include <vector>

#include "model/GameRules.h"

namespace kbdata {

using kobrisk::kLevelCount;
using kobrisk::kLevelsPerWorld;
/// What the game gives a level that has no entry; the table starts from it too.
constexpr int kDefaultKunai = 10;

struct KunaiEntry {
    int world = 0;  ///< 1..3, follows from the level
    int level = 0;  ///< 1..45, counted across the worlds
    int kunainumber = kDefaultKunai;
};

struct KunaiTable {
    std::vector<KunaiEntry> entries;  ///< one per level, in level order
    std::vector<std::string> errors;  ///< one per line that was skipped
};

/// The world a level id belongs to: 1-15 → 1, 16-30 → 2, 31-45 → 3.
int worldOfLevel(int level);

/// Reads "<level> <kunai>" lines ('#' starts a comment). Levels the text leaves out keep the
/// default; a bad or repeated line is reported and skipped (the first line for a level wins).
KunaiTable parseKunaiTable(const std::string& text, const std::string& name);

/// The JSON array the game reads: {"world", "level", "kunainumber"} per entry, one per line.
std::string toWorldJson(const std::vector<KunaiEntry>& entries);

}  // namespace kbdata
