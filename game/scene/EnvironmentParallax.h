#pragma once
// One horizontally repeating background strip that scrolls slower than the level and never runs
// out: a row of item sprites, twice the item set, where the item at the trailing end moves to the
// leading end each time the strip has scrolled one item's worth. No sprite is made while scrolling.

#include <string>
#include <vector>

#include "render/Sprite.h"

namespace kobrisk {

class EnvironmentParallax : public kb::Sprite {
public:
    /// Items are the frames "<resourceName><i>.png", i = 1..numberOfItem, each used twice, at
    /// `distance` points apart, drawn at global z `drawOrder`. Null when "BLANK.png" is missing.
    static EnvironmentParallax* create(float horizontalVelocity, float verticalVelocity, float distance,
                                       const char* resourceName, int numberOfItem, int drawOrder, bool shouldFlipX);

    virtual float getHorizontalVelocity() const { return horizontalVelocity; }
    virtual void setHorizontalVelocity(float v) { horizontalVelocity = v; }
    virtual float getVerticalVelocity() const { return verticalVelocity; }
    virtual void setVerticalVelocity(float v) { verticalVelocity = v; }
    virtual float getDistance() const { return distance; }
    virtual void setDistance(float v) { distance = v; }
    virtual const std::string& getResourceName() const { return resourceName; }
    virtual void setResourceName(const std::string& v) { resourceName = v; }
    virtual int getNumberOfItem() const { return numberOfItem; }
    virtual void setNumberOfItem(int v) { numberOfItem = v; }
    virtual bool getShouldFlipX() const { return shouldFlipX; }
    virtual void setShouldFlipX(bool v) { shouldFlipX = v; }
    virtual float getRealHeight() const { return realHeight; }
    virtual void setRealHeight(float v) { realHeight = v; }
    /// Scrolls by −factor × the map's movement `delta` of this frame (points); `from` is unused.
    virtual void move(const kb::Vec2& from, const kb::Vec2& delta);
    virtual void selfInit();

    // read-outs (tests)
    const std::vector<kb::Sprite*>& getItemList() const { return itemList; }
    float getScrollOffset() const { return scrollOffset; }
    float getRecycleWidth() const { return recycleWidth; }
    float getTotalWidth() const { return totalWidth; }

    void onExit() override;

private:
    float horizontalVelocity = 0;
    float verticalVelocity = 0;
    float distance = 0;
    std::string resourceName;
    int numberOfItem = 0;
    bool shouldFlipX = false;
    float realHeight = 0;
    int drawOrder = 0;
    std::vector<kb::Sprite*> itemList;  // children, left to right
    float scrollOffset = 0;
    float recycleWidth = 0;
    float totalWidth = 0;
};

}  // namespace kobrisk
