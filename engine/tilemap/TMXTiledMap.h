#pragma once
// A TMX tile map as the Tiled editor saves it: orthogonal, finite, with tile layers in any of the
// editor's encodings, embedded or external (".tsx") tile sets and object groups.
//
// The map is plain data: it is read once, queried, and released; nothing of it is drawn. A file
// that cannot be read gives no map and one error line naming the file and the fault.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "tilemap/PropertyValue.h"
#include "tilemap/TMXLayer.h"
#include "tilemap/TMXObjectGroup.h"
#include "tilemap/TMXTileset.h"

namespace kb {

class TMXTiledMap;

/// A map, or why there is none.
struct TMXLoadResult {
    RefPtr<TMXTiledMap> map;
    /// "<file>: <fault>" when map is null, else "".
    std::string error;
    explicit operator bool() const { return static_cast<bool>(map); }
};

class TMXTiledMap : public Ref {
public:
    // reading
    /// Reads a file found along the search paths (or an absolute path); external tile sets are
    /// looked up beside it. Object positions are divided by contentScaleFactor (see
    /// TMXObjectGroup.h). Autoreleased, or null after one error line.
    static TMXTiledMap* create(const std::string& filename, float contentScaleFactor = 1.0f);
    /// Reads TMX text. External tile sets are resolved against baseDir; with an empty baseDir
    /// they count as missing. `name` stands for the file in the error line.
    static TMXTiledMap* createWithXML(std::string_view xml, const std::string& baseDir, float contentScaleFactor = 1.0f,
                                      const std::string& name = "<memory>");
    /// As create and createWithXML, also handing back the error text (which is logged as well).
    static TMXLoadResult load(const std::string& filename, float contentScaleFactor = 1.0f);
    static TMXLoadResult loadXML(std::string_view xml, const std::string& baseDir, float contentScaleFactor = 1.0f,
                                 const std::string& name = "<memory>");

    // the map
    /// Size in tiles.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    /// Tile size in file pixels.
    int getTileWidth() const { return tileWidth; }
    int getTileHeight() const { return tileHeight; }
    float getContentScaleFactor() const { return contentScaleFactor; }
    const PropertyMap& getProperties() const { return properties; }
    /// The full path (or the name given for text) the map was read from.
    const std::string& getFileName() const { return fileName; }

    // layers, in file order; group layers are flattened
    const std::vector<TMXLayer>& getLayers() const { return layers; }
    /// The first tile layer with that name, or null.
    const TMXLayer* getLayer(const std::string& name) const;

    // tile sets and tile properties
    /// Sorted by first global id.
    const std::vector<TMXTileset>& getTilesets() const { return tilesets; }
    /// The set a global id belongs to (flip bits are ignored), or null for 0 and ids before the
    /// first set.
    const TMXTileset* getTilesetForGID(uint32_t gid) const;
    /// The custom properties its tile set gives a global id (flip bits are ignored), or null
    /// when it has none. Typed: string, int, float or bool; class-typed properties are skipped.
    const PropertyMap* getPropertiesForGID(uint32_t gid) const;

    // object groups, in file order
    const std::vector<TMXObjectGroup>& getObjectGroups() const { return objectGroups; }
    /// The first object group with that name, or null.
    const TMXObjectGroup* getObjectGroup(const std::string& name) const;

private:
    friend class TMXParser;
    TMXTiledMap() = default;

    std::string fileName;
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    float contentScaleFactor = 1.0f;
    PropertyMap properties;
    std::vector<TMXLayer> layers;
    std::vector<TMXTileset> tilesets;
    std::vector<TMXObjectGroup> objectGroups;
    std::unordered_map<uint32_t, PropertyMap> tileProperties;
};

}  // namespace kb
