/*
 * Runs one stored placement function with a visible size: once during init with the director's
 * current size, then with the new size at each size change the node receives. The free functions
 * do the arithmetic such a function needs; of them only keepOnScreen moves a node.
 */
#include "menus/ScreenLayout.h"

#include <algorithm>

#include "core/Director.h"

namespace kobrisk {

ScreenLayout* ScreenLayout::create(LayoutFunction layout) {
    return kb::createAutoreleased<ScreenLayout>(std::move(layout));
}

bool ScreenLayout::init(LayoutFunction function) {
    if (!kb::Node::init() || !function) return false;
    layout = std::move(function);
    relayout();
    return true;
}

void ScreenLayout::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    kb::Node::onVisibleSizeChanged(from, to);
    if (layout) layout(to);
}

void ScreenLayout::relayout() {
    if (layout) layout(kb::Director::getInstance()->getVisibleSize());
}

float coverScale(const kb::Size& size, const kb::Size& visible) {
    if (size.width <= 0 || size.height <= 0) return 1;
    return std::max(visible.width / size.width, visible.height / size.height);
}

float fitScale(const kb::Size& size, const kb::Size& room) {
    if (size.width <= 0 || size.height <= 0) return 1;
    // The 0.05 floor keeps the scale positive when the room has shrunk to nothing: a width of -12
    // points gives 0.05, not a mirrored picture.
    return std::clamp(std::min(room.width / size.width, room.height / size.height), 0.05f, 1.0f);
}

void keepOnScreen(kb::Node* node, const kb::Size& visible, float margin) {
    if (!node) return;
    // The box in the parent's space; the parents of a screen's pieces sit at the screen's origin.
    const kb::Rect box = node->getBoundingBox();
    kb::Vec2 shift;
    auto oneSide = [margin](float lo, float hi, float limit) {
        // The margin gives way for a piece that nearly fills the screen: 476 points on 480 leave 2
        // a side instead of 6.
        const float m = std::min(margin, std::max(0.0f, (limit - (hi - lo)) * 0.5f));
        if (hi - lo > limit) return (limit - (hi + lo)) * 0.5f;  // too big: centred
        if (lo < m) return m - lo;
        if (hi > limit - m) return limit - m - hi;
        return 0.0f;
    };
    shift.x = oneSide(box.getMinX(), box.getMaxX(), visible.width);
    shift.y = oneSide(box.getMinY(), box.getMaxY(), visible.height);
    if (shift.x != 0 || shift.y != 0) node->setPosition(node->getPosition() + shift);
}

}  // namespace kobrisk
