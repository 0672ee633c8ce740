// Puts arbitrary bytes where the game keeps its database and launches on it: the check and mend,
// then loading the settings and the progress lists.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "core/Clock.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Ref.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/DatabaseManager.h"

namespace fs = std::filesystem;

namespace {
std::string setUpWritableDir() {
    kb::Clock::set(std::make_shared<kb::VirtualClock>());
    std::string dir = kbfuzz::scratchDir() + "/data";
    // No assets: a mended file gets the created tables.
    kb::FileUtils::getInstance().setAssetRoot(dir + "/no-assets");
    kb::FileUtils::getInstance().setWritablePath(dir);
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = setUpWritableDir();
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    std::ofstream(dir + "/gamedb", std::ios::binary).write(reinterpret_cast<const char*>(data), size);

    kobrisk::DatabaseManager::getInstance()->prepareDatabase();
    kobrisk::ConfigInfo::getInstance();
    kobrisk::DataManager::getInstance()->initData();
    kobrisk::DataManager::getInstance()->getTotalStar();

    kobrisk::ConfigInfo::destroyInstance();
    kobrisk::DataManager::destroyInstance();
    kb::AutoreleasePool::getInstance().clear();
    return 0;
}
