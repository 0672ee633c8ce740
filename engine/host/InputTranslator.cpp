/*
 * Feeds SDL mouse, finger and key events to the event dispatcher as touches and key codes.
 * handle() sorts events by type, converts positions to design points, updates its record of what
 * is down, tells the observer and only then calls the dispatcher. That record decides what later
 * events mean: a move or release counts only if its press was recorded. cancelAll() empties the
 * record, so the rest of an interrupted gesture is ignored until a new press.
 */
#include "host/InputTranslator.h"

#include "core/Director.h"
#include "events/EventDispatcher.h"

namespace kb {

namespace {
using KeyCode = EventKeyboard::KeyCode;
constexpr int kMouseTouchId = 0;
}  // namespace

// Letters, digits and F1 to F12 are mapped by their distance from the first key of the range, so
// SDLK_c becomes KEY_A + 2. This needs each of those ranges in EventKeyboard::KeyCode to stay
// consecutive and in the same order as SDL's.
KeyCode InputTranslator::keyCodeFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::KEY_F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
        case SDLK_BACKSPACE: return KeyCode::KEY_BACK;
        case SDLK_PAUSE: return KeyCode::KEY_PAUSE;
        case SDLK_SCROLLLOCK: return KeyCode::KEY_SCROLL_LOCK;
        case SDLK_PRINTSCREEN: return KeyCode::KEY_PRINT;
        case SDLK_SYSREQ: return KeyCode::KEY_SYSREQ;
        case SDLK_TAB: return KeyCode::KEY_TAB;
        case SDLK_RETURN: return KeyCode::KEY_RETURN;
        case SDLK_KP_ENTER: return KeyCode::KEY_ENTER;
        case SDLK_LSHIFT: return KeyCode::KEY_LEFT_SHIFT;
        case SDLK_RSHIFT: return KeyCode::KEY_RIGHT_SHIFT;
        // Both Ctrl keys share one code, as do both Alt keys, so releasing one reports a release
        // even while its twin is still held. The Shift keys stay distinct.
        case SDLK_LCTRL:
        case SDLK_RCTRL: return KeyCode::KEY_CTRL;
        case SDLK_LALT:
        case SDLK_RALT: return KeyCode::KEY_ALT;
        case SDLK_SPACE: return KeyCode::KEY_SPACE;
        case SDLK_LEFT: return KeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT: return KeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP: return KeyCode::KEY_UP_ARROW;
        case SDLK_DOWN: return KeyCode::KEY_DOWN_ARROW;
        default: return KeyCode::KEY_NONE;
    }
}

// Scales window coordinates to frame pixels first: with a window 1280 wide and a frame 2560 wide,
// x = 100 becomes 200. Until a window size is set the scale is 1, which also avoids dividing by
// zero.
Vec2 InputTranslator::mouseToDesign(int x, int y) const {
    const Size& frame = Director::getInstance()->getFrameSize();
    float sx = windowWidth > 0 ? frame.width / windowWidth : 1.0f;
    float sy = windowHeight > 0 ? frame.height / windowHeight : 1.0f;
    return Director::getInstance()->convertToGL(Vec2(x * sx, y * sy));
}

Vec2 InputTranslator::fingerToDesign(float x, float y) const {
    const Size& frame = Director::getInstance()->getFrameSize();
    return Director::getInstance()->convertToGL(Vec2(x * frame.width, y * frame.height));
}

// Returns the id the finger already has. For an unknown finger it assigns one if `create` is set,
// and otherwise returns -1 so that the caller drops the event.
int InputTranslator::idForFinger(SDL_FingerID finger, bool create) {
    if (auto it = fingers.find(finger); it != fingers.end()) return it->second;
    if (!create) return -1;
    // The smallest id from 1 not in use, so ids stay small like a phone's.
    int id = 1;
    // With ids 1 and 2 down and 1 lifted, the next finger gets 1 again while 2 keeps its id. The
    // search ends at the latest one past the number of fingers held.
    for (;; ++id) {
        bool taken = false;
        for (const auto& [f, used] : fingers) taken = taken || used == id;
        if (!taken) break;
    }
    fingers[finger] = id;
    return id;
}

bool InputTranslator::handle(const SDL_Event& e, EventDispatcher& dispatcher) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send mouse events; the finger events already cover them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown) return true;
            mouseDown = true;
            mousePoint = mouseToDesign(e.button.x, e.button.y);
            observe(TouchPhase::BEGAN, kMouseTouchId, mousePoint);
            dispatcher.touchesBegan({{kMouseTouchId, mousePoint}});
            return true;
        case SDL_MOUSEMOTION:
            // Motion without a recorded press is hovering, not a touch, and is consumed without
            // being sent.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) return true;
            mousePoint = mouseToDesign(e.motion.x, e.motion.y);
            observe(TouchPhase::MOVED, kMouseTouchId, mousePoint);
            dispatcher.touchesMoved({{kMouseTouchId, mousePoint}});
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release that follows cancelAll() finds mouseDown false and stops here, so a touch
            // is not ended after it was cancelled.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) return true;
            mouseDown = false;
            mousePoint = mouseToDesign(e.button.x, e.button.y);
            observe(TouchPhase::ENDED, kMouseTouchId, mousePoint);
            dispatcher.touchesEnded({{kMouseTouchId, mousePoint}});
            return true;
        case SDL_FINGERDOWN: {
            int id = idForFinger(e.tfinger.fingerId, true);
            Vec2 p = fingerToDesign(e.tfinger.x, e.tfinger.y);
            fingerPoints[e.tfinger.fingerId] = p;
            observe(TouchPhase::BEGAN, id, p);
            dispatcher.touchesBegan({{id, p}});
            return true;
        }
        case SDL_FINGERMOTION: {
            int id = idForFinger(e.tfinger.fingerId, false);
            // The finger was never recorded or was cancelled while still on the glass.
            if (id < 0) return true;
            Vec2 p = fingerToDesign(e.tfinger.x, e.tfinger.y);
            fingerPoints[e.tfinger.fingerId] = p;
            observe(TouchPhase::MOVED, id, p);
            dispatcher.touchesMoved({{id, p}});
            return true;
        }
        case SDL_FINGERUP: {
            int id = idForFinger(e.tfinger.fingerId, false);
            if (id < 0) return true;
            Vec2 p = fingerToDesign(e.tfinger.x, e.tfinger.y);
            // The id was looked up before this erase, which frees it for the next finger.
            fingers.erase(e.tfinger.fingerId);
            fingerPoints.erase(e.tfinger.fingerId);
            observe(TouchPhase::ENDED, id, p);
            dispatcher.touchesEnded({{id, p}});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so a held key gives one press and one release.
            if (e.key.repeat) return true;
            KeyCode code = keyCodeFor(e.key.keysym.sym);
            if (code == KeyCode::KEY_NONE) return true;
            if (e.type == SDL_KEYDOWN) dispatcher.keyPressed(code);
            else dispatcher.keyReleased(code);
            return true;
        }
        default: return false;
    }
}

// Copies the touches and clears the record before telling anyone, so a handler that asks for the
// active touch count already sees 0. The observer hears of each touch separately, the dispatcher
// gets them all in one call, or no call when nothing was down.
void InputTranslator::cancelAll(EventDispatcher& dispatcher) {
    std::vector<std::pair<int, Vec2>> touches;
    if (mouseDown) touches.push_back({kMouseTouchId, mousePoint});
    for (const auto& [finger, id] : fingers) touches.push_back({id, fingerPoints[finger]});
    mouseDown = false;
    fingers.clear();
    fingerPoints.clear();
    for (const auto& [id, point] : touches) observe(TouchPhase::CANCELLED, id, point);
    if (!touches.empty()) dispatcher.touchesCancelled(touches);
}

}  // namespace kb
