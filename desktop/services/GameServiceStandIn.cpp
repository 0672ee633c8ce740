/*
 * Keeps unlocked achievements, step counts and scores in memory and mirrors them to one JSON file.
 * Each public method except getFilePath() takes the mutex and calls ensureLoaded(), so the file is
 * read on first use and not at construction. Changes are made in memory first and then written out
 * whole by save(); unlocks and steps are rolled back when that fails. The mutex is not recursive:
 * ensureLoaded() and save() expect it to be held already, and public methods must not call one
 * another.
 */
#include "services/GameServiceStandIn.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileUtils.h"
#include "core/JsonDepth.h"
#include "core/Log.h"
#include "data/DatabaseManager.h"

namespace kobrisk::desktop {

namespace {
constexpr const char* kTag = "desktop-games";
constexpr const char* kFileName = "GameService.json";
}  // namespace

GameServiceStandIn::GameServiceStandIn(std::string path) : filePath(std::move(path)) {}

// Settles an empty path the same way ensureLoaded() does, without reading the file. Whichever runs
// first fixes the path for the life of the object.
std::string GameServiceStandIn::getFilePath() {
    std::lock_guard<std::mutex> lock(mutex);
    if (filePath.empty()) filePath = kb::FileUtils::joinPath(kb::FileUtils::getInstance().getWritablePath(), kFileName);
    return filePath;
}

void GameServiceStandIn::ensureLoaded() {
    if (loaded) return;
    // Set before reading, so a missing or unreadable file is tried once and later calls carry on
    // with what is in memory.
    loaded = true;
    if (filePath.empty()) filePath = kb::FileUtils::joinPath(kb::FileUtils::getInstance().getWritablePath(), kFileName);
    std::ifstream in(filePath, std::ios::binary);
    if (!in) return;  // nothing recorded yet
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Checked before parsing because RapidJSON's default parser recurses per nesting level, and a
    // deeply nested file could exhaust the stack.
    if (!kb::jsonNestingWithin(text)) {
        KB_LOGW(kTag, "ignoring unreadable game-service file \"%s\" (nested deeper than %d levels)", filePath.c_str(),
                kb::kMaxJsonDepth);
        keepAsideBeforeSaving = true;
        return;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        KB_LOGW(kTag, "ignoring unreadable game-service file \"%s\" (%s at offset %zu)", filePath.c_str(),
                doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not an object",
                doc.GetErrorOffset());
        keepAsideBeforeSaving = true;
        return;
    }
    // Entries of the wrong type are skipped one by one; the rest of the file still counts.
    const rapidjson::Value& root = doc;  // const iterators: no reversed-operator ambiguity in C++20
    if (auto it = root.FindMember("unlocked"); it != root.MemberEnd() && it->value.IsArray())
        for (const auto& v : it->value.GetArray())
            if (v.IsString()) unlocked.insert(std::string(v.GetString(), v.GetStringLength()));
    if (auto it = root.FindMember("steps"); it != root.MemberEnd() && it->value.IsObject())
        for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m)
            if (m->value.IsInt() && m->value.GetInt() > 0)
                steps[std::string(m->name.GetString(), m->name.GetStringLength())] = m->value.GetInt();
    if (auto it = root.FindMember("scores"); it != root.MemberEnd() && it->value.IsArray())
        for (const auto& v : it->value.GetArray())
            if (v.IsInt()) scores.push_back(v.GetInt());
    // The list is oldest first, so the excess is cut from the front: of 130 stored scores, the
    // first 30 go.
    if (scores.size() > MAX_SCORES) scores.erase(scores.begin(), scores.end() - MAX_SCORES);
    if (auto it = root.FindMember("best"); it != root.MemberEnd() && it->value.IsInt()) {
        hasBest = true;
        best = it->value.GetInt();
    }
    // Raises best to the highest listed score when the stored one is missing or lower: best 50
    // with scores 40 and 70 becomes 70. Without a stored best the first score is taken as it is,
    // so negative scores work too.
    for (int s : scores) {
        if (!hasBest || s > best) best = s;
        hasBest = true;
    }
}

bool GameServiceStandIn::save() {
    // The rename has to come before the write, which would otherwise replace the unreadable file.
    // If it fails, the flag stays set and nothing is written, so the next save tries the rename
    // again.
    if (keepAsideBeforeSaving) {
        // The unreadable file may still hold a player's unlocks: it goes aside, not under.
        std::string kept = DatabaseManager::brokenFileName(filePath);
        std::error_code ec;
        std::filesystem::rename(filePath, kept, ec);
        if (ec) {
            KB_LOGE(kTag, "could not keep the unreadable \"%s\" aside (%s); not writing over it", filePath.c_str(),
                    ec.message().c_str());
            return false;
        }
        KB_LOGW(kTag, "kept the unreadable game-service file as \"%s\"", kept.c_str());
        keepAsideBeforeSaving = false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("unlocked");
    writer.StartArray();
    for (const auto& id : unlocked) writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    writer.EndArray();
    writer.Key("steps");
    writer.StartObject();
    for (const auto& [id, progress] : steps) {
        writer.Key(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
        writer.Int(progress);
    }
    writer.EndObject();
    writer.Key("scores");
    writer.StartArray();
    for (int s : scores) writer.Int(s);
    writer.EndArray();
    if (hasBest) {
        writer.Key("best");
        writer.Int(best);
    }
    writer.EndObject();
    if (kb::FileUtils::writeFileAtomically(filePath, std::string(buffer.GetString(), buffer.GetSize()))) return true;
    KB_LOGE(kTag, "could not save the game-service file \"%s\"", filePath.c_str());
    return false;
}

bool GameServiceStandIn::unlockAchievement(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    if (id.empty()) return false;
    // Returns before save(), so repeating an unlock costs no file write.
    if (unlocked.count(id)) return true;  // the service answers an unlock of an unlocked one with success
    unlocked.insert(id);
    if (save()) return true;
    // Takes the id back out so that memory matches the file and a later call tries the save again.
    unlocked.erase(id);
    return false;
}

bool GameServiceStandIn::incrementAchievement(const std::string& id, int delta) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    if (id.empty() || delta <= 0) return false;
    int before = steps.count(id) ? steps[id] : 0;
    // Compares against INT_MAX - delta because adding first could overflow. With 2147483600 steps
    // and a delta of 100 the limit is 2147483547, so the count stops at INT_MAX; 5 steps plus 3
    // simply gives 8.
    steps[id] = before > INT_MAX - delta ? INT_MAX : before + delta;
    if (save()) return true;
    // Restores the earlier count, or removes the entry if there was none, so no zero count is left
    // behind.
    if (before) steps[id] = before;
    else steps.erase(id);
    return false;
}

void GameServiceStandIn::submitScore(int score) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    scores.push_back(score);
    // Loading trims to MAX_SCORES and each call adds one score, so dropping a single oldest entry
    // is enough. A dropped score can still be the best, since best is stored separately.
    if (scores.size() > MAX_SCORES) scores.erase(scores.begin());
    if (!hasBest || score > best) best = score;
    hasBest = true;
    // The result is not passed on. After a failed write the score stays in memory, and the next
    // successful save includes it because the whole state is written each time.
    save();
}

bool GameServiceStandIn::isUnlocked(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    return unlocked.count(id) != 0;
}

int GameServiceStandIn::getSteps(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    auto it = steps.find(id);
    return it == steps.end() ? 0 : it->second;
}

std::vector<int> GameServiceStandIn::getScores() {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    return scores;
}

bool GameServiceStandIn::getBestScore(int& score) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    // The caller's variable is left untouched when there is no best score.
    if (hasBest) score = best;
    return hasBest;
}

std::vector<std::string> GameServiceStandIn::describeAchievements(const std::vector<AchievementInfo>& catalog) {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    std::vector<std::string> lines;
    std::set<std::string> shown;
    for (const auto& a : catalog) {
        shown.insert(a.id);
        // A counting achievement is judged by its steps alone, not by the unlocked set. The shown
        // count is capped at the target: 12 steps towards 10 reads "[x] title  10/10".
        if (a.target > 0) {
            int progress = steps.count(a.id) ? steps[a.id] : 0;
            bool done = progress >= a.target;
            lines.push_back(kb::formatString("[%c] %s  %d/%d", done ? 'x' : ' ', a.title.c_str(),
                                             std::min(progress, a.target), a.target));
        } else {
            lines.push_back(kb::formatString("[%c] %s", unlocked.count(a.id) ? 'x' : ' ', a.title.c_str()));
        }
    }
    // Ids that the catalog did not cover follow, so recorded progress stays visible even with an
    // empty catalog.
    for (const auto& id : unlocked)
        if (!shown.count(id)) lines.push_back(kb::formatString("[x] %s", id.c_str()));
    for (const auto& [id, progress] : steps)
        if (!shown.count(id)) lines.push_back(kb::formatString("[ ] %s  %d", id.c_str(), progress));
    return lines;
}

std::vector<std::string> GameServiceStandIn::describeLeaderboard() {
    std::lock_guard<std::mutex> lock(mutex);
    ensureLoaded();
    if (!hasBest) return {"No score submitted yet"};
    std::vector<std::string> lines{kb::formatString("Best: %d", best)};
    // Sorted as a copy because scores must stay in arrival order for trimming. std::unique only
    // removes neighbouring duplicates, so the sort comes first: 30, 50, 50, 10 lists 50, 30, 10.
    // The best line can exceed them all once its score has left the list.
    std::vector<int> top = scores;
    std::sort(top.begin(), top.end(), std::greater<int>());
    top.erase(std::unique(top.begin(), top.end()), top.end());
    for (size_t i = 0; i < top.size() && i < 5; ++i) lines.push_back(kb::formatString("%zu. %d", i + 1, top[i]));
    return lines;
}

}  // namespace kobrisk::desktop
