#pragma once
// What a node draws through. The render module provides the implementation (SDL); core nodes only
// use this interface, so scene logic runs without any renderer at all.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Math.h"
#include "core/Node.h"

namespace kb {

class Texture2D;

/// One corner of a textured triangle: position in world points (y up), texture coordinate in
/// 0..1 of the texture (v down from the top of the image), colour that modulates the texel.
struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color4B color;
};

enum class BlendMode { NORMAL, ADDITIVE, MULTIPLY, SCREEN };

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Fills `rect` (in the node's space, transformed by context.transform) with a colour whose
    /// alpha is multiplied by the displayed opacity.
    virtual void drawSolidRect(const DrawContext& context, const Rect& rect, const Color4B& color) = 0;
    /// Draws indexed triangles with a texture (null texture: flat colour). Vertices are already in
    /// world points; callers apply their transform and opacity to them.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                               size_t indexCount, BlendMode blend) = 0;

    // frame (the host calls these around Director::mainLoop; the defaults do nothing)
    /// Starts a frame by clearing the target to `clear`.
    virtual void beginFrame(const Color4B& clear) { (void)clear; }
    /// Sends everything drawn so far to the target (before reading it back or presenting).
    virtual void flush() {}
    /// Finishes the frame and shows it (windowed) or leaves it in the off-screen surface.
    virtual void endFrame() {}
    /// Writes what has been drawn in the current frame to a PNG file; false (one log line) when
    /// the frame cannot be read or written.
    virtual bool saveScreenshot(const std::string& path) {
        (void)path;
        return false;
    }
    // render targets (the transitions draw whole scenes into them, then draw pieces of them)
    /// A picture the size of the frame (in target pixels) that setRenderTarget can draw into and
    /// drawTriangles can draw from; texture coordinate (0, 0) is the top-left of the visible area.
    /// Null when this renderer has no render targets (callers then draw directly).
    virtual Texture2D* createRenderTarget() { return nullptr; }
    /// Sends what follows into `target` after clearing it to `clear`, or back to the frame with
    /// null (what the frame held is kept). False when the target cannot be used.
    virtual bool setRenderTarget(Texture2D* target, const Color4B& clear) {
        (void)target;
        (void)clear;
        return false;
    }
    /// Number of draw calls sent to the backend in the current frame (batches, not triangles).
    virtual unsigned getDrawCallCount() const { return 0; }
};

}  // namespace kb
