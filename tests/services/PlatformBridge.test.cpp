/*
 * Tests the parts of the platform layer that need no Java VM. Signatures are parsed into parameter
 * and result kinds, and the registry is checked to hold its callers and its registered functions
 * to those kinds. Installing a registry makes it reachable through PlatformBridge::getInstalled,
 * which lets one registered method call another. The UTF-8 and UTF-16 conversions are checked in
 * both directions, broken input included.
 */
#include "platform/PlatformBridge.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestEnvironment.h"
#include "platform/MethodSignature.h"
#include "platform/PlatformMethodRegistry.h"
#include "platform/Utf16.h"

namespace {

using kb::MethodSignature;
using kb::PlatformType;
using kb::PlatformValue;

// V is valid only as a result. Kinds without a PlatformType are refused rather than skipped: long,
// arrays and classes other than String. So are a missing result, an unterminated class name and
// text after the result.
TEST(MethodSignatureParse, KindsAndRejects) {
    struct Case {
        const char* text;
        bool valid;
        std::vector<PlatformType> parameters;
        PlatformType result;
    } cases[] = {
        {"()V", true, {}, PlatformType::Void},
        {"(Ljava/lang/String;)Z", true, {PlatformType::String}, PlatformType::Boolean},
        {"(Ljava/lang/String;I)Z", true, {PlatformType::String, PlatformType::Int}, PlatformType::Boolean},
        {"(IZF)Ljava/lang/String;",
         true,
         {PlatformType::Int, PlatformType::Boolean, PlatformType::Float},
         PlatformType::String},
        {"(I)I", true, {PlatformType::Int}, PlatformType::Int},
        {"", false, {}, PlatformType::Void},
        {"V", false, {}, PlatformType::Void},
        {"()", false, {}, PlatformType::Void},
        {"(V)V", false, {}, PlatformType::Void},
        {"(J)V", false, {}, PlatformType::Void},
        {"([I)V", false, {}, PlatformType::Void},
        {"(Ljava/lang/Object;)V", false, {}, PlatformType::Void},
        {"(Ljava/lang/String)V", false, {}, PlatformType::Void},
        {"(I", false, {}, PlatformType::Void},
        {"()VV", false, {}, PlatformType::Void},
    };
    for (const auto& c : cases) {
        auto parsed = MethodSignature::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->parameters, c.parameters) << c.text;
        EXPECT_EQ(parsed->result, c.result) << c.text;
    }
    auto copy = MethodSignature::parse("(Ljava/lang/String;Ljava/lang/String;)Z");
    EXPECT_TRUE(copy->accepts({std::string("a"), std::string()}));
    // Both the number of arguments and the kind of each must match; an empty string still counts
    // as a string.
    EXPECT_FALSE(copy->accepts({std::string("a")}));
    EXPECT_FALSE(copy->accepts({std::string("a"), true}));
    EXPECT_TRUE(copy->returns(PlatformValue{false}));
    EXPECT_FALSE(copy->returns(PlatformValue{}));
    // A literal is text, not a pointer turned into a boolean.
    EXPECT_TRUE(std::holds_alternative<std::string>(PlatformValue{"text"}));
}

// A method is identified by class, name and signature together. An unknown one gives nullopt
// without a log line, while a misuse of a known one is logged.
TEST(PlatformMethodRegistry, CallsRegisteredMethodsAndGuardsTheirKinds) {
    auto registry = std::make_shared<kb::PlatformMethodRegistry>();
    std::vector<PlatformValue> seen;
    ASSERT_TRUE(registry->registerStaticMethod("a/B", "add", "(II)I", [&](const std::vector<PlatformValue>& args) {
        seen = args;
        return PlatformValue{std::get<int32_t>(args[0]) + std::get<int32_t>(args[1])};
    }));
    EXPECT_EQ(registry->callStaticMethod("a/B", "add", "(II)I", {int32_t{2}, int32_t{3}}), PlatformValue{int32_t{5}});
    // The same name with another signature is another method.
    EXPECT_EQ(registry->callStaticMethod("a/B", "add", "(I)I", {int32_t{2}}), std::nullopt);
    EXPECT_EQ(registry->callStaticMethod("a/C", "add", "(II)I", {int32_t{2}, int32_t{3}}), std::nullopt);

    kbtest::LogCapture log;
    // Emptied so that it can show whether the function runs: arguments that do not fit must be
    // turned away before it is called.
    seen.clear();
    EXPECT_EQ(registry->callStaticMethod("a/B", "add", "(II)I", {int32_t{2}}), std::nullopt);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(log.count("unfitting"), 1u);

    registry->registerStaticMethod("a/B", "lies", "()Z",
                                   [](const std::vector<PlatformValue>&) { return PlatformValue{std::string("yes")}; });
    // The method exists and ran, so the caller gets the neutral value of the declared kind, here
    // false, and not nullopt or the stray string.
    EXPECT_EQ(registry->callStaticMethod("a/B", "lies", "()Z", {}), PlatformValue{false});
    EXPECT_EQ(log.count("wrong kind"), 1u);
    EXPECT_FALSE(registry->registerStaticMethod("a/B", "long", "(J)V",
                                                [](const std::vector<PlatformValue>&) { return PlatformValue{}; }));

    // A method may call the bridge again (the desktop's share toasts through it).
    kb::ScopedPlatformBridge installed(registry);
    // The inner call enters the registry while the outer one is still running, so a plain mutex
    // held across the function would deadlock. It adds 1 and 1 through "add", giving 2.
    registry->registerStaticMethod("a/B", "outer", "()I", [](const std::vector<PlatformValue>&) {
        return *kb::PlatformBridge::getInstalled()->callStaticMethod("a/B", "add", "(II)I", {int32_t{1}, int32_t{1}});
    });
    EXPECT_EQ(registry->callStaticMethod("a/B", "outer", "()I", {}), PlatformValue{int32_t{2}});
    registry->removeStaticMethod("a/B", "outer", "()I");
    EXPECT_FALSE(registry->hasStaticMethod("a/B", "outer", "()I"));
}

TEST(PlatformBridgeInstall, ScopedInstallPutsThePreviousBack) {
    auto first = std::make_shared<kb::PlatformMethodRegistry>();
    auto second = std::make_shared<kb::PlatformMethodRegistry>();
    kb::ScopedPlatformBridge outer(first);
    {
        kb::ScopedPlatformBridge inner(second);
        EXPECT_EQ(kb::PlatformBridge::getInstalled(), second);
    }
    // The inner guard's destructor has put back what it found at construction, so guards must end
    // in the reverse order of their creation.
    EXPECT_EQ(kb::PlatformBridge::getInstalled(), first);
}

// Characters beyond U+FFFF become surrogate pairs: U+1F977 is D83E DD77 in UTF-16 and four bytes
// in UTF-8. U+10FFFF is the highest code point there is.
TEST(Utf16, ConvertsBothWaysAndReplacesBrokenSequences) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Press Back again to exit", u"Press Back again to exit"},
        {"Nhấn ở", u"Nhấn ở"},
        {"ninja 🥷!", u"ninja 🥷!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kb::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(kb::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
    // Bytes that cannot start a sequence are replaced one by one, so C0 AF gives two marks. A
    // sequence with a usable lead byte gives one mark for the whole, as with ED A0 80. Some
    // literals are split because a hex escape would swallow a following letter such as b. The last
    // row is valid text whose explicit length keeps the embedded zero.
    struct Broken {
        std::string utf8;
        std::u16string utf16;
    } broken[] = {
        {"a\x80"
         "b",
         u"a\uFFFDb"},                  // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong lead
        {"\xE0\x80\xAF"
         "x",
         u"\uFFFDx"},                     // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
        {"ok\xE2\x82", u"ok\uFFFD"},      // truncated tail
        {"\xE2\x82"
         "A",
         u"\uFFFDA"},  // truncated before an ASCII byte, which survives
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // Checked in one direction only, since a replacement mark no longer tells which bytes it stood
    // for.
    for (const auto& b : broken) EXPECT_EQ(kb::utf8ToUtf16(b.utf8), b.utf16);
    // A high surrogate without its partner becomes U+FFFD, the bytes EF BF BD, and the x after it
    // is kept.
    EXPECT_EQ(kb::utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
