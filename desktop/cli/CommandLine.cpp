/*
 * Turns argument strings into stored settings by way of a table of options. parse looks up each
 * argument in the table and hands its value to that option's apply, which intOption, textOption
 * and switchOption build as lambdas writing straight into the caller's variables. Those variables
 * must therefore outlive the table. Options before a failing one have already stored their values.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kobrisk::cli {

bool parse(const std::vector<std::string>& args, const std::vector<Option>& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        const Option* found = nullptr;
        // The scan runs to the end of the table, so the last of two equal names wins.
        for (const Option& option : options)
            if (name == option.name) found = &option;
        if (!found) {
            error = "unknown argument \"" + name + "\"";
            return false;
        }
        std::string value;
        if (found->value) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // Moves past the value so that it isn't read as an option. With "--level 3" at 0 and
            // 1, the loop goes on at 2.
            value = args[++i];
        }
        std::string refused;
        if (!found->apply(value, refused)) {
            error = refused.empty() ? "bad value \"" + value + "\" for " + name : refused;
            return false;
        }
    }
    return true;
}

std::string describe(const std::vector<Option>& options) {
    std::string out;
    for (const Option& option : options) {
        const std::string left = std::string(option.name) + (option.value ? std::string(" ") + option.value : "");
        char line[512];
        // Left parts under 26 characters are padded so the help lines up. A longer one pushes its
        // help right, and the whole line is cut at 511 characters.
        std::snprintf(line, sizeof line, "  %-26s %s\n", left.c_str(), option.help);
        out += line;
    }
    return out;
}

bool readInt(const std::string& text, int minimum, int maximum, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // `*end` refuses "12x", and errno catches numbers too large for long before the range test.
    // `out` is written only on success.
    if (errno != 0 || !end || *end != '\0' || v < minimum || v > maximum) return false;
    out = static_cast<int>(v);
    return true;
}

bool readSize(const std::string& text, int minimum, int maximum, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    // "1280x720" splits at 4 into "1280" and "720". In "1x2x3" the second part is "2x3", which
    // readInt refuses.
    if (!readInt(text.substr(0, x), minimum, maximum, w) || !readInt(text.substr(x + 1), minimum, maximum, h))
        return false;
    width = w;
    height = h;
    return true;
}

Option intOption(const char* name, const char* value, const char* help, int& target, int minimum, int maximum) {
    return {name, value, help, [name, &target, minimum, maximum](const std::string& text, std::string& error) {
                if (readInt(text, minimum, maximum, target)) return true;
                const std::string range = maximum >= 1000000
                                              ? "of at least " + std::to_string(minimum)
                                              : "from " + std::to_string(minimum) + " to " + std::to_string(maximum);
                error = std::string(name) + " needs a whole number " + range + ", not \"" + text + "\"";
                return false;
            }};
}

Option textOption(const char* name, const char* value, const char* help, std::string& target) {
    return {name, value, help, [&target](const std::string& text, std::string&) {
                target = text;
                return true;
            }};
}

Option switchOption(const char* name, const char* help, bool& target) {
    // The assignment's own value, true, is the result, so a switch never refuses.
    return {name, nullptr, help, [&target](const std::string&, std::string&) { return target = true; }};
}

}  // namespace kobrisk::cli
