/*
 * Forwards each request to a static method of the platform class GAME_SERVICE_HELPER. The JNI
 * signature must agree with the argument list in type and order, and its last letter with the call
 * used: Z for callPlatformStaticBoolean, V for callPlatformStatic.
 */
#include "services/GameServiceHelper.h"

#include "services/PlatformCall.h"

namespace kobrisk {

using platformclass::GAME_SERVICE_HELPER;

bool GameServiceHelper::unlockAchievement_helper(const std::string& id) {
    return callPlatformStaticBoolean(GAME_SERVICE_HELPER, "unlockAchievement", "(Ljava/lang/String;)Z", {id});
}

bool GameServiceHelper::incrementAchievement_helper(const std::string& id, int delta, float /*percent*/) {
    return callPlatformStaticBoolean(GAME_SERVICE_HELPER, "incrementAchievement", "(Ljava/lang/String;I)Z",
                                     {id, static_cast<int32_t>(delta)});
}

void GameServiceHelper::submitScoreToLeaderBoard(int score) {
    callPlatformStatic(GAME_SERVICE_HELPER, "submitScoreToLeaderBoard", "(I)V", {static_cast<int32_t>(score)});
}

void GameServiceHelper::showLeaderBoard() { callPlatformStatic(GAME_SERVICE_HELPER, "showLeaderBoard", "()V"); }

void GameServiceHelper::showAchievements() { callPlatformStatic(GAME_SERVICE_HELPER, "showAchievements", "()V"); }

}  // namespace kobrisk
