#pragma once
#include "dialogs/EndOfLevelDialogs.h"
namespace kobrisk {
class GameOverDialog : public BaseDialog {
public:
    static GameOverDialog* create() { return nullptr; }
    void setReward(int) {}
    void setTotalScore(int) {}
    void setNumberStar(int) {}
    void setShowInterstitialAd(bool) {}
};
}  // namespace kobrisk
