#pragma once
// Helpers every suite may use: a fresh writable directory per test, a captured log, and the
// source and build folders (for fixtures and generated assets).

#include <string>
#include <vector>

#include "core/Log.h"

namespace kbtest {

/// The repository root (KOBRISK_SOURCE_DIR, set by CTest).
std::string sourceDir();
/// The build folder (KOBRISK_BUILD_DIR, set by CTest).
std::string buildDir();
/// A new empty directory under the system temp folder; removed when the process ends.
std::string makeTempDir(const std::string& prefix = "kobrisk-test");

/// Collects log lines for as long as it lives (and keeps them off stderr).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return _lines; }
    /// True when some captured line contains the text.
    bool contains(const std::string& text) const;
    size_t count(const std::string& text) const;

private:
    std::vector<std::string> _lines;
    kb::LogSink _previous;
    kb::LogLevel _previousLevel;
};

}  // namespace kbtest
