/*
 * Runs the tile-map reader on fixture files, on maps written inline and on broken input, and
 * checks what comes back. Maps go in through load, loadXML or create; a load result converts to
 * false on failure and then carries an error text, so tests assert it before following its map
 * pointer. The fixtures store one level in several encodings, with the CSV one as the reference.
 * Broken maps are mostly built by smallMap, layer and base64 and go through one parameterized
 * test, which also counts the log lines captured while loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "tilemap/TMXTiledMap.h"

namespace {

using kb::PropertyMap;
using kb::PropertyValue;
using kb::TMXTiledMap;

// The tests also compare this string with the path a tile set reports, so its exact spelling
// matters, not just the file it leads to.
std::string fixture(const std::string& name) { return kbtest::sourceDir() + "/tests/tilemap/fixtures/" + name; }

// A one-line picture of everything the reader delivers, so two maps compare in one assertion.
std::string describe(const TMXTiledMap& map) {
    // Tile properties, layer offsets and tile set source paths are left out of the text, so two
    // maps can describe alike and still differ there. The encoding test compares tile properties
    // separately.
    std::string out =
        kb::formatString("%dx%d %dx%d\n", map.getWidth(), map.getHeight(), map.getTileWidth(), map.getTileHeight());
    for (const auto& layer : map.getLayers()) {
        out += layer.getLayerName() + ":";
        // Raw ids keep the flip bits in the high end of the number, so a decoder that loses a top
        // byte shows up as a different text.
        for (uint32_t gid : layer.getRawTileGIDs()) out += " " + std::to_string(gid);
        out += "\n";
    }
    for (const auto& set : map.getTilesets()) out += set.getName() + "@" + std::to_string(set.getFirstGID()) + "\n";
    for (const auto& group : map.getObjectGroups()) {
        out += group.getGroupName() + ":";
        for (const auto& object : group.getObjects())
            for (const auto& [key, value] : object.asMap()) out += " " + key + "=" + value.asString();
        out += "\n";
    }
    return out;
}

TEST(TMXTiledMapTest, EveryEncodingTheEditorWritesReadsTheSame) {
    // The CSV fixture is plain numbers with no binary decoding or decompression, which makes it
    // the yardstick for the other five.
    auto reference = TMXTiledMap::load(fixture("small-csv.tmx"));
    ASSERT_TRUE(reference) << reference.error;
    for (const char* name : {"small-xml.tmx", "small-base64.tmx", "small-base64-zlib.tmx", "small-base64-gzip.tmx",
                             "small-base64-zstd.tmx"}) {
        // Adds the fixture's name to a failure inside the loop, which would otherwise not tell
        // which encoding went wrong.
        SCOPED_TRACE(name);
        auto map = TMXTiledMap::load(fixture(name));
        ASSERT_TRUE(map) << map.error;
        EXPECT_EQ(describe(*map.map), describe(*reference.map));
        // The range spans both tile sets: ids 1 to 5 fall in "terrain" and 6 onwards in the
        // external "enemies".
        for (uint32_t gid = 1; gid <= 12; ++gid) {
            const PropertyMap* a = map.map->getPropertiesForGID(gid);
            const PropertyMap* b = reference.map->getPropertiesForGID(gid);
            // Both lookups must agree on whether the tile has properties at all. This has to stop
            // the test on a mismatch, because b is dereferenced below after only a is checked.
            ASSERT_EQ(a == nullptr, b == nullptr) << gid;
            if (a) {
                EXPECT_EQ(*a, *b) << gid;
            }
        }
    }
}

TEST(TMXTiledMapTest, TilesAreAddressedByColumnAndRowFromTheTopWithFlipBitsMasked) {
    auto result = TMXTiledMap::load(fixture("small-base64-zlib.tmx"));
    ASSERT_TRUE(result) << result.error;
    const TMXTiledMap& map = *result.map;
    EXPECT_EQ(map.getWidth(), 8);
    EXPECT_EQ(map.getHeight(), 5);
    EXPECT_EQ(map.getTileWidth(), 128);
    const kb::TMXLayer* terrain = map.getLayer("Terrain");
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(map.getLayer("Bonus"), nullptr);

    // Rows count down from 0 at the top, so in a map 5 rows high row 4 is the bottom one, filled
    // with gid 1.
    for (int column = 0; column < 8; ++column) EXPECT_EQ(terrain->getTileGIDAt(column, 4), 1u);
    // Starts as a value that none of the checks below expect, so a call that leaves the flags
    // unwritten fails. The same variable is reused, and the unflipped tile at (6, 2) must
    // therefore reset it to 0.
    uint32_t flags = 1;
    EXPECT_EQ(terrain->getTileGIDAt(2, 3, &flags), 2u);
    EXPECT_EQ(flags, kb::TMX_FLIPPED_HORIZONTALLY);
    EXPECT_EQ(terrain->getTileGIDAt(5, 3, &flags), 2u);
    EXPECT_EQ(flags, kb::TMX_FLIPPED_VERTICALLY | kb::TMX_FLIPPED_DIAGONALLY);
    EXPECT_EQ(terrain->getTileGIDAt(6, 2, &flags), 3u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(terrain->getTileGIDAt(0, 0), 0u);
    // Outside the layer reads as empty rather than as a neighbouring row.
    EXPECT_EQ(terrain->getTileGIDAt(8, 3), 0u);
    // With plain row * width + column arithmetic, (8, 3) would be index 32, the first ground tile
    // of row 4, and (-1, 4) would be index 31, the end of row 3. Both columns have to be checked
    // before the index is formed.
    EXPECT_EQ(terrain->getTileGIDAt(-1, 4), 0u);
    // Row 5 would start at index 40, one past the end of the 8 * 5 = 40 tiles.
    EXPECT_EQ(terrain->getTileGIDAt(0, 5), 0u);

    // A flipped tile keeps the properties of its id.
    const kb::TMXLayer* enemy = map.getLayer("Enemy");
    ASSERT_NE(enemy, nullptr);
    // Index 3 * 8 + 4 = 28 is column 4 of row 3. The raw list is read here because getTileGIDAt
    // would strip the flip bits this check needs.
    uint32_t dog = enemy->getRawTileGIDs()[3 * 8 + 4];
    // Makes sure the fixture's tile really is flipped; without that the property lookup below
    // would prove nothing about masking.
    EXPECT_NE(dog & kb::TMX_FLIP_MASK, 0u);
    ASSERT_NE(map.getPropertiesForGID(dog), nullptr);
    EXPECT_EQ(kb::findProperty(*map.getPropertiesForGID(dog), "ObjectType").asString(), "CrazyDog");
}

TEST(TMXTiledMapTest, TilePropertiesKeepTheirTypesAndSkipClassValues) {
    auto result = TMXTiledMap::load(fixture("small-csv.tmx"));
    ASSERT_TRUE(result) << result.error;
    const TMXTiledMap& map = *result.map;

    const PropertyMap* ground = map.getPropertiesForGID(1);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(kb::findProperty(*ground, "Amount"), PropertyValue(-46));
    EXPECT_EQ(kb::findProperty(*ground, "ImageIndex"), PropertyValue("1"));  // declared as text in the editor
    EXPECT_EQ(kb::findProperty(*ground, "ObjectType"), PropertyValue("Ground"));

    const PropertyMap* rock = map.getPropertiesForGID(2);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(kb::findProperty(*rock, "Breakable"), PropertyValue(false));
    // "Shape" is the class value: the reader drops it and still accepts the tile. The size check
    // that follows shows that the three remaining properties are all there is.
    EXPECT_EQ(rock->count("Shape"), 0u);
    EXPECT_EQ(rock->size(), 3u);

    // Tiles from the external set: gid = the set's first id + the tile's own id.
    const kb::TMXTileset* enemies = map.getTilesetForGID(9);
    // The set starts at 6, so gid 9 is its local tile 3, the same tile whose properties are read
    // as the dog further down.
    ASSERT_NE(enemies, nullptr);
    EXPECT_EQ(enemies->getName(), "enemies");
    EXPECT_EQ(enemies->getFirstGID(), 6u);
    EXPECT_EQ(enemies->getSourceFile(), fixture("enemies.tsx"));
    // The boundary case: 5 is the last id before "enemies" starts at 6, so it must still go to the
    // earlier set.
    EXPECT_EQ(map.getTilesetForGID(5)->getName(), "terrain");
    // Gid 0 marks an empty cell and belongs to no set.
    EXPECT_EQ(map.getTilesetForGID(0), nullptr);

    const PropertyMap* fly = map.getPropertiesForGID(6);
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(kb::findProperty(*fly, "Interval"), PropertyValue(1.5f));
    EXPECT_EQ(kb::findProperty(*fly, "MoveDirection"), PropertyValue("Left"));
    const PropertyMap* dog = map.getPropertiesForGID(9);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(kb::findProperty(*dog, "Amount"), PropertyValue(3));
    EXPECT_EQ(kb::findProperty(*dog, "Timer"), PropertyValue(2.0f));

    // Tiles without properties, and ids past the last set's listed tiles, have none.
    EXPECT_EQ(map.getPropertiesForGID(7), nullptr);
    EXPECT_EQ(map.getPropertiesForGID(0), nullptr);
    EXPECT_EQ(map.getPropertiesForGID(1000), nullptr);
}

TEST(TMXTiledMapTest, PropertiesOfEachKindAndOverlappingSetsResolveToTheRightTile) {
    // Tile 0 of set "a" carries one property of each kind; "s" has no type attribute and so counts
    // as text, and "long" keeps its value as element text because it spans two lines. Set "a"
    // declares 4 tiles, which covers gids 1 to 4, while set "b" already starts at 4.
    const char* xml = R"(<map orientation="orthogonal" width="1" height="1" tilewidth="32" tileheight="32">
      <properties><property name="Music" value="forest"/></properties>
      <tileset firstgid="1" name="a" tilewidth="32" tileheight="32" tilecount="4">
        <tile id="0"><properties>
          <property name="s" value="text"/>
          <property name="i" type="int" value="-7"/>
          <property name="f" type="float" value="0.25"/>
          <property name="b" type="bool" value="true"/>
          <property name="c" type="color" value="#ff00ff00"/>
          <property name="file" type="file" value="a.png"/>
          <property name="o" type="object" value="12"/>
          <property name="long">line one
line two</property>
        </properties></tile>
        <tile id="3"><properties><property name="from" value="a"/></properties></tile>
      </tileset>
      <tileset firstgid="4" name="b" tilewidth="32" tileheight="32">
        <tile id="0"><properties><property name="from" value="b"/></properties></tile>
      </tileset>
      <layer name="L" width="1" height="1"><data encoding="csv">1</data></layer>
    </map>)";
    // An empty folder is fine here because both tile sets are inline and nothing has to be looked
    // up on disk.
    auto result = TMXTiledMap::loadXML(xml, "");
    ASSERT_TRUE(result) << result.error;
    const PropertyMap& p = *result.map->getPropertiesForGID(1);
    EXPECT_EQ(p.at("s"), PropertyValue("text"));
    EXPECT_EQ(p.at("i"), PropertyValue(-7));
    EXPECT_EQ(p.at("f"), PropertyValue(0.25f));
    EXPECT_EQ(p.at("b"), PropertyValue(true));
    // Colours and file names stay text exactly as written, with no conversion and no path joining.
    EXPECT_EQ(p.at("c"), PropertyValue("#ff00ff00"));
    EXPECT_EQ(p.at("file"), PropertyValue("a.png"));
    // An object reference is delivered as the plain integer id of the object it points to.
    EXPECT_EQ(p.at("o"), PropertyValue(12));
    EXPECT_EQ(p.at("long"), PropertyValue("line one\nline two"));
    EXPECT_EQ(kb::findProperty(result.map->getProperties(), "Music").asString(), "forest");
    // Set "a" claims local id 3 (gid 4), but gid 4 is where set "b" starts.
    EXPECT_EQ(result.map->getPropertiesForGID(4)->at("from"), PropertyValue("b"));
}

TEST(TMXTiledMapTest, GroupLayersAreFlattenedWithTheirOffsets) {
    const char* xml = R"(<map width="2" height="1" tilewidth="32" tileheight="32">
      <group name="outer" offsetx="10" offsety="20">
        <layer name="Inner" width="2" height="1" offsetx="1"><data encoding="csv">0,1</data></layer>
        <group name="deeper" offsety="5">
          <objectgroup name="Death"><object id="1" x="0" y="32"/></objectgroup>
        </group>
      </group>
    </map>)";
    auto result = TMXTiledMap::loadXML(xml, "");
    ASSERT_TRUE(result) << result.error;
    ASSERT_NE(result.map->getLayer("Inner"), nullptr);
    // Offsets add up from the outermost group inwards: x is 10 + 1 = 11, and y is 20 + 0 because
    // the layer gives no offsety.
    EXPECT_EQ(result.map->getLayer("Inner")->getOffset(), kb::Vec2(11, 20));
    EXPECT_EQ(result.map->getLayer("Inner")->getTileGIDAt(1, 0), 1u);
    ASSERT_NE(result.map->getObjectGroup("Death"), nullptr);
    // Two groups deep: x is 10 + 0 and y is 20 + 5 = 25. Names are looked up without the groups
    // around them.
    EXPECT_EQ(result.map->getObjectGroup("Death")->getPositionOffset(), kb::Vec2(10, 25));
}

TEST(TMXTiledMapTest, CreateHandsBackAnAutoreleasedMapAndFindsFilesAlongTheSearchPaths) {
    auto& files = kb::FileUtils::getInstance();
    // The asset root belongs to a shared instance, so the old value is kept for the tests that run
    // after this one.
    std::string savedRoot = files.getAssetRoot();
    files.setAssetRoot(kbtest::sourceDir() + "/tests/tilemap");
    TMXTiledMap* map = TMXTiledMap::create("fixtures/small-base64-gzip.tmx", 2.0f);
    // Restored before the first ASSERT, since a failing ASSERT returns at once and would leave the
    // changed root behind.
    files.setAssetRoot(savedRoot);
    ASSERT_NE(map, nullptr);
    // The single reference is the pool's, so the test must not release the map itself, nor use it
    // once the pool is cleared.
    EXPECT_EQ(map->getReferenceCount(), 1u);
    EXPECT_TRUE(kb::AutoreleasePool::getInstance().contains(map));
    EXPECT_EQ(map->getContentScaleFactor(), 2.0f);
    EXPECT_NE(map->getPropertiesForGID(6), nullptr);  // the external set was found beside the map
    kb::AutoreleasePool::getInstance().clear();       // as the director does at the end of a frame
}

// --- malformed input ----------------------------------------------------------------------------

std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Whole groups of three bytes become four characters. Writing i + 2 < size rather than i <
    // size - 2 avoids the unsigned wrap-around on inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte such as 0x8b would otherwise widen to a
        // negative number and set the bits above it.
        uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
        // Takes six bits at a time from the top. Bytes 1, 0, 0 give v = 0x010000, hence the values
        // 0, 16, 0, 0 and the text "AQAA".
        for (int s = 18; s >= 0; s -= 6) out += alphabet[(v >> s) & 63];
    }
    // After the loop zero, one or two bytes are left. One byte is 8 bits, which needs two
    // characters, and two "=" fill the group; zero bytes add nothing.
    if (bytes.size() - i == 1) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += std::string{alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        // Two bytes are 16 bits, so three characters carry them and one "=" fills the group.
        uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8;
        out += std::string{alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// A 2 × 2 map around one layer's <data> element (or any other body).
std::string smallMap(const std::string& body, const std::string& mapAttributes = "") {
    // The map already has tile set "t" at gid 1, so a body that adds a set needs another firstgid
    // unless the clash is the point. The opening text ends in a space, so mapAttributes needs none
    // in front.
    return R"(<?xml version="1.0"?><map orientation="orthogonal" width="2" height="2" tilewidth="32" tileheight="32" )" +
           mapAttributes + R"(><tileset firstgid="1" name="t" tilewidth="32" tileheight="32"/>)" + body + "</map>";
}
std::string layer(const std::string& data) {
    // The size matches smallMap, so the data has to supply 2 * 2 = 4 tiles, or 16 bytes in binary
    // form.
    return R"(<layer name="Terrain" width="2" height="2">)" + data + "</layer>";
}

struct BadInput {
    // Also turned into the test's name, so two cases must still differ once punctuation and spaces
    // have become underscores.
    const char* what;
    std::string xml;
    const char* fault;  // part of the one error line
};
// GoogleTest finds this overload by argument type and uses it when it prints a parameter, which
// keeps whole XML texts out of the test output.
void PrintTo(const BadInput& input, std::ostream* os) { *os << input.what; }

class TMXTiledMapBadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(TMXTiledMapBadInputTest, GivesNoMapAndOneLineNamingTheFileAndTheFault) {
    // Must exist before the load, or the error line would be written before anything captures it.
    kbtest::LogCapture log;
    const BadInput& input = GetParam();
    // A real but empty folder lets the missing tile set case get as far as the file lookup; with
    // no folder at all the reader reports a different fault.
    std::string dir = kbtest::makeTempDir("tmx-bad");
    // The last argument is only the name to use in messages; the map itself comes from the string.
    auto result = TMXTiledMap::loadXML(input.xml, dir, 1.0f, "levels/Bad.tmx");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("levels/Bad.tmx: "), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(input.fault), std::string::npos) << result.error;
    // Checked before createWithXML runs below, because that second failing load may log again.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(result.error), std::string::npos) << log.lines()[0];
    EXPECT_EQ(TMXTiledMap::createWithXML(input.xml, dir, 1.0f, "levels/Bad.tmx"), nullptr);
}

// The length is given because the bytes contain zeros; built from the bare literal, the string
// would end after the first byte. It holds the gids 1, 2, 3 and 4 as 32-bit little-endian numbers.
const std::string kFourTiles("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0", 16);

// Apart from the fault under test a case is kept as valid as possible: the "lzma" one carries good
// tiles, so only the name can be refused. Some numbers sit on a limit: 4294967296 is 2^32, one
// above the largest 32-bit id, and 65536 * 65536 is also 2^32, which would wrap to 0 in a 32-bit
// product. The 12-byte substring is three gids where four are needed. The gzip bytes are given a
// length because they contain a zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TMXTiledMapBadInputTest,
    ::testing::Values(
        BadInput{"unclosed element", "<map width=\"2\"", "bad XML at offset"},
        BadInput{"not a map", "<tileset/>", "no <map> element"}, BadInput{"empty file", "", "bad XML"},
        BadInput{"isometric",
                 "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"16\"/>",
                 "orientation \"isometric\" is not supported"},
        BadInput{"infinite", smallMap("", "infinite=\"1\""), "infinite maps are not supported"},
        BadInput{"chunked data",
                 smallMap(layer(
                     "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">1,2,3,4</chunk></data>")),
                 "stored in chunks"},
        BadInput{"width not a number", "<map width=\"two\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"/>",
                 "bad \"width\" = \"two\""},
        BadInput{"zero height", "<map width=\"2\" height=\"0\" tilewidth=\"32\" tileheight=\"32\"/>",
                 "out-of-range \"height\""},
        BadInput{"no tile size", "<map width=\"2\" height=\"2\"/>", "has no \"tilewidth\""},
        BadInput{"too many tiles", "<map width=\"65536\" height=\"65536\" tilewidth=\"32\" tileheight=\"32\"/>",
                 "larger than the"},
        BadInput{"layer smaller than the map",
                 smallMap("<layer name=\"Terrain\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer>"),
                 "layer \"Terrain\" is 2 × 1 tiles, the map 2 × 2"},
        BadInput{"no data", smallMap("<layer name=\"Terrain\"/>"), "layer \"Terrain\" has no <data>"},
        BadInput{"too few CSV tiles", smallMap(layer("<data encoding=\"csv\">1,2,3</data>")),
                 "CSV data holds 3 tiles, the layer needs 4"},
        BadInput{"too many CSV tiles", smallMap(layer("<data encoding=\"csv\">1,2,3,4,5</data>")),
                 "more than the 4 tiles"},
        BadInput{"CSV junk", smallMap(layer("<data encoding=\"csv\">1,2;3,4</data>")), "unexpected character"},
        BadInput{"CSV id above 32 bits", smallMap(layer("<data encoding=\"csv\">1,2,3,4294967296</data>")),
                 "above 32 bits"},
        BadInput{"too few XML tiles", smallMap(layer("<data><tile gid=\"1\"/><tile/></data>")),
                 "XML data holds 2 tiles, the layer needs 4"},
        BadInput{"bad XML gid", smallMap(layer("<data><tile gid=\"x\"/><tile/><tile/><tile/></data>")), "bad \"gid\""},
        BadInput{"bad base64 character", smallMap(layer("<data encoding=\"base64\">AQAA!AAA</data>")),
                 "base64 data holds the character 0x21"},
        BadInput{"bad base64 padding", smallMap(layer("<data encoding=\"base64\">AQAAA===</data>")),
                 "bad length or padding"},
        BadInput{"base64 of the wrong size",
                 smallMap(layer("<data encoding=\"base64\">" + base64(kFourTiles.substr(0, 12)) + "</data>")),
                 "base64 data holds 12 bytes, the layer needs 16"},
        BadInput{"corrupt zlib",
                 smallMap(layer("<data encoding=\"base64\" compression=\"zlib\">" + base64("not a zlib stream at all") +
                                "</data>")),
                 "zlib data is corrupt"},
        BadInput{"corrupt gzip",
                 smallMap(layer("<data encoding=\"base64\" compression=\"gzip\">" +
                                base64(std::string("\x1f\x8b\x08\x00garbage!", 12)) + "</data>")),
                 "gzip data"},
        BadInput{"corrupt zstd",
                 smallMap(layer("<data encoding=\"base64\" compression=\"zstd\">" + base64("\x28\xb5\x2f\xfd junk") +
                                "</data>")),
                 "zstd data is corrupt"},
        BadInput{"unknown compression",
                 smallMap(layer("<data encoding=\"base64\" compression=\"lzma\">" + base64(kFourTiles) + "</data>")),
                 "unknown data compression \"lzma\""},
        BadInput{"unknown encoding", smallMap(layer("<data encoding=\"hex\">00</data>")),
                 "unknown data encoding \"hex\""},
        BadInput{"missing external tile set", smallMap("<tileset firstgid=\"2\" source=\"nowhere.tsx\"/>"),
                 "nowhere.tsx\" is missing"},
        BadInput{"tile set without a first id", smallMap("<tileset name=\"x\"/>"), "has no \"firstgid\""},
        BadInput{"duplicate first ids", smallMap("<tileset firstgid=\"1\" name=\"u\"/>"),
                 "two tile sets start at global id 1"},
        BadInput{"bad int property",
                 smallMap("<tileset firstgid=\"9\"><tile id=\"0\"><properties><property name=\"Amount\" type=\"int\" "
                          "value=\"3x\"/></properties></tile></tileset>"),
                 "property \"Amount\" is not an int: \"3x\""},
        BadInput{"bad bool property",
                 smallMap("<objectgroup name=\"Death\"><properties><property name=\"on\" type=\"bool\" "
                          "value=\"yes\"/></properties></objectgroup>"),
                 "property \"on\" is not a bool"},
        BadInput{"bad object coordinate",
                 smallMap("<objectgroup name=\"Death\"><object id=\"4\" x=\"1e999\"/></objectgroup>"), "bad \"x\""},
        BadInput{"bad polyline point",
                 smallMap("<objectgroup name=\"Death\"><object id=\"4\" x=\"0\" y=\"0\"><polyline points=\"0,0 "
                          "4;5\"/></object></objectgroup>"),
                 "object 4 of group \"Death\" has a bad polyline point \"4;5\""},
        BadInput{"object template",
                 smallMap("<objectgroup name=\"Platforms\"><object id=\"2\" template=\"ledge.tx\"/></objectgroup>"),
                 "uses a template"}),
    [](const ::testing::TestParamInfo<BadInput>& test) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "zero height"
        // becomes "zero_height". The cast is needed because isalnum is undefined for negative char
        // values.
        for (const char* c = test.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(TMXTiledMapTest, ExternalTileSetsNeedAFolderAndAValidFile) {
    kbtest::LogCapture log;
    // The same map is loaded three times: without a folder, with a tile set that parses but has a
    // bad id, and with one that is not XML.
    const std::string xml = smallMap("<tileset firstgid=\"2\" source=\"sets/broken.tsx\"/>");
    auto fromMemory = TMXTiledMap::loadXML(xml, "");
    EXPECT_FALSE(fromMemory);
    EXPECT_NE(fromMemory.error.find("a map read from memory has no folder"), std::string::npos) << fromMemory.error;

    std::string dir = kbtest::makeTempDir("tmx-tsx");
    // An ofstream does not create folders, so this one has to exist before the file is written.
    std::filesystem::create_directories(dir + "/sets");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // loadXML opens the file.
    std::ofstream(dir + "/sets/broken.tsx") << "<tileset name=\"x\"><tile id=\"-1\"/></tileset>";
    auto broken = TMXTiledMap::loadXML(xml, dir);
    EXPECT_FALSE(broken);
    // The fault is inside the tile set, so the line names that file too.
    EXPECT_NE(broken.error.find("tile set \"" + dir + "/sets/broken.tsx\": <tile> has an out-of-range \"id\""),
              std::string::npos)
        << broken.error;

    // Overwrites the same path, so this check also relies on the reader opening the file afresh
    // for each load.
    std::ofstream(dir + "/sets/broken.tsx") << "<tileset";
    auto badXML = TMXTiledMap::loadXML(xml, dir);
    EXPECT_NE(badXML.error.find("broken.tsx\": bad XML"), std::string::npos) << badXML.error;

    // Names are taken relative to the map's folder, going up included.
    std::filesystem::create_directories(dir + "/maps");
    std::ofstream(dir + "/sets/good.tsx")
        << R"(<tileset name="good"><tile id="1"><properties><property name="ObjectType" value="Pizza"/></properties></tile></tileset>)";
    auto up = TMXTiledMap::loadXML(smallMap("<tileset firstgid=\"2\" source=\"../sets/good.tsx\"/>"), dir + "/maps");
    ASSERT_TRUE(up) << up.error;
    // Gid 3 is local tile 1 of the set that starts at 2.
    EXPECT_EQ(up.map->getPropertiesForGID(3)->at("ObjectType"), PropertyValue("Pizza"));
    // Index 0 is smallMap's own set "t". The reported path has the "maps/.." step folded away.
    EXPECT_EQ(up.map->getTilesets()[1].getSourceFile(), dir + "/sets/good.tsx");
    // One line for each of the three failed loads; the successful one adds none.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(TMXTiledMapTest, AMissingFileIsOneLine) {
    kbtest::LogCapture log;
    EXPECT_EQ(TMXTiledMap::create("sync_assets/Level99.tmx"), nullptr);
    // ASSERT, because the next check reads the first line and there may be none.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("sync_assets/Level99.tmx: file not found"), std::string::npos);
}

}  // namespace
