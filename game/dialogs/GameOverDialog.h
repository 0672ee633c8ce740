#pragma once
// The game-over dialog: home and retry. The level outcomes make a fresh one for each death; its
// buttons answer from the first frame it is shown.

#include "dialogs/BaseDialog.h"

namespace kobrisk {

class SimpleMenuItem;

class GameOverDialog : public BaseDialog {
public:
    /// Loads "gwo_dialog.plist", then builds the dialog; null when its panel frame is missing.
    static GameOverDialog* create();
    bool init() override;
    /// Stops the sound effects that are playing, then opens like every dialog.
    void showDialog(kb::Node* parent) override;
    void buttonClickHandler(kb::Ref* sender);
    void setListeners() {}

    // figures handed over by the owner; the dialog shows none of them
    virtual int getTimeRemain() const { return timeRemain; }
    virtual void setTimeRemain(int value) { timeRemain = value; }
    virtual int getDieTimes() const { return dieTimes; }
    virtual void setDieTimes(int value) { dieTimes = value; }
    virtual int getReward() const { return reward; }
    virtual void setReward(int value) { reward = value; }
    virtual int getTotalScore() const { return totalScore; }
    virtual void setTotalScore(int value) { totalScore = value; }
    virtual int getNumberStar() const { return numberStar; }
    virtual void setNumberStar(int value) { numberStar = value; }

    const char* getDialogName() const override { return "GameOverDialog"; }
    kb::MenuItem* getButtonForAction(DialogAction action) const override;
    bool getButtonsEnabled() const { return buttonsEnabled; }
    void onExit() override;

private:
    int timeRemain = 0, dieTimes = 0, reward = 0, totalScore = 0, numberStar = 0;
    SimpleMenuItem* homeButton = nullptr;
    SimpleMenuItem* retryButton = nullptr;
    bool buttonsEnabled = false;
};

}  // namespace kobrisk
