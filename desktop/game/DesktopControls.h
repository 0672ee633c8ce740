#pragma once
// The desktop's keys and gamepad buttons for the game's touch controls. Each game action has
// bindings: keys by their SDL names ("Space", "Left Shift") and gamepad buttons as "pad:" and
// SDL's button name ("pad:a", "pad:dpdown", "pad:lefttrigger"). Defaults:
//
//   jump   Space, Up, W, pad:a                 a tap (jump, double jump, off a wall)
//   stomp  Down, S, pad:dpdown, pad:lefty+     a swipe down (the left stick pushed down)
//   stop   Left, A, Left Shift, Right Shift, pad:b, pad:lefttrigger   held = the stop button held
//   throw  X, J, Return, Keypad Enter, pad:x   the throw button
//   pause  P, pad:start                        the pause button
//   back   Escape, AC Back, Backspace, pad:back   the Back key
//
// Menus and dialogs (everywhere but a level being played): the arrows, the d-pad and the left
// stick move the focus, Return, Keypad Enter, Space and pad:a press the focused button; Back stays
// Back. Where nothing can take the focus the game's bindings apply (a key starts the intro).
//
// The stored settings may replace them: the string "controls" of the settings file holds
// "action=binding,binding;action=…", and each action named there gets exactly those bindings.
// Every command also goes to the observer (the replay recorder). The stop button follows the stop
// inputs held now, through dialogs and level changes.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "SimScript.h"
#include "SyntheticInput.h"
#include "ui/MenuFocus.h"

namespace kobrisk {

class DesktopControls {
public:
    enum class Action { JUMP, STOMP, STOP, THROW, PAUSE, BACK };

    DesktopControls();
    /// Replaces the bindings of the actions named in `text` ("jump=Space,pad:a;stop=Left");
    /// unknown actions and names are logged and skipped. Returns false when something was skipped.
    bool applyBindings(const std::string& text);
    /// The bindings of an action as the settings would write them.
    std::string describe(Action action) const;

    /// Handles a key or gamepad event meant for the game; true when it was bound (then the host
    /// must not pass it on).
    bool handle(const SDL_Event& event);
    /// Once per logic step, before it: finishes swipes and puts the stop finger down or up to
    /// match the stop inputs held now.
    void advanceFrame();
    /// Told of each command given to the game, at the moment it is given.
    void setObserver(std::function<void(const SimCommand&)> fn) { observer = std::move(fn); }
    /// Told of each menu button pressed by focus, with its centre in world points.
    void setPressObserver(std::function<void(const kb::Vec2&)> fn) { pressObserver = std::move(fn); }
    bool isStopHeld() const { return input.isStopHeld(); }
    /// Some key or button bound to stop is held now (with or without a level to hold).
    bool isStopKeyHeld() const { return !heldStop.empty(); }
    const SyntheticInput& getInput() const { return input; }
    kb::MenuFocus& getFocus() { return focus; }

private:
    /// A binding's key: a keycode, or a controller button / trigger / stick direction.
    struct Input {
        enum class Source { KEY, BUTTON, AXIS } source = Source::KEY;
        int code = 0;  // SDL_Keycode, SDL_GameControllerButton or SDL_GameControllerAxis
        int sign = 1;  // AXIS: which way the axis is pushed
        bool operator<(const Input& o) const {
            return std::tie(source, code, sign) < std::tie(o.source, o.code, o.sign);
        }
    };
    static bool parseInput(const std::string& name, Input& out);
    static std::string inputName(const Input& input);
    void perform(Action action, bool down, const Input& from);
    void followStop();
    /// Menu navigation for an input; true when it moved or pressed the focus.
    bool navigate(const Input& input, bool down);
    void notify(SimCommand::Kind kind, int frames = 4);

    std::map<Input, Action> bindings;
    /// Axis inputs past the threshold now (a stick or trigger acts once per push).
    std::map<Input, bool> axisDown;
    /// The stop inputs held now: the stop button follows them, so a key pressed while no level
    /// was running still holds the hero once one runs, and the finger lifts with the last one.
    std::set<Input> heldStop;
    SyntheticInput input;
    std::function<void(const SimCommand&)> observer;
    std::function<void(const kb::Vec2&)> pressObserver;
    kb::MenuFocus focus;
};

}  // namespace kobrisk
