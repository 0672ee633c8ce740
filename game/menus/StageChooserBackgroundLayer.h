#pragma once
// The backdrop of a world page: one full-screen background frame (BaseBGLayer) and, for a world
// page, the world's name image near the top.

#include <string>

#include "core/Scene.h"

namespace kb {
class Sprite;
}

namespace kobrisk {

class BaseBGLayer : public kb::Layer {
public:
    /// Null when the frame is missing from the frame cache.
    static BaseBGLayer* create(const std::string& frameName);
    /// The frame with anchor (0, 0) at the origin.
    virtual bool initWithBg(const std::string& frameName);
    using kb::Layer::init;  // the base's overloads stay callable beside this one
    bool init(const std::string& frameName) { return initWithBg(frameName); }
    kb::Sprite* getBackground() const { return background; }

protected:
    kb::Sprite* background = nullptr;  // child
};

/// Where a world page's pieces go on a screen of `visible` points. The world picture covers the
/// screen from its bottom edge (a taller screen shows more sky); the title ribbon hangs from the
/// top, smaller on a short screen; the stage grid sits on the picture's translucent panel, below
/// the ribbon.
struct WorldPageLayout {
    explicit WorldPageLayout(const kb::Size& visible);
    float pictureScale = 1;
    kb::Vec2 titleCentre;
    float titleScale = 1;
    /// The picture's panel and the bottom of the title ribbon (screen points).
    kb::Rect panel;
    float titleBottom = 0;
    /// Where the stage grid may go (screen points): the panel under the ribbon, inset a little.
    kb::Rect gridArea;

    /// The world picture's size and its panel, in the picture's points (y up).
    static constexpr float kPictureWidth = 640, kPictureHeight = 480;
    static constexpr float kPanelX = 28, kPanelY = 58, kPanelWidth = 584, kPanelHeight = 226;
    static constexpr float kTitleHeight = 56;
};

class StageChooserBackgroundLayer : public BaseBGLayer {
public:
    /// "world_<id>_bg.png" with "world_<id>_name.png" at the top, laid out by WorldPageLayout.
    static StageChooserBackgroundLayer* create(int worldId);
    using BaseBGLayer::init;
    virtual bool init(int worldId);
    int getWorldId() const { return worldId; }
    kb::Sprite* getNameSprite() const { return nameSprite; }

private:
    int worldId = 0;
    kb::Sprite* nameSprite = nullptr;  // child
    kb::Size visibleSize;
};

}  // namespace kobrisk
