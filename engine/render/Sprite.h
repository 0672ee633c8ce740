#pragma once
// A node that draws an image: a whole texture, a rectangle of one, or a sprite frame from the
// frame cache. Drawn as a transformed textured quad, so position, anchor, scale (negative too),
// rotation, opacity and colour all show. An empty sprite draws nothing.

#include <string>
#include <vector>

#include "core/Node.h"
#include "core/Renderer.h"
#include "core/SmallVector.h"
#include "render/SpriteFrame.h"
#include "render/Texture2D.h"

namespace kb {

class Sprite : public Node {
public:
    /// An empty sprite: no image, content size zero.
    static Sprite* create();
    /// The whole image file (through the texture cache); null when it cannot be loaded.
    static Sprite* create(const std::string& file);
    /// A rectangle of the image file in points (y down from the image's top). A rectangle larger
    /// than the image repeats it.
    static Sprite* create(const std::string& file, const Rect& rect);
    /// A frame of the sprite-frame cache; null (one log line) when there is no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    // initialisation (for subclasses; each returns false on failure)
    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    // image
    /// Shows another frame (texture, rectangle, trim and rotation); the content size follows.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Same by name; a missing frame is logged and the sprite keeps its image.
    virtual void setSpriteFrame(const std::string& name);
    /// The frame shown (made from the texture and rectangle when the sprite was not given one).
    SpriteFrame* getSpriteFrame();
    bool isFrameDisplayed(SpriteFrame* spriteFrame) const { return spriteFrame && frame.get() == spriteFrame; }
    /// Shows the whole texture (null: nothing).
    virtual void setTexture(Texture2D* texture);
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture.get(); }
    /// The rectangle of the texture shown, in points; the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    Rect getTextureRect() const;
    bool isTextureRectRotated() const { return rotated; }

    // look
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX; }
    bool isFlippedY() const { return flippedY; }
    void setBlendMode(BlendMode mode) { blend = mode; }
    BlendMode getBlendMode() const { return blend; }

    void draw(Renderer* renderer, const DrawContext& context) override;

    /// Public for subclasses' create factories; use a create function otherwise.
    Sprite() = default;

protected:
    /// One textured quad in content space (y up); uv v grows downward.
    struct Quad {
        Rect local;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        bool rotated = false;
    };
    void setImage(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                  const Size& originalSizeInPixels);
    void rebuildQuads();

    RefPtr<Texture2D> texture;
    RefPtr<SpriteFrame> frame;
    Rect rectInPixels;
    bool rotated = false;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
    bool flippedX = false, flippedY = false;
    BlendMode blend = BlendMode::NORMAL;
    SmallVector<Quad, 1> quads;  // one quad, more only for an image repeated over a larger rectangle
};

}  // namespace kb
