#pragma once
// A named region of a texture: where the (possibly trimmed, possibly rotated) image sits in the
// texture, and how it fits back into the untrimmed original.

#include "core/Math.h"
#include "core/Ref.h"
#include "render/Texture2D.h"

namespace kb {

class SpriteFrame : public Ref {
public:
    /// rectInPixels: the image in the texture as drawn upright (a rotated frame occupies
    /// rect.height × rect.width pixels in the texture, turned 90° clockwise). offsetInPixels: the
    /// trimmed image's centre relative to the original's centre (y up). originalSizeInPixels: the
    /// untrimmed size. Points are pixels / the content scale factor.
    static SpriteFrame* createWithTextureInPixels(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    /// The whole texture, or a rectangle of it in points.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPoints);

    Texture2D* getTexture() const { return texture.get(); }
    const Rect& getRectInPixels() const { return rectInPixels; }
    /// The upright image rectangle in points.
    Rect getRect() const;
    bool isRotated() const { return rotated; }
    Vec2 getOffsetInPixels() const { return offsetInPixels; }
    Vec2 getOffset() const;
    Size getOriginalSizeInPixels() const { return originalSizeInPixels; }
    /// The untrimmed size in points; a sprite showing the frame has this content size.
    Size getOriginalSize() const;

private:
    SpriteFrame() = default;
    RefPtr<Texture2D> texture;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
};

}  // namespace kb
