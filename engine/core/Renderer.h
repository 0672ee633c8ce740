#pragma once
// What a node draws through. The render module provides the implementation (SDL); core nodes only
// use this interface, so scene logic runs without any renderer at all.

#include "core/Math.h"
#include "core/Node.h"

namespace kb {

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Fills `rect` (in the node's space, transformed by context.transform) with a colour whose
    /// alpha is multiplied by the displayed opacity.
    virtual void drawSolidRect(const DrawContext& context, const Rect& rect, const Color4B& color) = 0;
};

}  // namespace kb
