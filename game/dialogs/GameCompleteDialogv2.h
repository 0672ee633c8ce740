#pragma once
// The level-complete dialog: counts the score up by 20 a frame, then drops the earned stars one
// every 0.9 s with a sound each, and only then takes its buttons (home, retry, next). After the
// stars it may show an interstitial with a chance of one in two.

#include "dialogs/BaseDialog.h"

namespace kb {
class Label;
class Sprite;
}  // namespace kb

namespace kobrisk {

class SimpleMenuItem;

class GameCompleteDialogv2 : public BaseDialog {
public:
    /// Loads "gwo_dialog.plist", then builds the dialog; null when its panel frame is missing.
    static GameCompleteDialogv2* create();
    bool init() override;
    /// Stops the sound effects, then drops the panel to 23 points below the screen's centre.
    void showDialog(kb::Node* parent) override;
    kb::Vec2 getRestPosition(const kb::Size& visible) const override;
    void buttonClickHandler(kb::Ref* sender);
    /// Drops the next star, or ends the sequence (buttons on, maybe an interstitial).
    void animateStar();
    void playStarMusic();
    void setListeners() {}
    /// The count-up, once per frame from the first frame on stage.
    void update(float dt) override;

    virtual int getTimeRemain() const { return timeRemain; }
    virtual void setTimeRemain(int value) { timeRemain = value; }
    virtual int getDieTimes() const { return dieTimes; }
    virtual void setDieTimes(int value) { dieTimes = value; }
    virtual int getReward() const { return reward; }
    virtual void setReward(int value) { reward = value; }
    /// The amount still to count up; the count-up consumes it.
    virtual int getTotalScore() const { return totalScore; }
    virtual void setTotalScore(int value) { totalScore = value; }
    /// How many stars to drop (1..3).
    virtual int getNumberStar() const { return numberStar; }
    virtual void setNumberStar(int value) { numberStar = value; }
    virtual bool getShowInterstitialAd() const { return showInterstitialAd; }
    virtual void setShowInterstitialAd(bool value) { showInterstitialAd = value; }

    const char* getDialogName() const override { return "GameCompleteDialogv2"; }
    kb::MenuItem* getButtonForAction(DialogAction action) const override;
    bool getButtonsEnabled() const { return buttonsEnabled; }
    kb::Label* getScoreLabel() const { return scoreLabel; }
    /// The star sprites 1..3 (null outside).
    kb::Sprite* getStar(int index) const;
    void onExit() override;

private:
    int timeRemain = 0, dieTimes = 0, reward = 0, totalScore = 0, numberStar = 0;
    bool showInterstitialAd = false;
    SimpleMenuItem* homeButton = nullptr;
    SimpleMenuItem* nextButton = nullptr;
    SimpleMenuItem* retryButton = nullptr;
    kb::Label* scoreLabel = nullptr;
    kb::Label* bestLabel = nullptr;
    kb::Sprite* star1 = nullptr;
    kb::Sprite* star2 = nullptr;
    kb::Sprite* star3 = nullptr;
    int displayedScore = 0;
    bool counted = false;  // the label has shown a counted value
    bool buttonsEnabled = false;
    int nextStarIndex = 1;
};

}  // namespace kobrisk
