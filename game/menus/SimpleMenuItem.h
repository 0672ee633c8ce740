#pragma once
// The tappable image button of every menu and dialog: a short squash-and-stretch when the finger
// touches it (0.2 s), the callback when the finger is lifted on it (the menu decides that), and an
// optional idle pulse between scale 1.0 and 1.05.

#include "menus/BasicMenuItem.h"

namespace kobrisk {

class SimpleMenuItem : public BasicMenuItem {
public:
    /// A new autoreleased item from a frame of the frame cache, or null when the frame is missing.
    /// `selectedFrame` may be null; it is not used.
    static SimpleMenuItem* create(const char* normalFrame, const char* selectedFrame,
                                  const kb::ccMenuCallback& callback);

    bool selfInit(const char* normalFrame, const char* selectedFrame, const kb::ccMenuCallback& callback) override;
    void selected() override;
    void unselected() override;
    kb::FiniteTimeAction* createSelectedAction() override;
    kb::FiniteTimeAction* createUnselectedAction() override;
    kb::FiniteTimeAction* createAppearAction() override { return nullptr; }
    kb::FiniteTimeAction* createDisapearAction() override { return nullptr; }

    /// The idle pulse switch (off at creation).
    virtual bool getBouncing() const { return bouncing; }
    virtual void setBouncing(bool value);

    void onEnter() override;
    void onExit() override;
    /// The idle pulse; runs only while bouncing and not selected.
    void update(float dt) override;

private:
    void selectedDone();

    bool bouncing = false;
    float bounceTime = 0;  // seconds / 6 of the pulse
};

}  // namespace kobrisk
