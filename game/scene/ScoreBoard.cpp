/*
 * Builds the display in two steps and then only refreshes it. create runs init for the strip, then
 * selfInit, which links the board to the score keeper, makes icons and labels from the keeper's
 * present values and hands their placing to a layout callback. From then on the keeper calls the
 * change methods, and each pulls the current value from the keeper singleton. Any icon or label
 * may be null, so each use is guarded.
 */
#include "scene/ScoreBoard.h"

#include "core/Director.h"
#include "core/Log.h"
#include "menus/ScreenLayout.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"

namespace kobrisk {

namespace {
constexpr const char* kFont = "gautamib.ttf";

kb::Label* makeLabel(const std::string& text, float size, kb::TextHAlignment alignment) {
    kb::Label* label =
        kb::Label::createWithTTF(text, kFont, size, kb::Size::ZERO, alignment, kb::TextVAlignment::CENTER);
    if (label) {
        // White with a dark ring: readable over the bright sky and over the blue button alike.
        label->setTextColor(kb::Color4B(255, 255, 255, 255));
        // The ring thins with the text: sizes 28 and 22 get 2.0, size 16 gets 1.5.
        label->enableOutline(kb::Color4B(40, 44, 70, 255), size >= 20 ? 2.0f : 1.5f);
    }
    return label;
}
}  // namespace

ScoreBoard* ScoreBoard::create() {
    auto* board = new (std::nothrow) ScoreBoard();
    // Both steps must succeed before the board is autoreleased. Otherwise it is deleted here, and
    // the destructor takes back any link to the keeper; deleting null after a failed allocation
    // does nothing.
    if (board && board->init() && board->selfInit()) {
        board->autorelease();
        return board;
    }
    delete board;
    return nullptr;
}

bool ScoreBoard::init() {
    if (!initWithColor(kb::Color4B(0, 0, 0, 0), kb::Director::getInstance()->getWinSize().width, 30)) return false;
    // Only the strip is transparent, not what it shows.
    setCascadeOpacityEnabled(false);
    return true;
}

ScoreBoard::~ScoreBoard() {
    // The keeper outlives every scene: never leave it pointing at a board that is gone.
    LevelScore* keeper = LevelScore::getInstance();
    // Only its own link is cleared: a newer board may have registered before this one is
    // destroyed, and that link must stay.
    if (keeper->getScoreBoard() == this) keeper->setScoreBoard(nullptr);
}

bool ScoreBoard::selfInit() {
    LevelScore* keeper = LevelScore::getInstance();
    keeper->setScoreBoard(this);
    heroIcon = kb::Sprite::createWithSpriteFrameName("_icon_mc.png");
    if (heroIcon) {
        heroIcon->setAnchorPoint(kb::Vec2(0, 1));
        heroIcon->setGlobalZOrder(0);
        addChild(heroIcon);
    }
    // The empty hearts never change after layout, so they need no member; the full ones are kept
    // in hearts for changeHeathPoint to show and hide.
    kb::Sprite* empties[5] = {};
    for (int k = 0; k < 5; ++k) {
        // Each empty heart shares its position with a full one, so hiding the full heart leaves
        // the empty one in view.
        if ((empties[k] = kb::Sprite::createWithSpriteFrameName("_icon_heath_empty.png"))) {
            empties[k]->setGlobalZOrder(0);
            addChild(empties[k]);
        }
        kb::Sprite* full = kb::Sprite::createWithSpriteFrameName("_icon_heath.png");
        if (full) {
            full->setGlobalZOrder(0);
            addChild(full);
        }
        hearts[k] = full;
    }
    kb::Sprite* scoreIcon = kb::Sprite::createWithSpriteFrameName("_icon_score.png");
    if (scoreIcon) {
        scoreIcon->setAnchorPoint(kb::Vec2(0.5f, 1));
        addChild(scoreIcon);
    }
    scoreLabel = makeLabel("0", 28, kb::TextHAlignment::CENTER);
    if (scoreLabel) {
        // Hanging under the ribbon, never over it.
        scoreLabel->setAnchorPoint(kb::Vec2(0.5f, 1));
        addChild(scoreLabel);
    }
    pandaIcon = kb::Sprite::createWithSpriteFrameName("_icon_pumpa.png");
    if (pandaIcon) addChild(pandaIcon);
    pandaLabel = makeLabel(kb::formatString("%d/%d", keeper->getNumberPandaKill(), keeper->getTotalPanda()), 22,
                           kb::TextHAlignment::LEFT);
    if (pandaLabel) addChild(pandaLabel);
    // The text is already right at this point; the call is needed to hide icon and label when the
    // level has no dummies.
    changeNumberPandaKill();
    kunaiLabel = makeLabel(kb::formatString("%d", keeper->getNumberKunai()), 16, kb::TextHAlignment::CENTER);
    if (kunaiLabel) addChild(kunaiLabel);

    // The callback copies the empties array and the scoreIcon pointer, because both locals are
    // gone once selfInit returns; the other nodes are reached through this. Positions depend on
    // the size passed in, so none are set while the nodes are being made.
    addChild(ScreenLayout::create([this, empties, scoreIcon](const kb::Size& size) {
        const float w = size.width, h = size.height;
        // The portrait hangs by its top left corner from this point, and the hearts line up with
        // its middle. With h = 320 and a portrait of 60 by 60, p is (15, 315), x0 is 85 and y is
        // 285; hearts 20 wide then stand at x = 85, 105, 125, 145 and 165.
        const kb::Vec2 p(15, h - 5);
        kb::Size portrait;
        if (heroIcon) {
            heroIcon->setPosition(p);
            portrait = heroIcon->getBoundingBox().size;
        }
        const float x0 = p.x + portrait.width + 10;
        const float y = p.y - portrait.height * 0.5f;
        // The step is the first full heart's width.
        const float step = hearts[0] ? hearts[0]->getBoundingBox().size.width : 0;
        for (int k = 0; k < 5; ++k) {
            if (empties[k]) empties[k]->setPosition(x0 + k * step, y);
            if (hearts[k]) hearts[k]->setPosition(x0 + k * step, y);
        }
        // Without the score icon this stays at the top edge, and the score label hangs from there
        // instead.
        float ribbonBottom = h;
        if (scoreIcon) {
            scoreIcon->setPosition(w * 0.5f, h);
            ribbonBottom = h - scoreIcon->getBoundingBox().size.height;
        }
        if (scoreLabel) scoreLabel->setPosition(w * 0.5f, ribbonBottom - 1);
        if (pandaIcon) pandaIcon->setPosition(w - 150, y);
        if (pandaLabel) pandaLabel->setPosition(w - 110, y - 10);
        if (kunaiLabel) kunaiLabel->setPosition(w - 45, h * 0.267f - 20);
    }));
    // Brings the hearts in line with the health the keeper holds already, which need not be full.
    changeHeathPoint();
    return true;
}

// Hearts are numbered from 1 here but stored from 0, so heart 5 is hearts[4].
kb::Sprite* ScoreBoard::getHeart(int index) const { return index >= 1 && index <= 5 ? hearts[index - 1] : nullptr; }

void ScoreBoard::changeScore() {
    if (scoreLabel) scoreLabel->setString(kb::formatString("%d", LevelScore::getInstance()->pointAllObject()));
}

void ScoreBoard::changeHeathPoint() {
    const int health = LevelScore::getInstance()->getHeathPoint();
    // Heart i is shown when health is at least i: health 3 shows hearts 1 to 3 and hides 4 and 5,
    // and health 0 hides all five.
    for (int i = 1; i <= 5; ++i)
        if (hearts[i - 1]) hearts[i - 1]->setVisible(health >= i);
}

void ScoreBoard::changeNumberPandaKill() {
    LevelScore* keeper = LevelScore::getInstance();
    if (pandaLabel)
        pandaLabel->setString(kb::formatString("%d/%d", keeper->getNumberPandaKill(), keeper->getTotalPanda()));
    // A level without training dummies has nothing to count: "0/0" would only puzzle.
    const bool hasPandas = keeper->getTotalPanda() > 0;
    if (pandaIcon) pandaIcon->setVisible(hasPandas);
    if (pandaLabel) pandaLabel->setVisible(hasPandas);
}

void ScoreBoard::changeNumberKunai() {
    if (kunaiLabel) kunaiLabel->setString(kb::formatString("%d", LevelScore::getInstance()->getNumberKunai()));
}

}  // namespace kobrisk
