/*
 * Loads a small map from XML text and checks how its objects come out. Positions are measured up
 * from the map's bottom instead of down from its top, moved by the group's offset and divided by
 * the scale, while polyline and polygon points keep the file's numbers. The conversion test runs
 * over four pairings of offset and scale and computes its expectations from the same parameters. A
 * second test looks groups and objects up by name, including names that do not exist.
 */
#include <gtest/gtest.h>

#include "core/Log.h"
#include "tilemap/TMXTiledMap.h"

namespace {

using kb::findProperty;
using kb::PropertyMap;
using kb::PropertyValue;

// 10 × 5 tiles of 128 pixels: the map is 640 pixels high, y measured downward in the file.
std::string mapWithGroup(float offsetX, float offsetY) {
    // The text is a format string, so a literal percent sign added to the map would have to be
    // doubled. The checks index the objects by position and derive ids from it, so new ones belong
    // at the end.
    return kb::formatString(R"(<map orientation="orthogonal" width="10" height="5" tilewidth="128" tileheight="128">
      <objectgroup name="Other"/>
      <objectgroup name="Platforms" offsetx="%g" offsety="%g">
        <object id="1" x="100" y="200" width="300" height="40"/>
        <object id="2" name="slope" x="256" y="384"><polyline points="0,0 400,-40"/></object>
        <object id="3" gid="2147483651" x="0" y="128" width="128" height="128"/>
        <object id="4" class="Ledge" x="8" y="16" width="32" height="32">
          <properties><property name="x" value="not a position"/><property name="speed" type="int" value="5"/></properties>
        </object>
        <object id="5" type="Spring" x="1" y="2"><ellipse/></object>
        <object id="6" x="3" y="4"><point/></object>
        <object id="7" x="0" y="640"><polygon points="0,0 10,-20 -5.5,-20"/></object>
      </objectgroup>
    </map>)",
                            offsetX, offsetY);
}

// The offset is in the file's pixels with y downward, and the scale is a divisor: x = 100 with
// offset 16 and scale 2 gives (100 + 16) / 2 = 58.
struct Conversion {
    float offsetX, offsetY, scale;
};
// GoogleTest finds this by its argument type and uses it to show the parameter in a failure,
// instead of raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) {
    *os << "offset (" << c.offsetX << ", " << c.offsetY << ") scale " << c.scale;
}

class TMXObjectConversionTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(TMXObjectConversionTest, PositionsAreInPointsFromTheBottomAndPointsStayRaw) {
    const auto [ox, oy, s] = GetParam();
    auto result = kb::TMXTiledMap::loadXML(mapWithGroup(ox, oy), "", s);
    ASSERT_TRUE(result) << result.error;
    const kb::TMXObjectGroup* group = result.map->getObjectGroup("Platforms");
    ASSERT_NE(group, nullptr);
    // The group reports its offset as the file has it, neither divided by the scale nor with y
    // turned over.
    EXPECT_EQ(group->getPositionOffset(), kb::Vec2(ox, oy));
    const kb::PropertyList& objects = group->getObjects();
    ASSERT_EQ(objects.size(), 7u);
    // Objects keep the file's order, so the indexes used below match ids 1 to 7.
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(findProperty(objects[i].asMap(), "id").asInt(), int(i + 1));

    // A rectangle: its bottom edge is 640 − (200 + 40) = 400 pixels above the map's bottom.
    const PropertyMap& box = objects[0].asMap();
    EXPECT_FLOAT_EQ(box.at("x").asFloat(), (100 + ox) / s);
    // A positive offset moves down in the file, so it is subtracted once y points up. With offset
    // −8 and scale 2 this is (400 + 8) / 2 = 204.
    EXPECT_FLOAT_EQ(box.at("y").asFloat(), (400 - oy) / s);
    EXPECT_FLOAT_EQ(box.at("width").asFloat(), 300 / s);
    EXPECT_FLOAT_EQ(box.at("height").asFloat(), 40 / s);
    // Type and name are present as empty strings when the file leaves them out, whereas the point
    // list below is absent altogether.
    EXPECT_EQ(box.at("type"), PropertyValue(""));
    EXPECT_EQ(box.at("name"), PropertyValue(""));
    EXPECT_EQ(box.count("polylinePoints"), 0u);

    // A polyline: no height, so "y" is its first point. The points are the file's own offsets,
    // whatever the offset and scale: the group offset moves the object once, not its points again.
    const PropertyMap& slope = objects[1].asMap();
    EXPECT_EQ(slope.at("name"), PropertyValue("slope"));
    EXPECT_FLOAT_EQ(slope.at("x").asFloat(), (256 + ox) / s);
    // 640 − 384 = 256 pixels above the bottom; with offset −8 and scale 2, (256 + 8) / 2 = 132.
    EXPECT_FLOAT_EQ(slope.at("y").asFloat(), (256 - oy) / s);
    EXPECT_FLOAT_EQ(slope.at("width").asFloat(), 0);
    const kb::PropertyList& points = slope.at("polylinePoints").asList();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].asMap().at("x"), PropertyValue(0.0f));
    EXPECT_EQ(points[0].asMap().at("y"), PropertyValue(0.0f));
    EXPECT_EQ(points[1].asMap().at("x"), PropertyValue(400.0f));
    EXPECT_EQ(points[1].asMap().at("y"), PropertyValue(-40.0f));

    // A tile object stands on its y: the file already gives its bottom edge.
    const PropertyMap& tile = objects[2].asMap();
    // 2147483651 is 0x80000003: the flag in the top bit is removed and tile 3 remains. Left in,
    // the value would not fit a signed 32-bit int.
    EXPECT_EQ(tile.at("gid"), PropertyValue(3));
    // 640 − 128 = 512. Subtracting the height as for a rectangle would give 384, one tile too low.
    EXPECT_FLOAT_EQ(tile.at("y").asFloat(), (512 - oy) / s);

    // The newer "class" attribute stands for "type"; reader keys win over custom properties.
    const PropertyMap& ledge = objects[3].asMap();
    EXPECT_EQ(ledge.at("type"), PropertyValue("Ledge"));
    // The object also has a custom property named x holding text; if that replaced the position,
    // this would fail.
    EXPECT_FLOAT_EQ(ledge.at("x").asFloat(), (8 + ox) / s);
    // The property is declared as int, so it compares equal to the number 5 and not to a string.
    EXPECT_EQ(ledge.at("speed"), PropertyValue(5));

    EXPECT_EQ(objects[4].asMap().at("type"), PropertyValue("Spring"));
    EXPECT_EQ(objects[4].asMap().at("ellipse"), PropertyValue(true));
    EXPECT_EQ(objects[5].asMap().at("point"), PropertyValue(true));
    const kb::PropertyList& polygon = objects[6].asMap().at("polygonPoints").asList();
    ASSERT_EQ(polygon.size(), 3u);
    // Fractions and negative values survive in the point list.
    EXPECT_EQ(polygon[2].asMap().at("x"), PropertyValue(-5.5f));
    // The object sits on the map's bottom edge, 640 − 640 = 0, which leaves just the offset: 8 / 2
    // = 4 for offset −8 and scale 2.
    EXPECT_FLOAT_EQ(objects[6].asMap().at("y").asFloat(), -oy / s);
}

INSTANTIATE_TEST_SUITE_P(OffsetAndScale, TMXObjectConversionTest,
                         ::testing::Values(Conversion{0, 0, 1}, Conversion{0, 0, 2}, Conversion{16, -8, 1},
                                           Conversion{16, -8, 2}),
                         [](const ::testing::TestParamInfo<Conversion>& test) {
                             // Test names must be unique and use plain letters and digits. This
                             // one is built from whether the x offset is zero and from the whole
                             // part of the scale, giving OffsetScale2 for the last row; a row
                             // differing just in y offset, or a scale of 1.5 beside 1, would
                             // clash.
                             const Conversion& c = test.param;
                             return std::string(c.offsetX != 0 ? "Offset" : "NoOffset") + "Scale" +
                                    std::to_string(static_cast<int>(c.scale));
                         });

TEST(TMXObjectGroupTest, GroupsAndObjectsAreFoundByName) {
    auto result = kb::TMXTiledMap::loadXML(mapWithGroup(0, 0), "");
    ASSERT_TRUE(result) << result.error;
    // A fatal check, because the next lines index the list. The group without objects counts too.
    ASSERT_EQ(result.map->getObjectGroups().size(), 2u);
    EXPECT_EQ(result.map->getObjectGroups()[0].getGroupName(), "Other");
    EXPECT_TRUE(result.map->getObjectGroup("Other")->getObjects().empty());
    // An unknown group name gives null, which differs from a group that exists but is empty.
    EXPECT_EQ(result.map->getObjectGroup("Death"), nullptr);
    const PropertyMap* slope = result.map->getObjectGroup("Platforms")->getObject("slope");
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(slope->at("id"), PropertyValue(2));
    EXPECT_EQ(result.map->getObjectGroup("Platforms")->getObject("none"), nullptr);
}

}  // namespace
