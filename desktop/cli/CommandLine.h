#pragma once
// The command-line reading `kobrisk` and `kobrisk-sim` share: a table of options, each with its
// name, the value it takes, one line of help and what it does with the value; the readers for
// whole numbers and sizes their values use.

#include <functional>
#include <string>
#include <vector>

namespace kobrisk::cli {

/// One option of a program's table.
struct Option {
    const char* name;   ///< "--level"
    const char* value;  ///< what it takes ("N"), or null for a switch
    const char* help;   ///< one line for the usage text
    /// Stores the value ("" for a switch); false, with `error` set, when the value is refused.
    std::function<bool(const std::string& value, std::string& error)> apply;
};

/// Reads `args` (the program's name left out) against the table, in order: an option that takes a
/// value takes the next argument. False, with `error` naming the argument, for an unknown
/// option, a missing value or a value its option refused.
bool parse(const std::vector<std::string>& args, const std::vector<Option>& options, std::string& error);

/// The table as usage lines: "  --name VALUE   help", one per option.
std::string describe(const std::vector<Option>& options);

// values
/// A whole number from minimum to maximum, the whole text (no trailing characters).
bool readInt(const std::string& text, int minimum, int maximum, int& out);
/// "WxH" (or "WXH"): two whole numbers from minimum to maximum.
bool readSize(const std::string& text, int minimum, int maximum, int& width, int& height);

/// An option that stores a whole number from minimum to maximum into `target`; a refused value
/// says "NAME needs a whole number of at least MINIMUM, not "TEXT"" (with a maximum below a
/// million: "from MINIMUM to MAXIMUM").
Option intOption(const char* name, const char* value, const char* help, int& target, int minimum,
                 int maximum = 1000000);
/// An option that stores its value as it stands.
Option textOption(const char* name, const char* value, const char* help, std::string& target);
/// A switch that sets `target`.
Option switchOption(const char* name, const char* help, bool& target);

}  // namespace kobrisk::cli
