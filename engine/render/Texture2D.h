#pragma once
// An image in memory that sprites, labels and particles draw from. The pixels stay in an RGBA
// surface; the renderer makes its own GPU copy on first use and again after the pixels change.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace kb {

class Texture2D : public Ref {
public:
    /// Takes ownership of the surface (converted to RGBA32 if needed). Null on failure.
    static Texture2D* createWithSurface(SDL_Surface* surface);
    /// Copies width × height RGBA pixels (4 bytes each, rows top first, no padding).
    static Texture2D* createWithRGBA(const uint8_t* pixels, int width, int height);
    /// Decodes an image file (PNG and the other formats SDL_image reads); null, one log line on failure.
    static Texture2D* createWithImageFile(const std::string& fullPath);
    /// Decodes an image held in memory; null, one log line on failure.
    static Texture2D* createWithImageData(const uint8_t* data, size_t size, const std::string& nameForLog);
    /// A picture of width × height pixels that the renderer can draw into (a render target) and
    /// then draw from like any texture. It has no pixels in memory. Null on failure (one log line).
    static Texture2D* createRenderTarget(SDL_Renderer* renderer, int width, int height);
    ~Texture2D() override;
    /// True for a render target.
    bool isRenderTarget() const { return renderTarget; }

    int getPixelsWide() const { return width; }
    int getPixelsHigh() const { return height; }
    /// Size in points: pixels / the director's content scale factor.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return Size(static_cast<float>(width), static_cast<float>(height)); }
    /// The path it was loaded from (or the cache key it was added under).
    const std::string& getPath() const { return path; }
    void setPath(const std::string& value) { path = value; }

    /// The RGBA32 pixels (owned by the texture).
    SDL_Surface* getSurface() const { return surface; }
    /// True when every pixel is fully opaque (worked out once, on the first call): the renderer
    /// then draws it without blending.
    bool isOpaque() const;
    /// How blending sees a square block of pixels: drawn over anything, a TRANSPARENT block
    /// leaves it as it was and an OPAQUE one replaces it, so the renderer may skip the first and
    /// draw the second without blending.
    enum class Coverage : uint8_t { MIXED, OPAQUE, TRANSPARENT };
    static constexpr int kCoverageBlock = 32;  // pixels on a side
    /// The coverage of block (column, row), blocks of kCoverageBlock pixels from the top-left
    /// (the last ones clipped by the image). A block counts as opaque or transparent only when
    /// the one-pixel ring around it does too, so linear sampling at its edges sees nothing else.
    /// Worked out for the whole image on the first call; MIXED outside it and for render targets.
    Coverage getBlockCoverage(int column, int row) const;
    /// Replaces the pixels (takes ownership); the renderer re-uploads on the next draw.
    bool updateWithSurface(SDL_Surface* surface);
    /// One RGBA pixel (x right, y down from the top); transparent black outside the image.
    Color4B getPixel(int x, int y) const;

    /// Nearest-pixel sampling when scaled (pixel art, tiles that must not bleed at their edges).
    void setAliasTexParameters();
    /// Smooth (linear) sampling when scaled; the default.
    void setAntiAliasTexParameters();
    bool isAntiAliased() const { return antiAlias; }

    /// The renderer's copy, made on first use (renderer module only).
    SDL_Texture* getSDLTexture(SDL_Renderer* renderer);
    /// Drops every GPU copy made for this renderer; called before the renderer is destroyed.
    static void releaseTexturesFor(SDL_Renderer* renderer);
    /// Number of Texture2D objects alive (tests use it to see the caches release them).
    static size_t getLiveTextureCount();

private:
    Texture2D();
    bool initWithSurface(SDL_Surface* surface);
    void dropSDLTexture();

    SDL_Surface* surface = nullptr;
    mutable int opaque = -1;                 // unknown, 0 or 1
    mutable std::vector<Coverage> coverage;  // per block, row by row; empty until asked
    mutable int coverageColumns = 0;
    int width = 0, height = 0;
    std::string path;
    SDL_Texture* sdlTexture = nullptr;
    SDL_Renderer* sdlTextureOwner = nullptr;
    bool antiAlias = true;
    bool renderTarget = false;
    // Every live texture, in a list threaded through them: making one (a label's text) takes no
    // heap block for the bookkeeping.
    Texture2D* livePrev = nullptr;
    Texture2D* liveNext = nullptr;
};

}  // namespace kb
