// Feeds arbitrary bytes to the game as "sync_assets/world.json" and asks for every level's kunai.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "data/WorldConfigInfo.h"

namespace {
std::string setUpAssets() {
    kb::setLogLevel(kb::LogLevel::Silent);
    std::string root = (std::filesystem::temp_directory_path() / "kobrisk-fuzz-worldconfig").string();
    // Opening an output file does not create its directories, so they must exist before the first
    // input is written.
    std::filesystem::create_directories(root + "/sync_assets");
    kb::FileUtils::getInstance().setAssetRoot(root);
    return root + "/sync_assets/world.json";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = setUpAssets();
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the config is fetched. Truncating drops the tail of a longer earlier input.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    kobrisk::WorldConfigInfo::destroyInstance();
    auto* config = kobrisk::WorldConfigInfo::getInstance();
    // Levels are numbered on through the worlds: world 2 asks for 16 to 30.
    for (int world = 1; world <= 3; ++world)
        for (int level = (world - 1) * 15 + 1; level <= world * 15; ++level)
            config->getKunaiNumberForLevel(world, level);
    return 0;
}
