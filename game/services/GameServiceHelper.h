#pragma once
// Calls into the platform's game service (achievements and the leaderboard). A missing class or
// method is silent: the calls that answer return false.

#include <string>

namespace kobrisk {

class GameServiceHelper {
public:
    /// True when the service accepted the unlock of the achievement with this service id.
    static bool unlockAchievement_helper(const std::string& id);
    /// Adds delta steps to a counting achievement; true when the service accepted them. `percent`
    /// (progress towards the target, 0-100) is for the caller's records and is not sent.
    static bool incrementAchievement_helper(const std::string& id, int delta, float percent);
    /// The leaderboard is chosen by the platform side; only the score travels.
    static void submitScoreToLeaderBoard(int score);
    static void showLeaderBoard();
    static void showAchievements();
};

}  // namespace kobrisk
