#pragma once
// The base of every map object, the hero and the projectiles: a sprite (most kinds draw a blank
// or transparent frame and carry their visible skeleton as a child) with a physics body, the cell
// it was spawned from, and the two callbacks through which it leaves the map.
//
// It leaves the map either for good (removeInstance: the map forgets it) or because it scrolled
// out of view (saveInstaneState: the map writes a record back into its spawn cell). Both end in
// cleanMe, which removes the node; the engine frees it when the last reference goes.

#include <functional>
#include <string>
#include <type_traits>

#include "model/GameTypes.h"
#include "render/Sprite.h"

namespace kb {
class PhysicsBody;
class SkeletonAnimation;
}  // namespace kb

namespace kobrisk {

class GameObject : public kb::Sprite {
public:
    using NodeCallback = std::function<void(kb::Node*)>;

    /// A plain object (a sprite without a frame).
    static GameObject* create();
    bool init() override;

    /// Cleared by the game scene before it builds the map, set when it starts the physics world.
    /// Kinds that make their body in selfInit wait for it; built while it is false, they make it
    /// in their first frame update after it becomes true.
    static bool physicBodyCreatable;

    // virtual operations, in the order the kinds override them
    /// A box the size of the sprite's bounding box, density 1, no bounce or friction, centred,
    /// no rotation, no damping; no masks written.
    virtual void createBody();
    virtual void changeDeathBody() {}
    /// Takes the body out of the physics world (the pointer stays).
    virtual void removeBody();
    /// Silences the body: contact-test mask 0.
    virtual void clearBody();
    /// Destroyed for good: clearBody, the clean callback, cleanMe.
    virtual void removeInstance();
    /// Scrolled out of view: clearBody, the save callback, cleanMe.
    virtual void saveInstaneState();
    /// Writes the state a kind keeps across streaming into its record.
    virtual void serializedInstanceData(TILE_MAP_DATA& data) { (void)data; }
    virtual kb::Vec2 move() { return kb::Vec2::ZERO; }
    virtual bool revertDirection() { return true; }
    virtual void resetVerticalVelocity() {}
    virtual CELL_COORDINATE getInitCoordinate() const { return initCoordinate; }
    virtual void setInitCoordinate(CELL_COORDINATE c) { initCoordinate = c; }
    virtual bool getCanShoot() const { return canShoot; }
    virtual void setCanShoot(bool v) { canShoot = v; }
    virtual MOVE_DIRECTION getCurrentDirection() const { return currentDirection; }
    virtual void setCurrentDirection(MOVE_DIRECTION d) { currentDirection = d; }
    virtual JUMP_DIRECTION getJumpDirection() const { return jumpDirection; }
    virtual void setJumpDirection(JUMP_DIRECTION d) { jumpDirection = d; }
    /// Bounding-box edges in the parent's (the map's) space.
    virtual float getLeft() const { return getBoundingBox().getMinX(); }
    virtual float getTop() const { return getBoundingBox().getMaxY(); }
    virtual float getBottom() const { return getBoundingBox().getMinY(); }
    virtual float getRight() const { return getBoundingBox().getMaxX(); }
    /// Removes the node from its parent with clean-up.
    virtual void cleanMe();
    virtual void runAnimateDeath() { clearBody(); }
    /// Kinds that react to a hit from the left call `callback` when done.
    virtual void collideAtLeft(kb::Node* target, NodeCallback callback) {
        (void)target;
        (void)callback;
    }
    virtual void runAnimBreak() {}
    virtual void beAttacked() {}
    virtual float getRatePoison() const { return 1.0f; }
    virtual bool getIsActive() const { return isActive; }
    virtual void setIsActive(bool v) { isActive = v; }
    virtual GAME_OBJECT_TYPE_2 getBulletType() const { return bulletType; }
    virtual void setBulletType(GAME_OBJECT_TYPE_2 t) { bulletType = t; }
    virtual GAME_OBJECT_TYPE_2 getObjectType() const { return objectType; }
    virtual void setObjectType(GAME_OBJECT_TYPE_2 t) { objectType = t; }
    virtual bool getAllowMove() const { return allowMove; }
    virtual void setAllowMove(bool v) { allowMove = v; }
    /// Where the object counts as being for streaming: its node position.
    virtual kb::Vec2 getSavePosition() const { return getPosition(); }

    // the map's callbacks
    void setSaveInstanceCallback(NodeCallback callback) { saveInstanceCallback = std::move(callback); }
    void setCleanInstanceCallback(NodeCallback callback) { cleanInstanceCallback = std::move(callback); }
    /// A member of `target` as the callback, e.g. setSaveInstanceCallback<&SimpleMap::saveInstance>(map).
    /// The method is part of the type, so the callback holds two pointers and needs no heap. A
    /// method that takes a GameObject* is handed this object, which the callback is called with,
    /// without a cast (any other node: its dynamic_cast).
    template <auto Method, typename T> void setSaveInstanceCallback(T* target) {
        saveInstanceCallback = [target, self = this](kb::Node* n) { callBack<Method>(target, self, n); };
    }
    template <auto Method, typename T> void setCleanInstanceCallback(T* target) {
        cleanInstanceCallback = [target, self = this](kb::Node* n) { callBack<Method>(target, self, n); };
    }

    // state
    bool getIsDestroyed() const { return isDestroyed; }
    void setIsDestroyed(bool v) { isDestroyed = v; }
    const std::string& getMoveDirectionName() const { return moveDirectionName; }
    void setMoveDirectionName(const std::string& direction) { moveDirectionName = direction; }
    const kb::Vec2& getInitPosition() const { return initPosition; }
    void setInitPosition(const kb::Vec2& p) { initPosition = p; }
    const kb::Vec2& getVelocity() const { return velocity; }
    void setVelocity(const kb::Vec2& v) { velocity = v; }
    /// The body once made (the node holds it), or null.
    kb::PhysicsBody* getGameBody() const { return physicsBody; }
    kb::SkeletonAnimation* getSkeleton() const { return skeleton; }

    /// Most kinds hide their own sprite and show a skeleton child, so opacity does not cascade.
    GameObject() { setCascadeOpacityEnabled(false); }

protected:
    template <auto Method, typename T> static void callBack(T* target, GameObject* self, kb::Node* n) {
        if constexpr (std::is_invocable_v<decltype(Method), T*, kb::Node*>) (target->*Method)(n);
        else (target->*Method)(n == self ? self : dynamic_cast<GameObject*>(n));
    }

    CELL_COORDINATE initCoordinate;
    bool canShoot = false;
    MOVE_DIRECTION currentDirection = DIRECTION_RIGHT;
    JUMP_DIRECTION jumpDirection = JUMP_UP;
    bool isActive = false;
    GAME_OBJECT_TYPE_2 bulletType = TYPE_EMPTY;
    GAME_OBJECT_TYPE_2 objectType = TYPE_EMPTY;
    bool allowMove = false;
    bool isDestroyed = false;
    std::string moveDirectionName;
    kb::Vec2 initPosition;
    kb::Vec2 velocity;
    NodeCallback cleanInstanceCallback;
    NodeCallback saveInstanceCallback;
    kb::PhysicsBody* physicsBody = nullptr;     // not owning: the node holds it
    kb::SkeletonAnimation* skeleton = nullptr;  // not owning: a child of this node
};

}  // namespace kobrisk
