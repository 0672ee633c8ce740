/*
 * Builds pieces that dialogs share: outlined labels, the row of three star slots with captions,
 * the best-score text and the button sound. Nodes are made fresh on each call and handed to the
 * caller or added to the given parent. A slot or caption that cannot be created is left out, and a
 * failed label comes back as null, which the caller has to check.
 */
#include "dialogs/DialogParts.h"

#include "app/GameAudio.h"
#include "core/Log.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"

namespace kobrisk {

kb::Label* makeDialogLabel(const std::string& text, float size) {
    kb::Label* label = kb::Label::createWithTTF(text, kDialogFont, size, kb::Size::ZERO, kb::TextHAlignment::CENTER,
                                                kb::TextVAlignment::CENTER);
    if (label) {
        // White with a dark brown ring: it stands out on the cream and tan panels.
        label->setTextColor(kb::Color4B(255, 255, 255, 255));
        // The ring grows with the text: 2.5 from size 30 up, 2 below.
        label->enableOutline(kDialogOutline, size >= 30 ? 2.5f : 2.0f);
    }
    return label;
}

void addStarSlots(kb::Node* parent, const float x[3], float slotY, float captionY, float captionSize,
                  float lineHeight) {
    static const char* const captions[3] = {"Finished\nLesson", "Killed All\nDummy Pandas", "Full HP"};
    for (int i = 0; i < 3; ++i) {
        // A missing star frame costs only the slot picture; its caption is still added.
        if (kb::Sprite* slot = kb::Sprite::createWithSpriteFrameName("dialog_star_container.png")) {
            slot->setPosition(x[i], slotY);
            parent->addChild(slot);
        }
        kb::Label* caption = kb::Label::createWithTTF(captions[i], kDialogFont, captionSize, kb::Size::ZERO,
                                                      kb::TextHAlignment::CENTER, kb::TextVAlignment::TOP);
        if (!caption) continue;
        caption->setLineHeight(lineHeight);
        caption->setTextColor(kDialogInk);
        // Two words a line at most; a longer caption shrinks to the slot's share of the row.
        caption->setShrinkToFit(kCaptionWidth);
        // Anchored at the top centre, so captionY is the upper edge and a second line grows
        // downwards.
        caption->setAnchorPoint(kb::Vec2(0.5f, 1));
        caption->setPosition(x[i], captionY);
        parent->addChild(caption);
    }
}

std::string levelBestScoreText() {
    const LevelInfo* level = DataManager::getInstance()->getLevelInfoByID(LevelScore::getInstance()->getCurrentLevel());
    // A level without a record shows 0, the same as one whose best score is still zero.
    return kb::formatString("%d", level ? level->getMaxScore() : 0);
}

void playButtonSound() { playSoundEffect("sync_assets/sound/button.mp3"); }

}  // namespace kobrisk
