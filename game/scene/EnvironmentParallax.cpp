/*
 * Lays out a centred row of sprites and scrolls it by moving the whole node, with the children
 * staying put inside it. Once enough scroll has built up, move() takes the sprite at one end and
 * sets it beyond the other. This relies on itemList staying in left-to-right order, so that its
 * front and back are the row's ends.
 */
#include "scene/EnvironmentParallax.h"

#include <cmath>

#include "core/Log.h"

namespace kobrisk {

EnvironmentParallax* EnvironmentParallax::create(float horizontalVelocity, float verticalVelocity, float distance,
                                                 const char* resourceName, int numberOfItem, int drawOrder,
                                                 bool shouldFlipX) {
    auto* strip = new (std::nothrow) EnvironmentParallax();
    if (!strip || !strip->initWithSpriteFrameName("BLANK.png")) {
        delete strip;
        return nullptr;
    }
    strip->autorelease();
    strip->setHorizontalVelocity(horizontalVelocity);
    strip->setVerticalVelocity(verticalVelocity);
    strip->setDistance(distance);
    strip->setResourceName(resourceName ? resourceName : "");
    strip->setNumberOfItem(numberOfItem);
    strip->setShouldFlipX(shouldFlipX);
    strip->drawOrder = drawOrder;
    // Reads the values set above, so it has to come last.
    strip->selfInit();
    return strip;
}

void EnvironmentParallax::selfInit() {
    // numberOfItem goes in as the size of one set and comes out as the size of both: 3 becomes 6.
    const int n = numberOfItem;
    scrollOffset = 0;
    totalWidth = 0;
    realHeight = 0;
    itemList.clear();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= n; ++i) {
            kb::Sprite* item =
                kb::Sprite::createWithSpriteFrameName(kb::formatString("%s%d.png", resourceName.c_str(), i));
            if (!item) continue;
            item->setGlobalZOrder(static_cast<float>(drawOrder));
            item->setAnchorPoint(kb::Vec2(0, 0.5f));
            // With the anchor at the left middle, half the height puts the lower edge at y = 0.
            item->setPositionY(item->getBoundingBox().size.height * 0.5f);
            addChild(item);
            itemList.push_back(item);
            totalWidth += item->getBoundingBox().size.width;
            if (pass == 0 && realHeight < item->getContentSize().height) realHeight = item->getContentSize().height;
        }
    }
    numberOfItem = 2 * n;
    if (numberOfItem > 0) totalWidth += static_cast<float>(numberOfItem - 1) * distance;
    float x = -totalWidth * 0.5f;
    for (kb::Sprite* item : itemList) {
        item->setPositionX(x);
        x += item->getBoundingBox().size.width + distance;
    }
    // The average share of one item. Four sprites 100 wide with a distance of 10 give 400 + 30 =
    // 430, a row starting at −215 and a share of 107.5.
    recycleWidth = numberOfItem > 0 ? totalWidth / static_cast<float>(numberOfItem) : 0;
}

void EnvironmentParallax::move(const kb::Vec2&, const kb::Vec2& delta) {
    // The strip moves against the map: at a factor of 0.5, a delta of 10 shifts it by −5.
    const float dx = -horizontalVelocity * delta.x;
    scrollOffset += dx;
    setPositionX(getPositionX() + dx);
    // Missing item frames leave fewer sprites than items: only recycle a full row.
    if (itemList.size() < 2 || recycleWidth <= 0) return;
    // The fraction is cut off before comparing: with a share of 107.5, an offset of −107.9 counts
    // as 107 and waits, while −108 recycles and leaves −0.5. At most one sprite moves per call.
    if (static_cast<float>(std::abs(static_cast<int>(scrollOffset))) < recycleWidth) return;
    kb::Sprite* first = itemList.front();
    kb::Sprite* last = itemList.back();
    if (scrollOffset > 0) {
        scrollOffset -= recycleWidth;
        itemList.pop_back();
        last->setPositionX(first->getPositionX() - last->getBoundingBox().size.width - distance);
        itemList.insert(itemList.begin(), last);
    } else {
        scrollOffset += recycleWidth;
        itemList.erase(itemList.begin());
        first->setPositionX(last->getPositionX() + last->getBoundingBox().size.width + distance);
        itemList.push_back(first);
    }
}

void EnvironmentParallax::onExit() {
    unscheduleUpdate();
    kb::Sprite::onExit();
    removeAllChildrenWithCleanup(true);
    // The list holds plain pointers to the children, so it is emptied along with them; move() then
    // only shifts the node.
    itemList.clear();
}

}  // namespace kobrisk
