/*
 * Reads a level file through the game's SimpleMap and turns the resulting state into the "map"
 * part of the report. describeMapReading drives it all: provideFrames fills the sprite frame cache
 * first, because objects built during the load need their frames, then the map is created with its
 * log lines captured, counted, and torn down. The work goes through process-wide state, namely the
 * frame cache, the body creation switch, the log sink and the autorelease pool, so the order of
 * these steps matters and two readings must not overlap.
 */
#include "MapReport.h"

#include <map>
#include <set>
#include <vector>

#include "core/Log.h"
#include "core/Ref.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "render/SpriteFrame.h"
#include "render/SpriteFrameCache.h"
#include "render/Texture2D.h"
#include "tilemap/TMXTiledMap.h"

namespace kobrisk {

namespace {

using rapidjson::Value;
using Allocator = rapidjson::Document::AllocatorType;

// Copies the bytes into the allocator, so report values do not depend on local strings such as the
// captured messages.
Value text(const std::string& s, Allocator& allocator) {
    return Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()), allocator);
}

/// Frames the load-time objects are made from, as plain white stand-ins (the tool has no sprite
/// sheets); the sizes do not matter for counting. Frames already cached are kept.
void provideFrames(const kb::TMXTiledMap* tiles) {
    // These two names are requested for any file, even when tiles is null after a failed read. The
    // set reduces the many cells that share an image to one name.
    std::set<std::string> names = {"BLANK.png", "TRANSPARENT.png"};
    if (tiles) {
        for (const auto& layer : tiles->getLayers())
            for (uint32_t raw : layer.getRawTileGIDs()) {
                const uint32_t gid = raw & kb::TMX_GID_MASK;
                // A gid of 0 is an empty cell and has no properties to look up.
                const kb::PropertyMap* properties = gid ? tiles->getPropertiesForGID(gid) : nullptr;
                if (!properties) continue;
                const std::string image = kb::findProperty(*properties, "ImageIndex").asString();
                if (!image.empty()) names.insert(image);
            }
    }
    auto* cache = kb::SpriteFrameCache::getInstance();
    kb::Texture2D* texture = nullptr;
    for (const std::string& name : names) {
        if (cache->getSpriteFrameByName(name)) continue;
        // The texture is made only when the first missing frame turns up, and all frames added in
        // this call share it. Its 32 * 32 * 4 = 4096 bytes of 255 are opaque white in RGBA. If it
        // cannot be created, the remaining names stay without a frame.
        if (!texture) {
            std::vector<uint8_t> pixels(32 * 32 * 4, 255);
            texture = kb::Texture2D::createWithRGBA(pixels.data(), 32, 32);
            if (!texture) return;
        }
        cache->addSpriteFrame(kb::SpriteFrame::createWithTexture(texture, kb::Rect(0, 0, 32, 32)), name);
    }
}

// Row and column are left out when nothing was found, so a reader of the report cannot take a
// default position for a real cell.
Value cell(const SimpleMap& map, bool found, const kb::Vec2& centre, Allocator& allocator) {
    Value out(rapidjson::kObjectType);
    out.AddMember("found", found, allocator);
    if (found) {
        CELL_COORDINATE c = map.getRelativeCoordinateForLocalPosition(centre);
        out.AddMember("row", c.row, allocator);
        out.AddMember("column", c.column, allocator);
    }
    return out;
}

// Keys come out in the sorted order of the std::map, so equal levels give equal text.
Value counts(const std::map<std::string, int>& byName, Allocator& allocator) {
    Value out(rapidjson::kObjectType);
    for (const auto& [name, n] : byName) out.AddMember(text(name, allocator), Value(n), allocator);
    return out;
}

// The names become keys under "byFixtureType". An unknown number falls under "other", so the
// counts there still add up to the number of platform regions.
const char* fixtureTypeName(int fixtureType) {
    switch (fixtureType) {
        case 0: return "polylineWithoutPoints";
        case 1: return "polyline";
        case 2: return "rectangle";
        case 3: return "typedRectangle";
        default: return "other";
    }
}

}  // namespace

// Returns string literals, so the caller has nothing to free. Kinds without a case of their own
// share the name "Empty" and are therefore counted together.
const char* kindName(int kind) {
    switch (kind) {
        case TYPE_END_POINT: return "Complete";
        case TYPE_START_POINT: return "StartPoint";
        case TYPE_COMPLETE_LINE: return "CompleteLine";
        case TYPE_ROCK: return "Rock";
        case TYPE_WEAK_ROCK: return "WeakRock";
        case TYPE_GROUND: return "Ground";
        case TYPE_TUTORIAL: return "Tutorial";
        case TYPE_DEPTH: return "Depth";
        case TYPE_INVISIBLE: return "Invisible";
        case TYPE_MUTAGEN: return "Mutagen";
        case TYPE_PIZZA: return "Pizza";
        case TYPE_FLY_POISON: return "FlyPoison";
        case TYPE_DUMMY_PANDA: return "DummyPanda";
        case TYPE_DRAGON_SPIKE: return "DragonSpike";
        case TYPE_CRAZY_DOG: return "CrazyDog";
        case TYPE_SPIKE: return "Spike";
        case TYPE_BURN: return "Burn";
        case TYPE_FLAME_ROOT: return "FlameRoot";
        case TYPE_KUNAI: return "Kunai";
        case TYPE_FLAME: return "Flame";
        case TYPE_PLAYER: return "Player";
        default: return "Empty";
    }
}

Value describeMapReading(const std::string& path, const kb::TMXTiledMap* tiles, Allocator& allocator) {
    provideFrames(tiles);
    // Nothing is built with a body here, as in the game before the first touch.
    GameObject::physicBodyCreatable = false;

    std::vector<std::string> messages;
    // The lambda refers to the local messages, so the previous sink must be back in place before
    // this function returns. It is restored right after the load, and lines logged by the counting
    // or the cleanup go there.
    kb::LogSink previous = kb::setLogSink([&messages](kb::LogLevel, const char* tag, const std::string& line) {
        messages.push_back(std::string(tag) + ": " + line);
    });
    kb::RefPtr<SimpleMap> map(SimpleMap::createWithTileMapFile(path));
    kb::setLogSink(previous);

    Value out(rapidjson::kObjectType);
    // A null map and a map that did not load are reported alike: "loaded" is false, and only
    // "messages" follows.
    const bool loaded = map && map->isLoaded();
    out.AddMember("loaded", loaded, allocator);
    if (loaded) {
        out.AddMember("columns", map->getColumnCount(), allocator);
        out.AddMember("rows", map->getRowCount(), allocator);

        std::map<std::string, int> objects;
        int records = 0;
        for (int c = 0; c < map->getColumnCount(); ++c)
            for (int r = 0; r < map->getRowCount(); ++r)
                for (const TILE_MAP_DATA& record : map->getCell(r, c)->objects) {
                    ++objects[kindName(record.type)];
                    ++records;
                }
        // Invisible rocks are already built and kept in a list of their own, so they are added to
        // the kinds but not to "records". With 40 records and 3 such rocks, the kinds sum to 43
        // while "records" stays 40. The test on the next line avoids creating an entry with count
        // 0.
        const int invisible = static_cast<int>(map->getInvisibleRocks().size());
        if (invisible) objects["Invisible"] += invisible;
        out.AddMember("objects", counts(objects, allocator), allocator);
        out.AddMember("records", records, allocator);
        out.AddMember("invisibleRocks", invisible, allocator);
        // Everything built at load: invisible rocks and background tiles.
        out.AddMember("builtAtLoad", map->countLiveObjects(), allocator);

        // A found start is a cell centre, never the origin; a found finish has its 32 × 32 square.
        const kb::Vec2 start = map->getPlayerStartPosition();
        const kb::Rect& finish = map->getLevelCompleteRect();
        out.AddMember("start", cell(*map, start != kb::Vec2::ZERO, start, allocator), allocator);
        // Half of 32 is 16, so a finish square with its origin at (640, 96) is looked up by its
        // centre (656, 112), clear of the borders between cells.
        out.AddMember("finish", cell(*map, finish.size.width > 0, finish.origin + kb::Vec2(16, 16), allocator),
                      allocator);

        std::map<std::string, int> platforms;
        for (const PLATFORM_REGION* region : map->getPlatformRegions())
            ++platforms[fixtureTypeName(region->fixtureType)];
        Value platformOut(rapidjson::kObjectType);
        platformOut.AddMember("count", static_cast<int>(map->getPlatformRegions().size()), allocator);
        platformOut.AddMember("byFixtureType", counts(platforms, allocator), allocator);
        out.AddMember("platforms", platformOut, allocator);

        // Death regions are always polylines; the ones without points never get a body.
        std::map<std::string, int> deaths;
        // Here the name depends on the point count, not on a fixture type number as for platforms.
        for (const DEAD_REGION* region : map->getDeadRegions())
            ++deaths[region->pointCount > 0 ? "polyline" : "polylineWithoutPoints"];
        Value deathOut(rapidjson::kObjectType);
        deathOut.AddMember("count", static_cast<int>(map->getDeadRegions().size()), allocator);
        deathOut.AddMember("byFixtureType", counts(deaths, allocator), allocator);
        out.AddMember("death", deathOut, allocator);
    }
    // Written for failed loads too, where these lines are the only explanation in this part of the
    // report.
    Value log(rapidjson::kArrayType);
    for (const std::string& line : messages) log.PushBack(text(line, allocator), allocator);
    out.AddMember("messages", log, allocator);

    // The map must be cleaned while it is still held, then let go, and the pool cleared last, so
    // that objects from one file do not pile up over a long list. The report holds copies, so
    // nothing in it points into the map.
    if (map) map->cleanMap();  // also resets the score keeper the panda readers counted into
    map.reset();
    kb::AutoreleasePool::getInstance().clear();
    return out;
}

}  // namespace kobrisk
