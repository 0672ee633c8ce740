/*
 * Builds a TMXTiledMap from TMX text with pugixml, rejecting what it cannot represent instead of
 * guessing. parse and parseInPlace load the document and hand it to read, which creates the map
 * and calls readMap; that reads the size, the tile sets and then the tree of layers. The map under
 * construction, the first error, the running tile total and the tile properties still to be placed
 * are parser members shared by these steps. Each step returns false on failure, which ends the
 * whole read. Tile properties get their global ids last, when every tile set is known and sorted.
 */
#include "tilemap/TMXParser.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "tilemap/TMXLayerData.h"
#include "tilemap/TMXTiledMap.h"

namespace kb {

namespace {

// readLayers calls itself for each nested group, so this bounds the stack a file can use. The map
// itself is depth 0, so 64 nested groups pass and a 65th fails.
constexpr int kMaxGroupDepth = 64;

// Accepts only a whole number filling the entire text: "12px", " 12" and "" fail. from_chars does
// not take a leading '+', so that is skipped by hand.
bool parseInt(std::string_view text, long long& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto result = std::from_chars(begin, end, out);
    return result.ec == std::errc() && result.ptr == end && begin != end;
}

// The same strict rule for floats. from_chars also reads "inf" and "nan", hence the isfinite test,
// and it ignores the locale, so the decimal sign is always a point.
bool parseFloat(std::string_view text, float& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto result = std::from_chars(begin, end, out);
    return result.ec == std::errc() && result.ptr == end && begin != end && std::isfinite(out);
}

// Names an element for an error message, as in <layer> "ground", or just <tile> when it has no
// name attribute.
std::string describe(const pugi::xml_node& node) {
    std::string what = std::string("<") + node.name() + ">";
    if (const char* name = node.attribute("name").value(); *name) what += formatString(" \"%s\"", name);
    return what;
}

}  // namespace

// A scale that is zero, negative, infinite or NaN becomes 1, because readObject divides by it.
TMXParser::TMXParser(std::string dir, std::string mapName, float scale)
    : baseDir(std::move(dir)),
      name(std::move(mapName)),
      contentScaleFactor(scale > 0 && std::isfinite(scale) ? scale : 1.0f) {}

// Keeps the first message, which is closest to the cause, and returns false so that callers can
// write "return fail(...)".
bool TMXParser::fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
}

// Attribute readers: a missing attribute takes the default (or fails when required); one that
// is present must hold a clean number, so that a typo in a level never reads as 0.
namespace {

// Writes through a pointer to the parser's own error string and keeps the same rule that the first
// message stays.
struct AttributeReader {
    std::string* error;

    // Gives messages such as: <map> has a bad "width" = "12px".
    bool fail(const pugi::xml_node& node, const char* name, const char* what, const char* value) {
        if (error->empty())
            *error = formatString("%s has %s \"%s\" = \"%s\"", describe(node).c_str(), what, name, value);
        return false;
    }

    bool integer(const pugi::xml_node& node, const char* name, long long lo, long long hi, long long fallback,
                 bool required, long long& out) {
        return integer(node, node.attribute(name), name, lo, hi, fallback, required, out);
    }
    /// The same for an attribute already found (null when the node has none of that name).
    bool integer(const pugi::xml_node& node, const pugi::xml_attribute& attribute, const char* name, long long lo,
                 long long hi, long long fallback, bool required, long long& out) {
        if (!attribute) {
            if (required) {
                if (error->empty()) *error = formatString("%s has no \"%s\"", describe(node).c_str(), name);
                return false;
            }
            // The fallback is stored without a range check, so callers must pass one they can
            // handle.
            out = fallback;
            return true;
        }
        // On failure out may already hold the rejected number, so callers must not use it after
        // false.
        if (!parseInt(attribute.value(), out)) return fail(node, name, "a bad", attribute.value());
        if (out < lo || out > hi) return fail(node, name, "an out-of-range", attribute.value());
        return true;
    }

    bool number(const pugi::xml_node& node, const char* name, float fallback, float& out) {
        return number(node, node.attribute(name), name, fallback, out);
    }
    bool number(const pugi::xml_node& node, const pugi::xml_attribute& attribute, const char* name, float fallback,
                float& out) {
        if (!attribute) {
            out = fallback;
            return true;
        }
        if (!parseFloat(attribute.value(), out)) return fail(node, name, "a bad", attribute.value());
        return true;
    }
};

}  // namespace

// pugixml works on its own copy here, so the caller's text stays unchanged.
RefPtr<TMXTiledMap> TMXParser::parse(std::string_view xml) {
    pugi::xml_document document;
    return read(document, document.load_buffer(xml.data(), xml.size()));
}

// pugixml parses inside the buffer and overwrites parts of it, which saves the copy but means the
// text must not be used as XML again. The buffer has to outlive the document, which ends with this
// call.
RefPtr<TMXTiledMap> TMXParser::parseInPlace(std::vector<uint8_t>& text) {
    pugi::xml_document document;
    return read(document, document.load_buffer_inplace(text.data(), text.size()));
}

// Shared by both entry points. A null result means failure, with the reason in error.
RefPtr<TMXTiledMap> TMXParser::read(const pugi::xml_document& document, const pugi::xml_parse_result& result) {
    map = RefPtr<TMXTiledMap>(new TMXTiledMap());
    map->release();  // the RefPtr holds the only reference
    map->fileName = name;
    map->contentScaleFactor = contentScaleFactor;

    if (!result) {
        fail(formatString("bad XML at offset %td (%s)", result.offset, result.description()));
        return nullptr;
    }
    pugi::xml_node root = document.child("map");
    if (!root) {
        fail("not a TMX map (no <map> element)");
        return nullptr;
    }
    if (!readMap(root)) return nullptr;
    // map is a member, so without the move the return would copy the reference and leave the
    // parser holding one too.
    return std::move(map);
}

// The order matters: the size must be in the map before readLayers, since layers are checked
// against it and objects are flipped with it, and the tile sets must be sorted before
// buildTileProperties.
bool TMXParser::readMap(const pugi::xml_node& node) {
    // A map without the attribute counts as orthogonal.
    std::string orientation = node.attribute("orientation").as_string("orthogonal");
    if (orientation != "orthogonal")
        return fail(formatString("orientation \"%s\" is not supported, only \"orthogonal\"", orientation.c_str()));
    if (node.attribute("infinite").as_int(0) != 0)
        return fail("infinite maps are not supported; turn off \"Infinite\" in the map's properties");

    AttributeReader read{&error};
    long long width, height, tileWidth, tileHeight;
    if (!read.integer(node, "width", 1, kMaxMapSide, 0, true, width) ||
        !read.integer(node, "height", 1, kMaxMapSide, 0, true, height) ||
        !read.integer(node, "tilewidth", 1, kMaxMapSide, 0, true, tileWidth) ||
        !read.integer(node, "tileheight", 1, kMaxMapSide, 0, true, tileHeight))
        return false;
    // Limiting each side is not enough, since two allowed sides can still multiply to more tiles
    // than a layer may hold.
    if (static_cast<size_t>(width) * static_cast<size_t>(height) > kMaxLayerTiles)
        return fail(formatString("map of %lld × %lld tiles is larger than the %zu tiles allowed", width, height,
                                 kMaxLayerTiles));
    map->width = static_cast<int>(width);
    map->height = static_cast<int>(height);
    map->tileWidth = static_cast<int>(tileWidth);
    map->tileHeight = static_cast<int>(tileHeight);
    if (!readProperties(node, map->properties, "<map>")) return false;

    for (pugi::xml_node child : node.children("tileset"))
        if (!readTileset(child)) return false;
    // Layers at the top level start with a zero offset; groups add theirs on the way down.
    if (!readLayers(node, Vec2(), 0)) return false;

    // The file may list its sets in any order. Sorting by first id makes equal starts neighbours,
    // so the loop below finds them by comparing adjacent pairs, and it gives buildTileProperties
    // the order its search needs.
    auto& tilesets = map->tilesets;
    std::stable_sort(tilesets.begin(), tilesets.end(),
                     [](const TMXTileset& a, const TMXTileset& b) { return a.getFirstGID() < b.getFirstGID(); });
    for (size_t i = 1; i < tilesets.size(); ++i)
        if (tilesets[i].getFirstGID() == tilesets[i - 1].getFirstGID())
            return fail(formatString("two tile sets start at global id %u", tilesets[i].getFirstGID()));
    return buildTileProperties();
}

// Reads one tileset element, whose contents are either inline or in the file named by its source
// attribute. The first global id comes from the map's element in both cases, because it depends on
// the map and not on the set.
bool TMXParser::readTileset(const pugi::xml_node& node) {
    AttributeReader read{&error};
    long long firstGID;
    // The upper limit keeps a set's start clear of the flip bits.
    if (!read.integer(node, "firstgid", 1, TMX_GID_MASK, 0, true, firstGID)) return false;
    TMXTileset tileset;
    tileset.firstGid = static_cast<uint32_t>(firstGID);
    std::vector<std::pair<uint32_t, PropertyMap>> tileProperties;

    if (pugi::xml_attribute source = node.attribute("source")) {
        std::string sourceName = source.value();
        if (baseDir.empty())
            return fail(formatString("tile set \"%s\" is missing: a map read from memory has no folder to find it in",
                                     sourceName.c_str()));
        // Tiled writes the name relative to the map ("../sets/world1.tsx").
        std::string path =
            std::filesystem::path(FileUtils::isAbsolutePath(sourceName) ? sourceName
                                                                        : FileUtils::joinPath(baseDir, sourceName))
                .lexically_normal()
                .string();
        // With an error_code the filesystem calls report trouble through ec instead of throwing,
        // so it can become an ordinary parse error.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            return fail(formatString("tile set \"%s\" is missing", path.c_str()));
        // The size is checked before the buffer is allocated, so an oversized file is refused
        // without reading it into memory.
        auto size = std::filesystem::file_size(path, ec);
        if (ec || size > kMaxTilesetFileBytes)
            return fail(formatString("tile set \"%s\" cannot be read", path.c_str()));
        std::ifstream in(path, std::ios::binary);
        std::string text(static_cast<size_t>(size), '\0');
        // A file that has become shorter since its size was taken fails here, because read then
        // cannot deliver the full count.
        if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
            return fail(formatString("tile set \"%s\" cannot be read", path.c_str()));

        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
        if (!result)
            return fail(formatString("tile set \"%s\": bad XML at offset %td (%s)", path.c_str(), result.offset,
                                     result.description()));
        pugi::xml_node root = document.child("tileset");
        if (!root) return fail(formatString("tile set \"%s\" has no <tileset> element", path.c_str()));
        tileset.sourceFile = path;
        // Serves both as the label for tile properties and as a prefix test. A property fault
        // already begins with it, as in: tile set "a.tsx" tile 5: property ... An attribute fault
        // such as <tile> has no "id" does not, so it gets the label put in front.
        std::string where = formatString("tile set \"%s\"", path.c_str());
        if (!readTilesetBody(root, tileset, where, tileProperties)) {
            // Faults inside the external file name that file, not only the map.
            if (error.rfind(where, 0) != 0) error = where + ": " + error;
            return false;
        }
    } else if (!readTilesetBody(node, tileset, "<tileset>", tileProperties)) {
        return false;
    }
    // Held back because the range of ids a set may use ends where the next set starts, and later
    // tilesets in the file can still change that.
    pendingTileProperties.emplace_back(tileset.firstGid, std::move(tileProperties));
    map->tilesets.push_back(std::move(tileset));
    return true;
}

// Fills the set from a tileset element, whether it stands in the map or in its own file. Tile
// properties are returned under local ids, counted from 0 within the set, since placing them needs
// the other sets.
bool TMXParser::readTilesetBody(const pugi::xml_node& node, TMXTileset& tileset, const std::string& where,
                                std::vector<std::pair<uint32_t, PropertyMap>>& tileProperties) {
    AttributeReader read{&error};
    long long tileWidth, tileHeight, tileCount, columns, spacing, margin;
    // None of these is required; one that is absent reads as 0.
    if (!read.integer(node, "tilewidth", 0, kMaxMapSide, 0, false, tileWidth) ||
        !read.integer(node, "tileheight", 0, kMaxMapSide, 0, false, tileHeight) ||
        !read.integer(node, "tilecount", 0, kMaxLocalTileID, 0, false, tileCount) ||
        !read.integer(node, "columns", 0, kMaxLocalTileID, 0, false, columns) ||
        !read.integer(node, "spacing", 0, kMaxMapSide, 0, false, spacing) ||
        !read.integer(node, "margin", 0, kMaxMapSide, 0, false, margin))
        return false;
    tileset.name = node.attribute("name").value();
    tileset.tileWidth = static_cast<int>(tileWidth);
    tileset.tileHeight = static_cast<int>(tileHeight);
    tileset.tileCount = static_cast<int>(tileCount);
    tileset.columns = static_cast<int>(columns);
    tileset.spacing = static_cast<int>(spacing);
    tileset.margin = static_cast<int>(margin);
    // Looking up a child or attribute that does not exist gives an empty pugixml handle whose
    // value is "", so a set without an image gets an empty source.
    tileset.imageSource = node.child("image").attribute("source").value();

    for (pugi::xml_node tile : node.children("tile")) {
        long long id;
        // Local ids start at 0, so the largest one is one below the limit on the count.
        if (!read.integer(tile, "id", 0, kMaxLocalTileID - 1, 0, true, id)) return false;
        // The id is still checked above, but a tile without properties has nothing to store.
        if (!tile.child("properties")) continue;
        PropertyMap properties;
        // The label is passed as a function, so its text is built only if a property is faulty.
        if (!readProperties(tile, properties, [&] { return formatString("%s tile %lld", where.c_str(), id); }))
            return false;
        tileProperties.emplace_back(static_cast<uint32_t>(id), std::move(properties));
    }
    return true;
}

// With sets starting at 1 and 101, local tile 99 of the first becomes global id 100 and is kept,
// while local tile 100 would be 101, which belongs to the second set, and is dropped.
bool TMXParser::buildTileProperties() {
    // A global id belongs to the set with the largest first id not above it, so a set's tiles
    // stop where the next set starts.
    std::vector<uint32_t> starts;
    // Ascending because readMap has sorted the tile sets. The pending list is still in file order,
    // so each of its sets is found by its first id and not by position.
    for (const auto& tileset : map->tilesets) starts.push_back(tileset.getFirstGID());
    for (auto& [firstGID, tiles] : pendingTileProperties) {
        auto next = std::upper_bound(starts.begin(), starts.end(), firstGID);
        // upper_bound gives the first start above this set's own, which is the next set. The last
        // set runs to the end of the id range, 0x0FFFFFFF, so its limit is 0x10000000.
        uint64_t limit = next == starts.end() ? uint64_t(TMX_GID_MASK) + 1 : *next;
        for (auto& [id, properties] : tiles) {
            // Added in 64 bits so that a large start plus a large local id cannot wrap round to a
            // small id.
            uint64_t gid = uint64_t(firstGID) + id;
            // If a set lists the same tile twice, the later properties replace the earlier ones.
            if (gid < limit) map->tileProperties.insert_or_assign(static_cast<uint32_t>(gid), std::move(properties));
        }
    }
    pendingTileProperties.clear();
    return true;
}

// Walks the children in document order and flattens the tree: layers inside groups go into the
// same lists as those at the top, keeping their order. offset is the sum of the enclosing groups'
// offsets. Elements of other kinds are passed over.
bool TMXParser::readLayers(const pugi::xml_node& parent, const Vec2& offset, int depth) {
    if (depth > kMaxGroupDepth) return fail(formatString("group layers are nested deeper than %d", kMaxGroupDepth));
    for (pugi::xml_node child : parent.children()) {
        std::string_view kind = child.name();
        if (kind == "layer") {
            if (!readTileLayer(child, offset)) return false;
        } else if (kind == "objectgroup") {
            if (!readObjectGroup(child, offset)) return false;
        } else if (kind == "group") {
            AttributeReader read{&error};
            Vec2 own;
            if (!read.number(child, "offsetx", 0, own.x) || !read.number(child, "offsety", 0, own.y)) return false;
            // The group's own offset goes only to its children; siblings after it still use the
            // offset passed in.
            if (!readLayers(child, offset + own, depth + 1)) return false;
        }
    }
    return true;
}

// Builds the layer in a local object and adds it to the map only when its properties and tiles
// have all been read.
bool TMXParser::readTileLayer(const pugi::xml_node& node, const Vec2& offset) {
    AttributeReader read{&error};
    TMXLayer layer;
    layer.name = node.attribute("name").value();
    long long id, width, height;
    float opacity;
    Vec2 own;
    // A layer that does not state its size takes the map's, and so passes the comparison below.
    if (!read.integer(node, "id", 0, 0x7FFFFFFF, 0, false, id) ||
        !read.integer(node, "width", 1, kMaxMapSide, map->width, false, width) ||
        !read.integer(node, "height", 1, kMaxMapSide, map->height, false, height) ||
        !read.number(node, "opacity", 1, opacity) || !read.number(node, "offsetx", 0, own.x) ||
        !read.number(node, "offsety", 0, own.y))
        return false;
    // A finite map's layers all cover the map; anything else is a damaged file, and accepting it
    // would leave parts of the map that no layer answers for.
    if (width != map->width || height != map->height)
        return fail(formatString("layer \"%s\" is %lld × %lld tiles, the map %d × %d", layer.name.c_str(), width,
                                 height, map->width, map->height));
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Summed over all layers and tested before any tile is decoded, because a small compressed
    // file can unpack into many large layers that are each within the limit.
    totalTiles += count;
    if (totalTiles > kMaxTotalTiles)
        return fail(formatString("the layers hold more than the %zu tiles allowed in all", kMaxTotalTiles));
    layer.id = static_cast<int>(id);
    layer.width = static_cast<int>(width);
    layer.height = static_cast<int>(height);
    layer.opacity = opacity;
    layer.offset = offset + own;
    // A layer is visible unless the attribute says 0.
    layer.visible = node.attribute("visible").as_int(1) != 0;
    if (!readProperties(node, layer.properties, formatString("layer \"%s\"", layer.name.c_str()))) return false;

    pugi::xml_node data = node.child("data");
    if (!data) return fail(formatString("layer \"%s\" has no <data>", layer.name.c_str()));
    // Chunks hold scattered pieces of a grid, which neither the element reader nor the text
    // decoders below can place.
    if (data.child("chunk"))
        return fail(formatString("layer \"%s\" is stored in chunks, which only infinite maps use", layer.name.c_str()));

    // An absent attribute gives "", which selects the form with one element per tile.
    std::string_view encoding = data.attribute("encoding").value();
    if (encoding.empty()) {
        // One <tile> element per cell; a tile without a gid is empty.
        layer.gids.reserve(count);
        for (pugi::xml_node tile : data.children("tile")) {
            // Tested before the push, so the vector never grows beyond the layer's size.
            if (layer.gids.size() == count)
                return fail(formatString("layer \"%s\": XML data holds more than the %zu tiles of the layer",
                                         layer.name.c_str(), count));
            long long gid;
            // The full 32 bits are allowed because the top ones carry the flips: 0x80000001 is
            // tile 1 mirrored. They are stored as they are and split in getTileGIDAt.
            if (!read.integer(tile, "gid", 0, 0xFFFFFFFFll, 0, false, gid)) return false;
            layer.gids.push_back(static_cast<uint32_t>(gid));
        }
        if (layer.gids.size() != count)
            return fail(formatString("layer \"%s\": XML data holds %zu tiles, the layer needs %zu", layer.name.c_str(),
                                     layer.gids.size(), count));
    } else {
        // The decoder knows nothing of layers, so its reason is caught separately and the layer's
        // name is put in front.
        std::string reason;
        if (!tmx::decodeLayerData(encoding, data.attribute("compression").value(), data.text().get(), count, layer.gids,
                                  reason))
            return fail(formatString("layer \"%s\": %s", layer.name.c_str(), reason.c_str()));
    }
    map->layers.push_back(std::move(layer));
    return true;
}

// Reads a group's own offset and properties, then its objects. The offset must be set before the
// loop, because readObject adds it to each position.
bool TMXParser::readObjectGroup(const pugi::xml_node& node, const Vec2& offset) {
    AttributeReader read{&error};
    TMXObjectGroup group;
    group.name = node.attribute("name").value();
    Vec2 own;
    if (!read.number(node, "offsetx", 0, own.x) || !read.number(node, "offsety", 0, own.y)) return false;
    group.offset = offset + own;
    if (!readProperties(node, group.properties, formatString("object group \"%s\"", group.name.c_str()))) return false;
    for (pugi::xml_node object : node.children("object"))
        if (!readObject(object, group, group.objects)) return false;
    map->objectGroups.push_back(std::move(group));
    return true;
}

namespace {

/// The attributes and children an object is read from, found in one pass over each (the first of
/// a name counts, as a lookup by name would find it).
struct ObjectParts {
    // All handles start out null, which is how the readers below recognise an absent attribute or
    // child.
    pugi::xml_attribute id, gid, x, y, width, height, rotation, templateName, name, type, className;
    pugi::xml_node ellipse, point, polygon, polyline;

    explicit ObjectParts(const pugi::xml_node& node) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view n = a.name();
            pugi::xml_attribute* slot = n == "id"         ? &id
                                        : n == "gid"      ? &gid
                                        : n == "x"        ? &x
                                        : n == "y"        ? &y
                                        : n == "width"    ? &width
                                        : n == "height"   ? &height
                                        : n == "rotation" ? &rotation
                                        : n == "template" ? &templateName
                                        : n == "name"     ? &name
                                        : n == "type"     ? &type
                                        : n == "class"    ? &className
                                                          : nullptr;
            // A slot already filled is left alone, which keeps the first of a repeated name.
            if (slot && !*slot) *slot = a;
        }
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            const std::string_view n = child.name();
            pugi::xml_node* slot = n == "ellipse"    ? &ellipse
                                   : n == "point"    ? &point
                                   : n == "polygon"  ? &polygon
                                   : n == "polyline" ? &polyline
                                                     : nullptr;
            if (slot && !*slot) *slot = child;
        }
    }
};

/// The keys every object's map holds, in the map's order, with null values: a copy is made
/// without a comparison of keys.
const PropertyMap& objectKeys() {
    // Built once, on the first call, and shared by all later ones. The keys are listed in sorted
    // order, the order in which the map iterates.
    static const PropertyMap keys = [] {
        PropertyMap map;
        for (const char* key : {"height", "id", "name", "rotation", "type", "width", "x", "y"})
            map.emplace(key, PropertyValue());
        return map;
    }();
    return keys;
}

}  // namespace

// Turns one object element into a key/value map: custom properties first, then the fixed keys over
// them, then the keys that depend on its shape. The map joins the list only once everything has
// been read.
bool TMXParser::readObject(const pugi::xml_node& node, const TMXObjectGroup& group, PropertyList& objects) {
    AttributeReader read{&error};
    const ObjectParts parts(node);
    long long id, gid;
    float x, y, width, height, rotation;
    // gid may use all 32 bits for its flips, while id must fit an int because it is stored as one.
    if (!read.integer(node, parts.id, "id", 0, 0x7FFFFFFF, 0, false, id) ||
        !read.integer(node, parts.gid, "gid", 0, 0xFFFFFFFFll, 0, false, gid) ||
        !read.number(node, parts.x, "x", 0, x) || !read.number(node, parts.y, "y", 0, y) ||
        !read.number(node, parts.width, "width", 0, width) || !read.number(node, parts.height, "height", 0, height) ||
        !read.number(node, parts.rotation, "rotation", 0, rotation))
        return false;
    // Called only when an error is reported, so ordinary objects cost no formatting.
    auto where = [&] { return formatString("object %lld of group \"%s\"", id, group.name.c_str()); };
    // An object made from a template leaves attributes it shares with the template to another
    // file, so reading it alone would put defaults in their place.
    if (parts.templateName) return fail(where() + " uses a template; save the map with templates detached");

    PropertyMap object;
    if (!readProperties(node, object, where)) return false;

    const float scale = contentScaleFactor;
    const Vec2 offset = group.offset;
    // Needed to turn y upward. With a map 320 pixels high, scale 2 and no offset, an object at y
    // 64 with height 32 has its bottom at 96 and gets (320 - 96) / 2 = 112. A tile object at the
    // same y has its bottom at 64 and gets 128.
    const float mapHeight = static_cast<float>(map->height) * static_cast<float>(map->tileHeight);
    // The file measures y downward to the object's top edge, except for tile objects, whose y
    // is already their bottom edge.
    const float bottom = y + offset.y + (gid != 0 ? 0.0f : height);
    // The values are matched to objectKeys by position alone, so they must stay in the sorted
    // order of the keys: height, id, name, rotation, type, width, x, y. A key added in one place
    // must be added at the same position in the other. For "type", a type attribute wins over
    // class if it is present, even when empty.
    PropertyValue common[] = {
        height / scale,
        static_cast<int>(id),
        std::string(parts.name.value()),
        rotation,
        std::string(parts.type ? parts.type.value() : parts.className.value()),
        width / scale,
        (x + offset.x) / scale,
        (mapHeight - bottom) / scale,
    };
    if (object.empty()) {
        // Most objects have no properties of their own: their keys are copied in place, in order.
        object = objectKeys();
        // After the copy the map holds exactly these keys, so the iterator walks it in step with
        // common and no key has to be looked up.
        auto at = object.begin();
        for (PropertyValue& value : common) (at++)->second = std::move(value);
    } else {
        // The keys win over a custom property of the same name.
        auto key = objectKeys().begin();
        // insert_or_assign replaces a custom property's value and type together, so a text
        // property called "x" still ends up as a float.
        for (PropertyValue& value : common) object.insert_or_assign((key++)->first, std::move(value));
    }
    auto set = [&object](const char* key, PropertyValue value) { object.insert_or_assign(key, std::move(value)); };
    if (parts.ellipse) set("ellipse", true);
    // Without the flip bits the id has at most 28 bits, so it fits an int.
    if (gid != 0) set("gid", static_cast<int>(static_cast<uint32_t>(gid) & TMX_GID_MASK));
    if (parts.point) set("point", true);
    for (const char* shape : {"polygon", "polyline"}) {
        // The fifth letter tells the two names apart: 'g' in "polygon", 'l' in "polyline".
        const pugi::xml_node points = shape[4] == 'g' ? parts.polygon : parts.polyline;
        if (!points) continue;
        PropertyList list;
        std::string_view text = points.attribute("points").value();
        // The text is split at whitespace and each piece at its comma: "0,0 16,-8" gives the
        // points (0, 0) and (16, -8). In "0, 0" the first piece is "0," with nothing after the
        // comma, so it is refused. Empty text gives an empty list, and the key is still set.
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r')) ++i;
            if (i == text.size()) break;
            size_t end = text.find_first_of(" \n\t\r", i);
            if (end == std::string_view::npos) end = text.size();
            std::string_view pair = text.substr(i, end - i);
            size_t comma = pair.find(',');
            float px, py;
            if (comma == std::string_view::npos || !parseFloat(pair.substr(0, comma), px) ||
                !parseFloat(pair.substr(comma + 1), py))
                return fail(formatString("%s has a bad %s point \"%.*s\"", where().c_str(), shape,
                                         static_cast<int>(pair.size()), pair.data()));
            PropertyMap point;
            // "x" sorts before "y", so the end is the right place for both inserts.
            point.emplace_hint(point.end(), "x", px);
            point.emplace_hint(point.end(), "y", py);
            list.emplace_back(std::move(point));
            // Continues at the whitespace after the pair, or at the end of the text, which
            // finishes the loop.
            i = end;
        }
        set(shape[4] == 'g' ? "polygonPoints" : "polylinePoints", std::move(list));
    }
    objects.push_back(std::move(object));
    return true;
}

// For owners whose label is already a string. The lambda holds only a reference to it, which is
// enough because it is used only during this call.
bool TMXParser::readProperties(const pugi::xml_node& owner, PropertyMap& out, const std::string& where) {
    return readProperties(owner, out, [&] { return where; });
}

// Adds the owner's custom properties to out, converted by their declared type. An owner without a
// properties element adds none and succeeds, and the last of several properties with one name
// wins. where is called only for error messages.
bool TMXParser::readProperties(const pugi::xml_node& owner, PropertyMap& out,
                               const std::function<std::string()>& where) {
    for (pugi::xml_node property : owner.child("properties").children("property")) {
        std::string propertyName = property.attribute("name").value();
        std::string_view type = property.attribute("type").value();
        // Skipped before the checks below, so a property of this kind cannot fail the map.
        if (type == "class") continue;  // nested structures; nothing here reads them
        // Multi-line strings are written as the element's text instead of a value attribute.
        pugi::xml_attribute valueAttribute = property.attribute("value");
        std::string value = valueAttribute ? valueAttribute.value() : property.text().get();
        if (propertyName.empty()) return fail(where() + " has a property without a name");
        // Object references are stored as the plain int id of the object they point to.
        if (type == "int" || type == "object") {
            long long v;
            // The range is tested only after a successful parse, since v may otherwise be unset.
            if (!parseInt(value, v) || v < -2147483648ll || v > 2147483647ll)
                return fail(formatString("%s: property \"%s\" is not an int: \"%s\"", where().c_str(),
                                         propertyName.c_str(), value.c_str()));
            // The cast picks the int constructor; PropertyValue has none for long long.
            out[propertyName] = static_cast<int>(v);
        } else if (type == "float") {
            float v;
            if (!parseFloat(value, v))
                return fail(formatString("%s: property \"%s\" is not a float: \"%s\"", where().c_str(),
                                         propertyName.c_str(), value.c_str()));
            out[propertyName] = v;
        } else if (type == "bool") {
            // Anything but these four spellings fails here, whereas asBool would quietly read it
            // as false.
            if (value != "true" && value != "false" && value != "1" && value != "0")
                return fail(formatString("%s: property \"%s\" is not a bool: \"%s\"", where().c_str(),
                                         propertyName.c_str(), value.c_str()));
            out[propertyName] = value == "true" || value == "1";
        } else {
            // "string", "color" ("#AARRGGBB"), "file" and any kind a newer editor adds stay text.
            out[propertyName] = std::move(value);
        }
    }
    return true;
}

}  // namespace kb
