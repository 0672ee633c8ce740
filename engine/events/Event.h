/*
 * Defines the events passed to listeners: a base with a type tag, a stop flag and the current
 * target, and one subclass each for touches, keys and named custom events. Each subclass
 * constructor sets its own tag, and EventDispatcher::dispatchEvent relies on it to cast the base
 * pointer back. The dispatcher sets the current target before it calls a listener and checks the
 * stop flag afterwards.
 */
#pragma once
// Events handed to listeners.

#include <string>
#include <vector>

#include "core/Ref.h"

namespace kb {

class Node;
class Touch;

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type eventType) : type(eventType) {}
    Type getType() const { return type; }
    /// Stops the event from reaching further listeners.
    void stopPropagation() { stopped = true; }
    bool isStopped() const { return stopped; }
    /// The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget; }
    void setCurrentTarget(Node* node) { currentTarget = node; }

private:
    Type type;
    // Nothing here lowers it again, so an event stays stopped once a listener has stopped it.
    bool stopped = false;
    // Not retained, and left at the last listener's node after a dispatch.
    Node* currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode eventCode) : Event(Type::TOUCH), code(eventCode) {}
    EventCode getEventCode() const { return code; }
    const std::vector<Touch*>& getTouches() const { return touches; }
    void setTouches(const std::vector<Touch*>& list) { touches = list; }

private:
    EventCode code;
    // Raw pointers: the dispatcher's own references keep the touches alive during a dispatch, so a
    // listener that stores one for later must retain it.
    std::vector<Touch*> touches;
};

class EventKeyboard : public Event {
public:
    /// Key codes. KEY_BACK is the phone's Back key (6); on the desktop Escape and Backspace send it.
    enum class KeyCode {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_BACK = 6,
        // Same value as KEY_BACK, so a switch cannot have a case for both; KEY_SHIFT and
        // KEY_LEFT_SHIFT share 13 in the same way.
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_RETURN = 11,
        KEY_ENTER = 12,
        KEY_SHIFT = 13,
        KEY_LEFT_SHIFT = 13,
        KEY_RIGHT_SHIFT = 14,
        KEY_CTRL = 15,
        KEY_ALT = 17,
        KEY_SPACE = 59,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        // The keys after this one count up from it, so KEY_F12 is 58, right below KEY_SPACE.
        KEY_F1 = 47,
        KEY_F2,
        KEY_F3,
        KEY_F4,
        KEY_F5,
        KEY_F6,
        KEY_F7,
        KEY_F8,
        KEY_F9,
        KEY_F10,
        KEY_F11,
        KEY_F12,
        KEY_0 = 76,
        KEY_1,
        KEY_2,
        KEY_3,
        KEY_4,
        KEY_5,
        KEY_6,
        KEY_7,
        KEY_8,
        KEY_9,
        // Letters are consecutive up to KEY_Z at 149, so code minus KEY_A is the letter's index:
        // KEY_C is 126, index 2.
        KEY_A = 124,
        KEY_B,
        KEY_C,
        KEY_D,
        KEY_E,
        KEY_F,
        KEY_G,
        KEY_H,
        KEY_I,
        KEY_J,
        KEY_K,
        KEY_L,
        KEY_M,
        KEY_N,
        KEY_O,
        KEY_P,
        KEY_Q,
        KEY_R,
        KEY_S,
        KEY_T,
        KEY_U,
        KEY_V,
        KEY_W,
        KEY_X,
        KEY_Y,
        KEY_Z,
    };
    EventKeyboard(KeyCode keyCode, bool down) : Event(Type::KEYBOARD), key(keyCode), pressed(down) {}
    KeyCode getKeyCode() const { return key; }
    bool isPressed() const { return pressed; }

private:
    KeyCode key;
    bool pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), name(eventName) {}
    const std::string& getEventName() const { return name; }
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }

private:
    std::string name;
    // Passed through untouched; the event neither owns nor frees it.
    void* userData = nullptr;
};

}  // namespace kb
