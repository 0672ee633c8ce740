#pragma once
// Screens lay themselves out by the visible size: a screen puts one ScreenLayout among its
// children with the function that places everything, which runs at once and again after every
// change of the visible size (a resized window, a turned phone). The helpers keep a piece of a
// screen inside it and fit a picture to it.

#include <functional>

#include "core/Math.h"
#include "core/Node.h"

namespace kobrisk {

class ScreenLayout : public kb::Node {
public:
    using LayoutFunction = std::function<void(const kb::Size& visible)>;
    /// Runs `layout` with the current visible size before returning. The function may hold plain
    /// pointers to its siblings: it runs only while this node is among them.
    static ScreenLayout* create(LayoutFunction layout);
    using kb::Node::init;  // the base's overloads stay callable beside this one
    bool init(LayoutFunction layout);
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;
    /// Runs the layout again for the current visible size.
    void relayout();

private:
    LayoutFunction layout;
};

/// Points kept free between what a screen shows and its edges.
inline constexpr float kEdgeMargin = 6;

/// The scale at which a picture of `size` covers a screen of `visible` (cut off at two sides).
float coverScale(const kb::Size& size, const kb::Size& visible);
/// The scale (at most 1) at which `size` fits inside `room`.
float fitScale(const kb::Size& size, const kb::Size& room);
/// Moves a node so that its bounding box lies inside the visible area, `margin` points from its
/// edges where it is small enough.
void keepOnScreen(kb::Node* node, const kb::Size& visible, float margin = kEdgeMargin);

}  // namespace kobrisk
