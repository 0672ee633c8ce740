/*
 * Turns property-list XML into a tree of PlistValue and unpacks the text forms such a tree
 * carries. parsePropertyList loads the XML, finds the top element and hands it to parseNode, which
 * recurses through dictionaries and arrays and builds values with the make functions. The
 * accessors then convert leniently, giving a fallback or a shared empty value where nothing fits.
 * The point, rectangle, base64 and inflate functions work on their own and report bad input as
 * nullopt.
 */
#include "render/PropertyList.h"

#include <zlib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"

namespace kb {

namespace {
// Lookups return references, so a miss needs an object that outlives the call; these constants
// serve every miss.
const PlistValue kNull;
const PlistValue::Array kEmptyArray;
const PlistValue::Dictionary kEmptyDictionary;

// `error` is both the result and the stop signal: containers test it after each child and give up,
// so it must be empty on entry.
PlistValue parseNode(const pugi::xml_node& node, std::string& error, int depth) {
    // The top element has depth 0, so levels 0 to 64 pass. The limit bounds the recursion on the
    // stack.
    if (depth > 64) {
        error = "nesting too deep";
        return {};
    }
    std::string name = node.name();
    if (name == "dict") {
        PlistValue::Dictionary d;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0) {
                error = std::string("expected <key> in <dict>, found <") + child.name() + ">";
                return {};
            }
            std::string key = child.text().get();
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            if (!valueNode) {
                error = "key \"" + key + "\" has no value";
                return {};
            }
            // A repeated key overwrites the earlier value, so the last one wins.
            d[key] = parseNode(valueNode, error, depth + 1);
            if (!error.empty()) return {};
            // Continue from the value, so that the loop's step reaches the next key; otherwise the
            // value itself would be taken for a key and rejected.
            child = valueNode;
        }
        return PlistValue::makeDictionary(std::move(d));
    }
    if (name == "array") {
        PlistValue::Array a;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            a.push_back(parseNode(child, error, depth + 1));
            if (!error.empty()) return {};
        }
        return PlistValue::makeArray(std::move(a));
    }
    if (name == "string") return PlistValue::makeString(node.text().get());
    if (name == "data") return PlistValue::makeString(node.text().get(), PlistValue::Type::DATA);
    if (name == "integer")
        return PlistValue::makeNumber(std::strtod(node.text().get(), nullptr), PlistValue::Type::INTEGER);
    if (name == "real") return PlistValue::makeNumber(std::strtod(node.text().get(), nullptr), PlistValue::Type::REAL);
    if (name == "true") return PlistValue::makeBool(true);
    if (name == "false") return PlistValue::makeBool(false);
    if (name == "date") return PlistValue::makeString(node.text().get());
    error = "unknown element <" + name + ">";
    return {};
}

// Braces count as separators and their nesting is not checked: "{{1,2},{3,4}}" gives 1, 2, 3, 4.
// Any unexpected character empties the result, which makes the callers' count checks fail.
std::vector<float> numbersIn(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot starts no number and leaves `end` at `p`; without this exit the
            // loop would never advance.
            if (end == p) return {};
            out.push_back(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
        } else {
            return {};
        }
    }
    return out;
}
}  // namespace

PlistValue PlistValue::makeString(std::string s, Type type) {
    PlistValue v;
    v.type = type;
    v.text = std::move(s);
    return v;
}

PlistValue PlistValue::makeNumber(double n, Type type) {
    PlistValue v;
    v.type = type;
    v.number = n;
    return v;
}

PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.type = Type::BOOLEAN;
    v.number = b ? 1 : 0;
    return v;
}

PlistValue PlistValue::makeArray(Array a) {
    PlistValue v;
    v.type = Type::ARRAY;
    // Copies of a value share this container instead of cloning the subtree. Nothing in the class
    // changes it after this point.
    v.array = std::make_shared<Array>(std::move(a));
    return v;
}

PlistValue PlistValue::makeDictionary(Dictionary d) {
    PlistValue v;
    v.type = Type::DICTIONARY;
    v.dictionary = std::make_shared<Dictionary>(std::move(d));
    return v;
}

int PlistValue::asInt(int fallback) const {
    // A file may say <integer>770000000000</integer>; converting that to int is undefined.
    double v = asDouble(fallback);
    // std::clamp passes a NaN through, and casting that to int is undefined.
    if (std::isnan(v)) return fallback;
    return static_cast<int>(std::clamp<double>(v, INT_MIN, INT_MAX));
}

double PlistValue::asDouble(double fallback) const {
    switch (type) {
        case Type::INTEGER:
        case Type::REAL:
        case Type::BOOLEAN: return number;
        case Type::STRING: {
            char* end = nullptr;
            double v = std::strtod(text.c_str(), &end);
            // Only text without a leading number takes the fallback: "12px" gives 12, "px" gives
            // the fallback.
            return end != text.c_str() ? v : fallback;
        }
        default: return fallback;
    }
}

bool PlistValue::asBool(bool fallback) const {
    if (type == Type::BOOLEAN || type == Type::INTEGER || type == Type::REAL) return number != 0;
    // Any other string is false, not `fallback`, and case matters: "yes" is false.
    if (type == Type::STRING) return text == "true" || text == "1" || text == "YES";
    return fallback;
}

std::string PlistValue::asString() const {
    switch (type) {
        case Type::STRING:
        case Type::DATA: return text;
        case Type::INTEGER:
            // An integer too large for long long (a damaged file) is written as the number it is.
            if (std::isfinite(number) && std::fabs(number) < 9.2e18)
                return std::to_string(static_cast<long long>(number));
            // Infinities and NaN end up here too. The 9.2e18 limit lies just below 2^63 (about
            // 9.223e18), where the cast would overflow.
            return formatString("%.0f", number);
        case Type::REAL: return std::to_string(number);
        case Type::BOOLEAN: return number != 0 ? "true" : "false";
        default: return "";
    }
}

const PlistValue::Array& PlistValue::asArray() const { return array ? *array : kEmptyArray; }
const PlistValue::Dictionary& PlistValue::asDictionary() const { return dictionary ? *dictionary : kEmptyDictionary; }

// A missing key and a value that is no dictionary look the same here; has() tells whether the key
// exists.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (!dictionary) return kNull;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? kNull : it->second;
}

bool PlistValue::has(const std::string& key) const { return dictionary && dictionary->count(key) > 0; }

PlistParseResult parsePropertyList(const std::string& xml) {
    PlistParseResult result;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        result.error =
            std::string("XML error at offset ") + std::to_string(parsed.offset) + ": " + parsed.description();
        return result;
    }
    pugi::xml_node plist = doc.child("plist");
    // Without a <plist> wrapper the document's first element is the value, so a bare <dict> is
    // accepted.
    pugi::xml_node top = plist ? plist.first_child() : doc.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        result.error = "no value in the property list";
        return result;
    }
    result.root = parseNode(top, result.error, 0);
    return result;
}

std::optional<Vec2> parsePlistPoint(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    if (n.size() != 2) return std::nullopt;
    return Vec2(n[0], n[1]);
}

std::optional<Rect> parsePlistRect(const std::string& text) {
    std::vector<float> n = numbersIn(text);
    if (n.size() != 4) return std::nullopt;
    return Rect(n[0], n[1], n[2], n[3]);
}

// Collects six bits per character and emits a byte once eight are there. "TWFu" is 19, 22, 5, 46:
// after two characters the buffer is 1238 with 12 bits, and 1238 >> 4 gives 77; the next two give
// 97 and 110.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        int v = value(c);
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already emitted stay in the buffer above the new byte, so the mask is needed.
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    // Bits short of a whole byte are dropped: "TWE=" yields 77 and 97 and leaves two.
    return out;
}

std::optional<std::vector<uint8_t>> inflateData(const std::vector<uint8_t>& data) {
    if (data.size() < 2) return std::nullopt;
    // Zeroed fields select zlib's default allocators. Once inflateInit2 succeeds, each return must
    // be preceded by inflateEnd, or the state leaks.
    z_stream zs{};
    // 15 + 32: let zlib detect a gzip or a zlib header.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        // This includes Z_BUF_ERROR, which comes when input ran out just as the previous chunk was
        // filled.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - zs.avail_out));
        // Tested after each chunk, so the output passes 64 MiB by at most one 16384-byte chunk.
        if (out.size() > (64u << 20)) {  // a particle image is never this big; refuse a zip bomb
            inflateEnd(&zs);
            return std::nullopt;
        }
        // Room left in the chunk means zlib holds no more output. With a full chunk some may still
        // be pending, so the loop goes on.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            return std::nullopt;  // truncated
        }
    }
    inflateEnd(&zs);
    return out;
}

}  // namespace kb
