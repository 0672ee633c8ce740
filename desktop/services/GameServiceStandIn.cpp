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

GameServiceStandIn::GameServiceStandIn(std::string filePath) : _filePath(std::move(filePath)) {}

std::string GameServiceStandIn::getFilePath() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_filePath.empty())
        _filePath = kb::FileUtils::joinPath(kb::FileUtils::getInstance().getWritablePath(), kFileName);
    return _filePath;
}

void GameServiceStandIn::ensureLoaded() {
    if (_loaded) return;
    _loaded = true;
    if (_filePath.empty())
        _filePath = kb::FileUtils::joinPath(kb::FileUtils::getInstance().getWritablePath(), kFileName);
    std::ifstream in(_filePath, std::ios::binary);
    if (!in) return;  // nothing recorded yet
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (!kb::jsonNestingWithin(text)) {
        KB_LOGW(kTag, "ignoring unreadable game-service file \"%s\" (nested deeper than %d levels)", _filePath.c_str(),
                kb::kMaxJsonDepth);
        _keepAsideBeforeSaving = true;
        return;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        KB_LOGW(kTag, "ignoring unreadable game-service file \"%s\" (%s at offset %zu)", _filePath.c_str(),
                doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not an object",
                doc.GetErrorOffset());
        _keepAsideBeforeSaving = true;
        return;
    }
    // Entries of the wrong type are skipped one by one; the rest of the file still counts.
    const rapidjson::Value& root = doc;  // const iterators: no reversed-operator ambiguity in C++20
    if (auto it = root.FindMember("unlocked"); it != root.MemberEnd() && it->value.IsArray())
        for (const auto& v : it->value.GetArray())
            if (v.IsString()) _unlocked.insert(std::string(v.GetString(), v.GetStringLength()));
    if (auto it = root.FindMember("steps"); it != root.MemberEnd() && it->value.IsObject())
        for (auto m = it->value.MemberBegin(); m != it->value.MemberEnd(); ++m)
            if (m->value.IsInt() && m->value.GetInt() > 0)
                _steps[std::string(m->name.GetString(), m->name.GetStringLength())] = m->value.GetInt();
    if (auto it = root.FindMember("scores"); it != root.MemberEnd() && it->value.IsArray())
        for (const auto& v : it->value.GetArray())
            if (v.IsInt()) _scores.push_back(v.GetInt());
    if (_scores.size() > MAX_SCORES) _scores.erase(_scores.begin(), _scores.end() - MAX_SCORES);
    if (auto it = root.FindMember("best"); it != root.MemberEnd() && it->value.IsInt()) {
        _hasBest = true;
        _best = it->value.GetInt();
    }
    for (int s : _scores) {
        if (!_hasBest || s > _best) _best = s;
        _hasBest = true;
    }
}

bool GameServiceStandIn::save() {
    if (_keepAsideBeforeSaving) {
        // The unreadable file may still hold a player's unlocks: it goes aside, not under.
        std::string kept = DatabaseManager::brokenFileName(_filePath);
        std::error_code ec;
        std::filesystem::rename(_filePath, kept, ec);
        if (ec) {
            KB_LOGE(kTag, "could not keep the unreadable \"%s\" aside (%s); not writing over it", _filePath.c_str(),
                    ec.message().c_str());
            return false;
        }
        KB_LOGW(kTag, "kept the unreadable game-service file as \"%s\"", kept.c_str());
        _keepAsideBeforeSaving = false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("unlocked");
    writer.StartArray();
    for (const auto& id : _unlocked) writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    writer.EndArray();
    writer.Key("steps");
    writer.StartObject();
    for (const auto& [id, steps] : _steps) {
        writer.Key(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
        writer.Int(steps);
    }
    writer.EndObject();
    writer.Key("scores");
    writer.StartArray();
    for (int s : _scores) writer.Int(s);
    writer.EndArray();
    if (_hasBest) {
        writer.Key("best");
        writer.Int(_best);
    }
    writer.EndObject();
    if (kb::FileUtils::writeFileAtomically(_filePath, std::string(buffer.GetString(), buffer.GetSize()))) return true;
    KB_LOGE(kTag, "could not save the game-service file \"%s\"", _filePath.c_str());
    return false;
}

bool GameServiceStandIn::unlockAchievement(const std::string& id) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    if (id.empty()) return false;
    if (_unlocked.count(id)) return true;  // the service answers an unlock of an unlocked one with success
    _unlocked.insert(id);
    if (save()) return true;
    _unlocked.erase(id);
    return false;
}

bool GameServiceStandIn::incrementAchievement(const std::string& id, int delta) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    if (id.empty() || delta <= 0) return false;
    int before = _steps.count(id) ? _steps[id] : 0;
    _steps[id] = before > INT_MAX - delta ? INT_MAX : before + delta;
    if (save()) return true;
    if (before) _steps[id] = before;
    else _steps.erase(id);
    return false;
}

void GameServiceStandIn::submitScore(int score) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    _scores.push_back(score);
    if (_scores.size() > MAX_SCORES) _scores.erase(_scores.begin());
    if (!_hasBest || score > _best) _best = score;
    _hasBest = true;
    save();
}

bool GameServiceStandIn::isUnlocked(const std::string& id) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    return _unlocked.count(id) != 0;
}

int GameServiceStandIn::getSteps(const std::string& id) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    auto it = _steps.find(id);
    return it == _steps.end() ? 0 : it->second;
}

std::vector<int> GameServiceStandIn::getScores() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    return _scores;
}

bool GameServiceStandIn::getBestScore(int& best) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    if (_hasBest) best = _best;
    return _hasBest;
}

std::vector<std::string> GameServiceStandIn::describeAchievements(const std::vector<AchievementInfo>& catalog) {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    std::vector<std::string> lines;
    std::set<std::string> shown;
    for (const auto& a : catalog) {
        shown.insert(a.id);
        if (a.target > 0) {
            int steps = _steps.count(a.id) ? _steps[a.id] : 0;
            bool done = steps >= a.target;
            lines.push_back(kb::formatString("[%c] %s  %d/%d", done ? 'x' : ' ', a.title.c_str(),
                                             std::min(steps, a.target), a.target));
        } else {
            lines.push_back(kb::formatString("[%c] %s", _unlocked.count(a.id) ? 'x' : ' ', a.title.c_str()));
        }
    }
    for (const auto& id : _unlocked)
        if (!shown.count(id)) lines.push_back(kb::formatString("[x] %s", id.c_str()));
    for (const auto& [id, steps] : _steps)
        if (!shown.count(id)) lines.push_back(kb::formatString("[ ] %s  %d", id.c_str(), steps));
    return lines;
}

std::vector<std::string> GameServiceStandIn::describeLeaderboard() {
    std::lock_guard<std::mutex> lock(_mutex);
    ensureLoaded();
    if (!_hasBest) return {"No score submitted yet"};
    std::vector<std::string> lines{kb::formatString("Best: %d", _best)};
    std::vector<int> top = _scores;
    std::sort(top.begin(), top.end(), std::greater<int>());
    top.erase(std::unique(top.begin(), top.end()), top.end());
    for (size_t i = 0; i < top.size() && i < 5; ++i) lines.push_back(kb::formatString("%zu. %d", i + 1, top[i]));
    return lines;
}

}  // namespace kobrisk::desktop
