#pragma once
// One object group of a TMX map, its objects in file order as key/value maps.
//
// Each object's map holds its custom properties and then these keys, which win over a property
// of the same name: "id" (int), "name", "type" (the object's type or class), "x", "y", "width",
// "height" and "rotation" (floats), "gid" (int, tile objects only, flip bits masked off),
// "ellipse" or "point" (true, for those shapes), and "polylinePoints" or "polygonPoints" (a list
// of maps with float "x" and "y").
//
// Positions are in points, that is file pixels divided by the content scale factor: "x" from the
// left of the map, "y" from the bottom of the map up to the object's bottom edge, the group's
// offset included. Polyline and polygon points are the file's raw offsets from the object, in
// file pixels with y downward, so adding them to the object's position (after scaling) gives
// the point on the map.

#include <string>
#include <vector>

#include "core/Math.h"
#include "tilemap/PropertyValue.h"

namespace kb {

class TMXObjectGroup {
public:
    const std::string& getGroupName() const { return name; }
    /// The group's offset in file pixels (y downward, as in the file), enclosing groups included.
    const Vec2& getPositionOffset() const { return offset; }
    const PropertyMap& getProperties() const { return properties; }
    /// Every object of the group in file order.
    const PropertyList& getObjects() const { return objects; }
    /// The first object with that "name", or null.
    const PropertyMap* getObject(const std::string& name) const;

private:
    friend class TMXParser;
    std::string name;
    Vec2 offset;
    PropertyMap properties;
    PropertyList objects;
};

}  // namespace kb
