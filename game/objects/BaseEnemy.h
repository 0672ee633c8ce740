#pragma once
// The enemies of the "Enemy" layer. Each is an invisible sprite that carries the physics body,
// with the kind's skeleton as its visible child. The map drives them once per frame through
// update(0.0167) — their timers count frames of that fixed step — streams them in and out, and
// decides in its contact handling when one hurts the hero, is stomped or is hit by a kunai.

#include "model/GameObject.h"
#include "tilemap/PropertyValue.h"

namespace kb {
class TrackEntry;
}

namespace kobrisk {

class BaseEnemy : public GameObject {
public:
    /// Kinds 12 FlyPoison, 13 DummyPanda, 14 DragonSpike, 15 CrazyDog, 16 Spike, 18 FlameRoot;
    /// anything else gives null.
    static BaseEnemy* create(TILE_MAP_DATA& data);
    /// Reads an "Enemy" tile by its "ObjectType"; unknown kinds leave the record unchanged.
    /// A training panda also counts towards the level's panda total.
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    /// The same, except that pandas are not counted (for counting a level's objects).
    static void parseForBalance(const kb::PropertyMap& properties, TILE_MAP_DATA& data);

    BaseEnemy();

    // GameObject
    /// Enemies make their own body (kinds override).
    void createBody() override {}
    void runAnimateDeath() override { clearBody(); }
    void beAttacked() override {}

    // virtual operations of the enemies
    virtual void placeOnMap(GameObject* object) { (void)object; }
    virtual void Attack(kb::Node* target, NodeCallback callback) {
        (void)target;
        (void)callback;
    }
    virtual float getSpeed() const { return speed; }
    virtual void setSpeed(float v) { speed = v; }
    virtual int getDamage() const { return damage; }
    virtual void setDamage(int v) { damage = v; }
    virtual float getGap() const { return gap; }
    virtual void setGap(float v) { gap = v; }
    virtual int getFreeze() const { return freeze; }
    virtual void setFreeze(int v) { freeze = v; }
    /// The common start of most kinds' selfInit: not attacking, drawn at −44, not shooting, not moving.
    virtual void selfInit();

    /// The kind's active phase: the dragon attacks, the spike is raised, the flame root has fired.
    bool getIsAttacking() const { return isAttacking; }

    static constexpr float kGlobalZ = -44;

protected:
    /// Makes the kind's skeleton (pool first, else its files) at −44; the caller places and adds it.
    kb::SkeletonAnimation* makeSkeleton(GAME_OBJECT_TYPE_2 kind);
    /// Plays an enemy sound under the sound switch.
    static void playEnemySound(const std::string& file);
    /// After the death animation: hide the skeleton, stop the node's actions and, 0.1 s later,
    /// run `then` (through an action, never inside the skeleton's callback).
    void hideAndThen(std::function<void()> then);

    bool isAttacking = false;
    float speed = 1.0f;
    int damage = 1;
    float gap = 0;
    int freeze = 0;
};

/// A box body of `size` with the enemies' usual setup: no masks beyond those given.
kb::PhysicsBody* makeEnemyBody(const kb::Size& size, bool dynamic, uint32_t category, uint32_t contactTest,
                               uint32_t collision, const kb::Vec2& offset = kb::Vec2::ZERO);

}  // namespace kobrisk
