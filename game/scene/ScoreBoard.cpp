#include "scene/ScoreBoard.h"

#include "core/Director.h"
#include "core/Log.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "scene/LevelScore.h"

namespace kobrisk {

namespace {
constexpr const char* kFont = "gautamib.ttf";

kb::Label* makeLabel(const std::string& text, float size, kb::TextHAlignment alignment) {
    kb::Label* label = kb::Label::createWithTTF(text, kFont, size, kb::Size::ZERO, alignment, kb::TextVAlignment::CENTER);
    if (label) label->setTextColor(kb::Color4B(255, 255, 255, 255));
    return label;
}
}  // namespace

ScoreBoard* ScoreBoard::create() {
    auto* board = new (std::nothrow) ScoreBoard();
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
    if (keeper->getScoreBoard() == this) keeper->setScoreBoard(nullptr);
}

bool ScoreBoard::selfInit() {
    LevelScore* keeper = LevelScore::getInstance();
    keeper->setScoreBoard(this);
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    const kb::Vec2 origin = kb::Director::getInstance()->getVisibleOrigin();
    const float w = size.width, h = size.height;

    heroIcon = kb::Sprite::createWithSpriteFrameName("_icon_mc.png");
    kb::Vec2 p(15, h - 5);
    kb::Size portrait;
    if (heroIcon) {
        heroIcon->setAnchorPoint(kb::Vec2(0, 1));
        heroIcon->setPosition(p);
        heroIcon->setGlobalZOrder(0);
        addChild(heroIcon);
        portrait = heroIcon->getBoundingBox().size;
    }
    const float x0 = p.x + portrait.width + 10;
    const float y = p.y - portrait.height * 0.5f;
    float step = 0;
    for (int k = 0; k < 5; ++k) {
        if (kb::Sprite* empty = kb::Sprite::createWithSpriteFrameName("_icon_heath_empty.png")) {
            empty->setPosition(x0 + k * step, y);
            empty->setGlobalZOrder(0);
            addChild(empty);
        }
        kb::Sprite* full = kb::Sprite::createWithSpriteFrameName("_icon_heath.png");
        if (full) {
            // The step is the first full heart's width, so it is known from k = 1 on.
            if (k == 0) step = full->getBoundingBox().size.width;
            full->setPosition(x0 + k * step, y);
            full->setGlobalZOrder(0);
            addChild(full);
        }
        hearts[k] = full;
    }

    if (kb::Sprite* scoreIcon = kb::Sprite::createWithSpriteFrameName("_icon_score.png")) {
        scoreIcon->setAnchorPoint(kb::Vec2(0.5f, 1));
        scoreIcon->setPosition(w * 0.5f, h);
        addChild(scoreIcon);
    }
    scoreLabel = makeLabel("0", 28, kb::TextHAlignment::CENTER);
    if (scoreLabel) {
        scoreLabel->setPosition(w * 0.5f, h - 35);
        addChild(scoreLabel);
    }
    pandaIcon = kb::Sprite::createWithSpriteFrameName("_icon_pumpa.png");
    if (pandaIcon) {
        pandaIcon->setPosition(w - 150, y);
        addChild(pandaIcon);
    }
    pandaLabel = makeLabel(kb::formatString("%d/%d", keeper->getNumberPandaKill(), keeper->getTotalPanda()), 22,
                           kb::TextHAlignment::LEFT);
    if (pandaLabel) {
        pandaLabel->setPosition(w - 110, y - 10);
        addChild(pandaLabel);
    }
    changeNumberPandaKill();
    kunaiLabel = makeLabel(kb::formatString("%d", keeper->getNumberKunai()), 16, kb::TextHAlignment::CENTER);
    if (kunaiLabel) {
        const double kunaiY = static_cast<double>(origin.y) + static_cast<double>(h) * 0.267 - 20;
        kunaiLabel->setPosition(w - 45, static_cast<float>(kunaiY));
        addChild(kunaiLabel);
    }
    changeHeathPoint();
    return true;
}

kb::Sprite* ScoreBoard::getHeart(int index) const { return index >= 1 && index <= 5 ? hearts[index - 1] : nullptr; }

void ScoreBoard::changeScore() {
    if (scoreLabel) scoreLabel->setString(kb::formatString("%d", LevelScore::getInstance()->pointAllObject()));
}

void ScoreBoard::changeHeathPoint() {
    const int health = LevelScore::getInstance()->getHeathPoint();
    for (int i = 1; i <= 5; ++i)
        if (hearts[i - 1]) hearts[i - 1]->setVisible(health >= i);
}

void ScoreBoard::changeNumberPandaKill() {
    LevelScore* keeper = LevelScore::getInstance();
    if (pandaLabel) pandaLabel->setString(kb::formatString("%d/%d", keeper->getNumberPandaKill(), keeper->getTotalPanda()));
    // A level without training dummies has nothing to count: "0/0" would only puzzle.
    const bool hasPandas = keeper->getTotalPanda() > 0;
    if (pandaIcon) pandaIcon->setVisible(hasPandas);
    if (pandaLabel) pandaLabel->setVisible(hasPandas);
}

void ScoreBoard::changeNumberKunai() {
    if (kunaiLabel) kunaiLabel->setString(kb::formatString("%d", LevelScore::getInstance()->getNumberKunai()));
}

}  // namespace kobrisk
