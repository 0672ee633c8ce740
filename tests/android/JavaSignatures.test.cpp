// The Java stand-ins that the JVM tests call and the application's Java classes in the Android
// project must offer the native side the same static methods (the application's may add
// its own set-up methods), so what the stand-ins prove holds
// for the application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "TestEnvironment.h"

namespace {

// "static boolean copyFile(String,String)" for each public static method of a Java source.
std::set<std::string> publicStaticMethods(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    static const std::regex declaration(
        R"(public\s+static\s+(?:synchronized\s+)?(native\s+)?([\w.]+)\s+(\w+)\s*\(([^)]*)\))");
    static const std::regex parameter(R"(^\s*(?:final\s+)?([\w.]+)\s+\w+\s*$)");
    std::set<std::string> methods;
    for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
        const std::smatch& m = *it;
        std::string types;
        std::stringstream parameters(m[4].str());
        for (std::string p; std::getline(parameters, p, ',');) {
            std::smatch type;
            if (std::regex_match(p, type, parameter)) types += (types.empty() ? "" : ",") + type[1].str();
        }
        methods.insert("static " + m[1].str() + m[2].str() + " " + m[3].str() + "(" + types + ")");
    }
    return methods;
}

TEST(JavaSignatures, StandInsOfferWhatTheApplicationsClassesOffer) {
    const std::filesystem::path standIns = kbtest::sourceDir() + "/tests/android/java/com/velmora/kobrisk";
    const std::filesystem::path application = kbtest::sourceDir() + "/android/app/src/main/java/com/velmora/kobrisk";
    for (const char* name : {"AdmobHelper", "FacebookAdHelper", "AppWrapper", "MGoogleGameServiceHelper"}) {
        const auto standIn = standIns / (std::string(name) + ".java");
        const auto real = application / (std::string(name) + ".java");
        ASSERT_TRUE(std::filesystem::exists(standIn)) << standIn;
        ASSERT_TRUE(std::filesystem::exists(real)) << real;
        // The application's class may add its own set-up methods; it must have every stand-in's.
        const auto offered = publicStaticMethods(real);
        const auto expected = publicStaticMethods(standIn);
        EXPECT_FALSE(expected.empty()) << name;
        for (const std::string& method : expected) EXPECT_TRUE(offered.count(method)) << name << ": " << method;
    }
}

}  // namespace
