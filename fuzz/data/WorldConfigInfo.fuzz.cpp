// Feeds arbitrary bytes to the game as "sync_assets/world.json" and asks for every level's kunai.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/FileUtils.h"
#include "data/WorldConfigInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up once per process; later inputs reuse the same path and overwrite the file.
    static const std::string file = [] {
        kb::FileUtils::getInstance().setAssetRoot(kbfuzz::scratchDir());
        return kbfuzz::scratchDir() + "/sync_assets/world.json";
    }();
    kbfuzz::writeFile(file, data, size);

    // The instance outlives a single run, so it is dropped after the new bytes are written and
    // before it is fetched again.
    kobrisk::WorldConfigInfo::destroyInstance();
    auto* config = kobrisk::WorldConfigInfo::getInstance();
    for (int world = 1; world <= 3; ++world)
        for (int level = (world - 1) * 15 + 1; level <= world * 15; ++level)
            config->getKunaiNumberForLevel(world, level);
    return 0;
}
