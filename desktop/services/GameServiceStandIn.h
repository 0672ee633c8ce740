#pragma once
// The desktop's game service: what a signed-in player's account would hold, kept in
// "GameService.json" in the writable directory (unlocked achievement ids, accepted steps per
// counting achievement, submitted scores). An unreadable file is logged and treated as empty,
// and kept aside as "GameService.json.broken-<UTC time>" before the first save writes a new one.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kobrisk::desktop {

/// What the overlay needs to show an achievement by name.
struct AchievementInfo {
    std::string id;
    std::string title;
    int target = 0;  ///< 0 for a one-shot achievement
};

class GameServiceStandIn {
public:
    /// Most recent scores kept in the file; the best one is kept apart.
    static constexpr size_t MAX_SCORES = 100;

    /// Uses the file at `filePath` ("" for "GameService.json" in the writable directory, resolved
    /// on first use).
    explicit GameServiceStandIn(std::string filePath = std::string());

    /// True once recorded and saved; false for an empty id or when the file cannot be written.
    bool unlockAchievement(const std::string& id);
    /// Adds delta (> 0) steps; true once recorded and saved.
    bool incrementAchievement(const std::string& id, int delta);
    void submitScore(int score);

    bool isUnlocked(const std::string& id);
    /// Steps accepted so far for an id.
    int getSteps(const std::string& id);
    std::vector<int> getScores();
    /// The best submitted score; false when none was submitted.
    bool getBestScore(int& best);

    /// One line per achievement of the catalog, then any recorded id the catalog lacks.
    std::vector<std::string> describeAchievements(const std::vector<AchievementInfo>& catalog);
    /// The best score and the top recent scores.
    std::vector<std::string> describeLeaderboard();

    std::string getFilePath();

private:
    void ensureLoaded();
    bool save();

    std::mutex mutex;
    std::string filePath;
    bool loaded = false;
    /// The file on disk could not be read: it is moved aside before the first save.
    bool keepAsideBeforeSaving = false;
    std::set<std::string> unlocked;
    std::map<std::string, int> steps;
    std::vector<int> scores;  // oldest first
    bool hasBest = false;
    int best = 0;
};

}  // namespace kobrisk::desktop
