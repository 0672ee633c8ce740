#pragma once
// The heads-up display of the game scene: the hero's portrait with five hearts at the top left,
// the score at the top centre, the destroyed and total training dummies at the top right and the
// kunai left below the throw button. Every value comes from the score keeper, which tells the
// board after each change; the board never changes a value itself.

#include "core/Scene.h"

namespace kb {
class Label;
class Sprite;
}  // namespace kb

namespace kobrisk {

class ScoreBoard : public kb::LayerColor {
public:
    /// Builds the display and registers it with the score keeper; null on failure. Frames missing
    /// from the cache are left out (one log line each from the frame cache).
    static ScoreBoard* create();
    /// A transparent strip as wide as the window and 30 points high (no display yet).
    bool init() override;
    bool selfInit();
    ~ScoreBoard() override;

    // refreshes, called by the score keeper
    virtual void changeScore();
    virtual void changeHeathPoint();
    virtual void changeNumberPandaKill();
    virtual void changeNumberKunai();
    void hideScoreBoard() {}

    // read-outs (tests)
    kb::Label* getScoreLabel() const { return scoreLabel; }
    kb::Label* getPandaLabel() const { return pandaLabel; }
    kb::Label* getKunaiLabel() const { return kunaiLabel; }
    kb::Sprite* getPandaIcon() const { return pandaIcon; }
    /// Full heart 1..5 (null outside or when the frame is missing).
    kb::Sprite* getHeart(int index) const;

private:
    kb::Label* scoreLabel = nullptr;
    kb::Label* pandaLabel = nullptr;
    kb::Label* kunaiLabel = nullptr;
    kb::Sprite* hearts[5] = {};
    kb::Sprite* heroIcon = nullptr;
    kb::Sprite* pandaIcon = nullptr;
};

}  // namespace kobrisk
