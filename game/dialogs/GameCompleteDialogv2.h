#pragma once
#include "dialogs/EndOfLevelDialogs.h"
namespace kobrisk {
class GameCompleteDialogv2 : public BaseDialog {
public:
    static GameCompleteDialogv2* create() { return nullptr; }
    void setReward(int) {}
    void setTotalScore(int) {}
    void setNumberStar(int) {}
    void setShowInterstitialAd(bool) {}
};
}  // namespace kobrisk
