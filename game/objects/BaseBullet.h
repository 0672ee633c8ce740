#pragma once
// Projectiles: short-lived objects that fly straight with gravity off until the contact handling
// spends them or they leave the play area. They are never written back to a cell: saving,
// reversing or stopping a projectile removes it. The map owns each one once it is added.

#include "model/GameObject.h"

namespace kobrisk {

class BaseBullet : public GameObject {
public:
    /// The projectile `owner` throws: a kunai when it can shoot and throws kunai, else null.
    /// The caller places it, adds it to the map and then calls createBody().
    static BaseBullet* create(GameObject* owner);

    // GameObject
    /// Each kind makes its own body.
    void createBody() override {}
    /// clearBody, then the clean callback and the node's removal.
    void removeInstance() override;
    /// Leaving the visible area drops the projectile (same as removeInstance).
    void saveInstaneState() override { removeInstance(); }
    /// Removes the projectile; false.
    bool revertDirection() override;
    void resetVerticalVelocity() override { removeInstance(); }
    /// Edges of the box around the node's position in world space.
    float getLeft() const override;
    float getTop() const override;
    float getBottom() const override;
    float getRight() const override;
    void runAnimateDeath() override {}

    // virtual operations of the projectiles
    virtual void placeOnMap(GameObject* object) { (void)object; }
    virtual void applyForce(GameObject* object, float force) {
        (void)object;
        (void)force;
    }
    virtual void selfInit();
    /// Toggles the horizontal mirror.
    virtual void flipX();
    /// Removes the node from its parent.
    virtual void clean();

    bool getIsFlipped() const { return isFlipped; }

protected:
    kb::Vec2 worldPosition() const;

    bool isFlipped = false;
};

}  // namespace kobrisk
