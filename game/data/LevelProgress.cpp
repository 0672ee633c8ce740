/*
 * Takes one finished result through the in-memory records first and to the database last. Each
 * change sets a field on a record and then queues that record's UPDATE text, so the queued text is
 * taken after the new value is in. The order matters: stars go in before the totals are read, and
 * the star total helps decide which level or world opens. One call at the end hands over the whole
 * queue.
 */
#include "data/LevelProgress.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/Log.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/DatabaseQuery.h"
#include "data/LevelInfo.h"
#include "data/WorldInfo.h"
#include "model/GameRules.h"

namespace kobrisk {

FinishedLevelOutcome storeFinishedLevel(DataManager& data, const FinishedLevel& result) {
    FinishedLevelOutcome outcome;
    LevelInfo* current = data.getLevelInfoByID(result.levelId);
    if (!current) return outcome;
    outcome.found = true;

    std::vector<std::string> writes;
    // Bests only rise: going from 2 stars to 3 gives starsGained 1, while a replay with 1 star
    // leaves both the record and the gain alone.
    if (current->getStar() < result.stars) {
        outcome.starsGained = result.stars - current->getStar();
        current->setStar(result.stars);
    }
    if (current->getMaxScore() < result.score) current->setMaxScore(result.score);
    // Summed in 64 bits because a few scores near INT_MAX would overflow an int; the clamp then
    // saturates the total.
    long long bestSum = 0;
    outcome.everyLevelAboveOneStar = true;
    for (const auto& info : data.getLevelInfoList()) {
        bestSum += info->getMaxScore();
        if (info->getStar() <= 1) outcome.everyLevelAboveOneStar = false;
    }
    outcome.bestScoreSum = int(std::clamp<long long>(bestSum, INT_MIN, INT_MAX));
    writes.push_back(current->getUpdateQuery());

    LevelInfo* next = data.getLevelInfoByID(result.levelId + 1);
    // After the last level there is no next record, so the finished level stands in; if it is
    // unlocked, that leads to the check of locked worlds below.
    if (!next) next = current;
    const int totalStars = data.getTotalStar();
    if (next->getUnlocked()) {
        // The first locked world opens its first level once the stars reach it and the world
        // before it has been played to its end.
        for (const auto& world : data.getWorldInfoList()) {
            if (world->getUnlocked()) continue;
            int firstLevel = firstLevelOfWorld(world->getWorldId());
            LevelInfo* lastOfPrevious = data.getLevelInfoByID(firstLevel - 1);
            if (totalStars >= world->getStarNeeded() && lastOfPrevious && lastOfPrevious->getUnlocked()) {
                if (LevelInfo* first = data.getLevelInfoByID(firstLevel); first && !first->getUnlocked()) {
                    first->setUnlocked(true);
                    writes.push_back(first->getUpdateQuery());
                }
            }
            // Only the first locked world is looked at, whether or not its level opened, so this
            // branch cannot open a later world past it.
            break;
        }
    } else if (!isFirstLevelOfWorld(next->getLevelId())) {
        next->setUnlocked(true);
        writes.push_back(next->getUpdateQuery());
    } else if (WorldInfo* world = data.getWorldInfoByID(next->getWorldId())) {
        // The world's flag may already be set (a file written by an older version, which stored
        // the world and its first level apart): the level still opens.
        if (totalStars >= world->getStarNeeded()) {
            if (!world->getUnlocked()) {
                world->setUnlocked(true);
                writes.push_back(world->getUpdateQuery());
            }
            next->setUnlocked(true);
            writes.push_back(next->getUpdateQuery());
        }
    }

    ConfigInfo* config = ConfigInfo::getInstance();
    if (config && config->getMaxLevel() < result.levelId) {
        config->setMaxLevel(result.levelId);
        writes.push_back(config->getUpdateQuery());
    }

    // The records keep their new values when this fails; nothing here rolls them back.
    outcome.stored = executeNonQueries(writes);
    if (!outcome.stored)
        KB_LOGE("database", "the result of level %d could not be stored; it lasts until the game closes",
                result.levelId);
    return outcome;
}

}  // namespace kobrisk
