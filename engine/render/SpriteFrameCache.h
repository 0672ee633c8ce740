#pragma once
// Sprite frames by name, read from property-list sprite sheets (formats 1, 2 and 3: a "frames"
// dictionary and "metadata" naming the texture). Frame names are unique across sheets; a sheet
// added later replaces frames of the same name.

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Ref.h"
#include "render/SpriteFrame.h"

namespace kb {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    /// Reads a sheet found along the search paths and loads the texture its metadata names
    /// (relative to the sheet). False (one log line) when the sheet or its texture cannot be read.
    /// Adding a sheet that is already loaded does nothing.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Same, with the texture given (the metadata's texture name is ignored).
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    /// Reads sheet text already in memory; `plistName` keys removeSpriteFramesFromFile.
    bool addSpriteFramesWithFileContent(const std::string& content, Texture2D* texture, const std::string& plistName);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    /// The frame, or null (no log: callers decide whether a missing frame is an error).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    /// Drops every frame only the cache holds (their sheets count as unloaded then).
    void removeUnusedSpriteFrames();
    /// Drops the frames a sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames.size(); }

private:
    SpriteFrameCache() = default;
    bool parseSheet(const std::string& content, Texture2D* texture, const std::string& plistPath,
                    const std::string& plistKey);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames;
    std::unordered_map<std::string, std::vector<std::string>> framesOfSheet;  // sheet key → names
    std::unordered_set<std::string> loadedSheets;
};

}  // namespace kb
