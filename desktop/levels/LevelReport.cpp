/*
 * Builds a JSON report on level files and returns it as one text. describeLevelFiles owns the
 * document, and the values below it are made with that document's allocator, so the text is
 * written while the document still exists. For each path, describeLevelFile loads the tile map,
 * takes layer and object figures from describeLevel and adds the "map" part from
 * describeMapReading, which reads the same path again for itself. A file that fails to load still
 * gets its entry.
 */
#include "LevelReport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "MapReport.h"
#include "tilemap/TMXTiledMap.h"

namespace kobrisk {

namespace {

using rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// Passing the size and the allocator makes rapidjson copy the bytes, so the value outlives s and
// keeps embedded zero bytes.
Value text(const std::string& s, Allocator& allocator) {
    return Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), allocator);
}

// Starts inside out, minimum at +infinity and maximum at -infinity, so the first add sets both
// ends and empty() holds until then. A single point gives a box of size 0 that is not empty. minX
// must stay declared first, as the other three initialisers read it.
struct Bounds {
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    void add(float x, float y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    bool empty() const { return minX > maxX; }
};

Value describeGroup(const kb::TMXTiledMap& map, const std::string& name, Allocator& allocator) {
    Value out(rapidjson::kObjectType);
    const kb::TMXObjectGroup* group = map.getObjectGroup(name);
    const float scale = map.getContentScaleFactor();
    Bounds bounds;
    int count = 0;
    if (group) {
        for (const auto& value : group->getObjects()) {
            const kb::PropertyMap& object = value.asMap();
            ++count;
            // Back to file pixels; points are raw offsets with y downward.
            const float x = kb::findProperty(object, "x").asFloat() * scale;
            const float y = kb::findProperty(object, "y").asFloat() * scale;
            bounds.add(x, y);
            bounds.add(x + kb::findProperty(object, "width").asFloat() * scale,
                       y + kb::findProperty(object, "height").asFloat() * scale);
            // Each point is an offset from the object's position: with the object at (50, 100), a
            // point (30, 20) lands at (80, 80).
            for (const char* key : {"polylinePoints", "polygonPoints"})
                for (const auto& point : kb::findProperty(object, key).asList())
                    bounds.add(x + kb::findProperty(point.asMap(), "x").asFloat(),
                               y - kb::findProperty(point.asMap(), "y").asFloat());
        }
    }
    out.AddMember("present", group != nullptr, allocator);
    out.AddMember("count", count, allocator);
    // An empty box still holds infinities, which JSON cannot express, so a missing group and a
    // group without objects both get null; "present" tells them apart.
    if (bounds.empty()) {
        out.AddMember("bounds", Value(rapidjson::kNullType), allocator);
    } else {
        Value box(rapidjson::kObjectType);
        box.AddMember("x", bounds.minX, allocator);
        box.AddMember("y", bounds.minY, allocator);
        box.AddMember("width", bounds.maxX - bounds.minX, allocator);
        box.AddMember("height", bounds.maxY - bounds.minY, allocator);
        out.AddMember("bounds", box, allocator);
    }
    return out;
}

}  // namespace

Value describeLevel(const kb::TMXTiledMap& map, Allocator& allocator) {
    Value report(rapidjson::kObjectType);
    report.AddMember("width", map.getWidth(), allocator);
    report.AddMember("height", map.getHeight(), allocator);
    report.AddMember("tileWidth", map.getTileWidth(), allocator);
    report.AddMember("tileHeight", map.getTileHeight(), allocator);

    Value layers(rapidjson::kArrayType);
    for (const auto& layer : map.getLayers()) {
        std::map<std::string, int> kinds;
        int tiles = 0, untyped = 0;
        for (uint32_t raw : layer.getRawTileGIDs()) {
            // In TMX the high bits of a stored tile number carry flip flags, which must go before
            // the number is looked up.
            uint32_t gid = raw & kb::TMX_GID_MASK;
            if (gid == 0) continue;
            ++tiles;
            const kb::PropertyMap* properties = map.getPropertiesForGID(gid);
            // One arm is a temporary, so the whole conditional is one, and the const reference
            // keeps it alive until the end of this pass.
            const kb::PropertyValue& type =
                properties ? kb::findProperty(*properties, "ObjectType") : kb::PropertyValue();
            // Each tile counts in one of the two places, so "tiles" equals "untypedTiles" plus the
            // sum of "objectTypes": 10 tiles with 6 Ground and 1 Rock leave 3 untyped.
            if (type.isNull()) ++untyped;
            else ++kinds[type.asString()];
        }
        Value entry(rapidjson::kObjectType);
        entry.AddMember("name", text(layer.getLayerName(), allocator), allocator);
        entry.AddMember("tiles", tiles, allocator);
        Value counts(rapidjson::kObjectType);
        for (const auto& [kind, n] : kinds) counts.AddMember(text(kind, allocator), Value(n), allocator);
        entry.AddMember("objectTypes", counts, allocator);
        entry.AddMember("untypedTiles", untyped, allocator);
        layers.PushBack(entry, allocator);
    }
    report.AddMember("layers", layers, allocator);

    Value groups(rapidjson::kObjectType);
    for (const char* name : {"Platforms", "Death"})
        groups.AddMember(Value(name, allocator), describeGroup(map, name, allocator), allocator);
    report.AddMember("objectGroups", groups, allocator);
    return report;
}

Value describeLevelFile(const std::string& path, Allocator& allocator, bool* ok) {
    Value report(rapidjson::kObjectType);
    report.AddMember("file", text(path, allocator), allocator);
    kb::TMXLoadResult result = kb::TMXTiledMap::load(path);
    if (ok) *ok = static_cast<bool>(result);
    if (!result) {
        report.AddMember("error", text(result.error, allocator), allocator);
        // The game's own reading of it: an empty map and the one line it logs.
        report.AddMember("map", describeMapReading(path, nullptr, allocator), allocator);
        return report;
    }
    // Built as its own object and copied member by member, so these fields sit beside "file"
    // instead of nested under it.
    Value body = describeLevel(*result.map, allocator);
    // Copied through a const view: its iterators compare without C++20's reversed-operator ambiguity.
    for (const auto& member : std::as_const(body).GetObject())
        report.AddMember(Value(member.name, allocator), Value(member.value, allocator), allocator);
    report.AddMember("map", describeMapReading(path, result.map.get(), allocator), allocator);
    return report;
}

// A failed file is counted without stopping the loop. An empty list gives an empty array and 0
// failures.
std::string describeLevelFiles(const std::vector<std::string>& paths, int* failures) {
    rapidjson::Document document(rapidjson::kArrayType);
    int failed = 0;
    for (const auto& path : paths) {
        bool ok = false;
        document.PushBack(describeLevelFile(path, document.GetAllocator(), &ok), document.GetAllocator());
        if (!ok) ++failed;
    }
    if (failures) *failures = failed;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace kobrisk
