#pragma once
// The game's achievements, named by their titles. One-shot achievements are unlocked once;
// counting ones grow locally during play and are reported in batches (onEndGame). What the game
// service accepted is kept in the stored settings under the title itself, so it survives launches.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Ref.h"

namespace kobrisk {

/// The titles, as game code names them (also the stored-settings keys). Call sites use these
/// names, never a literal: a title that is not one of them reaches the unknown-title handler.
namespace achievement {
inline constexpr const char* FAMOUS_PERSON = "Famous Person";
inline constexpr const char* MR_JUMP = "Mr.Jump";
inline constexpr const char* STOMP_KILLER = "Stomp Killer";
inline constexpr const char* CLASSROOM_MASTER = "Classroom Master";
inline constexpr const char* PANDAS_MUST_DIE = "Pandas Must Die";
inline constexpr const char* DRAGON_KNIGHT = "Dragon Knight";
inline constexpr const char* SUPER_STAR = "Super Star";
inline constexpr const char* FLIES_MUST_DIE = "Flies Must Die";
inline constexpr const char* HAMMER = "Hammer";
inline constexpr const char* MUTAMEN = "Mutamen";
inline constexpr const char* EAT_LIKE_A_PIG = "Eat Like A Pig";
}  // namespace achievement

class AchievementManager : public kb::Ref {
public:
    /// The singleton; the first call creates it from the stored settings. Lives for the process.
    static AchievementManager* getInstance();
    /// Drops the singleton so that the next getInstance reads the stored settings again (tests,
    /// the simulator between runs).
    static void destroyInstance();

    /// Told of every unlock or increment asked for a title that is neither a one-shot nor a
    /// counting one (a misspelt name at a call site); the call itself goes on as it would. The
    /// default logs a warning; tests fail on it. Returns the handler it replaces.
    using UnknownTitleHandler = std::function<void(const std::string& title)>;
    static UnknownTitleHandler setUnknownTitleHandler(UnknownTitleHandler handler);

    virtual void selfInit();
    void initializeIDList();
    void initializeAchievementStatuses();

    // titles and ids
    /// One-shot titles, ascending.
    std::vector<std::string> getNonIncrementalAchievementTitleList() const;
    /// Counting titles, ascending.
    std::vector<std::string> getIncrementalAchievementTitleList() const;
    /// The service id of a one-shot title; "" for a title without an entry.
    std::string getNonIncrementalAchievementIDByTitle(const std::string& title) const;
    /// The service id of a counting title; "" for a title without an entry.
    std::string getIncrementalAchievementIDByTitle(const std::string& title) const;

    // one-shot
    bool isAchievementUnlocked(const std::string& title) const;
    /// Asks the service; only an accepted unlock is recorded, so a failed one is tried again next time.
    void unlockAchievement(const std::string& title);

    // counting
    /// True when the title has a current value and a target and the value reached the target.
    bool isAchievementAccomplished(const std::string& title) const;
    void incrementAchievement(const std::string& title);
    /// Adds amount unless the title is already accomplished; titles without an entry are ignored.
    void incrementAchievement(const std::string& title, int amount);
    /// The target of a counting title, or 0.
    int getTargetValueOfAchievement(const std::string& title) const;
    /// The local count of a counting title, or 0.
    int getCurrentValueOfAchievement(const std::string& title) const;

    // play
    void onStartGame();
    /// Sends the counting progress made since the last accepted report. Called at the end of a
    /// level and when the hero loses a life.
    void onEndGame();

protected:
    AchievementManager() = default;
    /// Tells the unknown-title handler when title has no entry.
    void checkTitle(const std::string& title) const;

    std::map<std::string, std::string> oneShotIds;
    std::map<std::string, bool> unlockedStatus;
    std::map<std::string, int32_t> currentValues;
    std::map<std::string, std::string> countingIds;
    std::map<std::string, int32_t> targetValues;
};

}  // namespace kobrisk
