#pragma once
// Logging with levels and tags. On the desktop lines go to stderr; a sink can be installed to
// capture them (tests) or to forward them (the Android log).

#include <cstdarg>
#include <functional>
#include <string>

namespace kb {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Silent = 4 };

using LogSink = std::function<void(LogLevel level, const char* tag, const std::string& message)>;

/// Writes one line; printf-style formatting.
void logMessage(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logMessageV(LogLevel level, const char* tag, const char* format, va_list args);

/// Lines below this level are dropped (default Debug; KOBRISK_LOG_LEVEL=info|warn|error|silent).
void setLogLevel(LogLevel level);
LogLevel getLogLevel();
/// Replaces the output; an empty sink restores stderr. Returns the previous sink.
LogSink setLogSink(LogSink sink);

/// printf-style formatting into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kb

#define KB_LOGD(tag, ...) ::kb::logMessage(::kb::LogLevel::Debug, tag, __VA_ARGS__)
#define KB_LOGI(tag, ...) ::kb::logMessage(::kb::LogLevel::Info, tag, __VA_ARGS__)
#define KB_LOGW(tag, ...) ::kb::logMessage(::kb::LogLevel::Warn, tag, __VA_ARGS__)
#define KB_LOGE(tag, ...) ::kb::logMessage(::kb::LogLevel::Error, tag, __VA_ARGS__)
