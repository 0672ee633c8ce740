/*
 * Provides the picture behind a stage page and works out where the title, panel and stage grid go
 * for a given screen size. WorldPageLayout is pure arithmetic, so the same numbers can be computed
 * from the size alone. The world layer applies its scales and title position on creation and again
 * after each size change.
 */
#include "menus/StageChooserBackgroundLayer.h"

#include <algorithm>

#include "core/Director.h"
#include "core/Log.h"
#include "menus/ScreenLayout.h"
#include "render/Sprite.h"

namespace kobrisk {

BaseBGLayer* BaseBGLayer::create(const std::string& frameName) {
    return kb::createAutoreleased<BaseBGLayer>(frameName);
}

bool BaseBGLayer::initWithBg(const std::string& frameName) {
    if (!kb::Layer::init()) return false;
    background = kb::Sprite::createWithSpriteFrameName(frameName);
    // A layer without its picture fails to build, whereas a missing name image further down only
    // logs a warning.
    if (!background) return false;
    background->setAnchorPoint(kb::Vec2(0, 0));
    background->setPosition(kb::Vec2::ZERO);
    addChild(background);
    return true;
}

StageChooserBackgroundLayer* StageChooserBackgroundLayer::create(int worldId) {
    return kb::createAutoreleased<StageChooserBackgroundLayer>(worldId);
}

WorldPageLayout::WorldPageLayout(const kb::Size& visible) {
    const float w = visible.width, h = visible.height;
    pictureScale = coverScale(kb::Size(kPictureWidth, kPictureHeight), kb::Size(w, h));
    // The title takes at most a fifth of the height and is never enlarged.
    titleScale = std::min(1.0f, h * 0.2f / kTitleHeight);
    // 50 below the top where there is room; on a short screen it hangs 8 from the top, smaller.
    const float half = kTitleHeight * titleScale * 0.5f;
    titleCentre = kb::Vec2(w * 0.5f, h >= 340 ? h - 50 : h - 8 - half);
    titleBottom = titleCentre.y - half;
    // The panel as the picture is drawn (centred across, from the bottom edge up).
    const float left = w * 0.5f + (kPanelX - kPictureWidth * 0.5f) * pictureScale;
    const float bottom = kPanelY * pictureScale, top = (kPanelY + kPanelHeight) * pictureScale;
    panel = kb::Rect(left, bottom, kPanelWidth * pictureScale, top - bottom);
    const float pad = 8;
    // The grid ends 8 below the panel's top or 6 below the title, whichever is lower. If nothing
    // is left between that and the bottom, its height becomes 0, not negative.
    const float gridTop = std::min(top - pad, titleBottom - 6);
    const float gridBottom = bottom + pad;
    gridArea = kb::Rect(left + 12 * pictureScale, gridBottom, kPanelWidth * pictureScale - 24 * pictureScale,
                        std::max(0.0f, gridTop - gridBottom));
}

bool StageChooserBackgroundLayer::init(int id) {
    worldId = id;
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    if (!initWithBg("world_" + std::to_string(id) + "_bg.png")) return false;
    // Replaces the corner anchor set by initWithBg, to match the bottom-centre placing that
    // WorldPageLayout assumes.
    background->setAnchorPoint(kb::Vec2(0.5f, 0));
    nameSprite = kb::Sprite::create("world_" + std::to_string(id) + "_name.png");
    if (nameSprite) addChild(nameSprite);
    else KB_LOGW("StageChooserBackgroundLayer", "world %d has no name image", id);
    // Runs at once inside create, so background and nameSprite must be set before this point.
    addChild(ScreenLayout::create([this](const kb::Size& size) {
        visibleSize = size;
        const WorldPageLayout layout(size);
        background->setScale(layout.pictureScale);
        background->setPosition(size.width * 0.5f, 0);
        if (nameSprite) {
            nameSprite->setScale(layout.titleScale);
            nameSprite->setPosition(layout.titleCentre);
        }
    }));
    return true;
}

}  // namespace kobrisk
