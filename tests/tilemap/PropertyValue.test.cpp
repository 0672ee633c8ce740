/*
 * Fixes what a property value returns when it is read as another type than the one stored. A table
 * of values goes through the four scalar readers, and a second test covers nested maps and lists.
 * A reader never fails on a mismatch here: it returns zero, false or something empty, while
 * equality stays strict about the type.
 */
#include <gtest/gtest.h>

#include "tilemap/PropertyValue.h"

namespace {

using kb::PropertyValue;

struct Reading {
    PropertyValue value;
    int asInt;
    float asFloat;
    bool asBool;
    std::string asString;
};

TEST(PropertyValueTest, ReadsAcrossTypesTheWayLevelPropertiesAreUsed) {
    // Floats are cut toward zero, so −2.75 gives −2, and 1e20 stops at the largest int. Text is
    // true only for "true" here: "12" reads as 12 but as false.
    const Reading cases[] = {
        {PropertyValue(), 0, 0, false, ""},
        {PropertyValue(true), 1, 1, true, "true"},
        {PropertyValue(-46), -46, -46, true, "-46"},
        {PropertyValue(2.75f), 2, 2.75f, true, "2.75"},
        {PropertyValue(-2.75f), -2, -2.75f, true, "-2.75"},
        {PropertyValue(1e20f), 2147483647, 1e20f, true, "1e+20"},
        {PropertyValue("12"), 12, 12, false, "12"},
        {PropertyValue("1.5"), 1, 1.5f, false, "1.5"},
        {PropertyValue("true"), 0, 0, true, "true"},
        {PropertyValue("Left"), 0, 0, false, "Left"},
        {PropertyValue(kb::PropertyMap{}), 0, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(PropertyValueTest, MapsAndListsNestAndOtherTypesReadAsEmpty) {
    kb::PropertyMap point;
    point["x"] = 4.0f;
    PropertyValue list(kb::PropertyList{PropertyValue(point)});
    ASSERT_EQ(list.asList().size(), 1u);
    EXPECT_EQ(kb::findProperty(list.asList()[0].asMap(), "x").asFloat(), 4.0f);
    EXPECT_TRUE(kb::findProperty(point, "y").isNull());
    // A mismatch gives an empty container, so lookups can be chained without a type check.
    EXPECT_TRUE(PropertyValue(3).asMap().empty());
    EXPECT_TRUE(PropertyValue("x").asList().empty());
    // Typed equality: 1 and 1.0 and "1" are different values.
    EXPECT_NE(PropertyValue(1), PropertyValue(1.0f));
    EXPECT_NE(PropertyValue(1), PropertyValue("1"));
}

}  // namespace
