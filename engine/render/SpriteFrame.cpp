/*
 * Builds texture regions measured in pixels and converts to points with the director's current
 * scale factor on each call, so a changed factor alters the reported points while the stored
 * pixels stay.
 */
#include "render/SpriteFrame.h"

#include "core/Director.h"

namespace kb {

namespace {
// A factor of zero or less counts as 1, so the getters can divide by it.
float contentScale() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}
}  // namespace

SpriteFrame* SpriteFrame::createWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                                    const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture = texture;
    f->rectInPixels = rectInPixels;
    f->rotated = rotated;
    f->offsetInPixels = offsetInPixels;
    f->originalSizeInPixels = originalSizeInPixels;
    f->autorelease();
    return f;
}

// With a factor of 2, the point rectangle (10, 20, 30, 40) is stored as pixels (20, 40, 60, 80),
// untrimmed, so its size doubles as the original size.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPoints) {
    if (!texture) return nullptr;
    float s = contentScale();
    Rect px(rectInPoints.origin.x * s, rectInPoints.origin.y * s, rectInPoints.size.width * s,
            rectInPoints.size.height * s);
    return createWithTextureInPixels(texture, px, false, Vec2::ZERO, px.size);
}

Rect SpriteFrame::getRect() const {
    float s = contentScale();
    return Rect(rectInPixels.origin / s, Size(rectInPixels.size.width / s, rectInPixels.size.height / s));
}

Vec2 SpriteFrame::getOffset() const { return offsetInPixels / contentScale(); }

Size SpriteFrame::getOriginalSize() const {
    float s = contentScale();
    return Size(originalSizeInPixels.width / s, originalSizeInPixels.height / s);
}

}  // namespace kb
