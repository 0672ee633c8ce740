#pragma once
// The terrain the hero stands on and breaks: weak rock shatters when stomped; ground also wears
// out under the hero and crumbles. Both draw 16 points below their cell's centre, make their body
// only once the physics world is ready, and show a skeleton animation while breaking.

#include "objects/BaseTerrain.h"

namespace kb {
class SkeletonData;
}

namespace kobrisk {

class BreakableTerrain : public BaseTerrain {
public:
    /// The tile's cell centre (its node sits 16 points lower).
    kb::Vec2 getSavePosition() const override { return initPosition; }
    /// The walkable surface: 22.4 points above the node.
    float getTop() const override;
    /// Silences the body completely: collision and contact-test masks 0.
    void clearBody() override;
    /// A static box (width, height − 19.2), material (1, 0, 0); nothing if the body exists.
    void createBody() override;
    void update(float dt) override;
    int getAmount() const { return amount; }
    /// Reads the breaking skeleton that a tile of `kind` (weak rock or ground) with `amount` shows
    /// in the current world, unless the skeleton pool holds the kind's: the map calls it at load
    /// for every such tile, so that no break reads files. Returns the data a break of that tile
    /// shows (the pool's or the one read), null for other kinds or a file that could not be read.
    static kb::SkeletonData* preloadBreakingSkeleton(GAME_OBJECT_TYPE_2 kind, int amount);
    /// Breaks of one look that may play at once (each skeleton lives for its break's animation).
    static constexpr size_t kBreaksAtOnce = 4;

protected:
    /// Reads "ImageIndex" and "Amount"; an empty image index leaves the record empty.
    static void parseBreakable(const kb::PropertyMap& properties, TILE_MAP_DATA& data, GAME_OBJECT_TYPE_2 kind);
    void placeOnCell(const TILE_MAP_DATA& data);
    /// Makes the body now or polls for the physics world in the frame update.
    void createBodyWhenAllowed();
    /// The break skeleton of the kind ("spine/da_mem/damem_WA" for weak rock, "spine/dat_mem/datmem_WA"
    /// for ground: W the current world, A the tile's amount), as a child.
    kb::SkeletonAnimation* makeSkeleton(const kb::Vec2& position, const char* startAnimation);
    /// Hides the animation (by the kind's rule), then removes the tile 0.1 s later.
    void endAfter(kb::SkeletonAnimation* animation, bool hideByOpacity);
    virtual uint32_t bodyCategory() const = 0;

    int amount = 0;
    bool hideEndByOpacity = false;  // endAfter's rule, kept here so that its listener fits in place
};

class WeakRock : public BreakableTerrain {
public:
    static WeakRock* create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame = nullptr);
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void broken() override;

protected:
    uint32_t bodyCategory() const override;
};

class Ground : public BreakableTerrain {
public:
    static Ground* create(TILE_MAP_DATA& data, kb::SpriteFrame* imageFrame = nullptr);
    static void parse(const kb::PropertyMap& properties, TILE_MAP_DATA& data);
    void selfInit(TILE_MAP_DATA& data) override;
    void broken() override;
    void runAnimCollideTop() override;
    /// Stops the shaking when the hero steps off; the wear so far stays.
    void stopAnimCollideTop();
    void createAnim();
    float getDurability() const { return durability; }
    bool getIsShaking() const { return isShaking; }

    /// One wear step; from 1.0 the durability first drops below 0 on the 180th step.
    static constexpr double kWearPerStep = 0.0055666665236155195;

protected:
    uint32_t bodyCategory() const override;

private:
    float durability = 1.0f;
    bool isShaking = false;
};

}  // namespace kobrisk
