// kobrisk_levelgen <source dir> <output dir> [--plans DIR] [--stats]
// Turns assets/levels/Level1.txt ... Level45.txt into Level1.tmx ... Level45.tmx and the tile set
// picture they share, all in the output dir ("sync_assets"); with --plans, also writes each
// level's input plan (LevelN.plan) for the level search tool; --stats prints one line per level.
// A level saved from Tiled as assets/levels/LevelN.tmx is shipped as it is instead (its tile set
// picture pointed at the one beside it), with an empty plan.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "LevelBuilder.h"
#include "LevelSource.h"
#include "PngEncoder.h"
#include "TileCatalog.h"
#include "TmxWriter.h"
#include "model/GameRules.h"

namespace fs = std::filesystem;

namespace {

using kobrisk::kLevelCount;

// Writes to "<path>.tmp" beside the target and then renames it over the target, so an interrupted
// write leaves the earlier file in place. Failures are printed here, so callers just stop.
bool writeFile(const fs::path& path, const std::string& bytes) {
    const fs::path temp = path.string() + ".tmp";
    {
        // The stream lives in its own block so that it is closed before the rename. Otherwise its
        // last buffered bytes could still be in memory, and Windows would refuse to move the open
        // file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) {
            std::cerr << "kobrisk_levelgen: cannot write " << temp.string() << "\n";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::cerr << "kobrisk_levelgen: cannot replace " << path.string() << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

// Uses find because the level is const and operator[] would insert; a kind the level does not
// contain counts as 0.
int count(const kblevels::Level& level, const char* kind) {
    auto it = level.counts.find(kind);
    return it == level.counts.end() ? 0 : it->second;
}

}  // namespace

// Returns 2 for a bad command line, 1 when an output file cannot be written and 0 otherwise.
// Problems inside rooms or levels go to stderr without changing the result, and the arguments are
// all checked before anything is written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: kobrisk_levelgen <source dir> <output dir> [--plans DIR] [--stats]\n";
        return 2;
    }
    const fs::path sources = argv[1];
    const fs::path output = argv[2];
    fs::path plans;
    bool stats = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // A "--plans" with no directory after it fails this test and ends up reported as an
        // unknown argument.
        if (arg == "--plans" && i + 1 < argc) plans = argv[++i];
        else if (arg == "--stats") stats = true;
        else {
            std::cerr << "kobrisk_levelgen: unknown argument " << arg << "\n";
            return 2;
        }
    }
    std::error_code ec;
    // With an error code passed in, create_directories does not throw for a file system error; a
    // directory that could not be made shows up when writeFile first fails in it.
    fs::create_directories(output, ec);
    if (!plans.empty()) fs::create_directories(plans, ec);

    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = kblevels::paintTileset(width, height);
    const std::vector<uint8_t> png = kbpng::encodeRgba(width, height, pixels);
    // The maps name this picture without a directory, so it has to sit beside them in the output
    // directory.
    if (!writeFile(output / kblevels::kTilesetImage, std::string(png.begin(), png.end()))) return 1;

    std::vector<std::string> roomErrors;
    std::ifstream roomFile(sources / "Rooms.txt", std::ios::binary);
    std::ostringstream roomText;
    // Without a Rooms.txt the text stays empty and is parsed as such. The resulting table is built
    // once and shared by all levels.
    if (roomFile) roomText << roomFile.rdbuf();
    const kblevels::RoomTable rooms = kblevels::parseRooms(roomText.str(), "Rooms.txt", roomErrors);
    for (const std::string& error : roomErrors) std::cerr << error << "\n";

    if (stats) std::cout << "level columns platforms deaths dummies flies dragons dogs spikes roots pizzas mutagens\n";
    for (int n = 1; n <= kLevelCount; ++n) {
        const std::string tmxName = "Level" + std::to_string(n) + ".tmx";
        // A map edited in Tiled wins over the text source of the same number, which is then not
        // even opened.
        if (fs::exists(sources / tmxName)) {
            std::ifstream edited(sources / tmxName, std::ios::binary);
            std::ostringstream text;
            text << edited.rdbuf();
            // Tiled stores the picture's path relative to where the map was saved.
            const std::string tmx = std::regex_replace(text.str(), std::regex("source=\"[^\"]*kobrisk_tiles\\.png\""),
                                                       std::string("source=\"") + kblevels::kTilesetImage + "\"");
            if (!writeFile(output / tmxName, tmx)) return 1;
            // The plan holds just a comment line, so the plans directory still gets a file for
            // this level and a plan from an earlier run is replaced.
            if (!plans.empty() && !writeFile(plans / ("Level" + std::to_string(n) + ".plan"),
                                             "# Level " + std::to_string(n) + ": edited in Tiled, no plan\n"))
                return 1;
            if (stats) std::cout << n << " (edited in Tiled)\n";
            continue;
        }
        const std::string name = "Level" + std::to_string(n) + ".txt";
        std::ifstream in(sources / name, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        else
            std::cerr << "kobrisk_levelgen: cannot read " << (sources / name).string()
                      << "; writing a plain run to the finish instead\n";
        // Copying through rdbuf leaves the state of "in" alone, so it still tells whether the file
        // was opened. A level that could not be read gets a short stand-by course, which keeps a
        // map for each level number.
        kblevels::LevelSource source = kblevels::parseLevelSource(in ? text.str() : "run 20\nfinish\n", name, rooms);
        const kblevels::Level level = kblevels::buildLevel(source, n);
        // Errors are reported but not fatal: the level is written with whatever could be built.
        for (const std::string& error : level.errors) std::cerr << error << "\n";
        if (!writeFile(output / ("Level" + std::to_string(n) + ".tmx"), kblevels::writeTmx(level))) return 1;
        if (!plans.empty() && !writeFile(plans / ("Level" + std::to_string(n) + ".plan"), kblevels::writePlan(level)))
            return 1;
        // The order of the values must match the heading printed before the loop; "platforms" adds
        // up flat platforms and slopes.
        if (stats)
            std::cout << n << " " << level.columns << " " << level.platforms.size() + level.slopes.size() << " "
                      << level.deaths.size() << " " << count(level, "DummyPanda") << " " << count(level, "FlyPoison")
                      << " " << count(level, "DragonSpike") << " " << count(level, "CrazyDog") << " "
                      << count(level, "Spike") << " " << count(level, "FlameRoot") << " " << count(level, "Pizza")
                      << " " << count(level, "Mutagen") << "\n";
    }
    return 0;
}
