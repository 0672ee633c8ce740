// The Debian package: scripts/package builds it from this build, its files are where a desktop
// looks for them, and the program unpacked anywhere starts (headless, 60 frames) with the assets
// beside it and the progress in the XDG data folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Builds the Debian package into a temporary folder and checks it from the outside: its file list,
// its control fields and the program run from the unpacked tree. Commands whose output matters go
// through a pipe that mixes in stderr and reports the status from pclose, or -1 if the pipe cannot
// be opened. The steps build on each other: the package found in the dist folder is listed, then
// unpacked, and its program is run last.
std::string capture(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return status = -1, output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

}  // namespace

TEST(PackageTest, TheDebianPackageHoldsTheGameAndItsUnpackedProgramStarts) {
    if (std::system("command -v dpkg-deb >/dev/null && command -v rsvg-convert >/dev/null") != 0)
        GTEST_SKIP() << "dpkg-deb or rsvg-convert missing: run scripts/setup";
    const std::string dir = kbtest::makeTempDir("kobrisk-package");
    int status = 0;
    // The dist folder lies inside this test's own temporary folder, so the package picked up below
    // comes from this run.
    std::string out = capture("cd " + kbtest::sourceDir() + " && KOBRISK_PACKAGE_SKIP_BUILD=1 KOBRISK_BUILD_DIR=" +
                                  kbtest::buildDir() + " KOBRISK_DIST_DIR=" + dir + "/dist scripts/package",
                              status);
    ASSERT_EQ(status, 0) << out;
    std::string deb;
    for (const auto& e : fs::directory_iterator(dir + "/dist")) deb = e.path().string();
    // An empty dist folder leaves deb empty and stops here, before size() - 4 on the next line
    // could wrap around.
    ASSERT_NE(deb.find("/kobrisk_"), std::string::npos);
    EXPECT_EQ(deb.substr(deb.size() - 4), ".deb");

    const std::string contents = capture("dpkg-deb -c " + deb, status);
    // The newline added to each path makes the match end there: ./usr/games/kobrisk is not
    // satisfied by a longer name such as ./usr/games/kobrisk-extra.
    for (const char* path :
         {"./usr/games/kobrisk", "./usr/share/games/kobrisk/sync_assets/Level1.tmx",
          "./usr/share/games/kobrisk/sync_assets/world.json", "./usr/share/applications/com.velmora.kobrisk.desktop",
          "./usr/share/metainfo/com.velmora.kobrisk.metainfo.xml",
          "./usr/share/icons/hicolor/48x48/apps/com.velmora.kobrisk.png",
          "./usr/share/icons/hicolor/128x128/apps/com.velmora.kobrisk.png",
          "./usr/share/icons/hicolor/256x256/apps/com.velmora.kobrisk.png",
          "./usr/share/icons/hicolor/scalable/apps/com.velmora.kobrisk.svg", "./usr/share/man/man6/kobrisk.6.gz"})
        EXPECT_NE(contents.find(std::string(path) + "\n"), std::string::npos) << path;
    const std::string info = capture("dpkg-deb -f " + deb + " Package Version Depends", status);
    EXPECT_NE(info.find("Package: kobrisk"), std::string::npos) << info;
    EXPECT_NE(info.find("libsdl2-2.0-0"), std::string::npos) << info;

    const std::string root = dir + "/unpacked", home = dir + "/home";
    // Extracting with -x only writes the files under root; nothing is installed on the machine
    // running the test.
    ASSERT_EQ(std::system(("dpkg-deb -x " + deb + " " + root).c_str()), 0);
    // The two validators are optional: where one is not installed its check is left out and the
    // test goes on.
    if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
        EXPECT_EQ(
            std::system(
                ("desktop-file-validate " + root + "/usr/share/applications/com.velmora.kobrisk.desktop").c_str()),
            0);
    }
    if (std::system("command -v appstreamcli >/dev/null") == 0) {
        EXPECT_EQ(std::system(("appstreamcli validate --no-net " + root +
                               "/usr/share/metainfo/com.velmora.kobrisk.metainfo.xml >/dev/null")
                                  .c_str()),
                  0);
    }

    const std::string program = root + "/usr/games/kobrisk";
    std::string version = capture(program + " --version", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(version.rfind("kobrisk ", 0), 0u) << version;
    // Skips the 8 characters of "kobrisk " and stops at the line end: "kobrisk 1.2\n" has its
    // newline at 11, so 3 characters, "1.2", are looked for after "Version: " in the package
    // fields.
    EXPECT_NE(info.find("Version: " + version.substr(8, version.find('\n') - 8)), std::string::npos) << info << version;

    // No --assets, no --data-dir, and from another folder: what a player's menu entry does.
    out = capture(
        "cd / && env -u XDG_DATA_HOME HOME=" + home + " KOBRISK_LOG_LEVEL=info " + program + " --headless --frames 60",
        status);
    EXPECT_EQ(status, 0) << out;
    // The working folder was / and no path was passed, so the assets must have been found from the
    // unpacked tree.
    EXPECT_NE(out.find("assets \"" + root + "/usr/share/games/kobrisk\""), std::string::npos) << out;
    EXPECT_NE(out.find("60 frames drawn, 60 logic steps in "), std::string::npos) << out;
    // With XDG_DATA_HOME unset, the data goes under HOME. The test never creates that folder
    // itself.
    EXPECT_TRUE(fs::exists(home + "/.local/share/kobrisk/gamedb")) << out;
    // XDG_DATA_HOME moves it.
    out = capture("cd / && XDG_DATA_HOME=" + dir + "/xdg HOME=" + home + " " + program + " --headless --frames 2",
                  status);
    EXPECT_EQ(status, 0) << out;
    // Here kobrisk sits directly under the given folder, without .local/share in between.
    EXPECT_TRUE(fs::exists(dir + "/xdg/kobrisk/gamedb")) << out;
}
