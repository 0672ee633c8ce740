#pragma once
// What the fuzz targets share: a private scratch folder per process (so `-jobs` and `-fork`
// runs never meet in one folder), removed when the process ends, and a quiet log.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Log.h"

namespace kbfuzz {

/// A folder of its own for this process, made on first call; the log is silenced then too.
inline const std::string& scratchDir() {
    // Never destroyed: the exit handler below still needs the name after static destructors ran.
    static const std::string* dir = [] {
        kb::setLogLevel(kb::LogLevel::Silent);
        // In memory where there is such a folder: SQLite syncs every commit to disk.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kobrisk-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        auto* name = new std::string(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return name;
    }();
    return *dir;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace kbfuzz
