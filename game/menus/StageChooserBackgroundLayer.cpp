#include "menus/StageChooserBackgroundLayer.h"

#include "core/Director.h"
#include "core/Log.h"
#include "render/Sprite.h"

namespace kobrisk {

BaseBGLayer* BaseBGLayer::create(const std::string& frameName) {
    return kb::createAutoreleased<BaseBGLayer>(frameName);
}

bool BaseBGLayer::initWithBg(const std::string& frameName) {
    if (!kb::Layer::init()) return false;
    background = kb::Sprite::createWithSpriteFrameName(frameName);
    if (!background) return false;
    background->setAnchorPoint(kb::Vec2(0, 0));
    background->setPosition(kb::Vec2::ZERO);
    addChild(background);
    return true;
}

StageChooserBackgroundLayer* StageChooserBackgroundLayer::create(int worldId) {
    return kb::createAutoreleased<StageChooserBackgroundLayer>(worldId);
}

bool StageChooserBackgroundLayer::init(int id) {
    worldId = id;
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    if (!initWithBg("world_" + std::to_string(id) + "_bg.png")) return false;
    nameSprite = kb::Sprite::create("world_" + std::to_string(id) + "_name.png");
    if (nameSprite) {
        nameSprite->setPosition(visibleSize.width * 0.5f, visibleSize.height - 50);
        addChild(nameSprite);
    } else {
        KB_LOGW("StageChooserBackgroundLayer", "world %d has no name image", id);
    }
    return true;
}

}  // namespace kobrisk
