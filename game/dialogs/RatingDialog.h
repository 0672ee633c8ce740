#pragma once
// Asks the player to rate the game, over the level-complete dialog at a few levels. It does not
// dim the screen; "donerating" remembers a press on the rate button for good.

#include "dialogs/BaseDialog.h"

namespace kobrisk {

class RatingDialog : public BaseDialog {
public:
    /// Null when the frame "rate_bg.png" is not in the cache (the loading scene loads it).
    static RatingDialog* create();
    bool init() override;
    /// Fades the panel in at the screen's centre over 1.1 s; no drop.
    void showDialog(kb::Node* parent) override;
    /// Button sound, the store page, "donerating" = true, then closes.
    virtual void rateBtnCallback(kb::Ref* sender);
    /// Button sound, then closes.
    virtual void closeBtnCallback(kb::Ref* sender);

    /// The store page the rate button opens.
    static const char* getStoreUrl();
    const char* getDialogName() const override { return "RatingDialog"; }
    kb::MenuItem* getRateButton() const { return rateButton; }
    kb::MenuItem* getCloseButton() const { return closeButton; }
    void onExit() override;

private:
    kb::MenuItem* rateButton = nullptr;
    kb::MenuItem* closeButton = nullptr;
};

}  // namespace kobrisk
