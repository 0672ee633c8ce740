#pragma once
// Parsing a JSON file or text into a caller's document.

#include <rapidjson/document.h>

namespace kobrisk {

class JsonUtils {
public:
    /// Reads the file along the search paths and parses it; false (the document holding the
    /// parse error, or null for a missing file) when that fails.
    static bool readFileJson(const char* path, rapidjson::Document& document);
    /// Parses a NUL-terminated text; false when it does not parse.
    static bool stringToJson(const char* text, rapidjson::Document& document);
};

}  // namespace kobrisk
