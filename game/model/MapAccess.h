#pragma once
// What the map objects and the hero ask of the map they are children of. The map implements it;
// they reach it through their parent, so they never depend on the map's own class.

namespace kb {
class Node;
}

namespace kobrisk {

class MapAccess {
public:
    virtual ~MapAccess() = default;
    /// Objects that other objects produce at run time (burns and flames).
    virtual void handleProduceGameObject(kb::Node* node) = 0;
    /// The mentor's anger (his picture at the edge of the screen), its end, and his kick.
    virtual void masterAngry() = 0;
    virtual void removeMasterAngry() = 0;
    virtual void masterKick() = 0;

protected:
    MapAccess() = default;
    MapAccess(const MapAccess&) = default;
    MapAccess& operator=(const MapAccess&) = default;
};

}  // namespace kobrisk
