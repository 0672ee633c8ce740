#pragma once
// Stored key/value settings: typed values kept in "UserDefault.json" in the writable directory.
// Every set writes the file atomically, so a crash never leaves half a file. A file that cannot
// be parsed (or is nested too deep to read safely) is logged and treated as empty, and kept
// aside as "UserDefault.json.broken-<UTC yyyymmdd-hhmmss>" before the first write replaces it.

#include <map>
#include <string>
#include <variant>

namespace kb {

class UserDefault {
public:
    static UserDefault& getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    /// Writes the file now (every set already does).
    void flush();

    /// Forgets what was loaded, so the next access reads the file again (the writable directory
    /// may have changed). Tests and the simulator call it after setWritablePath.
    void reload();
    /// The file behind the store.
    std::string getFilePath() const;

private:
    using Value = std::variant<bool, int, float, std::string>;
    void ensureLoaded();
    void set(const std::string& key, Value value);

    std::map<std::string, Value> values;
    bool loaded = false;
    bool keepAsideBeforeWriting = false;
};

}  // namespace kb
