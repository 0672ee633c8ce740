#pragma once
// The terrain kinds built from the "Terrain", "Player" and "Terrain_bg" layers: start and end
// tiles, the finish line, rocks, weak rocks, ground, tutorial signs and invisible walls. Every
// terrain object draws at global z-order −45, behind the hero, unless its kind says otherwise.

#include "model/GameObject.h"
#include "physics/PhysicsMaterial.h"
#include "tilemap/PropertyValue.h"

namespace kobrisk {

class BaseTerrain : public GameObject {
public:
    /// Builds the object of a terrain record: kinds 1–7 and 9; any other kind gives null. Rocks,
    /// weak rocks and ground are drawn from `imageFrame` when given, else from the frame their
    /// imageIndex names.
    static BaseTerrain* create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame = nullptr);
    /// Reads a tile's properties into a terrain record; unknown kinds leave it empty.
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);

    BaseTerrain();
    virtual float getForce() const { return 0; }
    virtual GameObject* createBonusWhenCollideAtBottom(kb::Sprite* sprite) {
        (void)sprite;
        return nullptr;
    }
    /// Breaks the tile (weak rock, ground); called for every tile of a stomped row.
    virtual void broken() {}
    /// One wear step (ground); called on every post-solve of the hero on the tile.
    virtual void runAnimCollideTop() {}
    virtual void selfInit(TILE_MAP_DATA& data) = 0;

    static constexpr float kGlobalZ = -45;
    /// Signs and the finish banner: in front of the terrain (and of the mentor who kicks an idle
    /// hero, who stands on the terrain's level), behind the enemies (−44) and the hero (−43).
    static constexpr float kMarkerZ = -44.5f;
    /// How far the walkable surface lies below the bottom of the cell a character stands in (the
    /// top of the floor cell under it): the levels' floors and slopes put it 9.85 points down,
    /// ground and weak rock 9.6 (a quarter point higher, so stepping onto them is never a wall).
    static constexpr float kSurfaceDrop = 9.85f;
};

/// Kinds 1 (the end tile, with a body that ends the level) and 2 (the start tile, no body).
class StartPoint : public BaseTerrain {
public:
    static StartPoint* create(TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void createBody() override;
    void serializedInstanceData(TILE_MAP_DATA& data) override { data.type = objectType; }
};

/// The tall, thin line before the finish (1 × 600), marked by the world's finish banner standing
/// on the floor ("finish_line.png"; without the frame the line is invisible, as before).
class CompleteLine : public BaseTerrain {
public:
    static CompleteLine* create(TILE_MAP_DATA& data);
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void createBody() override;
    void serializedInstanceData(TILE_MAP_DATA& data) override { data.type = TYPE_COMPLETE_LINE; }
    /// The banner (a child), or null without its frame.
    kb::Sprite* getBanner() const { return banner; }

private:
    kb::Sprite* banner = nullptr;
};

/// Scenery drawn from the frame named by "ImageIndex"; no body.
class Rock : public BaseTerrain {
public:
    static Rock* create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame = nullptr);
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void serializedInstanceData(TILE_MAP_DATA& data) override;

private:
    std::string frameName;
};

/// Shows tutorial `getID()` the first time the hero touches it.
class TutorialTile : public BaseTerrain {
public:
    static TutorialTile* create(TILE_MAP_DATA& data);
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void createBody() override;
    virtual bool getIsRead() const { return isRead; }
    virtual void setIsRead(bool read) { isRead = read; }
    virtual int getID() const { return id; }

private:
    bool isRead = false;
    int id = 0;
};

/// Turns dragons back; its body is made when the level starts.
class InvisibleRock : public BaseTerrain {
public:
    static InvisibleRock* create(TILE_MAP_DATA& data);
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void createBody() override;
    void serializedInstanceData(TILE_MAP_DATA& data) override { data.type = TYPE_INVISIBLE; }
};

/// Initialises a terrain sprite from `frame`, or from the frame `name` names when there is none.
bool initTerrainSprite(kb::Sprite& sprite, const std::string& name, kb::SpriteFrame* frame);

/// A static box of `size` with the default material (0.1, 0.5, 0.5) and the given masks.
kb::PhysicsBody* makeStaticTerrainBody(const kb::Size& size, uint32_t category, uint32_t contactTest,
                                       uint32_t collision,
                                       const kb::PhysicsMaterial& material = kb::PHYSICSBODY_MATERIAL_DEFAULT);

}  // namespace kobrisk
