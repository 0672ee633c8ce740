#pragma once
// The desktop's keys for the game scene's touch controls: Space/Up/W tap (jump), Down/S a swipe
// down (stomp), Left/A/Shift held = the stop button held, X/J/Enter the throw button, P the pause
// button. Escape and Backspace are the Back key already (the host sends them as KEY_BACK).

#include <SDL.h>

#include "SyntheticInput.h"

namespace kobrisk {

class KeyboardControls {
public:
    /// Handles a key event meant for the game; true when it was one of its keys (then the host
    /// must not pass it on).
    bool handle(const SDL_Event& event);
    /// Once per frame, before the frame: finishes swipes.
    void advanceFrame() { input.advanceFrame(); }

private:
    SyntheticInput input;
};

}  // namespace kobrisk
