#pragma once
// Touches and keys made up by a program and fed through the engine's event dispatcher, exactly
// where a finger or a key would arrive: the simulator's script commands and the desktop game's
// keyboard controls. Delayed steps (the end of a swipe) wait for the frame they belong to.

#include <vector>

#include "core/Math.h"
#include "model/GameTypes.h"

namespace kobrisk {

class GameScene;

class SyntheticInput {
public:
    /// Touch ids, apart from the mouse (0) and the fingers (1 up) of the desktop host.
    static constexpr int kTapTouch = 1000, kStopTouch = 1001, kThrowTouch = 1002, kSwipeTouch = 1003,
                         kButtonTouch = 1004;
    /// Where taps and swipes start: the upper middle of the screen, away from every button.
    static kb::Vec2 neutralPoint();

    /// A touch that goes down and up at once at the neutral point (the first touch, or a jump).
    void tap();
    void stopPress(GameScene* scene);
    void stopRelease(GameScene* scene);
    /// Down now at the neutral point, up 80 points lower `frames` frames later.
    void swipeDown(int frames = 4);
    /// Down and up at the throw button.
    void throwKunai(GameScene* scene);
    void throwPress(GameScene* scene);
    void throwRelease(GameScene* scene);
    /// The Back key, pressed and released.
    void back();
    /// A tap on the pause button; false when there is none.
    bool pause(GameScene* scene);
    /// A tap on the open dialog's button for `action`; false when no open dialog has one.
    bool pressDialogButton(GameScene* scene, DialogAction action);
    /// A touch down and up at a point (design points, y up).
    void tapAt(const kb::Vec2& point, int id);

    /// Runs the delayed steps that are due; call once per frame before the frame is stepped.
    void advanceFrame();
    bool hasPending() const { return !pending.empty(); }
    bool isStopHeld() const { return stopHeld; }
    bool isThrowHeld() const { return throwHeld; }

private:
    struct Pending {
        int framesLeft;
        int id;
        kb::Vec2 point;
    };
    std::vector<Pending> pending;
    bool stopHeld = false;
    bool throwHeld = false;
};

/// The name of the dialog that is up over the scene (the top-most modal one), or null.
const char* openDialogName(GameScene* scene);

}  // namespace kobrisk
