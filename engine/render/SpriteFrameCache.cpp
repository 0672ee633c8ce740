/*
 * Turns sprite sheets into frames that are looked up by name. Both ways of adding a sheet end in
 * parseSheet, which checks the property list, settles on a texture and then fills the three
 * containers. The name map owns the frames, the per-sheet name lists record what each sheet
 * contributed, and the set of loaded sheets makes a repeated add from a file return early. Removal
 * has to keep the three in step, or a sheet would count as loaded while its frames are gone.
 */
#include "render/SpriteFrameCache.h"

#include "core/FileUtils.h"
#include "core/Log.h"
#include "render/PropertyList.h"
#include "render/TextureCache.h"

namespace kb {

namespace {
constexpr const char* kTag = "SpriteFrameCache";

// A dot before the last slash belongs to a directory: "ui/hero.plist" becomes "ui/hero.png", while
// "v1.2/hero" becomes "v1.2/hero.png".
std::string replaceExtension(const std::string& path, const std::string& ext) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

// A relative name is tried beside the sheet first, then as given. The first file that exists
// decides the result, even if the texture cache fails to load it.
Texture2D* textureNextTo(const std::string& plistFullPath, const std::string& name) {
    if (name.empty()) return nullptr;
    if (!FileUtils::isAbsolutePath(name)) {
        std::string besideSheet = FileUtils::joinPath(FileUtils::directoryOf(plistFullPath), name);
        if (FileUtils::getInstance().isFileExist(besideSheet))
            return TextureCache::getInstance()->addImage(besideSheet);
    }
    if (FileUtils::getInstance().isFileExist(name)) return TextureCache::getInstance()->addImage(name);
    return nullptr;
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedSheets.count(plist) > 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, nullptr);
}

// The key is the name exactly as passed, before the search paths are applied, so two spellings of
// one file count as two sheets. For a loaded sheet the given texture is ignored as well.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    std::string full = FileUtils::getInstance().fullPathForFilename(plist);
    if (full.empty()) {
        KB_LOGW(kTag, "sprite sheet \"%s\" not found", plist.c_str());
        return false;
    }
    std::optional<std::string> content = FileUtils::getInstance().getStringFromFile(full);
    if (!content) return false;  // FileUtils logged it
    return parseSheet(*content, texture, full, plist);
}

// Has no loaded check, so the same name parses again and replaces its frames. The texture is
// required because there may be no real path to search beside.
bool SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& content, Texture2D* texture,
                                                      const std::string& plistName) {
    if (!texture) {
        KB_LOGW(kTag, "sprite sheet \"%s\" given without a texture", plistName.c_str());
        return false;
    }
    return parseSheet(content, texture, plistName, plistName);
}

// Every check that can fail comes before the first change to the containers, so a rejected sheet
// leaves no trace in them. The path serves to find the texture, the key to record the sheet.
bool SpriteFrameCache::parseSheet(const std::string& content, Texture2D* texture, const std::string& plistPath,
                                  const std::string& plistKey) {
    PlistParseResult parsed = parsePropertyList(content);
    if (!parsed.ok() || !parsed.root.isDictionary()) {
        KB_LOGW(kTag, "sprite sheet \"%s\" is not a property list: %s", plistKey.c_str(),
                parsed.ok() ? "the root is not a dictionary" : parsed.error.c_str());
        return false;
    }
    const PlistValue& root = parsed.root;
    const PlistValue& metadata = root["metadata"];
    const PlistValue& entries = root["frames"];
    if (!entries.isDictionary()) {
        KB_LOGW(kTag, "sprite sheet \"%s\" has no \"frames\" dictionary", plistKey.c_str());
        return false;
    }
    int format = metadata["format"].asInt(0);
    if (format != 1 && format != 2 && format != 3) {
        KB_LOGW(kTag, "sprite sheet \"%s\" has unsupported format %d", plistKey.c_str(), format);
        return false;
    }
    // Candidates run from the metadata's two names to the sheet's own path with a .png extension.
    // A candidate that is missing or fails to load moves on to the next.
    if (!texture) {
        texture = textureNextTo(plistPath, metadata["textureFileName"].asString());
        if (!texture) texture = textureNextTo(plistPath, metadata["realTextureFileName"].asString());
        if (!texture) texture = textureNextTo(plistPath, replaceExtension(plistPath, ".png"));
        if (!texture) {
            KB_LOGW(kTag, "sprite sheet \"%s\": texture \"%s\" cannot be loaded", plistKey.c_str(),
                    metadata["textureFileName"].asString().c_str());
            return false;
        }
    }

    // The reference stays valid through the loop, since nothing else is added to this map there.
    std::vector<std::string>& names = framesOfSheet[plistKey];
    size_t bad = 0;
    for (const auto& [name, f] : entries.asDictionary()) {
        std::optional<Rect> rect;
        std::optional<Vec2> offset;
        std::optional<Vec2> source;
        bool rotated = false;
        if (format == 3) {
            rect = parsePlistRect(f["textureRect"].asString());
            offset = parsePlistPoint(f["spriteOffset"].asString());
            source = parsePlistPoint(f["spriteSourceSize"].asString());
            rotated = f["textureRotated"].asBool();
            // In format 3 a readable spriteSize overrides the size inside textureRect; otherwise
            // the rectangle's own size stands.
            if (rect) {
                if (std::optional<Vec2> size = parsePlistPoint(f["spriteSize"].asString()))
                    rect->size = Size(size->x, size->y);
            }
        } else {
            rect = parsePlistRect(f["frame"].asString());
            offset = parsePlistPoint(f["offset"].asString());
            source = parsePlistPoint(f["sourceSize"].asString());
            // Format 1 frames are never rotated, even if the entry has such a key.
            rotated = format == 2 && f["rotated"].asBool();
        }
        // A bad rectangle costs only its own frame and the sheet still counts as loaded. A zero
        // size is accepted.
        if (!rect || rect->size.width < 0 || rect->size.height < 0) {
            ++bad;
            continue;
        }
        Vec2 off = offset.value_or(Vec2::ZERO);
        // Without a source size the frame counts as untrimmed, and a missing offset means centred.
        Size original = source ? Size(source->x, source->y) : rect->size;
        SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(texture, *rect, rotated, off, original);
        frames[name] = frame;
        names.push_back(name);
        // Aliases share the frame object, so the cache holds one reference per name.
        // removeUnusedSpriteFrames relies on this.
        for (const PlistValue& alias : f["aliases"].asArray()) {
            frames[alias.asString()] = frame;
            names.push_back(alias.asString());
        }
    }
    if (bad > 0)
        KB_LOGW(kTag, "sprite sheet \"%s\": %zu frame(s) with a malformed rectangle skipped", plistKey.c_str(), bad);
    loadedSheets.insert(plistKey);
    return true;
}

// Null frames are refused, which lets the other methods dereference map entries unchecked. Frames
// added here belong to no sheet.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame && !name.empty()) frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames.find(name);
    return it == frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame with aliases is held once per name; it is unused when only those names hold it.
    std::unordered_map<const SpriteFrame*, unsigned> heldByCache;
    // These totals are taken once, before anything is erased.
    for (const auto& [name, frame] : frames) ++heldByCache[frame.get()];
    bool removed = false;
    for (auto it = frames.begin(); it != frames.end();) {
        // A frame under three names with a count of 3 is unused: its count falls to 2 and 1 as
        // names go, still within the total of 3. One outside holder makes it 4, and all three
        // names stay.
        if (it->second->getReferenceCount() <= heldByCache[it->second.get()]) {
            it = frames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed) return;
    // A sheet with frames gone must be read again when it is next added.
    for (auto it = framesOfSheet.begin(); it != framesOfSheet.end();) {
        bool complete = true;
        // One missing name is enough to make the sheet incomplete. Its surviving frames can still
        // be found by name until a new read replaces them.
        for (const std::string& n : it->second) complete = complete && frames.count(n);
        if (!complete) {
            loadedSheets.erase(it->first);
            it = framesOfSheet.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfSheet.find(plist);
    if (it != framesOfSheet.end()) {
        for (const std::string& n : it->second) frames.erase(n);
        framesOfSheet.erase(it);
    }
    loadedSheets.erase(plist);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames.erase(name); }

void SpriteFrameCache::removeSpriteFrames() {
    frames.clear();
    framesOfSheet.clear();
    loadedSheets.clear();
}

}  // namespace kb
