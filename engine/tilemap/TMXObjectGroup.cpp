/*
 * Finds an object by name with a linear scan, so the first of several equal names wins.
 */
#include "tilemap/TMXObjectGroup.h"

namespace kb {

const PropertyMap* TMXObjectGroup::getObject(const std::string& objectName) const {
    for (const auto& object : objects) {
        const auto& map = object.asMap();
        if (findProperty(map, "name").asString() == objectName) return &map;
    }
    return nullptr;
}

}  // namespace kb
