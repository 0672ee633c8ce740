#include "menus/StageChooserLayer.h"

#include "core/Director.h"
#include "core/Log.h"
#include "data/DataManager.h"
#include "menus/StageSelectorButton.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "ui/Menu.h"

namespace kobrisk {

StageChooserLayer* StageChooserLayer::create(int worldId) { return kb::createAutoreleased<StageChooserLayer>(worldId); }

bool StageChooserLayer::init(int id) {
    if (!kb::Node::init()) return false;
    DataManager* data = DataManager::getInstance();
    WorldInfo* world = data->getWorldInfoByID(id);
    if (!world) {
        KB_LOGE("StageChooserLayer", "no world %d in the progress data", id);
        return false;
    }
    worldId = id;
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    const float W = size.width, H = size.height;
    setContentSize(size);

    menu = kb::Menu::create();
    menu->setPosition(kb::Vec2::ZERO);
    addChild(menu);
    int i = 0;
    for (const kb::RefPtr<LevelInfo>& level : data->getLevelInfoListByWorldID(worldId)) {
        StageSelectorButton* button = StageSelectorButton::create(level.get());
        const int slot = i++;
        if (!button) continue;
        const float bw = button->getContentSize().width, bh = button->getContentSize().height;
        const float gapX = (W - 80 - 5 * bw) * 0.25f;
        const float gapY = (H - 160 - 3 * bh) * 0.5f;
        const float x = 40 + static_cast<float>(slot % 5) * (bw + gapX) + bw * 0.5f;
        const float y = (H - 90) - static_cast<float>(slot / 5) * (bh + gapY) - bh * 0.5f;
        button->setPosition(x, y);
        menu->addChild(button);
        buttons.push_back(button);
    }

    // Decided by the star total alone; the stored unlocked flag plays no part.
    const int total = data->getTotalStar();
    if (total < world->getStarNeeded()) buildLockedPanel(total, world->getStarNeeded());
    return true;
}

void StageChooserLayer::buildLockedPanel(int totalStars, int starsNeeded) {
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    kb::Sprite* shadow = kb::Sprite::create("shadow_tile.png", kb::Rect(0, 0, size.width, size.height));
    if (!shadow) {
        KB_LOGW("StageChooserLayer", "shadow_tile.png is missing; world %d shows no lock panel", worldId);
        return;
    }
    shadow->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(shadow, 10);
    lockedPanel = shadow;

    kb::Sprite* popup = kb::Sprite::createWithSpriteFrameName("popup_base_2.png");
    if (!popup) return;
    popup->setPosition(shadow->getContentSize().width * 0.5f, shadow->getContentSize().height * 0.5f);
    shadow->addChild(popup);
    const float pw = popup->getContentSize().width, ph = popup->getContentSize().height;

    if (kb::Sprite* master = kb::Sprite::createWithSpriteFrameName("the_master.png")) {
        master->setPosition(0.125f * pw, 0.5f * ph);
        popup->addChild(master);
    }
    const float textX = 7.0f / 12 * pw;
    kb::Label* earn = kb::Label::createWithTTF("You should earn", "gautamib.ttf", 25);
    earn->setPosition(textX, 9.0f / 12 * ph);
    popup->addChild(earn);
    kb::Label* unlock = kb::Label::createWithTTF("to unlock this chapter", "gautamib.ttf", 25);
    unlock->setPosition(textX, 3.0f / 12 * ph);
    popup->addChild(unlock);
    kb::Label* count = kb::Label::createWithTTF(std::to_string(totalStars) + "/" + std::to_string(starsNeeded),
                                                "gautamib.ttf", 40);
    count->setPosition(textX, 0.5f * ph);
    popup->addChild(count);
    starCountLabel = count;

    if (kb::Sprite* container = kb::Sprite::createWithSpriteFrameName("dialog_star_container.png")) {
        if (kb::Sprite* star = kb::Sprite::createWithSpriteFrameName("dialog_star.png")) {
            star->setPosition(container->getContentSize().width * 0.5f, container->getContentSize().height * 0.5f);
            container->addChild(star);
        }
        container->setPosition(13.0f / 16 * pw, count->getPositionY() + 20);
        popup->addChild(container);
    }
}

}  // namespace kobrisk
