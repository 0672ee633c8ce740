// Property-list values as numbers: what a hand-edited or damaged file can hold.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "render/PropertyList.h"

namespace {

// Wraps one element as the value of key v in a small plist. A parse error is reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
kb::PlistValue valueOf(const std::string& element) {
    kb::PlistParseResult parsed =
        kb::parsePropertyList("<plist version=\"1.0\"><dict><key>v</key>" + element + "</dict></plist>");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return parsed.root["v"];
}

TEST(PropertyListTest, IntegersOutOfRangeAreClampedNotUndefined) {
    struct Case {
        const char* element;
        int expected;
    };
    // Converting an out-of-range double to int is undefined in C++, so large values must be
    // clamped first. Fractions are cut toward zero, -7.9 to -7; nan and tall give the -1 passed as
    // default.
    const Case cases[] = {
        {"<integer>770000000000</integer>", INT_MAX},
        {"<integer>-770000000000</integer>", INT_MIN},
        {"<real>1e308</real>", INT_MAX},
        {"<real>-7.9</real>", -7},
        {"<integer>42</integer>", 42},
        {"<string>3.5e12</string>", INT_MAX},
        {"<real>nan</real>", -1},
        {"<string>inf</string>", INT_MAX},
        {"<string>tall</string>", -1},
        {"<true/>", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(valueOf(c.element).asInt(-1), c.expected) << c.element;
}

TEST(PropertyListTest, HugeIntegersReadAsText) {
    EXPECT_EQ(valueOf("<integer>770000000000</integer>").asString(), "770000000000");
    EXPECT_EQ(valueOf("<integer>18446744073709551616</integer>").asString(), "18446744073709551616");
    // A minus sign and the 301 digits of 1e300 make 302 characters.
    EXPECT_EQ(valueOf("<integer>-1e300</integer>").asString().size(), 302u);
}

}  // namespace
