/*
 * Turns a texture, or a region of one, into quads in local points and hands them to the renderer
 * as triangles. Factories and setters lead to setImage, which stores the region in pixels, sizes
 * the node and rebuilds the quads; draw then only places, culls and submits them. Rectangles at
 * the public interface are in points and stored ones in pixels, with the director's content scale
 * factor converting between them. A cached sprite frame sits beside this state and is dropped by
 * setters that change the texture or region directly.
 */
#include "render/Sprite.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "core/Log.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"

namespace kb {

namespace {
// Callers divide by this value, so a zero or negative factor counts as 1.
float contentScale() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

// At a scale of 2, a rectangle at (10, 20) sized 30 × 40 points becomes (20, 40) sized 60 × 80
// pixels.
Rect toPixels(const Rect& points) {
    float s = contentScale();
    return Rect(points.origin.x * s, points.origin.y * s, points.size.width * s, points.size.height * s);
}

// More quads than this from a repeating rectangle means a tiny texture stretched over the screen:
// not worth thousands of triangles.
constexpr size_t kMaxTiles = 4096;
}  // namespace

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

// The file, frame and texture factories share this pattern: a sprite whose init fails is deleted
// and null is returned, while a good one goes back autoreleased, so a caller that keeps it must
// retain it. Deleting null is harmless, which covers a failed nothrow allocation.
Sprite* Sprite::create(const std::string& file) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(file)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(file, rect)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrameName(frameName)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithSpriteFrame(frame)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(texture)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(texture, rect, rotated)) return static_cast<Sprite*>(s->autorelease());
    delete s;
    return nullptr;
}

// Sets no texture, so a sprite with only this init has no quads and draws nothing until an image
// is given.
bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* image = TextureCache::getInstance()->addImage(file);
    return image && initWithTexture(image);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* image = TextureCache::getInstance()->addImage(file);
    return image && initWithTexture(image, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* found = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!found) {
        KB_LOGW("Sprite", "sprite frame \"%s\" not found", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(found);
}

// The qualified Sprite::init() call runs this class's init even where a subclass overrides it.
// Null is rejected first, so a failed call leaves the node uninitialised.
bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame || !Sprite::init()) return false;
    setSpriteFrame(spriteFrame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* image) {
    if (!image) return false;
    return initWithTexture(image, Rect(Vec2::ZERO, image->getContentSize()));
}

// The rectangle is in points. Its own size doubles as the untrimmed size and the offset is zero,
// so the content box fits the region exactly.
bool Sprite::initWithTexture(Texture2D* image, const Rect& rect, bool rectRotated) {
    if (!image || !Sprite::init()) return false;
    Rect px = toPixels(rect);
    setImage(image, px, rectRotated, Vec2::ZERO, px.size);
    return true;
}

// The common end of the setters that give an image. The fields must be stored before rebuildQuads,
// which takes its input from them. The content size comes from the untrimmed size, so trimming an
// image does not change the node's size or anchor position. A null image still sets the size but
// leaves no quads.
void Sprite::setImage(Texture2D* image, const Rect& pixelRect, bool rectRotated, const Vec2& pixelOffset,
                      const Size& pixelOriginalSize) {
    texture = image;
    rectInPixels = pixelRect;
    rotated = rectRotated;
    offsetInPixels = pixelOffset;
    originalSizeInPixels = pixelOriginalSize;
    float s = contentScale();
    setContentSize(Size(pixelOriginalSize.width / s, pixelOriginalSize.height / s));
    rebuildQuads();
}

void Sprite::setSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return;
    // Holds the frame for the whole call, since replacing the member may release the previous
    // frame while the getters below are still needed.
    RefPtr<SpriteFrame> keep(spriteFrame);
    frame = spriteFrame;
    setImage(spriteFrame->getTexture(), spriteFrame->getRectInPixels(), spriteFrame->isRotated(),
             spriteFrame->getOffsetInPixels(), spriteFrame->getOriginalSizeInPixels());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* found = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!found) {
        KB_LOGW("Sprite", "sprite frame \"%s\" not found", frameName.c_str());
        return;
    }
    setSpriteFrame(found);
}

// A sprite set up from a texture gets its frame on the first request, built from the current
// region and then kept. That is why setTexture and setTextureRect clear the member: otherwise this
// would return the old region.
SpriteFrame* Sprite::getSpriteFrame() {
    if (!frame && texture)
        frame = SpriteFrame::createWithTextureInPixels(texture.get(), rectInPixels, rotated, offsetInPixels,
                                                       originalSizeInPixels);
    return frame.get();
}

void Sprite::setTexture(Texture2D* value) {
    frame = nullptr;
    if (!value) {
        texture = nullptr;
        quads.clear();
        setContentSize(Size::ZERO);
        return;
    }
    // The whole image, taken directly in pixels, so no content scale conversion is needed.
    Rect px(0, 0, static_cast<float>(value->getPixelsWide()), static_cast<float>(value->getPixelsHigh()));
    setImage(value, px, false, Vec2::ZERO, px.size);
}

// When the image cannot be loaded, the sprite keeps its present texture and region.
void Sprite::setTexture(const std::string& file) {
    if (Texture2D* image = TextureCache::getInstance()->addImage(file)) setTexture(image);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The offset is zero, so a region smaller than untrimmedSize is centred in it: 40 × 20 in 60 × 40
// starts at (10, 10).
void Sprite::setTextureRect(const Rect& rect, bool rectRotated, const Size& untrimmedSize) {
    frame = nullptr;
    Rect px = toPixels(rect);
    float s = contentScale();
    setImage(texture.get(), px, rectRotated, Vec2::ZERO, untrimmedSize * s);
}

Rect Sprite::getTextureRect() const {
    float s = contentScale();
    return Rect(rectInPixels.origin / s, Size(rectInPixels.size.width / s, rectInPixels.size.height / s));
}

// Flips are applied in draw, so changing one needs no rebuild.
void Sprite::setFlippedX(bool flipped) { flippedX = flipped; }
void Sprite::setFlippedY(bool flipped) { flippedY = flipped; }

// The content scale is read here and baked into the quads, which keep it until the next rebuild.
void Sprite::rebuildQuads() {
    quads.clear();
    if (!texture) return;
    const float s = contentScale();
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    const Rect& r = rectInPixels;
    // An empty image or region yields no quads; this also keeps zero out of the divisions and the
    // fmod below.
    if (tw <= 0 || th <= 0 || r.size.width <= 0 || r.size.height <= 0) return;
    // Where the trimmed image sits inside the untrimmed content box (points, y up).
    Vec2 origin((originalSizeInPixels.width - r.size.width) / 2 + offsetInPixels.x,
                (originalSizeInPixels.height - r.size.height) / 2 + offsetInPixels.y);
    origin = origin / s;
    // The stored size is that of the upright image, so in the texture width and height swap: 30 ×
    // 20 at (100, 40) covers x 100 to 120 and y 40 to 70. This case returns before the repeat
    // code, so a rotated region is never tiled.
    if (rotated) {
        Quad q;
        q.local = Rect(origin, Size(r.size.width / s, r.size.height / s));
        q.u0 = r.origin.x / tw;
        q.u1 = (r.origin.x + r.size.height) / tw;
        q.v0 = r.origin.y / th;
        q.v1 = (r.origin.y + r.size.width) / th;
        q.rotated = true;
        quads.push_back(q);
        return;
    }
    bool inside = r.origin.x >= 0 && r.origin.y >= 0 && r.getMaxX() <= tw && r.getMaxY() <= th;
    if (inside) {
        Quad q;
        q.local = Rect(origin, Size(r.size.width / s, r.size.height / s));
        q.u0 = r.origin.x / tw;
        q.u1 = r.getMaxX() / tw;
        q.v0 = r.origin.y / th;
        q.v1 = r.getMaxY() / th;
        quads.push_back(q);
        return;
    }
    // The rectangle reaches past the image: repeat the image over it.
    auto wrap = [](float v, float period) {
        // fmod keeps the sign of v, so a negative start is moved up one period: -10 with a period
        // of 64 gives 54.
        float m = std::fmod(v, period);
        return m < 0 ? m + period : m;
    };
    // Each step runs to the next image edge or the end of the rectangle, whichever is nearer. From
    // -10 to 100 over a 64 pixel image, the pieces are 10, 64 and 36 long. The tile limit also
    // keeps vertex numbers within 16 bits: 4096 quads use 0 to 16383.
    for (float y = r.origin.y; y < r.getMaxY() && quads.size() < kMaxTiles;) {
        float ty = wrap(y, th);
        float segH = std::min(th - ty, r.getMaxY() - y);
        for (float x = r.origin.x; x < r.getMaxX() && quads.size() < kMaxTiles;) {
            float tx = wrap(x, tw);
            float segW = std::min(tw - tx, r.getMaxX() - x);
            Quad q;
            float localX = (x - r.origin.x) / s;
            // Texture rows run down and local y runs up, so the first row lands at the top: in a
            // 100 pixel high rectangle, a first piece 64 high starts at 36.
            float localY = (r.size.height - (y - r.origin.y) - segH) / s;
            q.local = Rect(origin.x + localX, origin.y + localY, segW / s, segH / s);
            q.u0 = tx / tw;
            q.u1 = (tx + segW) / tw;
            q.v0 = ty / th;
            q.v1 = (ty + segH) / th;
            quads.push_back(q);
            x += segW;
        }
        y += segH;
    }
}

void Sprite::draw(Renderer* renderer, const DrawContext& context) {
    if (!renderer || !texture || quads.empty() || context.opacity == 0) return;
    const Color4B tint(context.color, context.opacity);
    const AffineTransform& t = context.transform;
    const float w = contentSize.width, h = contentSize.height;
    // Mirrors within the whole content box, not within the trimmed image, so the transparent
    // margins change sides too. With width 100, a piece from 25 to 85 lands at 15 to 75.
    auto place = [&](float x, float y) {
        if (flippedX) x = w - x;
        if (flippedY) y = h - y;
        return t.apply(Vec2(x, y));
    };
    // Off the screen (the director's visible area, which the renderer maps onto its target):
    // nothing to hand on.
    {
        float x0 = quads[0].local.getMinX(), x1 = quads[0].local.getMaxX();
        float y0 = quads[0].local.getMinY(), y1 = quads[0].local.getMaxY();
        for (const Quad& q : quads) {
            x0 = std::min(x0, q.local.getMinX()), x1 = std::max(x1, q.local.getMaxX());
            y0 = std::min(y0, q.local.getMinY()), y1 = std::max(y1, q.local.getMaxY());
        }
        const Vec2 a = place(x0, y0), b = place(x1, y0), c = place(x1, y1), d = place(x0, y1);
        const Size visibleSize = Director::getInstance()->getVisibleSize();
        // Skips the sprite only when all four corners lie beyond the same edge. A turned sprite
        // near a screen corner may pass although no part of it shows, but a visible one is not
        // dropped.
        if (std::max({a.x, b.x, c.x, d.x}) < 0 || std::min({a.x, b.x, c.x, d.x}) > visibleSize.width ||
            std::max({a.y, b.y, c.y, d.y}) < 0 || std::min({a.y, b.y, c.y, d.y}) > visibleSize.height)
            return;
    }
    // One scratch for every sprite (drawing is on the main thread and the renderer copies what it
    // is given): it grows to the largest sprite once, and no new sprite allocates to draw.
    static std::vector<Vertex> scratchVertices;
    static std::vector<uint16_t> scratchIndices;
    scratchVertices.clear();
    scratchIndices.clear();
    for (const Quad& q : quads) {
        uint16_t base = static_cast<uint16_t>(scratchVertices.size());
        Vec2 bl = place(q.local.getMinX(), q.local.getMinY());
        Vec2 br = place(q.local.getMaxX(), q.local.getMinY());
        Vec2 tr = place(q.local.getMaxX(), q.local.getMaxY());
        Vec2 tl = place(q.local.getMinX(), q.local.getMaxY());
        if (q.rotated) {
            // Stored turned 90° clockwise: the image's left edge runs along the region's top.
            scratchVertices.push_back({bl, {q.u0, q.v0}, tint});
            scratchVertices.push_back({br, {q.u0, q.v1}, tint});
            scratchVertices.push_back({tr, {q.u1, q.v1}, tint});
            scratchVertices.push_back({tl, {q.u1, q.v0}, tint});
        } else {
            // The bottom corners take v1 because v grows downwards in the image. Texture
            // coordinates stay with their corner while place moves it, and that is what makes a
            // flip mirror the picture.
            scratchVertices.push_back({bl, {q.u0, q.v1}, tint});
            scratchVertices.push_back({br, {q.u1, q.v1}, tint});
            scratchVertices.push_back({tr, {q.u1, q.v0}, tint});
            scratchVertices.push_back({tl, {q.u0, q.v0}, tint});
        }
        // Corners run around the quad, split along the bottom-left to top-right diagonal; the
        // second quad has base 4 and gets 4 5 6, 4 6 7.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) scratchIndices.push_back(static_cast<uint16_t>(base + i));
    }
    renderer->drawTriangles(texture.get(), scratchVertices.data(), scratchVertices.size(), scratchIndices.data(),
                            scratchIndices.size(), blend);
}

}  // namespace kb
