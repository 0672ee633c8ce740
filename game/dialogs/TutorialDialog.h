#pragma once
// A picture that explains a control, shown when the hero reaches a tutorial sign. It closes
// itself after 5 seconds or on any touch; its close callback resumes the game.

#include "dialogs/BaseDialog.h"

namespace kobrisk {

class TutorialDialog : public BaseDialog {
public:
    /// The picture "tut/tut<id>.png"; null when it cannot be loaded.
    static TutorialDialog* create(int id);
    bool selfInit(int id);
    /// Fades in, grows the picture to full size (0.2 s) and starts the 5 s countdown.
    void showDialog(kb::Node* parent) override;
    bool onShadowTouchBegan(kb::Touch* touch, kb::Event* event) override;
    /// Closes (no sound); the close callback runs when the fly-out ends.
    void buttonCloseClickHandler(kb::Ref* sender);
    void update(float dt) override;

    int getTutorialId() const { return tutorialId; }
    float getCloseCountdown() const { return closeCountdown; }
    const char* getDialogName() const override { return "TutorialDialog"; }

private:
    int tutorialId = 0;
    float closeCountdown = 5.0f;  // seconds
    bool closing = false;
};

}  // namespace kobrisk
