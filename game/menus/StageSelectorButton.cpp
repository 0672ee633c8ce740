/*
 * Turns a LevelInfo into a tappable stage icon, and a tap on it into a game launch. Construction
 * runs once, through init: the image comes first, then stars or padlock, then the number, each
 * placed from the button's content size. Presses only rescale the image. A tap passes the chosen
 * world and level on through the shared LevelScore.
 */
#include "menus/StageSelectorButton.h"

#include "app/GameAudio.h"
#include "app/GameNavigation.h"
#include "core/Director.h"
#include "core/Log.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"

namespace kobrisk {

StageSelectorButton* StageSelectorButton::create(LevelInfo* levelInfo) {
    return kb::createAutoreleased<StageSelectorButton>(levelInfo);
}

// Locked wins over stars: a locked level of world 2 gives "world_2_stage_locked.png" even with
// stars earned. Unlocked, it gives the played frame from one star up and the unlocked frame at
// zero.
std::string StageSelectorButton::iconFrameName(const LevelInfo& level) {
    const std::string prefix = "world_" + std::to_string(level.getWorldId());
    if (!level.getUnlocked()) return prefix + "_stage_locked.png";
    return prefix + (level.getStar() > 0 ? "_stage_played.png" : "_stage_unlocked.png");
}

bool StageSelectorButton::init(LevelInfo* level) {
    if (!level || !initWithCallback(nullptr)) return false;
    levelInfo = level;
    createIconImage();
    // createIconImage returns nothing, so a missing frame shows only as an absent normal image.
    // Failing here makes init fail before anything is laid out on the button.
    if (!getNormalImage()) return false;
    createStars();
    if (levelInfo->getUnlocked()) {
        const kb::Size size = getContentSize();
        kb::Label* label = kb::Label::createWithBMFont(
            "fonts/select_level_number.fnt", std::to_string(levelInfo->getLevelId()), kb::TextHAlignment::LEFT);
        if (label) {
            label->setPosition(size.width * 0.5f, size.height * 3 / 5);
            // Order 2 keeps the number above the stars, which are added at order 1.
            addChild(label, 2);
            numberLabel = label;
        }
    }
    setCallback([this](kb::Ref* sender) { toGameScene(sender); });
    return true;
}

void StageSelectorButton::createIconImage() {
    const std::string frame = iconFrameName(*levelInfo);
    kb::Sprite* image = kb::Sprite::createWithSpriteFrameName(frame);
    if (!image) {
        KB_LOGW("StageSelectorButton", "no stage image %s for level %d", frame.c_str(), levelInfo->getLevelId());
        return;
    }
    setNormalImage(image);
    // The pressed state grows the image about its centre.
    image->setAnchorPoint(kb::Vec2(0.5f, 0.5f));
    image->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    if (!levelInfo->getUnlocked()) setEnabled(false);
}

// Stars take precedence over the lock state: a locked level with stars shows stars and no padlock,
// and an unlocked one without stars shows neither.
void StageSelectorButton::createStars() {
    const int n = levelInfo->getStar();
    const kb::Size size = getContentSize();
    if (n > 0) {
        // Measures the star width, then serves as the first star itself.
        kb::Sprite* probe = kb::Sprite::createWithSpriteFrameName("level_star.png");
        if (!probe) return;
        const float sw = probe->getContentSize().width;
        // Laid out as if three were earned, so two stars leave the third slot empty.
        const float x0 = (size.width - 3 * sw - 10) * 0.5f;
        for (int k = 0; k < n && k < 3; ++k) {
            kb::Sprite* star = k == 0 ? probe : kb::Sprite::createWithSpriteFrameName("level_star.png");
            // The 10 in x0 is the two gaps of 5. With a button 200 wide and stars 40 wide, x0 is
            // 35 and the centres fall at 55, 100 and 145.
            star->setPosition(x0 + sw * 0.5f + static_cast<float>(k) * (sw + 5), 0);
            addChild(star, 1);
            stars.push_back(star);
        }
    } else if (!levelInfo->getUnlocked()) {
        if (kb::Sprite* padlock = kb::Sprite::createWithSpriteFrameName("lock.png")) {
            padlock->setPosition(size.width * 0.5f, size.height * 0.5f);
            addChild(padlock, 1);
            lock = padlock;
        }
    }
}

void StageSelectorButton::selected() {
    kb::MenuItemSprite::selected();
    onPressStateChangedToPressed();
}

void StageSelectorButton::unselected() {
    kb::MenuItemSprite::unselected();
    onPressStateChangedToNormal();
}

void StageSelectorButton::onPressStateChangedToNormal() {
    if (getNormalImage()) getNormalImage()->setScale(1.0f);
}

void StageSelectorButton::onPressStateChangedToPressed() {
    // An absolute scale, so repeated presses don't compound. Stars and number are children of the
    // button, not of the image, and keep their size.
    if (getNormalImage()) getNormalImage()->setScale(kPressedScale);
}

void StageSelectorButton::toGameScene(kb::Ref*) {
    playSoundEffect("sync_assets/sound/button.mp3");
    LevelScore* score = LevelScore::getInstance();
    // Set before the loading scene opens; the world travels only this way, as the call below
    // passes just the level.
    score->setCurrentWorld(levelInfo->getWorldId());
    score->setCurrentLevel(levelInfo->getLevelId());
    openLoadingScene(LOADING_GAME, levelInfo->getLevelId(), true);
}

}  // namespace kobrisk
