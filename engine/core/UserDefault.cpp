/*
 * Holds the settings in a map in memory and mirrors it to one JSON file. The first access reads
 * the file through ensureLoaded, and later ones work on the map until reload clears it. The typed
 * setters meet in set, which, like deleteValueForKey, calls flush when the map has changed, and
 * flush rewrites the whole file. A load that finds the file unreadable leaves the map empty and
 * raises keepAsideBeforeWriting, which makes flush rename the old file before it writes.
 */
#include "core/UserDefault.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/Clock.h"
#include "core/FileUtils.h"
#include "core/JsonDepth.h"
#include "core/Log.h"

namespace kb {

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

std::string UserDefault::getFilePath() const {
    return FileUtils::joinPath(FileUtils::getInstance().getWritablePath(), "UserDefault.json");
}

void UserDefault::reload() {
    values.clear();
    loaded = false;
    keepAsideBeforeWriting = false;
}

void UserDefault::ensureLoaded() {
    if (loaded) return;
    // Set before reading, so a missing or unreadable file counts as loaded and empty instead of
    // being opened again on each access.
    loaded = true;
    values.clear();
    std::string path = getFilePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // first launch: no settings yet
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Checked before parsing, because RapidJSON's default parser recurses and uses stack for each
    // level of nesting.
    if (!jsonNestingWithin(text)) {
        KB_LOGW("settings", "ignoring unreadable settings file \"%s\" (nested deeper than %d levels)", path.c_str(),
                kMaxJsonDepth);
        // Only noted here: as long as nothing is written, the unreadable file stays where it is.
        keepAsideBeforeWriting = true;
        return;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        keepAsideBeforeWriting = true;
        KB_LOGW("settings", "ignoring unreadable settings file \"%s\" (%s at offset %zu)", path.c_str(),
                doc.HasParseError() ? rapidjson::GetParseError_En(doc.GetParseError()) : "not an object",
                doc.GetErrorOffset());
        return;
    }
    // Read through a const view: its iterators compare without C++20's reversed-operator ambiguity.
    const rapidjson::Value& root = doc;
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& v = it->value;
        // IsNumber is true for integers too, so IsInt has to come first. An integer too big for
        // int, such as 3000000000, falls through and is stored as a float.
        if (v.IsBool()) values[key] = v.GetBool();
        else if (v.IsInt()) values[key] = v.GetInt();
        else if (v.IsNumber()) {
            // A float it cannot hold would be written back as text no reader accepts.
            double d = v.GetDouble();
            if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) values[key] = static_cast<float>(d);
            else KB_LOGW("settings", "ignoring setting \"%s\": %g is out of range", key.c_str(), d);
        } else if (v.IsString()) values[key] = std::string(v.GetString(), v.GetStringLength());
        else KB_LOGW("settings", "ignoring setting \"%s\" of an unknown type", key.c_str());
    }
}

// Loads first, so that a flush before any other access writes the stored settings back instead of
// an empty object.
void UserDefault::flush() {
    ensureLoaded();
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& [key, value] : values) {
        writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        // A non-finite float becomes a null, which the next load skips with a warning. The getter
        // then returns the caller's default, though until then the map still gives the float.
        if (auto* b = std::get_if<bool>(&value)) writer.Bool(*b);
        else if (auto* i = std::get_if<int>(&value)) writer.Int(*i);
        else if (auto* f = std::get_if<float>(&value)) {
            // JSON has no infinity or NaN: the value is left out rather than the file broken.
            if (std::isfinite(*f)) writer.Double(*f);
            else writer.Null();
        } else {
            const auto& s = std::get<std::string>(value);
            writer.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
        }
    }
    writer.EndObject();
    std::string path = getFilePath();
    if (keepAsideBeforeWriting) {
        std::string kept = FileUtils::keptAsideName(path);
        std::error_code ec;
        std::filesystem::rename(path, kept, ec);
        // A failed rename matters only if the old file is still there. In that case the flag stays
        // up, the changes stay in memory, and the next flush tries the rename again.
        if (ec && std::filesystem::exists(path)) {
            KB_LOGE("settings", "could not keep the unreadable \"%s\" aside (%s); not writing over it", path.c_str(),
                    ec.message().c_str());
            return;
        }
        if (!ec) KB_LOGW("settings", "kept the unreadable settings file as \"%s\"", kept.c_str());
        keepAsideBeforeWriting = false;
    }
    if (!FileUtils::writeFileAtomically(path, std::string(buffer.GetString(), buffer.GetSize())))
        KB_LOGE("settings", "could not save settings to \"%s\"", path.c_str());
}

void UserDefault::set(const std::string& key, Value value) {
    ensureLoaded();
    auto it = values.find(key);
    // Variants are equal only if they hold the same type, so replacing the int 1 with the bool
    // true still counts as a change and is written.
    if (it != values.end() && it->second == value) return;
    values[key] = std::move(value);
    flush();
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureLoaded();
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    // An int counts as true unless it is 0; a float or a string gives the default.
    if (auto* i = std::get_if<int>(&it->second)) return *i != 0;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureLoaded();
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) {
        // A hand-edited 1e30 or nan must not turn into undefined behaviour.
        if (std::isnan(*f)) return defaultValue;
        // Clamped as a double, since INT_MAX has no exact float and would round up to 2147483648,
        // out of int's range. 1e30 gives 2147483647, and -2.7 is cut to -2.
        return static_cast<int>(std::clamp<double>(*f, INT_MIN, INT_MAX));
    }
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    ensureLoaded();
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    // Integers beyond 2^24 may be rounded: 16777217 comes back as 16777216.
    if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
    return defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    ensureLoaded();
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, value); }
void UserDefault::setFloatForKey(const std::string& key, float value) { set(key, value); }
void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }

bool UserDefault::hasKey(const std::string& key) {
    ensureLoaded();
    return values.count(key) > 0;
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    // erase returns 0 for an absent key, and then the file is not rewritten.
    if (values.erase(key)) flush();
}

}  // namespace kb
