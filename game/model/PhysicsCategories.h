#pragma once
// Every body in a level has one category bit. A contact is reported only when each body's
// category is in the other's contact-test mask; the bodies push each other apart only when each
// category is in the other's collision mask.

#include <cstdint>

namespace kobrisk {

constexpr uint32_t CATEGORY_PLAYER = 0x1;
constexpr uint32_t CATEGORY_PLATFORM = 0x2;
constexpr uint32_t CATEGORY_KUNAI = 0x4;
constexpr uint32_t CATEGORY_GROUND = 0x8;
constexpr uint32_t CATEGORY_WEAK_ROCK = 0x10;
constexpr uint32_t CATEGORY_DEATH = 0x20;
constexpr uint32_t CATEGORY_COMPLETE_LINE = 0x40;
constexpr uint32_t CATEGORY_END_POINT = 0x80;
constexpr uint32_t CATEGORY_INVISIBLE = 0x100;
constexpr uint32_t CATEGORY_FLY_POISON = 0x200;
constexpr uint32_t CATEGORY_SPIKE = 0x400;
constexpr uint32_t CATEGORY_DUMMY_PANDA = 0x800;
constexpr uint32_t CATEGORY_DRAGON_SPIKE = 0x1000;
constexpr uint32_t CATEGORY_CRAZY_DOG = 0x2000;
constexpr uint32_t CATEGORY_MUTAGEN = 0x4000;
constexpr uint32_t CATEGORY_PIZZA = 0x8000;
constexpr uint32_t CATEGORY_BORDER = 0x10000;
constexpr uint32_t CATEGORY_FLAME = 0x20000;
constexpr uint32_t CATEGORY_TUTORIAL = 0x40000;

// Every category is a bit of its own.
namespace detail {
constexpr uint32_t kCategories[] = {
    CATEGORY_PLAYER, CATEGORY_PLATFORM,      CATEGORY_KUNAI,        CATEGORY_GROUND,    CATEGORY_WEAK_ROCK,
    CATEGORY_DEATH,  CATEGORY_COMPLETE_LINE, CATEGORY_END_POINT,    CATEGORY_INVISIBLE, CATEGORY_FLY_POISON,
    CATEGORY_SPIKE,  CATEGORY_DUMMY_PANDA,   CATEGORY_DRAGON_SPIKE, CATEGORY_CRAZY_DOG, CATEGORY_MUTAGEN,
    CATEGORY_PIZZA,  CATEGORY_BORDER,        CATEGORY_FLAME,        CATEGORY_TUTORIAL};
constexpr bool singleDistinctBits() {
    uint32_t seen = 0;
    for (uint32_t category : kCategories) {
        if (category == 0 || (category & (category - 1)) != 0 || (seen & category) != 0) return false;
        seen |= category;
    }
    return true;
}
static_assert(singleDistinctBits(), "each physics category must be one bit that no other category has");
}  // namespace detail

// Contact-test masks (who a body wants to hear about) and collision masks (who pushes it).
// Solid ground: platforms, ground and weak rock alike.
constexpr uint32_t SOLID_CATEGORIES = CATEGORY_PLATFORM | CATEGORY_GROUND | CATEGORY_WEAK_ROCK;
// What a kunai can hit and the border removes: the enemies.
constexpr uint32_t ENEMY_CATEGORIES =
    CATEGORY_FLY_POISON | CATEGORY_SPIKE | CATEGORY_DUMMY_PANDA | CATEGORY_DRAGON_SPIKE | CATEGORY_CRAZY_DOG;

constexpr uint32_t CONTACT_MASK_PLAYER = SOLID_CATEGORIES | CATEGORY_DEATH | CATEGORY_COMPLETE_LINE |
                                         CATEGORY_END_POINT | ENEMY_CATEGORIES | CATEGORY_MUTAGEN | CATEGORY_PIZZA |
                                         CATEGORY_FLAME | CATEGORY_TUTORIAL;
constexpr uint32_t COLLISION_MASK_PLAYER = SOLID_CATEGORIES;
// Platforms, ground and weak rock hear the player, a kunai and a flame...
constexpr uint32_t CONTACT_MASK_SOLID = CATEGORY_PLAYER | CATEGORY_KUNAI | CATEGORY_FLAME;
// ...and stop the player and the crazy dog.
constexpr uint32_t COLLISION_MASK_SOLID = CATEGORY_PLAYER | CATEGORY_CRAZY_DOG;
constexpr uint32_t CONTACT_MASK_KUNAI = SOLID_CATEGORIES | ENEMY_CATEGORIES | CATEGORY_BORDER | CATEGORY_FLAME;
constexpr uint32_t CONTACT_MASK_DEATH = CATEGORY_PLAYER;
constexpr uint32_t COLLISION_MASK_DEATH = CATEGORY_PLAYER;
// The complete line, the end point and the tutorial triggers.
constexpr uint32_t CONTACT_MASK_PLAYER_ONLY = CATEGORY_PLAYER;
constexpr uint32_t CONTACT_MASK_INVISIBLE = CATEGORY_DRAGON_SPIKE;
constexpr uint32_t CONTACT_MASK_ENEMY = CATEGORY_PLAYER | CATEGORY_KUNAI | CATEGORY_BORDER;
constexpr uint32_t CONTACT_MASK_DRAGON = CATEGORY_PLAYER | CATEGORY_KUNAI | CATEGORY_INVISIBLE | CATEGORY_BORDER;
constexpr uint32_t COLLISION_MASK_CRAZY_DOG = SOLID_CATEGORIES;
constexpr uint32_t CONTACT_MASK_BONUS = CATEGORY_PLAYER | CATEGORY_BORDER;
// 0x80000 is a bit no category has; the border has always listened on it.
constexpr uint32_t CONTACT_MASK_BORDER =
    CATEGORY_KUNAI | ENEMY_CATEGORIES | CATEGORY_MUTAGEN | CATEGORY_PIZZA | CATEGORY_FLAME | 0x80000;
constexpr uint32_t CONTACT_MASK_FLAME = CATEGORY_PLAYER | SOLID_CATEGORIES | CATEGORY_KUNAI | CATEGORY_BORDER;
constexpr uint32_t CONTACT_MASK_FLAME_ROOT = CATEGORY_BORDER;

// The values the levels were tuned with: a change here changes who meets whom.
static_assert(CONTACT_MASK_PLAYER == 0x6fefa);
static_assert(COLLISION_MASK_PLAYER == 0x1a);
static_assert(CONTACT_MASK_SOLID == 0x20005);
static_assert(COLLISION_MASK_SOLID == 0x2001);
static_assert(CONTACT_MASK_KUNAI == 0x33e1a);
static_assert(CONTACT_MASK_DEATH == 0x1 && COLLISION_MASK_DEATH == 0x1 && CONTACT_MASK_PLAYER_ONLY == 0x1);
static_assert(CONTACT_MASK_INVISIBLE == 0x1000);
static_assert(CONTACT_MASK_ENEMY == 0x10005);
static_assert(CONTACT_MASK_DRAGON == 0x10105);
static_assert(COLLISION_MASK_CRAZY_DOG == 0x1a);
static_assert(CONTACT_MASK_BONUS == 0x10001);
static_assert(CONTACT_MASK_BORDER == 0xafe04);
static_assert(CONTACT_MASK_FLAME == 0x1001f);
static_assert(CONTACT_MASK_FLAME_ROOT == 0x10000);

}  // namespace kobrisk
