/*
 * Gives tests their source and build directories, temporary directories that are removed at
 * process exit, and a log capture that swaps the log sink for its lifetime.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace kbtest {

namespace {
// The list and its clean-up live in one static, so the list outlives nothing that reads it.
struct TempDirs {
    std::vector<std::string> dirs;
    ~TempDirs() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        for (auto& d : dirs) fs::remove_all(d, ec);
    }
};
std::vector<std::string>& createdDirs() {
    static TempDirs tempDirs;
    return tempDirs.dirs;
}
}  // namespace

std::string sourceDir() {
    const char* v = std::getenv("KOBRISK_SOURCE_DIR");
    // A variable that is set but empty counts as unset.
    return v && *v ? v : KOBRISK_TEST_SOURCE_DIR;
}

std::string buildDir() {
    const char* v = std::getenv("KOBRISK_BUILD_DIR");
    return v && *v ? v : KOBRISK_TEST_BUILD_DIR;
}

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so it needs a writable string.
    char* made = mkdtemp(pattern.data());
    std::string dir = made ? made : pattern;
    createdDirs().push_back(dir);
    return dir;
}

LogCapture::LogCapture() : _previousLevel(kb::getLogLevel()) {
    kb::setLogLevel(kb::LogLevel::Debug);
    // The sink holds this, so the destructor must restore the previous one before _lines goes
    // away.
    _previous = kb::setLogSink([this](kb::LogLevel, const char* tag, const std::string& message) {
        _lines.push_back(std::string(tag) + ": " + message);
    });
}

LogCapture::~LogCapture() {
    kb::setLogSink(std::move(_previous));
    kb::setLogLevel(_previousLevel);
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

size_t LogCapture::count(const std::string& text) const {
    size_t n = 0;
    // Counts matching lines, not occurrences within a line.
    for (auto& l : _lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace kbtest
