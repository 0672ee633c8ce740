// Any bytes as the stored settings file: every key reads back as its type or its default, and the
// first write keeps an unreadable file aside instead of writing over it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "core/FileUtils.h"
#include "core/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = kbfuzz::scratchDir() + "/settings";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    kb::FileUtils::getInstance().setWritablePath(dir);
    kbfuzz::writeFile(dir + "/UserDefault.json", data, size);

    kb::UserDefault& settings = kb::UserDefault::getInstance();
    settings.reload();
    for (const char* key : {"DATABASE_VERSION_KEY", "DIE_COUNT_KEY", "levelshowrating", "donerating", "a", ""}) {
        (void)settings.getIntegerForKey(key, 3);
        (void)settings.getBoolForKey(key, true);
        (void)settings.getFloatForKey(key, 1.5f);
        (void)settings.getStringForKey(key, "x");
        (void)settings.hasKey(key);
    }
    settings.setIntegerForKey("DIE_COUNT_KEY", settings.getIntegerForKey("DIE_COUNT_KEY") == 1 ? 2 : 1);
    settings.reload();
    if (!settings.hasKey("DIE_COUNT_KEY")) __builtin_trap();  // a written file reads back
    return 0;
}
