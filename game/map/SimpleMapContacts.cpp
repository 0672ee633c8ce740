// What touching bodies mean: the hero's support, walls and ceiling, pick-ups, hurts, stomps,
// death zones, the finish and tutorial signs; kunai and flames hitting things; objects leaving
// the play area.
#include <array>
#include <bit>

#include "app/GameAudio.h"
#include "map/BasePlatform.h"
#include "map/SimpleMap.h"
#include "model/PhysicsCategories.h"
#include "objects/BaseTerrain.h"
#include "objects/BreakableTerrain.h"
#include "objects/DragonSpike.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "player/Player.h"
#include "scene/LevelScore.h"
#include "services/AchievementManager.h"

namespace kobrisk {

namespace {

// Kept as a string: a spike that hurts builds no name.
const std::string kSpikeSound = "sync_assets/sound/floor_spike.mp3";

// One end of a contact. A default Side, with a null node and category 0, means there is nothing to
// act on, so callers test the node before using the rest.
struct Side {
    kb::Node* node = nullptr;
    uint32_t category = 0;
    kb::PhysicsBody* body = nullptr;
};

// The category comes from the body's mask, not from the shape, so all shapes of one body are
// treated alike. A null shape or one without a body gives an empty Side.
Side sideOf(kb::PhysicsShape* shape) {
    Side s;
    if (!shape || !shape->getBody()) return s;
    s.body = shape->getBody();
    s.node = s.body->getNode();
    s.category = s.body->getCategoryBitmask();
    return s;
}

/// The body touching the hero in a contact; empty when the hero is not in it.
Side otherThanPlayer(kb::PhysicsContact& contact, const kb::Node* player) {
    // With a null player, a Side whose node is also null would compare equal below, and the other
    // body would be reported as touching the hero.
    if (!player) return {};
    Side a = sideOf(contact.getShapeA()), b = sideOf(contact.getShapeB());
    if (a.node == player) return b;
    if (b.node == player) return a;
    return {};
}

GameObject* asObject(kb::Node* node) { return dynamic_cast<GameObject*>(node); }

// The whole mask is compared, so a body with several category bits set gets CONTACT_NONE, just
// like one that is no support at all.
CONTACT_OBJECT_TYPE contactTypeOf(uint32_t category) {
    switch (category) {
        case CATEGORY_PLATFORM: return CONTACT_PLATFORM;
        case CATEGORY_WEAK_ROCK: return CONTACT_WEAK_ROCK;
        case CATEGORY_GROUND: return CONTACT_GROUND;
        default: return CONTACT_NONE;
    }
}

// Least height by which a body's top must exceed the top of the hero's support to count as a wall:
// over a floor at 96, a top of 96.5 is still floor and 97 is a wall.
constexpr float kWallMinRise = 1;

}  // namespace

// Null when the map has no parent or the parent is not a MapHost, so callers test the result.
MapHost* SimpleMap::host() const { return dynamic_cast<MapHost*>(getParent()); }

// recording -----------------------------------------------------------------------------------

void SimpleMap::setContactBelow(kb::Node* node, CONTACT_OBJECT_TYPE type) {
    // Of several supports the rightmost one stays recorded.
    if (contactBelowNode && node->getPositionX() < contactBelowNode->getPositionX()) return;
    // A support at the same x replaces the recorded one, as the test above is strict. Node and
    // type change together because topOfContact picks its cast by the type.
    contactBelowNode = node;
    contactBelowType = type;
    if (player) player->setHasContactBelow(true);
}

// Unlike the support, the latest wall simply replaces the one before, wherever it stands.
void SimpleMap::setContactRight(kb::Node* node, CONTACT_OBJECT_TYPE type) {
    contactRightNode = node;
    contactRightType = type;
    if (player) player->setHasContactRight(true);
}

// The type is dropped because a ceiling's height is not looked up again.
void SimpleMap::setContactTop(kb::Node* node, CONTACT_OBJECT_TYPE) {
    contactTopNode = node;
    if (player) player->setHasContactTop(true);
}

// The recorded type decides which cast is tried. A null node, a node of another class or
// CONTACT_NONE all give 0, so 0 can also mean that no top was found.
float SimpleMap::topOfContact(kb::Node* node, CONTACT_OBJECT_TYPE type) const {
    if (!node) return 0;
    switch (type) {
        case CONTACT_PLATFORM:
            if (auto* p = dynamic_cast<BasePlatform*>(node)) return p->getTop();
            return 0;
        case CONTACT_WEAK_ROCK:
        case CONTACT_GROUND:
            if (auto* o = asObject(node)) return o->getTop();
            return 0;
        default: return 0;
    }
}

// Decides whether a body ahead is a wall or more floor. Without a support any body counts as a
// wall. With one, the body must rise above it: support top 96 and body top 128 give 32, a wall; 96
// and 96 give 0, so the caller records it as a support.
bool SimpleMap::willPlayerContactRight(float top) const {
    if (!player || !player->getHasContactBelow()) return true;
    if (contactBelowType == CONTACT_NONE) return false;
    return top - topOfContact(contactBelowNode, contactBelowType) >= kWallMinRise;
}

// Needed because a floor tile touched in the air passes willPlayerContactRight unchecked and is
// recorded as a wall. Once a support is known the two tops can be compared, and an equal one is
// dropped.
void SimpleMap::resolveCollisionException() {
    if (!player || !player->getHasContactRight() || !player->getHasContactBelow()) return;
    // A "wall" as high as the floor is only the next tile of the same floor.
    if (topOfContact(contactBelowNode, contactBelowType) == topOfContact(contactRightNode, contactRightType)) {
        player->setHasContactRight(false);
        contactRightNode = nullptr;
    }
}

// Sorts a solid body into support, wall or ceiling by comparing the hero's position and right edge
// with a reference point q. The player must not be null here. For an object 32 by 32 at (100, 50),
// q is (84, 66): a hero 20 wide at (70, 60) has his right edge at 80, so it is a wall; at (80, 60)
// the edge is 90, so it is a ceiling; at (80, 70) it is a support.
void SimpleMap::classifySolidContact(kb::Node* other, uint32_t category) {
    const kb::Vec2 p = player->getPosition();
    const float w = player->getWidth();
    auto* platform = dynamic_cast<BasePlatform*>(other);
    // Platforms of type 0 never become walls: the hero is either above the region's position or,
    // at equal height too, under it.
    if (platform && platform->getPlatformType() == 0) {
        if (p.y > platform->getRegionPosition().y) setContactBelow(other, CONTACT_PLATFORM);
        else setContactTop(other, CONTACT_PLATFORM);
    } else {
        CONTACT_OBJECT_TYPE type = contactTypeOf(category);
        kb::Vec2 q;
        float otherTop = 0;
        if (platform) {
            q = platform->getRegionPosition();
            otherTop = platform->getTop();
        } else if (auto* o = asObject(other)) {
            kb::Rect box = o->getBoundingBox();
            // Half the box is taken off x and added to y, which turns a centre position into the
            // upper left corner, the edge a hero coming from the left meets first.
            q = kb::Vec2(o->getPositionX() - box.size.width / 2, o->getPositionY() + box.size.height / 2);
            otherTop = o->getTop();
        }
        if (p.y < q.y) {
            if (p.x + w / 2 < q.x) setContactRight(other, type);
            else setContactTop(other, type);
        } else if (p.x + w / 2 <= q.x && willPlayerContactRight(otherTop)) {
            setContactRight(other, type);
        } else {
            setContactBelow(other, type);
            // Must follow setContactBelow, since it compares the wall with the support just
            // recorded.
            resolveCollisionException();
        }
        if (platform && player->getHasContactRight()) player->adjustRightContact();
    }
    // Having a support ends a stomp. Clearing both flags lets the next stomp break ground again,
    // as breakableGround refuses while the breaking flag is set.
    if (player->getHasContactBelow()) {
        player->setIsScrollingDown(false);
        player->setIsBreakingWeakPlatform(false);
    }
}

// Clears a node from every slot it holds, together with the player's matching flag, so that the
// two do not disagree. The tests are independent because one node may fill more than one slot.
void SimpleMap::forgetContactNode(kb::Node* node) {
    if (!node) return;
    if (node == contactBelowNode) {
        contactBelowNode = nullptr;
        if (player) player->setHasContactBelow(false);
    }
    if (node == contactRightNode) {
        contactRightNode = nullptr;
        if (player) player->setHasContactRight(false);
    }
    if (node == contactTopNode) {
        contactTopNode = nullptr;
        if (player) player->setHasContactTop(false);
    }
}

// callbacks -----------------------------------------------------------------------------------

bool SimpleMap::onContactBegin(kb::PhysicsContact& contact) {
    Side a = sideOf(contact.getShapeA()), b = sideOf(contact.getShapeB());
    if (!a.node || !b.node) return false;
    if (player && a.node == player) return onPlayerContactBegin(b.node, b.category);
    if (player && b.node == player) return onPlayerContactBegin(a.node, a.category);
    // Contacts without the hero have effects but no collision response, hence the false that
    // follows.
    onContactBeginWithoutPlayer(a.node, a.category, b.node, b.category);
    return false;
}

/// What the hero touching a body of each category does, one rule per category; each returns
/// whether the two collide. A nested class, so the rules reach the map's own state.
struct SimpleMap::PlayerContactRules {
    // Built for a single contact and gone when the rule returns, so a rule must not keep a
    // reference to it.
    struct Touch {
        SimpleMap& map;
        Player& hero;
        kb::Node* other;
        GameObject* object;  // `other` as a map object, or null
        uint32_t category;
    };
    using Rule = bool (*)(const Touch&);

    static bool solid(const Touch& t) {
        t.map.classifySolidContact(t.other, t.category);
        return true;
    }

    static bool breakableGround(const Touch& t) {
        // Stomping through: the ground breaks under him instead of holding him.
        if (t.hero.getIsScrollingDown() && !t.hero.getIsBreakingWeakPlatform() && t.object) {
            // Allows one break per stomp: the next weak rock or ground he touches fails the test
            // above and goes to solid, which can hold him.
            t.hero.setIsBreakingWeakPlatform(true);
            t.map.runAnimPlayerScroll(t.category == CATEGORY_WEAK_ROCK ? TYPE_WEAK_ROCK : TYPE_GROUND,
                                      t.object->getInitCoordinate());
            return false;
        }
        return solid(t);
    }

    static bool bonus(const Touch& t) {
        if (t.object) {
            t.hero.eatBonus(t.object);
            t.object->beAttacked();
        }
        return false;
    }

    static bool crazyDog(const Touch& t) {
        if (!t.object) return false;
        if (t.object->getIsActive()) {
            if (t.hero.getIsScrollingDown()) {
                AchievementManager::getInstance()->incrementAchievement(achievement::HAMMER);
                t.object->beAttacked();
            } else {
                t.object->runAnimBreak();
            }
        } else {
            SimpleMap* map = &t.map;
            // The callback captures the map pointer rather than the Touch, which no longer exists
            // if the callback runs after this rule has returned.
            t.object->collideAtLeft(map, [map](kb::Node* produced) { map->handleProduceGameObject(produced); });
        }
        return false;
    }

    static bool dummyPanda(const Touch& t) {
        if (t.object && t.hero.getIsScrollingDown()) {
            LevelScore::getInstance()->insertAnObject(t.object->getObjectType(), 1);
            t.object->runAnimateDeath();
        }
        return false;
    }

    // Costs one point of blood and starts the immortal state, during which further touches do
    // nothing. A hero already poisoned is hurt but not poisoned again.
    static bool flyPoison(const Touch& t) {
        if (!t.hero.getIsImmotal()) {
            t.hero.setImmotal();
            LevelScore::getInstance()->changeNumberBlood(-1);
            if (!t.hero.getIsPoison() && t.object) t.hero.setPoison(t.object);
        }
        return false;
    }

    static bool dragonSpike(const Touch& t) {
        auto* dragon = dynamic_cast<DragonSpike*>(t.other);
        if (!dragon) return false;
        // A stomp only works while the dragon is not attacking. During an attack it hurts a
        // stomping hero as well, for two points.
        if (!dragon->getIsAttacking()) {
            if (t.hero.getIsScrollingDown()) {
                LevelScore::getInstance()->insertAnObject(dragon->getObjectType(), 1);
                dragon->runAnimateDeath();
            }
        } else if (!t.hero.getIsImmotal()) {
            t.hero.setImmotal();
            LevelScore::getInstance()->changeNumberBlood(-2);
        }
        return false;
    }

    static bool spike(const Touch& t) {
        if (!t.hero.getIsImmotal()) {
            playSoundEffect(kSpikeSound);
            t.hero.setImmotal();
            LevelScore::getInstance()->changeNumberBlood(-1);
        }
        return false;
    }

    static bool flame(const Touch& t) {
        // An immortal hero passes through, and the flame is left as it was.
        if (t.hero.getIsImmotal()) return false;
        t.hero.setImmotal();
        LevelScore::getInstance()->changeNumberBlood(-3);
        if (t.object) t.object->beAttacked();
        return false;
    }

    static bool death(const Touch& t) {
        // Only raises a flag: balanceAfterCollide reads it in the frame step and calls playerDie
        // there, outside the contact callback.
        t.map.deathZone = true;
        return false;
    }

    static bool completeLine(const Touch& t) {
        if (MapHost* h = t.map.host()) h->setIsComplete(true);
        const kb::Rect& line = t.map.levelCompleteRect;
        t.map.runParticle(SimpleMap::kFinishConfetti, kb::Vec2(line.origin.x - 64, line.origin.y + 320));
        return false;
    }

    static bool endPoint(const Touch& t) {
        t.map.levelComplete();
        return false;
    }

    static bool tutorial(const Touch& t) {
        if (auto* sign = dynamic_cast<TutorialTile*>(t.other); sign && !sign->getIsRead()) {
            // Marked before the host is asked, so a sign is displayed at most once, and counts as
            // read even if there is no host.
            sign->setIsRead(true);
            if (MapHost* h = t.map.host()) h->displayTutorial(sign->getID());
        }
        return false;
    }

    /// The rule for a category (one bit); null for the kinds the hero passes through untouched.
    static Rule ruleFor(uint32_t category) {
        // Indexed by the position of the category's bit: category 8 has three trailing zeros and
        // uses slot 3. Slots not set below stay null.
        static constexpr std::array<Rule, 32> rules = [] {
            std::array<Rule, 32> byBit{};
            auto set = [&byBit](uint32_t bit, Rule rule) { byBit[static_cast<size_t>(std::countr_zero(bit))] = rule; };
            set(CATEGORY_PLATFORM, solid);
            set(CATEGORY_WEAK_ROCK, breakableGround);
            set(CATEGORY_GROUND, breakableGround);
            set(CATEGORY_MUTAGEN, bonus);
            set(CATEGORY_PIZZA, bonus);
            set(CATEGORY_CRAZY_DOG, crazyDog);
            set(CATEGORY_DUMMY_PANDA, dummyPanda);
            set(CATEGORY_FLY_POISON, flyPoison);
            set(CATEGORY_DRAGON_SPIKE, dragonSpike);
            set(CATEGORY_SPIKE, spike);
            set(CATEGORY_FLAME, flame);
            set(CATEGORY_DEATH, death);
            set(CATEGORY_COMPLETE_LINE, completeLine);
            set(CATEGORY_END_POINT, endPoint);
            set(CATEGORY_TUTORIAL, tutorial);
            return byBit;
        }();
        // Zero would give index 32, one past the table. Several bits are refused too: 12 & 11 is
        // 8, not 0, while 8 & 7 is 0 and passes.
        if (category == 0 || (category & (category - 1)) != 0) return nullptr;
        return rules[static_cast<size_t>(std::countr_zero(category))];
    }
};

bool SimpleMap::onPlayerContactBegin(kb::Node* other, uint32_t category) {
    const PlayerContactRules::Rule rule = PlayerContactRules::ruleFor(category);
    return rule && rule({*this, *player, other, asObject(other), category});
}

// The first matching branch wins, so the order matters: a kunai reaching the border is saved as
// leaving, and a kunai hitting a dragon counts as a hit, not as a turn.
void SimpleMap::onContactBeginWithoutPlayer(kb::Node* a, uint32_t categoryA, kb::Node* b, uint32_t categoryB) {
    GameObject* oa = asObject(a);
    GameObject* ob = asObject(b);
    if (categoryA == CATEGORY_BORDER || categoryB == CATEGORY_BORDER) {
        GameObject* leaving = categoryA == CATEGORY_BORDER ? ob : oa;
        if (leaving) leaving->saveInstaneState();
        return;
    }
    if (categoryA == CATEGORY_KUNAI || categoryB == CATEGORY_KUNAI) {
        bool aIsKunai = categoryA == CATEGORY_KUNAI;
        GameObject* kunai = aIsKunai ? oa : ob;
        GameObject* target = aIsKunai ? ob : oa;
        uint32_t targetCategory = aIsKunai ? categoryB : categoryA;
        // Holds a reference so that the target outlives whatever removing the kunai sets off,
        // until beAttacked has run.
        kb::RefPtr<GameObject> keepTarget(target);
        if (kunai) kunai->removeInstance();
        // A platform stops the kunai, which is already removed, but takes no hit itself.
        if (target && targetCategory != CATEGORY_PLATFORM) target->beAttacked();
        return;
    }
    if (categoryA == CATEGORY_DRAGON_SPIKE || categoryB == CATEGORY_DRAGON_SPIKE) {
        GameObject* dragon = categoryA == CATEGORY_DRAGON_SPIKE ? oa : ob;
        if (dragon) dragon->revertDirection();
        return;
    }
    // True when exactly one side is a flame, so two flames leave each other alone.
    if ((categoryA == CATEGORY_FLAME) != (categoryB == CATEGORY_FLAME)) {
        GameObject* flame = categoryA == CATEGORY_FLAME ? oa : ob;
        if (flame) flame->beAttacked();
    }
}

void SimpleMap::onContactPostSolve(kb::PhysicsContact& contact, const kb::PhysicsContactPostSolve&) {
    Side other = otherThanPlayer(contact, player);
    // A null player also gives an empty Side, so the player is set from here on.
    if (!other.node) return;
    BasePlatform* platform = BasePlatform::ofBody(other.body);
    if (platform && platform->getPlatformType() == 0) {
        // Restores a support that was lost while the bodies still touch, but does not turn a
        // recorded ceiling into a floor.
        if (!contactTopNode && !contactBelowNode) setContactBelow(platform, CONTACT_PLATFORM);
        return;
    }
    CONTACT_OBJECT_TYPE type = contactTypeOf(other.category);
    if (!platform && type != CONTACT_WEAK_ROCK && type != CONTACT_GROUND) return;
    // A Ground's body always has the ground category: the cast waits for it, as this runs on
    // every step the hero touches a weak rock or a platform.
    if (type == CONTACT_GROUND)
        if (auto* ground = dynamic_cast<Ground*>(other.node)) ground->runAnimCollideTop();
    // Only the recorded wall can turn out to be a support.
    if (other.node != contactRightNode) return;
    kb::PhysicsBody* body = player->getPhysicsBody();
    if (player->getHasContactRight() && !player->getHasContactBelow() && !player->getHasContactTop() && body &&
        body->getVelocity().y == 0) {
        // Resting on it rather than pushing against it.
        player->setHasContactRight(false);
        contactRightNode = nullptr;
        player->setHasContactBelow(true);
        contactBelowNode = other.node;
        contactBelowType = platform ? CONTACT_PLATFORM : type;
    }
}

void SimpleMap::onContactSeparate(kb::PhysicsContact& contact) {
    Side other = otherThanPlayer(contact, player);
    if (!other.node) return;
    BasePlatform* platform = BasePlatform::ofBody(other.body);
    if (platform && platform->getPlatformType() == 0) {
        if (other.node != contactBelowNode) {
            if (other.node == contactTopNode) {
                contactTopNode = nullptr;
                player->setHasContactTop(false);
            }
            return;
        }
        // The support is given up only when he is really in the air. Otherwise it stays recorded
        // and the impulse below brings him back to the surface.
        if (player->getPlayerStatus() == STATUS_IN_AIR) {
            contactBelowNode = nullptr;
            player->setHasContactBelow(false);
            return;
        }
        // Glued to the slope: cancel a bounce at its end, or press down as fast as he runs.
        if (kb::PhysicsBody* body = player->getPhysicsBody()) {
            kb::Vec2 v = body->getVelocity();
            float mass = body->getMass();
            // An impulse of mass times a speed changes the velocity by that speed. With mass 2, a
            // velocity of (200, 50) gets -100 and ends level; (200, -10) gets -400 and ends at
            // -210 vertically.
            body->applyImpulse(v.y > 0 ? kb::Vec2(0, -v.y * mass) : kb::Vec2(0, -v.x * mass));
        }
        return;
    }
    CONTACT_OBJECT_TYPE type = contactTypeOf(other.category);
    if (!platform && type != CONTACT_WEAK_ROCK && type != CONTACT_GROUND) return;
    // Ends the animation that onContactPostSolve starts while the hero is touching the ground.
    if (type == CONTACT_GROUND)
        if (auto* ground = dynamic_cast<Ground*>(other.node)) ground->stopAnimCollideTop();
    if (other.node == contactBelowNode) {
        contactBelowNode = nullptr;
        player->setHasContactBelow(false);
    } else if (other.node == contactRightNode) {
        contactRightNode = nullptr;
        player->setHasContactRight(false);
        // Losing the platform he clings to must end the anchoring, because balanceAfterCollide
        // does not let an anchored hero fall.
        if (platform && player->isAnchoringToWall()) player->setAnchorToWall(false);
    } else if (other.node == contactTopNode) {
        contactTopNode = nullptr;
        player->setHasContactTop(false);
    }
}

// Breaks the terrain of one kind in the given row, from two columns left to one column right.
// Column 5 gives 3 to 6, and column 0 gives 0 to 1, as the range is cut at the map's edges.
void SimpleMap::runAnimPlayerScroll(GAME_OBJECT_TYPE_2 kind, CELL_COORDINATE coordinate) {
    int from = std::max(coordinate.column - 2, 0);
    int to = std::min(coordinate.column + 1, columnCount - 1);
    for (int c = from; c <= to; ++c) {
        CELL* cell = getCell(coordinate.row, c);
        // Cells of another kind are skipped, so stomping on weak rock leaves the ground beside it
        // whole.
        if (!cell || cell->terrainType != kind || !cell->terrainObject) continue;
        if (auto* terrain = dynamic_cast<BaseTerrain*>(cell->terrainObject)) terrain->broken();
    }
}

}  // namespace kobrisk
