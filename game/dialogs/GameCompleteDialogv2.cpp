/*
 * Builds the level-complete panel and plays its reveal in a fixed order. update counts the score
 * up frame by frame and then hands over to animateStar, which drops one star and calls itself
 * again through a delayed action on the panel until numberStar is used up. Only that last call
 * turns the buttons on. The owner has to set the score, the star count and the ad flag after
 * create, because init resets the flag, and before the first update, because a total of zero ends
 * the count at once.
 */
#include "dialogs/GameCompleteDialogv2.h"

#include <algorithm>

#include "actions/Actions.h"
#include "app/GameAudio.h"
#include "core/Director.h"
#include "core/Log.h"
#include "dialogs/DialogParts.h"
#include "menus/SimpleMenuItem.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "services/NativeBridge.h"
#include "ui/Menu.h"

namespace kobrisk {

namespace {
constexpr int kCountStep = 20;         // points per frame
constexpr float kStarInterval = 0.9f;  // seconds between stars
}  // namespace

GameCompleteDialogv2* GameCompleteDialogv2::create() {
    // The sheet must be in the frame cache before init runs, as init looks its panel up by frame
    // name and gives up without it.
    kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gwo_dialog.plist");
    return kb::createAutoreleased<GameCompleteDialogv2>();
}

bool GameCompleteDialogv2::init() {
    if (!BaseDialog::init()) return false;
    kb::Sprite* sheet = kb::Sprite::createWithSpriteFrameName("gwo_finished_dialog.png");
    if (!sheet) return false;
    panel = sheet;
    panel->setPositionX(kb::Director::getInstance()->getVisibleSize().width * 0.5f);
    addChild(panel);
    const float W = panel->getBoundingBox().size.width;

    if (kb::Sprite* kunai = kb::Sprite::createWithSpriteFrameName("gwo_kunai.png")) {
        kunai->setPosition(W * 0.5f, 308);
        panel->addChild(kunai);
    }
    // One handler serves all three buttons; buttonClickHandler tells them apart by the sender.
    auto handler = [this](kb::Ref* sender) { buttonClickHandler(sender); };
    homeButton = SimpleMenuItem::create("dialog_btn_home.png", nullptr, handler);
    retryButton = SimpleMenuItem::create("dialog_btn_retry.png", nullptr, handler);
    nextButton = SimpleMenuItem::create("dialog_btn_next.png", nullptr, handler);
    if (homeButton) homeButton->setPosition(87.5f, 40);
    if (retryButton) retryButton->setPosition(W * 0.5f, 40);
    if (nextButton) nextButton->setPosition(W - 87.5f, 40);
    for (SimpleMenuItem* b : {homeButton, retryButton, nextButton})
        if (b) b->setBouncing(false);
    kb::Menu* menu = kb::Menu::create(homeButton, retryButton, nextButton);
    menu->setAnchorPoint(kb::Vec2::ZERO);
    // With the menu at the panel's origin, the button positions above are plain panel coordinates.
    menu->setPosition(kb::Vec2::ZERO);
    panel->addChild(menu);

    // The text is only a start value: the first update replaces it with a counted figure or with
    // "0".
    scoreLabel = makeDialogLabel("100", 40);
    if (scoreLabel) {
        scoreLabel->setPosition(W * 0.5f, 212);
        panel->addChild(scoreLabel);
    }
    // "Your Best" and the stored best side by side, the pair centred over the stars.
    kb::Label* caption = kb::Label::createWithTTF("Your Best", kDialogFont, 22, kb::Size::ZERO,
                                                  kb::TextHAlignment::RIGHT, kb::TextVAlignment::CENTER);
    if (caption) {
        caption->setTextColor(kDialogInk);
        caption->setAnchorPoint(kb::Vec2(0, 0.5f));
        panel->addChild(caption);
    }
    // The level's stored best, which already counts this run (stored 0.2 s after the finish).
    bestLabel = kb::Label::createWithTTF(levelBestScoreText(), kDialogFont, 26, kb::Size::ZERO,
                                         kb::TextHAlignment::LEFT, kb::TextVAlignment::CENTER);
    if (bestLabel) {
        bestLabel->setTextColor(kDialogInk);
        bestLabel->setAnchorPoint(kb::Vec2(0, 0.5f));
        panel->addChild(bestLabel);
    }
    const float gap = 8;
    const float captionWidth = caption ? caption->getContentSize().width : 0;
    const float bestWidth = bestLabel ? bestLabel->getContentSize().width : 0;
    // Centres the pair as one block. With W = 480, a caption 90 wide and a score 50 wide, the
    // block is 148 wide: left is 240 - 74 = 166, the score starts at 264 and ends at 314, which
    // leaves 166 on both sides.
    const float left = W * 0.5f - (captionWidth + gap + bestWidth) * 0.5f;
    if (caption) caption->setPosition(left, 176);
    if (bestLabel) bestLabel->setPosition(left + captionWidth + gap, 176);
    const float x[3] = {128, W * 0.5f, W - 128};
    addStarSlots(panel, x, 140, 112, 16, 17);
    // Lets the loop fill the three members by index. A missing frame leaves its member null, and
    // animateStar copes with that.
    kb::Sprite** stars[3] = {&star1, &star2, &star3};
    for (int i = 0; i < 3; ++i) {
        kb::Sprite* star = kb::Sprite::createWithSpriteFrameName("dialog_star.png");
        if (!star) continue;
        star->setPosition(x[i], 140);
        // Each star waits unseen on its own slot; animateStar reads that position as the place to
        // land.
        star->setVisible(false);
        panel->addChild(star, 2);
        *stars[i] = star;
    }

    setListeners();
    displayedScore = 0;
    buttonsEnabled = false;
    nextStarIndex = 1;
    showInterstitialAd = false;
    scheduleUpdate();
    return true;
}

void GameCompleteDialogv2::showDialog(kb::Node* host) {
    stopAllSoundEffects();
    (void)host;
    fitPanel();
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    // The panel comes to rest where getRestPosition puts it for the current screen size, so
    // opening and a later layout agree.
    openWithMoves(size.height * 0.5f, getRestPosition(size).y);
}

kb::Vec2 GameCompleteDialogv2::getRestPosition(const kb::Size& visibleSize) const {
    // A little below the centre, leaving room above for the stars that fall in, but never over
    // the bottom edge.
    const float half = panelSize().height * getFitScale(visibleSize) * 0.5f;
    // On a screen 640 high the wanted height is 320 - 23 = 297. A panel whose half height plus
    // margin is 310 is lifted to 310, and the min below stops the lift at the centre, 320.
    const float y = std::max(visibleSize.height * 0.5f - 23, half + kScreenMargin);
    return kb::Vec2(visibleSize.width * 0.5f, std::min(y, visibleSize.height * 0.5f));
}

// Takes 20 from totalScore each frame and adds it to the figure shown. A total of 50 shows 20, 40
// and 50 in three frames, and the fourth finds nothing left and starts the stars.
void GameCompleteDialogv2::update(float) {
    if (totalScore <= 0) {
        // Stops the updates first, so the star sequence is started from here just once.
        unscheduleUpdate();
        // Without the counted flag, the frame after a finished count would overwrite the final
        // figure with "0".
        if (!counted && scoreLabel) scoreLabel->setString("0");
        animateStar();
        return;
    }
    // Kept from before the subtraction, since the last step may be smaller than 20: with 10 left,
    // totalScore drops to -10 but only 10 may be added.
    const int remainder = totalScore;
    totalScore -= kCountStep;
    counted = true;
    if (totalScore > 0) {
        displayedScore += kCountStep;
        if (scoreLabel) scoreLabel->setString(kb::formatString("%d", displayedScore));
    } else {
        displayedScore += remainder;
        if (scoreLabel) scoreLabel->setString(kb::formatString("%d", displayedScore));
        displayedScore = 0;
        totalScore = 0;
    }
}

kb::Sprite* GameCompleteDialogv2::getStar(int index) const {
    return index == 1 ? star1 : index == 2 ? star2 : index == 3 ? star3 : nullptr;
}

// Each call deals with one star. With numberStar = 2, the calls at 0 s and 0.9 s drop stars 1 and
// 2, and the call at 1.8 s finds 2 < 3 and ends the sequence. With no stars the first call already
// enables the buttons.
void GameCompleteDialogv2::animateStar() {
    const int a = nextStarIndex;
    if (numberStar < a) {
        buttonsEnabled = true;
        if (showInterstitialAd) showInterstitialAdWithRate(50);
        return;
    }
    kb::Sprite* star = a == 2 ? star2 : a == 3 ? star3 : star1;
    // Advanced before the next call is queued, and also when the sprite is missing, so the
    // sequence moves on in every case.
    nextStarIndex = a + 1;
    const float h = kb::Director::getInstance()->getVisibleSize().height;
    if (star) {
        // The landing place has to be read before the star is moved away from it.
        const kb::Vec2 p = star->getPosition();
        star->setScale(5.0f);
        star->setPosition(p.x, h * 0.5f);
        star->setOpacity(0);
        star->setVisible(true);
        // The star shrinks from five times its size while it moves to three quarters of the screen
        // height, then springs to its slot. The moves take 0.3 + 0.5 = 0.8 s, so they are over
        // before the 0.9 s interval ends.
        star->runAction(kb::Spawn::create(
            kb::Sequence::create(kb::FadeIn::create(0.01f), kb::EaseIn::create(kb::ScaleTo::create(0.3f, 1.0f), 5)),
            kb::Sequence::create(kb::MoveTo::create(0.3f, kb::Vec2(p.x, h * 3 * 0.25f)),
                                 kb::EaseElasticOut::create(kb::MoveTo::create(0.5f, p)))));
    }
    if (panel)
        panel->runAction(kb::Sequence::create(kb::DelayTime::create(kStarInterval),
                                              kb::CallFunc::create([this] { animateStar(); }),
                                              kb::CallFunc::create([this] { playStarMusic(); })));
}

void GameCompleteDialogv2::playStarMusic() { playSoundEffect("sync_assets/sound/star_hit_screen.mp3"); }

void GameCompleteDialogv2::buttonClickHandler(kb::Ref* sender) {
    if (!buttonsEnabled) return;
    playButtonSound();
    // A button is null when its frame was missing or after onExit, so a null sender must not count
    // as a match.
    if (sender && sender == homeButton) dialogActionCallBack(ACTION_HOME);
    else if (sender && sender == retryButton) dialogActionCallBack(ACTION_RETRY);
    else if (sender && sender == nextButton) dialogActionCallBack(ACTION_NEXT);
}

kb::MenuItem* GameCompleteDialogv2::getButtonForAction(DialogAction action) const {
    switch (action) {
        case ACTION_HOME: return homeButton;
        case ACTION_RETRY: return retryButton;
        case ACTION_NEXT: return nextButton;
        default: return nullptr;
    }
}

void GameCompleteDialogv2::onExit() {
    BaseDialog::onExit();
    // These are plain pointers to nodes the panel holds. Once they are cleared, the getters return
    // null and a late click matches no button.
    homeButton = nextButton = retryButton = nullptr;
    scoreLabel = bestLabel = nullptr;
    star1 = star2 = star3 = nullptr;
}

}  // namespace kobrisk
