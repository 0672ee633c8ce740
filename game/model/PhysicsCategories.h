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

// Contact-test masks (who a body wants to hear about) and collision masks (who pushes it).
constexpr uint32_t CONTACT_MASK_PLAYER = 0x6fefa;  // platform, ground, weak rock, death, complete line, end
                                                   // point, fly, spike, panda, dragon, dog, mutagen, pizza,
                                                   // flame, tutorial
constexpr uint32_t COLLISION_MASK_PLAYER = 0x1a;   // platform, ground, weak rock
constexpr uint32_t CONTACT_MASK_SOLID = 0x20005;   // platform, ground and weak rock hear player, kunai, flame
constexpr uint32_t COLLISION_MASK_SOLID = 0x2001;  // ...and stop the player and the crazy dog
constexpr uint32_t CONTACT_MASK_KUNAI = 0x33e1a;   // platform, ground, weak rock, fly, spike, panda, dragon,
                                                   // dog, border, flame
constexpr uint32_t CONTACT_MASK_DEATH = 0x1;
constexpr uint32_t COLLISION_MASK_DEATH = 0x1;
constexpr uint32_t CONTACT_MASK_PLAYER_ONLY = 0x1;  // complete line, end point, tutorial
constexpr uint32_t CONTACT_MASK_INVISIBLE = 0x1000;  // dragon spike
constexpr uint32_t CONTACT_MASK_ENEMY = 0x10005;     // player, kunai, border
constexpr uint32_t CONTACT_MASK_DRAGON = 0x10105;    // player, kunai, invisible, border
constexpr uint32_t COLLISION_MASK_CRAZY_DOG = 0x1a;  // platform, ground, weak rock
constexpr uint32_t CONTACT_MASK_BONUS = 0x10001;     // player, border
constexpr uint32_t CONTACT_MASK_BORDER = 0xafe04;    // kunai, fly, spike, panda, dragon, dog, mutagen, pizza,
                                                     // flame and bit 0x80000
constexpr uint32_t CONTACT_MASK_FLAME = 0x1001f;     // player, platform, kunai, ground, weak rock, border
constexpr uint32_t CONTACT_MASK_FLAME_ROOT = 0x10000;  // border

}  // namespace kobrisk
