/*
 * Searches a group's objects by name in file order; the pointer returned aims into the group's own
 * list.
 */
#include "tilemap/TMXObjectGroup.h"

namespace kb {

const PropertyMap* TMXObjectGroup::getObject(const std::string& name) const {
    for (const auto& object : _objects) {
        const auto& map = object.asMap();
        if (findProperty(map, "name").asString() == name) return &map;
    }
    return nullptr;
}

}  // namespace kb
