/*
 * Builds the two kinds of destructible tile and plays their destruction. create runs selfInit,
 * which places the tile and makes its body, or leaves update to poll until a body is allowed. A
 * break silences and removes the body, hides the tile's sprite and plays a skeleton animation in a
 * child node; endAfter then removes the tile. Skeleton data comes from the pool or from a cache
 * shared by the tiles, which preloadBreakingSkeleton fills under the same key that makeSkeleton
 * looks up later.
 */
#include "objects/BreakableTerrain.h"

#include "actions/Actions.h"
#include "app/GameAudio.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "loading/SkeletonPool.h"
#include "model/PhysicsCategories.h"
#include "physics/PhysicsBody.h"
#include "scene/LevelScore.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonJson.h"

#include <cstdio>
#include <map>
#include <string_view>

namespace kobrisk {

namespace {
// Sounds by name, made once (a literal argument would build a string each time one plays).
const std::string kBreakGroundSound = "sync_assets/sound/break_ground.mp3";

// Nothing else owns the object before autorelease, so a failed sprite setup deletes it by hand. On
// success the caller gets a pointer it does not own and has to retain it or add it to a parent.
template <typename T> T* buildBreakable(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame) {
    auto* object = new (std::nothrow) T();
    if (!object || !initTerrainSprite(*object, data.imageIndex, imageFrame)) {
        delete object;
        return nullptr;
    }
    object->selfInit(data);
    object->setInitCoordinate(data.coordinate);
    object->autorelease();
    return object;
}

// The breakable tiles' art is 64 points tall around a 32-point cell: the node sits 16 points
// below the cell centre, the walkable top is 22.4 points above the node and the body is 19.2
// points shorter than the art.
constexpr double kTopAboveNode = 22.4;
constexpr double kBodyHeightTrim = 19.2;
constexpr float kNodeBelowCellCentre = 16;
constexpr float kEndDelay = 0.1f;

// The per-world breaking skeletons the pool does not hold, parsed once and shared by every
// break: a break happens inside a contact callback, where reading files would stall the frame, so
// the map reads them when the level loads (preloadBreakingSkeleton). A file that could not be read
// is remembered too (it logged once). Another asset folder reads its own files.
struct BreakingSkeletons {
    unsigned generation = 0;
    std::map<std::string, kb::RefPtr<kb::SkeletonData>, std::less<>> byBase;
};

// Each access compares the search-path generation, so a change of asset folder empties the cache
// at the next lookup without any notification.
BreakingSkeletons& breakingSkeletons() {
    static BreakingSkeletons cache;
    const unsigned generation = kb::FileUtils::getInstance().getSearchPathsGeneration();
    if (cache.generation != generation) {
        cache.byBase.clear();
        cache.generation = generation;
    }
    return cache;
}

struct BreakingArt {
    const char* folder;
    const char* prefix;
};

BreakingArt breakingArt(GAME_OBJECT_TYPE_2 kind) {
    return kind == TYPE_GROUND ? BreakingArt{"dat_mem", "datmem"} : BreakingArt{"da_mem", "damem"};
}

// Weak rock in world 2 with amount 3 gives the key "spine/da_mem/damem_23", which is also the stem
// of the two file names.
kb::SkeletonData* breakingSkeleton(const char* folder, const char* prefix, int world, int amount) {
    char base[128];
    std::snprintf(base, sizeof base, "spine/%s/%s_%d%d", folder, prefix, world, amount);
    BreakingSkeletons& cache = breakingSkeletons();
    auto found = cache.byBase.find(std::string_view(base));
    // A stored null returns here too, so a failed file is not tried again until the generation
    // changes.
    if (found != cache.byBase.end()) return found->second.get();
    const std::string stem(base);
    kb::RefPtr<kb::Atlas> atlas = kb::Atlas::createWithFile(stem + ".atlas");
    kb::SkeletonJson json(atlas.get());
    json.setScale(SkeletonPool::kSkeletonScale);
    kb::SkeletonData* data = json.readSkeletonDataFile(stem + ".json");
    cache.byBase.emplace(stem, data);
    return data;
}

}  // namespace

// Follows the same order as makeSkeleton, pool first and files second, so the break finds what was
// loaded here. The current world is part of the key and must already be set when this runs.
kb::SkeletonData* BreakableTerrain::preloadBreakingSkeleton(GAME_OBJECT_TYPE_2 kind, int amount) {
    if (kind != TYPE_WEAK_ROCK && kind != TYPE_GROUND) return nullptr;
    if (kb::SkeletonData* data = SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(kind)) return data;
    const BreakingArt art = breakingArt(kind);
    return breakingSkeleton(art.folder, art.prefix, LevelScore::getInstance()->getCurrentWorld(), amount);
}

float BreakableTerrain::getTop() const { return static_cast<float>(getPositionY() + kTopAboveNode); }

void BreakableTerrain::clearBody() {
    if (!physicsBody) return;
    physicsBody->setCollisionBitmask(0);
    physicsBody->setContactTestBitmask(0);
}

void BreakableTerrain::createBody() {
    if (physicsBody) return;
    kb::Rect box = getBoundingBox();
    // Art 64 points tall gives a body of 44.8, and half of that is the 22.4 of kTopAboveNode, so
    // the two constants have to change together.
    kb::Size size(box.size.width, static_cast<float>(box.size.height - kBodyHeightTrim));
    kb::PhysicsBody* body = makeStaticTerrainBody(size, bodyCategory(), CONTACT_MASK_SOLID, COLLISION_MASK_SOLID,
                                                  kb::PhysicsMaterial(1, 0, 0));
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

void BreakableTerrain::update(float) {
    if (physicBodyCreatable && !physicsBody) {
        // Unscheduled before the attempt, so polling ends whether or not a body results.
        unscheduleUpdate();
        createBody();
    }
}

void BreakableTerrain::parseBreakable(const kb::PropertyMap& properties, TILE_MAP_DATA& data, GAME_OBJECT_TYPE_2 kind) {
    data.imageIndex = kb::findProperty(properties, "ImageIndex").asString();
    if (data.imageIndex.empty()) return;
    if (properties.count("Amount")) data.amount = kb::findProperty(properties, "Amount").asInt();
    data.type = kind;
}

void BreakableTerrain::placeOnCell(const TILE_MAP_DATA& data) {
    skeleton = nullptr;
    amount = data.amount;
    initPosition = data.position;
    setPosition(data.position.x, data.position.y - kNodeBelowCellCentre);
    setGlobalZOrder(kGlobalZ);
    setInitCoordinate(data.coordinate);
}

void BreakableTerrain::createBodyWhenAllowed() {
    if (physicBodyCreatable) createBody();
    else scheduleUpdate();
}

// objectType and amount choose the art, so selfInit must have run first. With a null
// startAnimation the caller starts one itself. On failure skeleton keeps its old value and null is
// returned.
kb::SkeletonAnimation* BreakableTerrain::makeSkeleton(const kb::Vec2& at, const char* startAnimation) {
    kb::SkeletonAnimation* animation = nullptr;
    if (kb::SkeletonData* data = SkeletonPool::getInstance()->getSkeletonDataWithGameObjectType(objectType)) {
        animation = kb::SkeletonAnimation::createWithData(data);
    } else {
        const int world = LevelScore::getInstance()->getCurrentWorld();
        const BreakingArt art = breakingArt(objectType);
        animation = kb::SkeletonAnimation::createWithData(breakingSkeleton(art.folder, art.prefix, world, amount));
    }
    if (!animation) return nullptr;
    skeleton = animation;
    animation->setPosition(at);
    if (startAnimation) animation->setAnimation(0, startAnimation, false);
    animation->setGlobalZOrder(kGlobalZ);
    addChild(animation);
    return animation;
}

void BreakableTerrain::endAfter(kb::SkeletonAnimation* animation, bool hideByOpacity) {
    if (!animation) {
        // No animation to wait for: end as if it had completed.
        runAction(
            kb::Sequence::create(kb::DelayTime::create(kEndDelay), kb::CallFunc::create([this] { removeInstance(); })));
        return;
    }
    // Two pointers: the listener is stored, and copied when it runs, without a heap block.
    hideEndByOpacity = hideByOpacity;
    animation->setCompleteListener([this, animation](kb::TrackEntry*) {
        // Cleared first so that a further completion cannot queue a second removal.
        animation->setCompleteListener(nullptr);
        if (hideEndByOpacity) animation->setOpacity(0);
        else animation->setVisible(false);
        runAction(
            kb::Sequence::create(kb::DelayTime::create(kEndDelay), kb::CallFunc::create([this] { removeInstance(); })));
    });
}

// WeakRock -----------------------------------------------------------------------------------

WeakRock* WeakRock::create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame) {
    return buildBreakable<WeakRock>(data, imageFrame);
}

void WeakRock::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    parseBreakable(properties, data, TYPE_WEAK_ROCK);
}

uint32_t WeakRock::bodyCategory() const { return CATEGORY_WEAK_ROCK; }

void WeakRock::selfInit(TILE_MAP_DATA& data) {
    placeOnCell(data);
    createBodyWhenAllowed();
    setObjectType(TYPE_WEAK_ROCK);
}

void WeakRock::broken() {
    // Several hits may arrive for one rock; the sound, the skeleton and the removal belong to the
    // first one only.
    if (isDestroyed) return;
    playSoundEffect(kBreakGroundSound);
    isDestroyed = true;
    clearBody();
    removeBody();
    setOpacity(0);
    kb::Size size = getBoundingBox().size;
    kb::SkeletonAnimation* animation = makeSkeleton(kb::Vec2(size.width * 0.5f, size.height * 0.5f), "vo");
    endAfter(animation, true);
}

// Ground -------------------------------------------------------------------------------------

Ground* Ground::create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame) {
    return buildBreakable<Ground>(data, imageFrame);
}

void Ground::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    parseBreakable(properties, data, TYPE_GROUND);
}

uint32_t Ground::bodyCategory() const { return CATEGORY_GROUND; }

void Ground::selfInit(TILE_MAP_DATA& data) {
    placeOnCell(data);
    setObjectType(TYPE_GROUND);
    createBodyWhenAllowed();
}

// Hides the tile's sprite and puts the skeleton 12 points below the top of the art, at y 52 for a
// height of 64. No animation starts here, because the callers choose between "vo" and "rung".
void Ground::createAnim() {
    setOpacity(0);
    kb::Size size = getBoundingBox().size;
    makeSkeleton(kb::Vec2(size.width * 0.5f, size.height - 12), nullptr);
}

void Ground::broken() {
    if (isDestroyed) return;
    playSoundEffect(kBreakGroundSound);
    isDestroyed = true;
    clearBody();
    removeBody();
    setOpacity(0);
    if (!skeleton) createAnim();
    // Has to replace a looping "rung" before endAfter installs its listener, which does not check
    // which animation completed and would take the end of a shake loop for the end of the break.
    if (skeleton) skeleton->setAnimation(0, "vo", false);
    endAfter(skeleton, false);
}

// Each call wears the ground by one step, computed in double and stored as float. After 179 calls
// about 0.0036 is left, and the next call goes to about -0.002, which starts the crumble.
void Ground::runAnimCollideTop() {
    durability = static_cast<float>(static_cast<double>(durability) - kWearPerStep);
    // Guarded so that further steps do not restart "rung" from its first frame.
    if (!isShaking) {
        isShaking = true;
        if (!skeleton) createAnim();
        if (skeleton) skeleton->setAnimation(0, "rung", true);
    }
    if (durability < 0) {
        // With the flag down, stopAnimCollideTop returns early if the hero steps off now, so it
        // cannot remove the skeleton whose "roi" animation endAfter waits for.
        isShaking = false;
        removeBody();
        if (skeleton) skeleton->setAnimation(0, "roi", false);
        endAfter(skeleton, false);
    }
}

void Ground::stopAnimCollideTop() {
    // broken leaves isShaking as it was, so the isDestroyed test is what protects a playing "vo"
    // skeleton here.
    if (isDestroyed || !isShaking) return;
    isShaking = false;
    // createAnim hid the tile's sprite, so it must show again once the skeleton goes.
    setOpacity(255);
    if (skeleton) {
        skeleton->removeFromParentAndCleanup(true);
        skeleton = nullptr;
    }
}

}  // namespace kobrisk
