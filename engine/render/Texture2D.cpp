/*
 * Keeps an image as an RGBA surface in memory and uploads it to an SDL texture when a renderer
 * first asks for it. The surface is the lasting copy: pixel queries read it, and the SDL texture
 * can be dropped and made again from it. Render targets are the exception, with an SDL texture and
 * no surface. Live textures are linked in a list so that releaseTexturesFor can reach those bound
 * to a renderer. New pixels reset the cached opacity, coverage and upload together.
 */
#include "render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "core/Director.h"
#include "core/Log.h"

namespace kb {

namespace {
// Head of a doubly linked list threaded through the textures themselves, newest first; it owns
// none of them.
Texture2D* liveHead = nullptr;
size_t liveCount = 0;
}  // namespace

Texture2D::Texture2D() {
    liveNext = liveHead;
    if (liveHead) liveHead->livePrev = this;
    liveHead = this;
    ++liveCount;
}

// Unlinks first; a texture without a predecessor is the head, so the head moves on.
Texture2D::~Texture2D() {
    if (livePrev) livePrev->liveNext = liveNext;
    else liveHead = liveNext;
    if (liveNext) liveNext->livePrev = livePrev;
    --liveCount;
    dropSDLTexture();
    if (surface) SDL_FreeSurface(surface);
}

size_t Texture2D::getLiveTextureCount() { return liveCount; }

// Takes over the surface whatever the outcome, so callers must not free it, even when null comes
// back.
Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    auto* t = new Texture2D();
    if (!t->initWithSurface(surface)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithRGBA(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // Copied row by row because the surface's pitch may exceed the tightly packed width * 4 bytes
    // of the source.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, pixels + y * width * 4, width * 4);
    return createWithSurface(s);
}

Texture2D* Texture2D::createWithImageFile(const std::string& fullPath) {
    SDL_Surface* s = IMG_Load(fullPath.c_str());
    if (!s) {
        KB_LOGW("Texture2D", "cannot load image \"%s\": %s", fullPath.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture2D* t = createWithSurface(s);
    if (t) t->setPath(fullPath);
    return t;
}

Texture2D* Texture2D::createWithImageData(const uint8_t* data, size_t size, const std::string& nameForLog) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL_image close the stream, on failure too. The stream does not copy the data,
    // which need only last until this call returns.
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        KB_LOGW("Texture2D", "cannot decode image \"%s\": %s", nameForLog.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture2D* t = createWithSurface(s);
    if (t) t->setPath(nameForLog);
    return t;
}

// Owns the image from here on. If conversion fails the image is freed and the texture keeps its
// previous pixels and size.
bool Texture2D::initWithSurface(SDL_Surface* image) {
    if (!image) return false;
    // RGBA32 means bytes in the order R, G, B, A on any byte order, so the pixel readers can take
    // alpha from byte 3.
    if (image->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(image);
        if (!converted) return false;
        image = converted;
    }
    if (surface) SDL_FreeSurface(surface);
    surface = image;
    width = image->w;
    height = image->h;
    // New pixels: what was worked out about the old ones no longer holds.
    opaque = -1;
    coverage.clear();
    coverageColumns = 0;
    // Without this, getSDLTexture would go on returning the upload of the old pixels.
    dropSDLTexture();
    return true;
}

bool Texture2D::updateWithSurface(SDL_Surface* image) { return initWithSurface(image); }

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (scale <= 0) scale = 1;
    return Size(width / scale, height / scale);
}

// Coordinates are in pixels from the top left. Anything outside, or a texture without a surface,
// reads as transparent black.
Color4B Texture2D::getPixel(int x, int y) const {
    if (!surface || x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

Texture2D* Texture2D::createRenderTarget(SDL_Renderer* renderer, int width, int height) {
    if (!renderer || width <= 0 || height <= 0) return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        KB_LOGW("Texture2D", "cannot create a %dx%d render target: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // No surface is set, so getPixel reads transparent, isOpaque is false and getBlockCoverage
    // gives MIXED.
    auto* t = new Texture2D();
    t->renderTarget = true;
    t->width = width;
    t->height = height;
    t->sdlTexture = texture;
    t->sdlTextureOwner = renderer;
    t->path = "(render target)";
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    t->autorelease();
    return t;
}

// The answer is cached: -1 is not yet known, 0 no, 1 yes. The scan stops at the first pixel whose
// alpha is below 255.
bool Texture2D::isOpaque() const {
    if (opaque < 0) {
        opaque = surface ? 1 : 0;
        for (int y = 0; y < height && opaque; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < width; ++x)
                if (row[x * 4 + 3] != 255) {
                    opaque = 0;
                    break;
                }
        }
    }
    return opaque == 1;
}

// The first call classifies the whole image and later calls are lookups. MIXED is the answer that
// promises nothing, so it also covers blocks outside the image.
Texture2D::Coverage Texture2D::getBlockCoverage(int column, int row) const {
    if (!surface || width <= 0 || height <= 0) return Coverage::MIXED;
    if (coverage.empty()) {
        // Rounds up so a partial block at the edge counts: were the block 16 pixels, a width of 40
        // would give 3 columns, and column 1 would scan x from 15 up to but not including 33.
        const int columns = (width + kCoverageBlock - 1) / kCoverageBlock;
        const int rows = (height + kCoverageBlock - 1) / kCoverageBlock;
        coverageColumns = columns;
        coverage.assign(static_cast<size_t>(columns) * rows, Coverage::MIXED);
        for (int by = 0; by < rows; ++by)
            for (int bx = 0; bx < columns; ++bx) {
                // The block and a one-pixel ring, clipped by the image (sampling clamps at its edge).
                const int x0 = std::max(0, bx * kCoverageBlock - 1),
                          x1 = std::min(width, (bx + 1) * kCoverageBlock + 1);
                const int y0 = std::max(0, by * kCoverageBlock - 1),
                          y1 = std::min(height, (by + 1) * kCoverageBlock + 1);
                bool allOpaque = true, transparent = true;
                // Stops once both flags are false, as the block is then MIXED. A block has at
                // least one pixel, so both cannot end true.
                for (int y = y0; y < y1 && (allOpaque || transparent); ++y) {
                    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x0 * 4 + 3;
                    for (int x = x0; x < x1; ++x, p += 4) {
                        allOpaque = allOpaque && *p == 255;
                        transparent = transparent && *p == 0;
                    }
                }
                coverage[static_cast<size_t>(by) * columns + bx] = allOpaque     ? Coverage::OPAQUE
                                                                   : transparent ? Coverage::TRANSPARENT
                                                                                 : Coverage::MIXED;
            }
    }
    const int rows = static_cast<int>(coverage.size()) / coverageColumns;
    if (column < 0 || row < 0 || column >= coverageColumns || row >= rows) return Coverage::MIXED;
    return coverage[static_cast<size_t>(row) * coverageColumns + column];
}

// Holds one upload at a time: asking with another renderer destroys the first and uploads again.
// The returned texture stays owned here and is gone after new pixels or a release. A failed upload
// leaves nothing cached, so the next call retries.
SDL_Texture* Texture2D::getSDLTexture(SDL_Renderer* renderer) {
    // A render target lives only on the renderer that made it.
    if (renderTarget) return renderer == sdlTextureOwner ? sdlTexture : nullptr;
    if (!surface || !renderer) return nullptr;
    if (sdlTexture && sdlTextureOwner == renderer) return sdlTexture;
    dropSDLTexture();
    sdlTexture = SDL_CreateTextureFromSurface(renderer, surface);
    if (!sdlTexture) {
        KB_LOGW("Texture2D", "cannot upload texture \"%s\": %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    sdlTextureOwner = renderer;
    SDL_SetTextureScaleMode(sdlTexture, antiAlias ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return sdlTexture;
}

// The flag is kept for later uploads; an existing SDL texture changes at once.
void Texture2D::setAliasTexParameters() {
    antiAlias = false;
    if (sdlTexture) SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeNearest);
}

void Texture2D::setAntiAliasTexParameters() {
    antiAlias = true;
    if (sdlTexture) SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeLinear);
}

void Texture2D::dropSDLTexture() {
    if (sdlTexture) SDL_DestroyTexture(sdlTexture);
    sdlTexture = nullptr;
    sdlTextureOwner = nullptr;
}

// Call this before SDL_DestroyRenderer, which frees its textures itself and would leave stale
// pointers here. Ordinary textures upload again on demand, but a render target has no surface to
// be rebuilt from and yields null from then on.
void Texture2D::releaseTexturesFor(SDL_Renderer* renderer) {
    for (Texture2D* t = liveHead; t; t = t->liveNext)
        if (t->sdlTextureOwner == renderer) t->dropSDLTexture();
}

}  // namespace kb
