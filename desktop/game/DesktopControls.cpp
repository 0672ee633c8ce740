/*
 * Translates SDL key, button and axis events into the game's actions and into menu focus moves.
 * handle turns an event into an Input, offers it to navigate first and, if that declines, looks it
 * up in `bindings` and calls perform. perform drives the SyntheticInput and reports each command
 * through notify, except that stop inputs only change `heldStop`. followStop then brings the stop
 * finger into line with that set, both at once and on each advanceFrame, which the host must call
 * before each logic step.
 */
#include "DesktopControls.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "core/Log.h"
#include "dialogs/BaseDialog.h"
#include "scene/GameScene.h"

namespace kobrisk {

namespace {

constexpr const char* kTag = "controls";
/// A stick or trigger counts as pressed past half way (SDL axes run to 32767).
constexpr int kAxisThreshold = 16384;

// One row per action: the name used in the settings and its default bindings. The defaults use the
// settings' own syntax, so both go through split and parseInput.
struct ActionName {
    DesktopControls::Action action;
    const char* name;
    const char* defaults;
};

constexpr ActionName kActions[] = {
    {DesktopControls::Action::JUMP, "jump", "Space,Up,W,pad:a"},
    {DesktopControls::Action::STOMP, "stomp", "Down,S,pad:dpdown,pad:lefty+"},
    {DesktopControls::Action::STOP, "stop", "Left,A,Left Shift,Right Shift,pad:b,pad:lefttrigger"},
    {DesktopControls::Action::THROW, "throw", "X,J,Return,Keypad Enter,pad:x"},
    {DesktopControls::Action::PAUSE, "pause", "P,pad:start"},
    {DesktopControls::Action::BACK, "back", "Escape,AC Back,Backspace,pad:back"},
};

std::string trim(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

// Pieces are trimmed and blank ones dropped: "a, ,b" gives "a" and "b", and an empty text gives no
// pieces.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        if (!trim(part).empty()) parts.push_back(trim(part));
    return parts;
}

/// The top-most open dialog over the level, or null.
kb::Node* topDialog(GameScene* scene) {
    kb::Node* top = nullptr;
    // Each later match replaces the earlier one, so the last modal dialog in child order counts as
    // the top.
    for (kb::Node* child : scene->getChildren())
        if (auto* dialog = dynamic_cast<BaseDialog*>(child); dialog && dialog->isModal()) top = dialog;
    return top;
}

}  // namespace

DesktopControls::DesktopControls() {
    for (const ActionName& a : kActions)
        for (const std::string& name : split(a.defaults, ',')) {
            // A name SDL doesn't know is left out silently here, while applyBindings logs it.
            Input in;
            if (parseInput(name, in)) bindings[in] = a.action;
        }
}

bool DesktopControls::parseInput(const std::string& name, Input& out) {
    if (name.rfind("pad:", 0) == 0) {
        std::string pad = name.substr(4);
        // Buttons are tried before axes, with the text whole. "lefty+" is no button, so its sign
        // is cut off below and "lefty" is looked up as an axis with sign 1.
        SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(pad.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
            out = {Input::Source::BUTTON, button, 1};
            return true;
        }
        // An axis without a sign means the positive way, which is what a trigger such as
        // "pad:lefttrigger" needs.
        int sign = 1;
        if (!pad.empty() && (pad.back() == '+' || pad.back() == '-')) {
            sign = pad.back() == '-' ? -1 : 1;
            pad.pop_back();
        }
        SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(pad.c_str());
        if (axis == SDL_CONTROLLER_AXIS_INVALID) return false;
        out = {Input::Source::AXIS, axis, sign};
        return true;
    }
    SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) return false;
    out = {Input::Source::KEY, key, 1};
    return true;
}

// The reverse of parseInput. An axis is written with its sign even where the binding had none:
// "pad:lefttrigger" comes back as "pad:lefttrigger+", which parses to the same Input.
std::string DesktopControls::inputName(const Input& in) {
    switch (in.source) {
        case Input::Source::KEY: return SDL_GetKeyName(in.code);
        case Input::Source::BUTTON: {
            const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(in.code));
            return std::string("pad:") + (n ? n : "?");
        }
        case Input::Source::AXIS: {
            const char* n = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(in.code));
            return std::string("pad:") + (n ? n : "?") + (in.sign < 0 ? "-" : "+");
        }
    }
    return "?";
}

bool DesktopControls::applyBindings(const std::string& text) {
    bool clean = true;
    for (const std::string& entry : split(text, ';')) {
        // Without a '=', substr takes the whole entry as the action name. A bare "jump" would then
        // match an action, so `eq` is tested as well before `eq + 1` is used.
        const size_t eq = entry.find('=');
        const std::string actionName = trim(entry.substr(0, eq));
        const ActionName* found = nullptr;
        for (const ActionName& a : kActions)
            if (actionName == a.name) found = &a;
        if (!found || eq == std::string::npos) {
            KB_LOGW(kTag, "controls: \"%s\" is not action=bindings (actions: jump, stomp, stop, throw, pause, back)",
                    entry.c_str());
            clean = false;
            continue;
        }
        // The new inputs are collected before the old bindings go. If none of the names can be
        // read, the action keeps what it had.
        std::vector<Input> inputs;
        for (const std::string& name : split(entry.substr(eq + 1), ',')) {
            Input in;
            if (parseInput(name, in)) inputs.push_back(in);
            else {
                KB_LOGW(kTag, "controls: no key or button \"%s\" for %s", name.c_str(), found->name);
                clean = false;
            }
        }
        if (inputs.empty()) continue;  // an action is never left without a binding
        // erase returns the next iterator, so the loop must not advance again after it.
        for (auto it = bindings.begin(); it != bindings.end();)
            it = it->second == found->action ? bindings.erase(it) : std::next(it);
        // The map holds one action per input, so an input bound to another action until now moves
        // to this one.
        for (const Input& in : inputs) bindings[in] = found->action;
    }
    return clean;
}

// The inputs come in the map's order, by source, code and sign: keys first, then buttons, then
// axes. This need not be the order in which the settings listed them.
std::string DesktopControls::describe(Action action) const {
    std::string text;
    for (const auto& [in, a] : bindings)
        if (a == action) text += (text.empty() ? "" : ",") + inputName(in);
    return text;
}

void DesktopControls::notify(SimCommand::Kind kind, int frames) {
    if (!observer) return;
    SimCommand c;
    c.kind = kind;
    c.frames = frames;
    observer(c);
}

// followStop runs on each step, not just on events: a stop key pressed between levels sends no
// further event when the next level starts, yet must hold the hero there.
void DesktopControls::advanceFrame() {
    input.advanceFrame();
    followStop();
}

// Acts only when the held inputs and the stop finger disagree, so the observer gets one STOP_PRESS
// and one STOP_RELEASE per hold. With Left and A both down, letting go of A leaves Left in
// `heldStop` and the finger stays down. The release needs no level, so a finger can also lift
// after its scene has gone.
void DesktopControls::followStop() {
    GameScene* scene = GameScene::getRunningGameScene();
    // Without a level there is no button to hold; the inputs are kept and tried again next step.
    if (!heldStop.empty() && !input.isStopHeld() && scene) {
        input.stopPress(scene);
        notify(SimCommand::Kind::STOP_PRESS);
    } else if (heldStop.empty() && input.isStopHeld()) {
        input.stopRelease(scene);
        notify(SimCommand::Kind::STOP_RELEASE);
    }
}

void DesktopControls::perform(Action action, bool down, const Input& from) {
    GameScene* scene = GameScene::getRunningGameScene();
    switch (action) {
        case Action::JUMP:
            if (!down) return;
            // A tap is complete on the press, so the key's release does nothing.
            input.tap();
            notify(SimCommand::Kind::TAP);
            return;
        case Action::STOMP:
            if (!down) return;
            // The observer must be told the same length as the swipe made here, 4 frames, or a
            // replay would differ from the play.
            input.swipeDown(4);
            notify(SimCommand::Kind::SWIPE_DOWN, 4);
            return;
        case Action::STOP:
            // Kept by input rather than by count, so the same key going down twice still needs
            // only one release.
            if (down) heldStop.insert(from);
            else heldStop.erase(from);
            followStop();
            return;
        case Action::THROW:
            // A second throw key pressed while the first is held does nothing, and the release of
            // either one lifts the finger. The release isn't reported: THROW stands for the whole
            // press.
            if (down && !input.isThrowHeld() && scene) {
                input.throwPress(scene);
                notify(SimCommand::Kind::THROW);
            } else if (!down) {
                input.throwRelease(scene);
            }
            return;
        case Action::PAUSE:
            // Reported only if the pause was accepted, so a press that had no effect isn't
            // recorded.
            if (down && input.pause(scene)) notify(SimCommand::Kind::PAUSE);
            return;
        case Action::BACK:
            // The game acts on the Back key's release, as on the phone.
            if (down) return;
            input.back();
            notify(SimCommand::Kind::BACK);
            return;
    }
}

// Sorts the input into a move, a press or neither, then applies it to the menu or the level's top
// dialog. A false result lets handle go on to the bindings, so the tests that return early decide
// which inputs the game still gets.
bool DesktopControls::navigate(const Input& in, bool down) {
    // In a level being played (or waiting for its first touch) every input is the game's.
    GameScene* scene = GameScene::getRunningGameScene();
    if (scene && !scene->getIsPopUpShown()) return false;
    using S = Input::Source;
    using D = kb::MenuFocus::Direction;
    enum { NONE, MOVE, PRESS } what = NONE;
    D way = D::UP;
    if (in.source == S::KEY) {
        switch (in.code) {
            case SDLK_UP: what = MOVE, way = D::UP; break;
            case SDLK_DOWN: what = MOVE, way = D::DOWN; break;
            case SDLK_LEFT: what = MOVE, way = D::LEFT; break;
            case SDLK_RIGHT: what = MOVE, way = D::RIGHT; break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
            case SDLK_SPACE: what = PRESS; break;
            default: break;
        }
    } else if (in.source == S::BUTTON) {
        switch (in.code) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: what = MOVE, way = D::UP; break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: what = MOVE, way = D::DOWN; break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: what = MOVE, way = D::LEFT; break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: what = MOVE, way = D::RIGHT; break;
            case SDL_CONTROLLER_BUTTON_A: what = PRESS; break;
            default: break;
        }
    } else if (in.code == SDL_CONTROLLER_AXIS_LEFTX || in.code == SDL_CONTROLLER_AXIS_LEFTY) {
        what = MOVE;
        // SDL's vertical stick axis grows downwards, so a positive sign on LEFTY means down.
        way =
            in.code == SDL_CONTROLLER_AXIS_LEFTX ? (in.sign > 0 ? D::RIGHT : D::LEFT) : (in.sign > 0 ? D::DOWN : D::UP);
    }
    // Releases go on to the bindings: a stop key let go over a dialog must still lift the stop.
    if (what == NONE || !down) return false;
    // Over a level only its top dialog has the focus; one without buttons (the tutorial's
    // picture) closes on a touch anywhere, which a press stands for.
    kb::Node* root = scene ? topDialog(scene) : nullptr;
    if (scene && (!root || kb::MenuFocus::focusableItems(root).empty())) {
        // Moves are swallowed here. Passed on, the Down key would reach its stomp binding while a
        // dialog covers the level.
        if (what != PRESS) return true;
        input.tap();
        notify(SimCommand::Kind::TAP);
        return true;
    }
    // Only reached with nothing to focus when no level runs, as the case with a level has returned
    // above.
    if (kb::MenuFocus::focusableItems(root).empty()) return false;
    if (what == MOVE) return focus.move(way, root);
    kb::MenuItem* item = focus.getFocusedItem(root);
    if (!item) return focus.move(D::UP, root);  // the first press shows where the focus is
    const kb::Size size = item->getContentSize();
    const kb::Vec2 centre = item->convertToWorldSpace(kb::Vec2(size.width * 0.5f, size.height * 0.5f));
    // Told before focus.press acts, while the button is still where its centre was measured.
    if (pressObserver) pressObserver(centre);
    return focus.press(root);
}

bool DesktopControls::handle(const SDL_Event& e) {
    Input in;
    bool down = false;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL sends further KEYDOWN events while a key is held. They skip navigate and
            // perform, so holding Space jumps once, but a bound key is still reported as used.
            if (e.key.repeat) {
                in = {Input::Source::KEY, e.key.keysym.sym, 1};
                return bindings.count(in) > 0;  // a held key repeats nothing
            }
            in = {Input::Source::KEY, e.key.keysym.sym, 1};
            down = e.type == SDL_KEYDOWN;
            if (navigate(in, down)) return true;
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            in = {Input::Source::BUTTON, e.cbutton.button, 1};
            down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (navigate(in, down)) return true;
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Either direction of the axis may be bound; each acts when it crosses the threshold.
            bool used = false;
            for (int sign : {1, -1}) {
                Input axis{Input::Source::AXIS, e.caxis.axis, sign};
                // Multiplying by the sign makes one test serve both ways: a value of -20000 gives
                // 20000 for sign -1, which is pushed, and -20000 for sign 1, which is not.
                const bool pushed = e.caxis.value * sign >= kAxisThreshold;
                // The first look at an axis inserts false, so a stick at rest causes no action.
                bool& was = axisDown[axis];
                // No crossing, so nothing to do. A bound axis still counts as used, which keeps
                // its small movements from being passed on by the host.
                if (pushed == was) {
                    used = used || bindings.count(axis) > 0;
                    continue;
                }
                // Stored before navigate and perform, so each push acts once however many motion
                // events follow. A jump from 20000 to -20000 in one event first releases sign 1,
                // then pushes sign -1.
                was = pushed;
                // navigate declines releases, so letting the stick go always gets to its binding,
                // even when a menu took the push.
                if (navigate(axis, pushed)) {
                    used = true;
                    continue;
                }
                auto it = bindings.find(axis);
                if (it == bindings.end()) continue;
                used = true;
                perform(it->second, pushed, axis);
            }
            return used;
        }
        default: return false;
    }
    auto it = bindings.find(in);
    if (it == bindings.end()) return false;
    perform(it->second, down, in);
    return true;
}

}  // namespace kobrisk
