#pragma once
// What finishing a level changes in the player's progress, and the one transaction that stores
// it: the level's stars and best score, the next level, the next world and the highest level
// completed. A kill at any moment leaves the file before or after the whole change, and the
// unlock rules only look at what is stored, so finishing the level again always opens what it
// opens (a finished level 15 with enough stars always opens level 16).

namespace kobrisk {

class DataManager;

struct FinishedLevel {
    int levelId = 0;
    int stars = 0;
    int score = 0;
};

struct FinishedLevelOutcome {
    /// False when the level has no record; nothing was changed then.
    bool found = false;
    /// Stars above the level's best before this result (for the stars achievement).
    int starsGained = 0;
    /// The sum of the best scores of every level afterwards (for the leaderboard).
    int bestScoreSum = 0;
    /// Every level holds more than one star afterwards (for the last level's achievement).
    bool everyLevelAboveOneStar = false;
    /// The change is in the database; when false (logged) it is only in memory.
    bool stored = false;
};

/// Applies the result to the records of `data` (and the shared settings record) and stores every
/// record it touched in one transaction. Also the current level is stored when nothing changed.
FinishedLevelOutcome storeFinishedLevel(DataManager& data, const FinishedLevel& result);

}  // namespace kobrisk
