/*
 * Loads tile maps from a file or from text and answers lookups on the result. The create functions
 * wrap the load functions, and each load runs one single-use TMXParser that fills the map. The
 * parser logs nothing, so a failure is turned into an error line and logged here, and the result
 * then carries a null map.
 */
#include "tilemap/TMXTiledMap.h"

#include <algorithm>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "tilemap/TMXParser.h"

namespace kb {

namespace {

constexpr const char* kTag = "TMXTiledMap";

// The result drops its reference when this function returns, so the map takes one of its own
// first, which the autorelease later gives up.
TMXTiledMap* autoreleased(TMXLoadResult result) {
    if (!result) return nullptr;
    TMXTiledMap* map = result.map.get();
    map->retain();
    map->autorelease();
    return map;
}

}  // namespace

TMXLoadResult TMXTiledMap::load(const std::string& filename, float contentScaleFactor) {
    TMXLoadResult result;
    const std::string path = FileUtils::getInstance().fullPathForFilename(filename);
    if (path.empty()) {
        result.error = formatString("%s: file not found", filename.c_str());
        KB_LOGE(kTag, "%s", result.error.c_str());
        return result;
    }
    std::optional<std::vector<uint8_t>> text = FileUtils::getInstance().getDataFromFile(path);
    if (!text) {
        result.error = formatString("%s: file cannot be read", path.c_str());
        KB_LOGE(kTag, "%s", result.error.c_str());
        return result;
    }
    // The text is ours alone: parsed where it lies, without a copy.
    const std::string folder = FileUtils::directoryOf(path);
    // An empty folder would forbid external tile sets, so a path without one passes "." instead.
    TMXParser parser(folder.empty() ? "." : folder, path, contentScaleFactor);
    result.map = parser.parseInPlace(*text);
    if (!result.map) {
        result.error = path + ": " + parser.getError();
        KB_LOGE(kTag, "%s", result.error.c_str());
    }
    return result;
}

TMXLoadResult TMXTiledMap::loadXML(std::string_view xml, const std::string& baseDir, float contentScaleFactor,
                                   const std::string& name) {
    TMXLoadResult result;
    TMXParser parser(baseDir, name, contentScaleFactor);
    result.map = parser.parse(xml);
    if (!result.map) {
        result.error = name + ": " + parser.getError();
        KB_LOGE(kTag, "%s", result.error.c_str());
    }
    return result;
}

TMXTiledMap* TMXTiledMap::create(const std::string& filename, float contentScaleFactor) {
    return autoreleased(load(filename, contentScaleFactor));
}

TMXTiledMap* TMXTiledMap::createWithXML(std::string_view xml, const std::string& baseDir, float contentScaleFactor,
                                        const std::string& name) {
    return autoreleased(loadXML(xml, baseDir, contentScaleFactor, name));
}

// The pointer leads into the map's own vector, so it is good only while the map lives.
const TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (const auto& layer : layers)
        if (layer.getLayerName() == name) return &layer;
    return nullptr;
}

const TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const {
    for (const auto& group : objectGroups)
        if (group.getGroupName() == name) return &group;
    return nullptr;
}

const TMXTileset* TMXTiledMap::getTilesetForGID(uint32_t gid) const {
    // Flip bits left in place would make the id compare far too high and pick the wrong set.
    gid &= TMX_GID_MASK;
    if (gid == 0) return nullptr;
    // Finds the first set starting after gid and steps back one, which relies on the sets being
    // sorted by first id. With sets starting at 1 and 101, gid 100 gives the first and 101 the
    // second. Tile counts are not consulted.
    auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                               [](uint32_t value, const TMXTileset& set) { return value < set.getFirstGID(); });
    return it == tilesets.begin() ? nullptr : &*(it - 1);
}

const PropertyMap* TMXTiledMap::getPropertiesForGID(uint32_t gid) const {
    auto it = tileProperties.find(gid & TMX_GID_MASK);
    return it == tileProperties.end() ? nullptr : &it->second;
}

}  // namespace kb
