#pragma once
// A typed value read from a tile map: the custom properties of maps, layers, tiles and objects,
// and the key/value form in which objects are handed to the game.

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kb {

class PropertyValue;
using PropertyMap = std::map<std::string, PropertyValue>;
using PropertyList = std::vector<PropertyValue>;

class PropertyValue {
public:
    enum class Type { Null, Bool, Int, Float, String, List, Map };

    PropertyValue() = default;
    PropertyValue(bool v) : data(v) {}
    PropertyValue(int v) : data(v) {}
    PropertyValue(float v) : data(v) {}
    PropertyValue(double v) : data(static_cast<float>(v)) {}
    PropertyValue(const char* v) : data(std::string(v)) {}
    PropertyValue(std::string v) : data(std::move(v)) {}
    PropertyValue(PropertyList v) : data(std::move(v)) {}
    PropertyValue(PropertyMap v) : data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(data.index()); }
    bool isNull() const { return getType() == Type::Null; }
    bool isMap() const { return getType() == Type::Map; }
    bool isList() const { return getType() == Type::List; }

    /// Numbers convert to each other (floats truncate toward zero); text is parsed as a number
    /// where it holds one, else 0; null, lists and maps give 0.
    int asInt() const;
    float asFloat() const;
    /// Nonzero numbers and the texts "true" and "1" are true.
    bool asBool() const;
    /// Numbers and booleans are written out ("3", "0.5", "true"); lists, maps and null give "".
    std::string asString() const;
    /// The map or list itself; an empty one for any other type.
    const PropertyMap& asMap() const;
    const PropertyList& asList() const;

    bool operator==(const PropertyValue& other) const { return data == other.data; }

private:
    std::variant<std::monostate, bool, int, float, std::string, PropertyList, PropertyMap> data;
};

/// The value stored under key, or null when the key is absent.
const PropertyValue& findProperty(const PropertyMap& map, const std::string& key);

}  // namespace kb
