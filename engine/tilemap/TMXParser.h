#pragma once
// Turns TMX text into a TMXTiledMap. Used through TMXTiledMap's create and load; a parser is
// one use only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "tilemap/PropertyValue.h"

namespace pugi {
class xml_document;
class xml_node;
struct xml_parse_result;
}  // namespace pugi

namespace kb {

class TMXTiledMap;
class TMXTileset;
class TMXLayer;
class TMXObjectGroup;

class TMXParser {
public:
    /// Limits that keep a hostile file from allocating without bound.
    static constexpr int kMaxMapSide = 1 << 16;         ///< tiles, either direction
    static constexpr size_t kMaxLayerTiles = 1u << 22;  ///< width × height of one map
    static constexpr size_t kMaxTotalTiles = 1u << 24;  ///< summed over all layers
    static constexpr size_t kMaxTilesetFileBytes = 16u << 20;
    static constexpr uint32_t kMaxLocalTileID = 1u << 24;

    /// baseDir is where relative ".tsx" names are looked up ("" forbids external sets);
    /// name is the file named in errors.
    TMXParser(std::string baseDir, std::string name, float contentScaleFactor);

    /// The map, or null with getError() set. Logs nothing.
    RefPtr<TMXTiledMap> parse(std::string_view xml);
    /// The same, parsing the text where it lies (it is overwritten; the map keeps nothing of it).
    RefPtr<TMXTiledMap> parseInPlace(std::vector<uint8_t>& text);
    const std::string& getError() const { return error; }

private:
    RefPtr<TMXTiledMap> read(const pugi::xml_document& document, const pugi::xml_parse_result& result);
    bool fail(std::string message);
    bool readMap(const pugi::xml_node& node);
    bool readTileset(const pugi::xml_node& node);
    bool readTilesetBody(const pugi::xml_node& node, TMXTileset& tileset, const std::string& where,
                         std::vector<std::pair<uint32_t, PropertyMap>>& tileProperties);
    bool readLayers(const pugi::xml_node& parent, const Vec2& offset, int depth);
    bool readTileLayer(const pugi::xml_node& node, const Vec2& offset);
    bool readObjectGroup(const pugi::xml_node& node, const Vec2& offset);
    bool readObject(const pugi::xml_node& node, const TMXObjectGroup& group, PropertyList& objects);
    bool readProperties(const pugi::xml_node& owner, PropertyMap& out, const std::string& where);
    /// `where` names the owner in an error; it is only called when there is one.
    bool readProperties(const pugi::xml_node& owner, PropertyMap& out, const std::function<std::string()>& where);
    bool buildTileProperties();

    std::string baseDir;
    std::string name;
    float contentScaleFactor;
    std::string error;
    RefPtr<TMXTiledMap> map;
    size_t totalTiles = 0;
    // tile properties by tile set, local id; turned into global ids once every set is read
    std::vector<std::pair<uint32_t, std::vector<std::pair<uint32_t, PropertyMap>>>> pendingTileProperties;
};

}  // namespace kb
