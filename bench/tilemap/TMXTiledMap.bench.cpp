// Loading a level-sized map (400 × 24 tiles, three tile layers, two object groups) against
// pugixml and zlib alone reading the same text into the same things (tile properties by id, every
// layer's tile ids, every object with its points), in the two layer formats levels are likely
// saved in. BM_PugixmlParse is the XML parse alone, the floor under both.
//
//   bench-tilemap --benchmark_repetitions=15 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <pugixml.hpp>

#include "PugixmlLevel.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "tilemap/TMXTiledMap.h"

namespace {

// Generates one level as TMX text and times three readers on it: the XML parse alone, a plain
// reader that fills simple structs, and the engine's map loader. The text is built before each
// timed loop, so generating, compressing and encoding it cost nothing in the figures. Tiles,
// properties and objects follow fixed arithmetic patterns, so every run reads the same level. The
// benchmark argument picks how the layer data is written, and the plain reader tells the two forms
// apart by the encoding attribute.
constexpr int kWidth = 400;
constexpr int kHeight = 24;

// Packs three bytes into 24 bits and emits them as four 6-bit digits, highest first. One or two
// leftover bytes are padded with zero bits and '=': the single byte 0x4D gives 19 and 16, so
// "TQ==".
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
    }
    if (bytes.size() - i == 1) {
        uint32_t v = bytes[i] << 16;
        out += std::string{alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8;
        out += std::string{alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// A plausible level: ground along the bottom rows, rocks, bonuses and enemies scattered by a
// fixed pattern, platforms and pits every few screens.
std::vector<uint32_t> layerTiles(int layer) {
    std::vector<uint32_t> gids(kWidth * kHeight, 0);
    for (int c = 0; c < kWidth; ++c)
        for (int r = 0; r < kHeight; ++r) {
            uint32_t& gid = gids[r * kWidth + c];
            // Ground fills the bottom three rows (21 to 23) with ids 1 to 3, and every 37th
            // column, starting with column 0, is left empty as a pit.
            if (layer == 0 && r >= kHeight - 3 && c % 37 != 0) gid = 1 + (c % 3);
            // Platforms three tiles wide repeat every 11 columns in row 16. Odd columns also set
            // the top bit, the horizontal flip flag of TMX, so column 1 holds 0x80000004 and
            // readers need the full unsigned 32 bits.
            if (layer == 0 && r == kHeight - 8 && c % 11 < 3) gid = 4 | (c % 2 ? 0x80000000u : 0);
            if (layer == 1 && r == kHeight - 6 && c % 5 == 0) gid = 10 + (c % 2);
            if (layer == 2 && r == kHeight - 4 && c % 23 == 0) gid = 12 + (c % 5);
        }
    return gids;
}

std::string levelXML(bool compressed) {
    std::string xml = kb::formatString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" "
        "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"%d\" height=\"%d\" tilewidth=\"128\" "
        "tileheight=\"128\" infinite=\"0\">\n <tileset firstgid=\"1\" name=\"world1\" tilewidth=\"128\" "
        "tileheight=\"128\" tilecount=\"20\" columns=\"5\">\n  <image source=\"world1.png\" width=\"640\" "
        "height=\"512\"/>\n",
        kWidth, kHeight);
    const char* kinds[] = {"Ground",    "Ground",      "Ground",   "Rock",         "WeakRock",
                           "Invisible", "StartPoint",  "Complete", "TutorialTile", "Pizza",
                           "Mutagen",   "FlyPoison",   "CrazyDog", "DummyPanda",   "Spike",
                           "FlameRoot", "DragonSpike", "Depth",    "CompleteLine", "Rock"};
    // Tile ids count from 0 while the layers store firstgid + id, so gid 4 is the tile with id 3,
    // a "Rock", and gid 10 is id 9, a "Pizza".
    for (int id = 0; id < 20; ++id)
        xml += kb::formatString(
            "  <tile id=\"%d\">\n   <properties>\n    <property name=\"Amount\" type=\"int\" "
            "value=\"%d\"/>\n    <property name=\"ImageIndex\" value=\"%d\"/>\n    <property "
            "name=\"Interval\" type=\"float\" value=\"1.5\"/>\n    <property name=\"ObjectType\" "
            "value=\"%s\"/>\n   </properties>\n  </tile>\n",
            id, id % 4, id, kinds[id]);
    xml += " </tileset>\n";
    const char* names[] = {"Terrain", "Bonus", "Enemy"};
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<uint32_t> gids = layerTiles(layer);
        xml += kb::formatString(" <layer id=\"%d\" name=\"%s\" width=\"%d\" height=\"%d\">\n", layer + 1, names[layer],
                                kWidth, kHeight);
        if (compressed) {
            std::vector<uint8_t> raw(gids.size() * 4);
            // TMX stores each id as four bytes, lowest first, whatever the machine's own order:
            // 0x80000004 becomes 04 00 00 80.
            for (size_t i = 0; i < gids.size(); ++i)
                for (int b = 0; b < 4; ++b) raw[i * 4 + b] = static_cast<uint8_t>(gids[i] >> (8 * b));
            // compress2 takes the buffer's capacity in size and replaces it with the packed
            // length, so the buffer is cut down afterwards to keep unused bytes out of the base64
            // text.
            uLongf size = compressBound(raw.size());
            std::vector<uint8_t> packed(size);
            compress2(packed.data(), &size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION);
            packed.resize(size);
            xml += "  <data encoding=\"base64\" compression=\"zlib\">\n   " + base64(packed) + "\n  </data>\n";
        } else {
            xml += "  <data encoding=\"csv\">\n";
            for (int r = 0; r < kHeight; ++r) {
                for (int c = 0; c < kWidth; ++c) {
                    xml += std::to_string(gids[r * kWidth + c]);
                    // Commas separate all ids, also across line ends, and only the very last tile
                    // of the layer goes without one.
                    if (r != kHeight - 1 || c != kWidth - 1) xml += ",";
                }
                xml += "\n";
            }
            xml += "</data>\n";
        }
        xml += " </layer>\n";
    }
    // One counter serves both object groups, so ids stay unique: 1 to 60 for the platforms and 61
    // to 80 for the death lines.
    int id = 1;
    xml += " <objectgroup id=\"4\" name=\"Platforms\">\n";
    for (int i = 0; i < 60; ++i) {
        float x = 800.0f * i;
        // Odd objects are plain rectangles and even ones are polylines, so a reader has to handle
        // both shapes.
        if (i % 2)
            xml +=
                kb::formatString("  <object id=\"%d\" x=\"%g\" y=\"2560\" width=\"512\" height=\"128\"/>\n", id++, x);
        else
            xml += kb::formatString(
                "  <object id=\"%d\" x=\"%g\" y=\"2432\">\n   <polyline points=\"0,0 256,-64 "
                "512,-64 640,0\"/>\n  </object>\n",
                id++, x);
    }
    xml += " </objectgroup>\n <objectgroup id=\"5\" name=\"Death\" offsetx=\"0\" offsety=\"8\">\n";
    // The x step is 37 tiles of 128, the same period as the pits: the second line starts at 4736,
    // the left edge of empty column 37.
    for (int i = 0; i < 20; ++i)
        xml += kb::formatString(
            "  <object id=\"%d\" x=\"%d\" y=\"3072\">\n   <polyline points=\"0,0 384,0\"/>\n  "
            "</object>\n",
            id++, 37 * 128 * i);
    xml += " </objectgroup>\n</map>\n";
    return xml;
}

// The document is built and destroyed inside the loop, so allocating and freeing the tree count
// towards the time.
void BM_PugixmlParse(benchmark::State& state) {
    const std::string xml = levelXML(state.range(0) != 0);
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// The bare reader: what a program on pugixml and zlib alone does to get the level's contents.
struct BareObject {
    // Sizes stay 0 for polylines, which carry no width or height, and points stays empty for
    // rectangles.
    float x = 0, y = 0, width = 0, height = 0;
    std::vector<std::pair<float, float>> points;
};

struct BareMap {
    // Keyed by global id (firstgid plus the tile's own id), the numbering used in the layers.
    // Layer ids are kept raw, flip bit included, so that bit must be masked off before a lookup
    // here.
    std::unordered_map<uint32_t, std::vector<std::pair<std::string, std::string>>> tileProperties;
    std::vector<std::vector<uint32_t>> layers;
    std::vector<std::vector<BareObject>> groups;
};

// Appends the decoded bytes to out, stopping at the first '=' or the end of the text. Bits gather
// in an accumulator and a byte leaves as soon as eight are waiting: "TQ==" supplies 12 bits, gives
// 0x4D and drops the four padding bits.
bool decodeBase64(const char* text, std::vector<uint8_t>& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    uint32_t bits = 0;
    int count = 0;
    for (const char* p = text; *p && *p != '='; ++p) {
        const int v = value(*p);
        if (v < 0) continue;  // white space
        bits = bits << 6 | static_cast<uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            // Older bits are never cleared from the accumulator. They lie above the wanted byte,
            // the cast cuts them off, and unsigned shifts let them fall out at the top.
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return true;
}

// Returns false when the XML does not parse or a layer does not decompress. In the second case the
// map keeps what was read up to then, so it should not be used after a failure.
bool readBare(const std::string& xml, BareMap& map) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) return false;
    pugi::xml_node root = document.child("map");
    const int width = root.attribute("width").as_int(), height = root.attribute("height").as_int();
    for (pugi::xml_node tileset : root.children("tileset")) {
        const uint32_t first = tileset.attribute("firstgid").as_uint();
        for (pugi::xml_node tile : tileset.children("tile")) {
            auto& properties = map.tileProperties[first + tile.attribute("id").as_uint()];
            for (pugi::xml_node p : tile.child("properties").children("property"))
                properties.emplace_back(p.attribute("name").value(), p.attribute("value").value());
        }
    }
    for (pugi::xml_node layer : root.children("layer")) {
        // The reference stays valid only until the next layer is appended, which is why each layer
        // is filled completely before the loop moves on.
        std::vector<uint32_t>& gids = map.layers.emplace_back();
        gids.reserve(static_cast<size_t>(width) * height);
        pugi::xml_node data = layer.child("data");
        if (std::string(data.attribute("encoding").value()) == "csv") {
            kbanchor::decodeCsvIds(data.child_value(), gids);
        } else {
            std::vector<uint8_t> packed;
            decodeBase64(data.child_value(), packed);
            std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
            // Holds the capacity going in and the true length coming out. For 400 × 24 tiles that
            // is 38400 bytes, and data that unpacks to more makes uncompress fail.
            uLongf size = raw.size();
            if (uncompress(raw.data(), &size, packed.data(), packed.size()) != Z_OK) return false;
            // The highest byte is widened to unsigned before the shift, because a flipped tile has
            // 0x80 there and shifting that by 24 would not fit a signed int.
            for (size_t i = 0; i + 3 < size; i += 4)
                gids.push_back(raw[i] | raw[i + 1] << 8 | raw[i + 2] << 16 | static_cast<uint32_t>(raw[i + 3]) << 24);
        }
    }
    for (pugi::xml_node group : root.children("objectgroup")) {
        std::vector<BareObject>& objects = map.groups.emplace_back();
        for (pugi::xml_node o : group.children("object")) {
            BareObject& object = objects.emplace_back();
            object.x = o.attribute("x").as_float();
            object.y = o.attribute("y").as_float();
            object.width = o.attribute("width").as_float();
            object.height = o.attribute("height").as_float();
            // Without a polyline pugixml returns an empty string rather than null, so the loop
            // below simply does not run.
            const char* p = o.child("polyline").attribute("points").value();
            // Reads "x,y" pairs parted by spaces: "0,0 256,-64" gives (0, 0) and (256, -64). Text
            // with no number or no comma after x ends the list, and the pairs already read are
            // kept.
            while (*p) {
                char* end = nullptr;
                const float x = std::strtof(p, &end);
                if (end == p || *end != ',') break;
                const float y = std::strtof(end + 1, &end);
                object.points.emplace_back(x, y);
                p = end;
                while (*p == ' ') ++p;
            }
        }
    }
    return true;
}

void BM_PugixmlLevelRead(benchmark::State& state) {
    const std::string xml = levelXML(state.range(0) != 0);
    for (auto _ : state) {
        BareMap map;
        if (!readBare(xml, map)) state.SkipWithError("the bare reader failed");
        // Passing the result on keeps the compiler from dropping the read as unused work.
        benchmark::DoNotOptimize(map.layers.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// The map text goes in directly with an empty second argument, and the loaded result is released
// within each iteration, so its destruction is timed just as the plain reader's is.
void BM_TMXTiledMapLoad(benchmark::State& state) {
    const std::string xml = levelXML(state.range(0) != 0);
    for (auto _ : state) {
        kb::TMXLoadResult result = kb::TMXTiledMap::loadXML(xml, "");
        if (!result) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.map.get());
    }
    // Bytes are those of the whole XML text, so the CSV and base64 rates each refer to their own
    // text length. Compare times, not rates, between the two formats.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

}  // namespace

// Argument: 0 = CSV layers, 1 = base64 zlib layers.
BENCHMARK(BM_PugixmlParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PugixmlLevelRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TMXTiledMapLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
