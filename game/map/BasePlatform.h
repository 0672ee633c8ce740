#pragma once
// A walkable surface from the level's "Platforms" group: a static box for an untyped rectangle,
// or an edge chain for a polyline. Built when its region comes into view, removed when it leaves.

#include "core/Node.h"
#include "model/GameTypes.h"

namespace kb {
class PhysicsBody;
}

namespace kobrisk {

class BasePlatform : public kb::Node {
public:
    /// The node and its body for a region of fixture type 1 or 2; null for the others.
    static BasePlatform* create(PLATFORM_REGION* region);
    using kb::Node::init;
    /// The body of create (for createAutoreleased); the same as initWithRegion.
    bool init(PLATFORM_REGION* region) { return initWithRegion(region); }
    bool initWithRegion(PLATFORM_REGION* region);
    void createBody(PLATFORM_REGION* region);

    const kb::Rect& getRect() const { return rect; }
    const kb::Vec2& getRegionPosition() const { return regionPosition; }
    int getFixtureType() const { return fixtureType; }
    /// 1 for a box body, 0 for an edge chain.
    int getPlatformType() const { return platformType; }
    /// The top of the region's rectangle.
    virtual float getTop() const { return rect.origin.y + rect.size.height; }
    /// The platform carrying `body`, or null. Platforms tag their bodies, so contacts, which come
    /// every step, tell one without a cast through the node's type.
    static BasePlatform* ofBody(const kb::PhysicsBody* body);
    static constexpr int kBodyTag = 0x504c4154;

private:
    kb::Rect rect;
    kb::Vec2 regionPosition;
    int fixtureType = 4;
    int platformType = 2;
};

/// A line that kills the hero, from the level's "Death" group.
class Death : public kb::Node {
public:
    static Death* create(DEAD_REGION* region);
    using kb::Node::init;
    /// The body of create (for createAutoreleased); the same as initWithRegion.
    bool init(DEAD_REGION* region) { return initWithRegion(region); }
    bool initWithRegion(DEAD_REGION* region);
    void createBody(DEAD_REGION* region);
    const kb::Rect& getRect() const { return rect; }

private:
    kb::Rect rect;
};

}  // namespace kobrisk
