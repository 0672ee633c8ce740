#pragma once
// After the last level: four full pictures shown one after another with a next button; the
// fourth press leads back to the main menu.

#include <vector>

#include "dialogs/BaseDialog.h"

namespace kobrisk {

class SimpleMenuItem;

class TheEndDialog : public BaseDialog {
public:
    static TheEndDialog* create();
    bool init() override;

    /// The next page (a 0.5 s cross-fade), or the main menu from the fourth page.
    virtual void nextBtnCallback(kb::Ref* sender);

    int getCurrentPage() const { return currentPage; }
    kb::Node* getPage(int index) const;
    SimpleMenuItem* getNextButton() const { return nextButton; }
    const char* getDialogName() const override { return "TheEndDialog"; }
    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;

    static constexpr int kPageCount = 4;
    static constexpr float kFadeTime = 0.5f;  // seconds

private:
    /// Every page fitted and centred on the screen, the next button at the right edge of the page.
    void layoutPages();

    std::vector<kb::RefPtr<kb::Node>> pages;  // kept for the dialog's lifetime
    int currentPage = 0;
    kb::Size visibleSize;
    SimpleMenuItem* nextButton = nullptr;  // child of the menu
    bool leaving = false;
};

}  // namespace kobrisk
