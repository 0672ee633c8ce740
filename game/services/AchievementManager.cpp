/*
 * Tracks two families of achievements, each keyed by title, and keeps the stored settings in step
 * with what the game service accepted. A one-shot title goes to the service as soon as it is
 * unlocked and is recorded on success. A counting title grows only in currentValues; onEndGame
 * later sends the difference from the stored count and stores the new count if it is accepted. The
 * id maps decide which titles exist, so they must be filled before the statuses are loaded from
 * the settings.
 */
#include "services/AchievementManager.h"

#include <utility>

#include "core/Log.h"
#include "core/UserDefault.h"
#include "services/GameServiceHelper.h"

// The service's ids are build settings (game/services/CMakeLists.txt).
#if !defined(KOBRISK_ACHIEVEMENT_ID_FAMOUS_PERSON) || !defined(KOBRISK_ACHIEVEMENT_ID_EAT_LIKE_A_PIG)
#error "achievement ids come from the build: configure with CMake"
#endif

namespace kobrisk {

namespace {
constexpr const char* kTag = "AchievementManager";

// Owns the creation reference; the instance is kept for the life of the process.
AchievementManager* s_instance = nullptr;

void warnUnknownTitle(const std::string& title) { KB_LOGW(kTag, "unknown achievement title \"%s\"", title.c_str()); }

// Held in a function so that the handler is constructed on first use, whatever the order in which
// other statics are set up.
AchievementManager::UnknownTitleHandler& unknownTitleHandler() {
    static AchievementManager::UnknownTitleHandler handler = warnUnknownTitle;
    return handler;
}

// A std::map is walked in ascending key order, which is what makes the title lists sorted.
template <typename Map> std::vector<std::string> keysOf(const Map& map) {
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}
}  // namespace

AchievementManager* AchievementManager::getInstance() {
    if (!s_instance) {
        s_instance = new AchievementManager();
        s_instance->selfInit();
    }
    return s_instance;
}

void AchievementManager::destroyInstance() {
    if (!s_instance) return;
    AchievementManager* instance = s_instance;
    // The pointer is cleared before the release, so a getInstance call made during teardown cannot
    // return the dying object. Counts not yet reported are not saved here; the next instance
    // starts from the stored ones.
    s_instance = nullptr;
    instance->release();
}

AchievementManager::UnknownTitleHandler AchievementManager::setUnknownTitleHandler(UnknownTitleHandler handler) {
    // An empty handler puts the logging default back, so checkTitle always has something to call.
    // The returned handler lets a caller restore the earlier one.
    return std::exchange(unknownTitleHandler(), handler ? std::move(handler) : warnUnknownTitle);
}

void AchievementManager::checkTitle(const std::string& title) const {
    // This only reports; it does not stop the caller, which goes on with the unknown title.
    if (!oneShotIds.contains(title) && !countingIds.contains(title)) unknownTitleHandler()(title);
}

void AchievementManager::selfInit() {
    initializeIDList();
    initializeAchievementStatuses();
}

void AchievementManager::initializeIDList() {
    oneShotIds = {
        {achievement::FAMOUS_PERSON, KOBRISK_ACHIEVEMENT_ID_FAMOUS_PERSON},
        {achievement::MR_JUMP, KOBRISK_ACHIEVEMENT_ID_MR_JUMP},
        {achievement::STOMP_KILLER, KOBRISK_ACHIEVEMENT_ID_STOMP_KILLER},
        {achievement::CLASSROOM_MASTER, KOBRISK_ACHIEVEMENT_ID_CLASSROOM_MASTER},
        {achievement::PANDAS_MUST_DIE, KOBRISK_ACHIEVEMENT_ID_PANDAS_MUST_DIE},
    };
    countingIds = {
        {achievement::DRAGON_KNIGHT, KOBRISK_ACHIEVEMENT_ID_DRAGON_KNIGHT},
        {achievement::SUPER_STAR, KOBRISK_ACHIEVEMENT_ID_SUPER_STAR},
        {achievement::FLIES_MUST_DIE, KOBRISK_ACHIEVEMENT_ID_FLIES_MUST_DIE},
        {achievement::HAMMER, KOBRISK_ACHIEVEMENT_ID_HAMMER},
        {achievement::MUTAMEN, KOBRISK_ACHIEVEMENT_ID_MUTAMEN},
        {achievement::EAT_LIKE_A_PIG, KOBRISK_ACHIEVEMENT_ID_EAT_LIKE_A_PIG},
    };
    // Each counting title needs an entry here as well as in countingIds. Without a target it would
    // never count as accomplished, would go on growing and would be reported with 0 percent.
    targetValues = {
        {achievement::DRAGON_KNIGHT, 10},
        // Every star of the 45 levels.
        {achievement::SUPER_STAR, 135},
        {achievement::FLIES_MUST_DIE, 60},
        {achievement::HAMMER, 30},
        {achievement::MUTAMEN, 100},
        {achievement::EAT_LIKE_A_PIG, 1000},
    };
}

void AchievementManager::initializeAchievementStatuses() {
    auto& settings = kb::UserDefault::getInstance();
    // The maps are rebuilt from the titles in the id maps, so a second call drops local progress
    // and returns to what the settings hold.
    unlockedStatus.clear();
    currentValues.clear();
    for (const auto& [title, id] : oneShotIds) unlockedStatus[title] = settings.getBoolForKey(title, false);
    for (const auto& [title, id] : countingIds) currentValues[title] = settings.getIntegerForKey(title, 0);
}

std::vector<std::string> AchievementManager::getNonIncrementalAchievementTitleList() const {
    return keysOf(oneShotIds);
}

std::vector<std::string> AchievementManager::getIncrementalAchievementTitleList() const { return keysOf(countingIds); }

std::string AchievementManager::getNonIncrementalAchievementIDByTitle(const std::string& title) const {
    auto it = oneShotIds.find(title);
    return it == oneShotIds.end() ? std::string() : it->second;
}

std::string AchievementManager::getIncrementalAchievementIDByTitle(const std::string& title) const {
    auto it = countingIds.find(title);
    return it == countingIds.end() ? std::string() : it->second;
}

bool AchievementManager::isAchievementUnlocked(const std::string& title) const {
    auto it = unlockedStatus.find(title);
    return it != unlockedStatus.end() && it->second;
}

void AchievementManager::unlockAchievement(const std::string& title) {
    checkTitle(title);
    if (isAchievementUnlocked(title)) return;
    // The service is asked before anything is recorded: a refusal leaves both the map and the
    // setting untouched, and the next call asks again.
    if (!GameServiceHelper::unlockAchievement_helper(getNonIncrementalAchievementIDByTitle(title))) return;
    auto it = unlockedStatus.find(title);
    if (it != unlockedStatus.end()) it->second = true;
    kb::UserDefault::getInstance().setBoolForKey(title, true);
}

bool AchievementManager::isAchievementAccomplished(const std::string& title) const {
    auto current = currentValues.find(title);
    auto target = targetValues.find(title);
    // The test is "at least" because a step can jump past the target: HAMMER at 29 plus 5 makes 34
    // against a target of 30.
    return current != currentValues.end() && target != targetValues.end() && current->second >= target->second;
}

void AchievementManager::incrementAchievement(const std::string& title) { incrementAchievement(title, 1); }

void AchievementManager::incrementAchievement(const std::string& title, int amount) {
    checkTitle(title);
    // Growth stops once the target is reached, but the last step is added whole and not cut to the
    // target.
    if (isAchievementAccomplished(title)) return;
    auto it = currentValues.find(title);
    if (it != currentValues.end()) it->second += amount;
}

int AchievementManager::getTargetValueOfAchievement(const std::string& title) const {
    auto it = targetValues.find(title);
    return it == targetValues.end() ? 0 : it->second;
}

int AchievementManager::getCurrentValueOfAchievement(const std::string& title) const {
    auto it = currentValues.find(title);
    return it == currentValues.end() ? 0 : it->second;
}

void AchievementManager::onStartGame() {}

void AchievementManager::onEndGame() {
    auto& settings = kb::UserDefault::getInstance();
    for (const auto& [title, current] : currentValues) {
        // The stored value is the count the service last accepted, so the difference is what it
        // has yet to hear of. For FLIES_MUST_DIE with 12 stored and 20 now, delta is 8 and percent
        // about 33.3. If that report is refused, 12 stays stored, and a later count of 25 sends
        // 13.
        int stored = settings.getIntegerForKey(title, 0);
        int delta = current - stored;
        KB_LOGD(kTag, " Achievement title: %s, value: %d, delta: %d", title.c_str(), current, delta);
        if (delta <= 0) continue;
        int target = getTargetValueOfAchievement(title);
        // The casts come before the division; whole numbers would give 0 for every count below the
        // target.
        float percent = target > 0 ? static_cast<float>(current) / static_cast<float>(target) * 100.0f : 0.0f;
        if (GameServiceHelper::incrementAchievement_helper(getIncrementalAchievementIDByTitle(title), delta, percent))
            settings.setIntegerForKey(title, current);
    }
}

}  // namespace kobrisk
