#pragma once
// The pause dialog: home, retry and resume. It reports the choice and leaves the rest to the
// game scene, which keeps one while it exists.

#include "dialogs/BaseDialog.h"

namespace kb {
class Label;
}

namespace kobrisk {

class SimpleMenuItem;

class PauseDialog : public BaseDialog {
public:
    /// Loads "pause_dialog.plist", then builds the dialog; null when its panel frame is missing.
    static PauseDialog* create();
    bool init() override;
    void buttonClickHandler(kb::Ref* sender);

    const char* getDialogName() const override { return "PauseDialog"; }
    kb::MenuItem* getButtonForAction(DialogAction action) const override;
    void onExit() override;

private:
    SimpleMenuItem* retryButton = nullptr;
    SimpleMenuItem* resumeButton = nullptr;
    SimpleMenuItem* homeButton = nullptr;
    kb::Label* scoreLabel = nullptr;
};

}  // namespace kobrisk
