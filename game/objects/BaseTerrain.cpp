/*
 * Turns terrain tiles into records and records into map objects. parse reads "ObjectType" and lets
 * the kind fill the record; create later switches on the record's type and calls the kind's own
 * create. The kinds defined here go through buildTerrain, which initialises the sprite, then runs
 * selfInit for position, type and cell. Kinds that react to touch get a static body that reports
 * contacts but pushes nothing; most make it in selfInit, while the invisible wall waits for a
 * separate createBody call.
 */
#include "objects/BaseTerrain.h"

#include "model/ObjectTypes.h"
#include "model/PhysicsCategories.h"
#include "objects/BreakableTerrain.h"
#include "physics/PhysicsBody.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"

namespace kobrisk {

namespace {

/// Constructs a kind, initialises its sprite with `initSprite`, runs selfInit; null (and the
/// half-built object destroyed) when the sprite cannot be initialised.
template <typename T, typename InitSprite> T* buildTerrain(TILE_MAP_DATA& data, InitSprite initSprite) {
    // The non-throwing new gives null when memory runs out, so that case and a failed sprite share
    // one exit. Deleting null does nothing, and a plain delete is right for the half-built object
    // because it has not been autoreleased yet.
    auto* object = new (std::nothrow) T();
    if (!object || !initSprite(*object)) {
        delete object;
        return nullptr;
    }
    // The sprite is ready by now, which selfInit relies on: several kinds size their body from the
    // sprite's bounding box there.
    object->selfInit(data);
    // Recorded here for each kind built this way, even if its selfInit leaves the cell out.
    object->setInitCoordinate(data.coordinate);
    // The caller gets an object it does not own: it must add it to a parent or retain it before
    // the autorelease pool is next emptied.
    object->autorelease();
    return object;
}

constexpr float kCellHalf = 16;  // points from a cell's centre to its edges

std::string textProperty(const kb::PropertyMap& properties, const char* key) {
    return kb::findProperty(properties, key).asString();
}

}  // namespace

BaseTerrain::BaseTerrain() { setGlobalZOrder(kGlobalZ); }

// The frame is passed only to the three kinds drawn from the tile set; the others choose their own
// image, so it has no effect on them.
BaseTerrain* BaseTerrain::create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame) {
    switch (data.type) {
        case TYPE_END_POINT:
        case TYPE_START_POINT: return StartPoint::create(data);
        case TYPE_COMPLETE_LINE: return CompleteLine::create(data);
        case TYPE_ROCK: return Rock::create(data, imageFrame);
        case TYPE_WEAK_ROCK: return WeakRock::create(data, imageFrame);
        case TYPE_GROUND: return Ground::create(data, imageFrame);
        case TYPE_TUTORIAL: return TutorialTile::create(data);
        case TYPE_INVISIBLE: return InvisibleRock::create(data);
        default: return nullptr;
    }
}

// A type is written only for a recognised kind. Without "ObjectType", or with an unknown name, the
// record keeps the type it came with, so the caller should start from an empty one.
void BaseTerrain::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    if (!properties.count("ObjectType")) return;
    GAME_OBJECT_TYPE_2 kind = getTerrainType(textProperty(properties, "ObjectType"));
    switch (kind) {
        case TYPE_END_POINT:
        // Start and end tiles have no further properties, so their type is stored directly instead
        // of through a reader of their own.
        case TYPE_START_POINT: data.type = kind; break;
        case TYPE_COMPLETE_LINE: CompleteLine::parse(properties, data); break;
        case TYPE_ROCK: Rock::parse(properties, data); break;
        case TYPE_WEAK_ROCK: WeakRock::parse(properties, data); break;
        case TYPE_GROUND: Ground::parse(properties, data); break;
        case TYPE_TUTORIAL: TutorialTile::parse(properties, data); break;
        case TYPE_INVISIBLE: InvisibleRock::parse(properties, data); break;
        default: break;  // empty and "Depth" build nothing
    }
}

// A given frame takes precedence and the name is then not looked up at all. False means no image
// could be set, and buildTerrain then drops the object.
bool initTerrainSprite(kb::Sprite& sprite, const std::string& name, kb::SpriteFrame* frame) {
    return frame ? sprite.initWithSpriteFrame(frame) : sprite.initWithSpriteFrameName(name);
}

// Leaves attaching to the caller, because each kind must both hand the body to its node and keep
// it in physicsBody. Gives null when the box cannot be made.
kb::PhysicsBody* makeStaticTerrainBody(const kb::Size& size, uint32_t category, uint32_t contactTest,
                                       uint32_t collision, const kb::PhysicsMaterial& material) {
    kb::PhysicsBody* body = kb::PhysicsBody::createBox(size, material);
    if (!body) return nullptr;
    body->setDynamic(false);
    body->setCategoryBitmask(category);
    body->setContactTestBitmask(contactTest);
    body->setCollisionBitmask(collision);
    return body;
}

// StartPoint ---------------------------------------------------------------------------------

StartPoint* StartPoint::create(TILE_MAP_DATA& data) {
    return buildTerrain<StartPoint>(data, [](StartPoint& o) { return o.initWithSpriteFrameName("BLANK.png"); });
}

void StartPoint::selfInit(TILE_MAP_DATA& data) {
    // The tile hangs from its lower left corner, so data.position is that corner here and not the
    // centre of the sprite.
    setAnchorPoint(kb::Vec2::ANCHOR_BOTTOM_LEFT);
    setPosition(data.position);
    setObjectType(data.type);
    setInitCoordinate(data.coordinate);
    // A start tile is finished at this point: it gets neither marker nor body, so the hero can
    // stand on it without any contact.
    if (data.type != TYPE_END_POINT) return;
    if (kb::Sprite* marker = kb::Sprite::createWithSpriteFrameName("TRANSPARENT.png")) {
        marker->setGlobalZOrder(-47);
        marker->setAnchorPoint(kb::Vec2(0.5f, 0));
        // Child positions count from the parent's lower left corner, so the marker's bottom centre
        // lies 16 points left of and 16 below the tile's corner.
        marker->setPosition(-16, -16);
        addChild(marker);
    }
    createBody();
}

void StartPoint::createBody() {
    // The collision mask of 0 lets the hero run into the tile; the contact report alone tells the
    // map that the end was reached.
    kb::PhysicsBody* body =
        makeStaticTerrainBody(getBoundingBox().size, CATEGORY_END_POINT, CONTACT_MASK_PLAYER_ONLY, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

// CompleteLine -------------------------------------------------------------------------------

CompleteLine* CompleteLine::create(TILE_MAP_DATA& data) {
    // A plain init gives a sprite without an image, so the line itself shows nothing and the
    // banner is its only visible part.
    return buildTerrain<CompleteLine>(data, [](CompleteLine& o) { return o.init(); });
}

void CompleteLine::parse(const kb::PropertyMap&, TILE_MAP_DATA& data) { data.type = TYPE_COMPLETE_LINE; }

void CompleteLine::selfInit(TILE_MAP_DATA& data) {
    setPosition(data.position);
    setObjectType(TYPE_COMPLETE_LINE);
    setInitCoordinate(data.coordinate);
    // The banner's post stands on the floor of the line's cell, centred on the line.
    if (kb::SpriteFrameCache::getInstance()->getSpriteFrameByName("finish_line.png")) {
        banner = kb::Sprite::createWithSpriteFrameName("finish_line.png");
        if (banner) {
            banner->setAnchorPoint(kb::Vec2(0.5f, 0));
            // The node sits at the cell's centre: 16 points down is the cell's bottom and 9.85
            // more is the walkable surface, so the post's foot is at -25.85.
            banner->setPosition(0, -kCellHalf - kSurfaceDrop);
            banner->setGlobalZOrder(kMarkerZ);
            addChild(banner);
        }
    }
    createBody();
}

void CompleteLine::createBody() {
    // The size is fixed because the sprite has no image to measure. The height makes the line hard
    // to jump over, and the hero passes through it.
    kb::PhysicsBody* body =
        makeStaticTerrainBody(kb::Size(1, 600), CATEGORY_COMPLETE_LINE, CONTACT_MASK_PLAYER_ONLY, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

// Rock ---------------------------------------------------------------------------------------

Rock* Rock::create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame) {
    return buildTerrain<Rock>(data, [&](Rock& o) { return initTerrainSprite(o, data.imageIndex, imageFrame); });
}

void Rock::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    data.imageIndex = textProperty(properties, "ImageIndex");
    // An empty name leaves the type alone, so a rock tile without an image does not become a rock
    // record.
    if (!data.imageIndex.empty()) data.type = TYPE_ROCK;
}

void Rock::selfInit(TILE_MAP_DATA& data) {
    // Kept because the sprite does not remember the name it was made from; serializedInstanceData
    // needs it to write the record back.
    frameName = data.imageIndex;
    setPosition(data.position);
    setGlobalZOrder(kGlobalZ);
    // Nearest-pixel sampling keeps the tile edges sharp. It is a setting of the texture, so every
    // sprite that shares this texture is drawn the same way.
    if (kb::Texture2D* image = getTexture()) image->setAliasTexParameters();
    setObjectType(TYPE_ROCK);
    setInitCoordinate(data.coordinate);
}

// Writes back the two fields that create needs, so a rock that is streamed out can be built again
// with the same image.
void Rock::serializedInstanceData(TILE_MAP_DATA& data) {
    data.imageIndex = frameName;
    data.type = TYPE_ROCK;
}

// TutorialTile -------------------------------------------------------------------------------

TutorialTile* TutorialTile::create(TILE_MAP_DATA& data) {
    return buildTerrain<TutorialTile>(data, [](TutorialTile& o) { return o.initWithFile("tut/tutorial_icon.png"); });
}

void TutorialTile::parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data) {
    // The tutorial number travels in the record's amount field and becomes the id in selfInit.
    // Without "ID" the amount stays as it was.
    if (properties.count("ID")) data.amount = kb::findProperty(properties, "ID").asInt();
    data.type = TYPE_TUTORIAL;
}

void TutorialTile::selfInit(TILE_MAP_DATA& data) {
    skeleton = nullptr;
    id = data.amount;
    setPosition(data.position);
    setGlobalZOrder(kMarkerZ);
    setObjectType(TYPE_TUTORIAL);
    setInitCoordinate(data.coordinate);
    // Comes last because the body takes its size from the sprite; the sign must be touchable as
    // soon as it is built.
    createBody();
}

void TutorialTile::createBody() {
    kb::PhysicsBody* body =
        makeStaticTerrainBody(getBoundingBox().size, CATEGORY_TUTORIAL, CONTACT_MASK_PLAYER_ONLY, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

// InvisibleRock ------------------------------------------------------------------------------

InvisibleRock* InvisibleRock::create(TILE_MAP_DATA& data) {
    return buildTerrain<InvisibleRock>(data,
                                       [](InvisibleRock& o) { return o.initWithSpriteFrameName("TRANSPARENT.png"); });
}

void InvisibleRock::parse(const kb::PropertyMap&, TILE_MAP_DATA& data) { data.type = TYPE_INVISIBLE; }

// No body is made here, unlike the other touchable kinds: until createBody is called, dragons pass
// this wall unnoticed.
void InvisibleRock::selfInit(TILE_MAP_DATA& data) {
    setPosition(data.position);
    setObjectType(TYPE_INVISIBLE);
    setInitCoordinate(data.coordinate);
}

void InvisibleRock::createBody() {
    // Only dragons are in the contact mask, so the hero and kunai go through without a report. The
    // dragon is not stopped either; the contact is just the signal to turn.
    kb::PhysicsBody* body = makeStaticTerrainBody(getBoundingBox().size, CATEGORY_INVISIBLE, CONTACT_MASK_INVISIBLE, 0);
    if (!body) return;
    setPhysicsBody(body);
    physicsBody = body;
}

}  // namespace kobrisk
