#pragma once
// The desktop's keys for the game scene's touch controls: Space/Up/W tap (jump), Down/S a swipe
// down (stomp), Left/A/Shift held = the stop button held, X/J/Enter the throw button, P the pause
// button. Escape and Backspace are the Back key already (the host sends them as KEY_BACK).
//
// The stop button follows the stop keys held now: a key pressed while no level was running (or
// whose press went nowhere) still holds the hero once a level runs, and its finger lifts with
// the last stop key.

#include <SDL.h>

#include <set>

#include "SyntheticInput.h"

namespace kobrisk {

class KeyboardControls {
public:
    /// Handles a key event meant for the game; true when it was one of its keys (then the host
    /// must not pass it on).
    bool handle(const SDL_Event& event);
    /// Once per frame, before the frame: finishes swipes and puts the stop finger down or up to
    /// match the stop keys held.
    void advanceFrame();
    bool isStopKeyHeld() const { return !heldStopKeys.empty(); }
    const SyntheticInput& getInput() const { return input; }

private:
    void followStopKeys();

    SyntheticInput input;
    std::set<SDL_Keycode> heldStopKeys;
};

}  // namespace kobrisk
