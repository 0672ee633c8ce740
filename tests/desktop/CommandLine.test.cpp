// The command-line table kobrisk and kobrisk-sim share: what it stores, what it refuses and how
// it says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using namespace kobrisk::cli;

// Exercises the option parser through a small table of one number, one text and one switch. Each
// option is tied to a variable of the caller, and parse() stores straight into it or returns false
// with a message. parseLine() gathers those variables, the result and the message in one value for
// the tests to inspect. The remaining tests call parse(), the number and size readers and
// describe() directly.
struct Parsed {
    int level = 0;
    std::string map;
    bool headless = false;
    bool ok = false;
    std::string error;
};

Parsed parseLine(const std::vector<std::string>& args) {
    Parsed p;
    // The options write into p's members, so p has to stay alive and in place until parse() has
    // returned.
    const std::vector<Option> options = {
        intOption("--level", "N", "start on level N", p.level, 1, 45),
        textOption("--map", "FILE", "play a level file", p.map),
        switchOption("--headless", "no window", p.headless),
    };
    p.ok = parse(args, options, p.error);
    return p;
}

TEST(CommandLine, StoresEachOptionInTheOrderGiven) {
    // --level comes twice and the later value wins: 7 is stored first, then replaced by 9.
    const Parsed p = parseLine({"--level", "7", "--headless", "--map", "a.tmx", "--level", "9"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.level, 9);
    EXPECT_EQ(p.map, "a.tmx");
    EXPECT_TRUE(p.headless);
    EXPECT_TRUE(parseLine({}).ok);
}

TEST(CommandLine, RefusalsNameTheArgument) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // 0 and 46 lie just outside the range 1 to 45. An empty value is still a value, so it gets the
    // number message and not "needs a value".
    const Case cases[] = {
        {{"--bogus"}, "unknown argument \"--bogus\""},
        {{"--level"}, "--level needs a value"},
        {{"--level", "x"}, "--level needs a whole number from 1 to 45, not \"x\""},
        {{"--level", "7x"}, "--level needs a whole number from 1 to 45, not \"7x\""},
        {{"--level", "0"}, "--level needs a whole number from 1 to 45, not \"0\""},
        {{"--level", "46"}, "--level needs a whole number from 1 to 45, not \"46\""},
        {{"--level", ""}, "--level needs a whole number from 1 to 45, not \"\""},
        {{"--headless", "--map"}, "--map needs a value"},
    };
    for (const Case& c : cases) {
        const Parsed p = parseLine(c.args);
        EXPECT_FALSE(p.ok) << c.error;
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(CommandLine, AnOpenEndedNumberSaysItsLeast) {
    int frames = 0;
    std::string error;
    // "-1" begins with a dash but is taken as the option's value, not as another option. Without
    // an upper limit the message names only the least value.
    EXPECT_FALSE(parse({"--frames", "-1"}, {intOption("--frames", "N", "", frames, 0)}, error));
    EXPECT_EQ(error, "--frames needs a whole number of at least 0, not \"-1\"");
}

TEST(CommandLine, NumbersAndSizesReadTheWholeText) {
    int v = -1;
    EXPECT_TRUE(readInt("16384", 16, 16384, v));
    EXPECT_EQ(v, 16384);
    // Twenty digits do not fit even 64 bits; the text must be refused, not wrapped into range.
    EXPECT_FALSE(readInt("99999999999999999999", 0, 1000000, v));
    EXPECT_FALSE(readInt("12 ", 0, 100, v));
    int w = 0, h = 0;
    EXPECT_TRUE(readSize("1170x540", 16, 16384, w, h));
    EXPECT_EQ(w, 1170);
    EXPECT_EQ(h, 540);
    EXPECT_TRUE(readSize("640X360", 16, 16384, w, h));
    for (const char* bad : {"640", "x360", "640x", "15x360", "640x16385", "640x360x2"}) {
        // 7 is below the least size of 16, so no accepted number could leave it there. For
        // "640x16385" it shows that the valid width is not stored before the height is checked.
        w = h = 7;
        EXPECT_FALSE(readSize(bad, 16, 16384, w, h)) << bad;
        EXPECT_EQ(w, 7) << "nothing stored for " << bad;
    }
}

TEST(CommandLine, DescribeListsEveryOptionWithItsValue) {
    int level = 0;
    bool help = false;
    const std::string text =
        describe({intOption("--level", "N", "start on level N", level, 1), switchOption("--help", "this text", help)});
    // Name and value are padded so that the help texts start in the same column; the number's
    // limits are not printed.
    EXPECT_EQ(text,
              "  --level N                  start on level N\n"
              "  --help                     this text\n");
}

}  // namespace
