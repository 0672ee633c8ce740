// Any bytes as the desktop's "GameService.json": reading never fails hard, and the first save
// keeps an unreadable file aside and writes one that reads back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/Clock.h"
#include "services/GameServiceStandIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        kb::Clock::set(std::make_shared<kb::VirtualClock>());
        return kbfuzz::scratchDir() + "/games";
    }();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const std::string file = dir + "/GameService.json";
    kbfuzz::writeFile(file, data, size);
    {
        kobrisk::desktop::GameServiceStandIn games(file);
        int best = 0;
        (void)games.getBestScore(best);
        (void)games.getScores();
        (void)games.isUnlocked("CgkI");
        (void)games.getSteps("CgkI");
        (void)games.describeLeaderboard();
        (void)games.describeAchievements({{"CgkI", "Super Star", 135}, {"CgkJ", "Classroom Master", 0}});
        if (!games.unlockAchievement("fuzz")) __builtin_trap();
        games.submitScore(7);
    }
    kobrisk::desktop::GameServiceStandIn again(file);
    if (!again.isUnlocked("fuzz")) __builtin_trap();  // what was saved reads back
    return 0;
}
