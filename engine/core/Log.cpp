/*
 * Filters, formats and delivers log lines. Both logging entry points end in logMessageV, which
 * drops a line below the current level before paying for formatting, then hands it to the
 * installed sink or, without one, to stderr. Level and sink are process-wide.
 */
#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kb {

namespace {

LogLevel levelFromEnvironment() {
    const char* v = std::getenv("KOBRISK_LOG_LEVEL");
    if (!v) return LogLevel::Debug;
    if (!std::strcmp(v, "info")) return LogLevel::Info;
    if (!std::strcmp(v, "warn")) return LogLevel::Warn;
    if (!std::strcmp(v, "error")) return LogLevel::Error;
    if (!std::strcmp(v, "silent")) return LogLevel::Silent;
    // An unrecognised value behaves like an unset one.
    return LogLevel::Debug;
}

LogLevel& currentLevel() {
    // Created on first use, so logging works during static initialisation; the environment is read
    // just once.
    static LogLevel level = levelFromEnvironment();
    return level;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

const char* levelLetter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warn: return "W";
        case LogLevel::Error: return "E";
        default: return "?";
    }
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // Measuring consumes an argument list, so it runs on a copy and leaves args for the real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is the string's own terminator slot, which vsnprintf fills with its final
    // null.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

}  // namespace

void logMessageV(LogLevel level, const char* tag, const char* format, va_list args) {
    if (level < currentLevel() || level == LogLevel::Silent) return;
    std::string message = vformat(format, args);
    if (currentSink()) {
        currentSink()(level, tag ? tag : "", message);
        return;
    }
    std::fprintf(stderr, "%s/%s: %s\n", levelLetter(level), tag ? tag : "", message.c_str());
}

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logMessageV(level, tag, format, args);
    va_end(args);
}

void setLogLevel(LogLevel level) { currentLevel() = level; }
LogLevel getLogLevel() { return currentLevel(); }

LogSink setLogSink(LogSink sink) {
    LogSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    return s;
}

}  // namespace kb
