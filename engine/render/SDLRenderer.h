#pragma once
// The renderer on SDL2: textured triangles through SDL_RenderGeometry, batched while texture and
// blend mode stay the same. It draws into a window (OpenGL when there is a display) or, with no
// display at all, with SDL's software renderer into an off-screen surface.
//
// World points map to target pixels through the director's visible size: x right, y up, the
// visible area filling the target.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "core/Renderer.h"

namespace kb {

/// Pixels read back from a renderer: RGBA, rows top first.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    /// The pixel at (x, y), y down from the top; transparent black outside.
    Color4B at(int x, int y) const;
    /// Writes a PNG; false (one log line) on failure.
    bool savePNG(const std::string& path) const;
};

class SDLRenderer : public Renderer {
public:
    /// Software rendering into a width × height pixel surface; no display needed. Null on failure.
    static std::unique_ptr<SDLRenderer> createOffscreen(int width, int height);
    /// Draws into the window; `driver` names an SDL render driver ("opengl", "software") or is
    /// empty for SDL's choice. Null (one log line) on failure. The window must outlive the renderer.
    static std::unique_ptr<SDLRenderer> createForWindow(SDL_Window* window, const std::string& driver, bool vsync);
    ~SDLRenderer() override;
    SDLRenderer(const SDLRenderer&) = delete;
    SDLRenderer& operator=(const SDLRenderer&) = delete;

    // Renderer
    void drawSolidRect(const DrawContext& context, const Rect& rect, const Color4B& color) override;
    void drawTriangles(Texture2D* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, BlendMode blend) override;
    void beginFrame(const Color4B& clear) override;
    void flush() override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path) override;
    unsigned getDrawCallCount() const override { return drawCalls; }
    Texture2D* createRenderTarget() override;
    bool setRenderTarget(Texture2D* target, const Color4B& clear) override;

    /// The pixels drawn so far in this frame (the last frame's after it was shown), at the drawing size.
    Image readPixels();
    /// Target size in pixels (the window's, whatever the render scale).
    int getOutputWidth() const { return fullWidth; }
    int getOutputHeight() const { return fullHeight; }
    /// Draws frames at `scale` (0.25 to 1) of the target's pixels, then stretches each over it
    /// once, smoothly: for a GPU that cannot fill every pixel of a large window in time.
    /// readPixels and screenshots give the frame at the size it was drawn. From the next frame on.
    void setRenderScale(float scale);
    float getRenderScale() const { return renderScale; }
    /// Size of what is drawn into in pixels (the output size times the render scale).
    int getDrawWidth() const { return outputWidth; }
    int getDrawHeight() const { return outputHeight; }
    /// Re-reads the target size (after the window was resized).
    void updateOutputSize();
    /// Name of the SDL render driver in use ("opengl", "software", ...).
    std::string getDriverName() const;
    /// Large see-through quads drawn in pieces: clear parts skipped, solid parts not blended
    /// (the same picture; on by default except on SDL's software renderer).
    void setCutOverdraw(bool on) { cutOverdraw = on; }
    bool getCutOverdraw() const { return cutOverdraw; }
    bool isOffscreen() const { return surface != nullptr; }
    SDL_Renderer* getSDLRenderer() const { return renderer; }

private:
    SDLRenderer() = default;
    void updateProjection();
    bool applyBlend(SDL_Texture* texture, BlendMode blend);
    void breakTransposedQuads(size_t firstVertex);
    void addTriangles(SDL_Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                      size_t indexCount, BlendMode blend, bool opaqueTexture = false);
    /// Draws one large quad in pieces along the texture's coverage blocks: transparent pieces are
    /// left out, opaque ones drawn without blending. False (nothing drawn) when the quad does not
    /// qualify: small, not a parallelogram, several colours, or a texture not laid along its edges.
    static bool isLargeQuad(const Texture2D* texture, const Vertex* quad);
    /// Adds quads whose corners run 0 1 2 3 around each (indices 0 1 2, 0 2 3).
    void addQuads(SDL_Texture* texture, const Vertex* quads, size_t quadCount, BlendMode blend,
                  bool opaqueTexture = false);
    void standardQuadIndices(size_t quadCount);
    bool splitQuad(Texture2D* texture, SDL_Texture* sdlTexture, const Vertex* quad, BlendMode blend);
    /// Draws one quad as a turned blit (software renderer); false when it is not a plain rectangle.
    bool copyQuad(SDL_Texture* texture, int texWidth, int texHeight, const Vertex* quad, BlendMode blend,
                  bool opaqueTexture);

    void clearNow();
    /// The quad queued from vertex `first` on (the last four) is an upright rectangle over the whole target.
    bool coversTheFrame(size_t first) const;
    /// The scaled frame's picture, made or remade for the current size (null at scale 1).
    SDL_Texture* scaledFrame();
    /// Where drawing goes when no render target is chosen: the scaled frame or the window.
    void drawIntoFrame();

    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;         // off-screen target, owned
    int fullWidth = 0, fullHeight = 0;      // the window's (or surface's) pixels
    int outputWidth = 0, outputHeight = 0;  // what is drawn into: the full size times the scale
    float renderScale = 1;
    SDL_Texture* scaledFrameTexture = nullptr;  // owned
    int scaledFrameWidth = 0, scaledFrameHeight = 0;
    float scaleX = 1, scaleY = 1;
    // the batch being collected
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Vertex> blendedPieces, opaquePieces;  // splitQuad's scratch, kept between frames
    std::vector<uint16_t> pieceIndices;
    SDL_Texture* batchTexture = nullptr;
    BlendMode batchBlend = BlendMode::NORMAL;
    bool batchOpaque = false;  // an opaque texture at full alpha: drawn without blending
    Color4B clearColor;
    bool clearPending = false;  // the frame is not cleared yet, and nothing is drawn in it
    unsigned drawCalls = 0;
    bool software = false;
    bool cutOverdraw = true;
    Texture2D* target = nullptr;  // the render target being drawn into, or null for the frame
};

}  // namespace kb
