#pragma once
#include "dialogs/EndOfLevelDialogs.h"
namespace kobrisk {
class RatingDialog : public BaseDialog {
public:
    static RatingDialog* create() { return nullptr; }
    void setReward(int) {}
    void setTotalScore(int) {}
    void setNumberStar(int) {}
    void setShowInterstitialAd(bool) {}
};
}  // namespace kobrisk
