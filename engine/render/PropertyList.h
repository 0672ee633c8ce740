#pragma once
// XML property lists (the format of sprite sheets and particle files) as a small value tree.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"

namespace kb {

class PlistValue {
public:
    enum class Type { NONE, STRING, INTEGER, REAL, BOOLEAN, DATA, ARRAY, DICTIONARY };
    using Dictionary = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    Type getType() const { return type; }
    bool isNull() const { return type == Type::NONE; }
    bool isDictionary() const { return type == Type::DICTIONARY; }

    static PlistValue makeString(std::string s, Type type = Type::STRING);
    static PlistValue makeNumber(double v, Type type);
    static PlistValue makeBool(bool v);
    static PlistValue makeArray(Array a);
    static PlistValue makeDictionary(Dictionary d);

    /// Numbers, booleans and numeric strings as a number; `fallback` otherwise.
    double asDouble(double fallback = 0) const;
    float asFloat(float fallback = 0) const { return static_cast<float>(asDouble(fallback)); }
    /// As asDouble, truncated and clamped to the int range; `fallback` for a NaN.
    int asInt(int fallback = 0) const;
    bool asBool(bool fallback = false) const;
    /// Strings and data as text; numbers formatted; "" otherwise.
    std::string asString() const;
    const Array& asArray() const;
    const Dictionary& asDictionary() const;

    /// The member of a dictionary, or a null value (chains safely: v["a"]["b"]).
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

private:
    Type type = Type::NONE;
    std::string text;  // strings, data (base64 as written)
    double number = 0;
    std::shared_ptr<Array> array;
    std::shared_ptr<Dictionary> dictionary;
};

struct PlistParseResult {
    PlistValue root;
    /// Empty on success; otherwise what was wrong.
    std::string error;
    bool ok() const { return error.empty(); }
};

/// Parses the XML text of a property list.
PlistParseResult parsePropertyList(const std::string& xml);

/// "{x,y}" → point; nullopt when malformed.
std::optional<Vec2> parsePlistPoint(const std::string& text);
/// "{{x,y},{w,h}}" → rectangle; nullopt when malformed.
std::optional<Rect> parsePlistRect(const std::string& text);

/// Standard base64 (whitespace ignored); nullopt on a bad character.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text);
/// Inflates gzip or zlib data; nullopt when it is neither or is corrupt.
std::optional<std::vector<uint8_t>> inflateData(const std::vector<uint8_t>& data);

}  // namespace kb
