/*
 * Converts a PropertyValue to the type a reader asks for, falling back to zero, false, "" or an
 * empty container rather than failing. The scalar conversions switch on the stored type and, for
 * text, go through parseNumber and clampToInt. The container getters and findProperty return
 * references, so what they return for a miss is a shared constant below.
 */
#include "tilemap/PropertyValue.h"

#include <charconv>
#include <cstdlib>


namespace kb {

namespace {

const PropertyMap kEmptyMap;
const PropertyList kEmptyList;
const PropertyValue kNull;

// Takes the longest numeric prefix: "12px" gives 12, "abc" gives 0 because strtod then leaves end
// at begin.
double parseNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    return end == begin ? 0.0 : v;
}

int clampToInt(double v) {
    // Out-of-range casts are undefined; property texts come from files we do not control.
    if (!(v == v)) return 0;
    // The limits are compared as doubles, which hold both exactly, before the cast; 3e9 becomes
    // 2147483647 and -3.9 becomes -3.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

int PropertyValue::asInt() const {
    // getType is the variant's index, so Type must list its entries in the order of the variant's
    // alternatives, or std::get throws.
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data) ? 1 : 0;
        case Type::Int: return std::get<int>(data);
        case Type::Float: return clampToInt(std::get<float>(data));
        case Type::String: return clampToInt(parseNumber(std::get<std::string>(data)));
        default: return 0;
    }
}

float PropertyValue::asFloat() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data) ? 1.0f : 0.0f;
        case Type::Int: return static_cast<float>(std::get<int>(data));
        case Type::Float: return std::get<float>(data);
        case Type::String: return static_cast<float>(parseNumber(std::get<std::string>(data)));
        default: return 0.0f;
    }
}

bool PropertyValue::asBool() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data);
        case Type::Int: return std::get<int>(data) != 0;
        case Type::Float: return std::get<float>(data) != 0.0f;
        case Type::String: {
            const auto& s = std::get<std::string>(data);
            // Text is matched exactly here, so "2" is false although asInt gives 2.
            return s == "true" || s == "1";
        }
        default: return false;
    }
}

std::string PropertyValue::asString() const {
    switch (getType()) {
        case Type::Bool: return std::get<bool>(data) ? "true" : "false";
        case Type::Int: return std::to_string(std::get<int>(data));
        case Type::Float: {
            char buffer[32];
            auto result = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(data));
            // to_chars writes no terminating zero, so the string is bounded by result.ptr.
            return std::string(buffer, result.ptr);
        }
        case Type::String: return std::get<std::string>(data);
        default: return std::string();
    }
}

const PropertyMap& PropertyValue::asMap() const {
    const auto* map = std::get_if<PropertyMap>(&data);
    return map ? *map : kEmptyMap;
}

const PropertyList& PropertyValue::asList() const {
    const auto* list = std::get_if<PropertyList>(&data);
    return list ? *list : kEmptyList;
}

const PropertyValue& findProperty(const PropertyMap& map, const std::string& key) {
    // A lookup with find adds no entry, and the null returned for a miss can be converted further,
    // as in findProperty(m, "k").asInt().
    auto it = map.find(key);
    return it == map.end() ? kNull : it->second;
}

}  // namespace kb
