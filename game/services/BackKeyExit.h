#pragma once
// The main menu's Back key: the first press shows a toast, a second press within 2 seconds
// (whole seconds of the clock) quits the game. An invisible node the menu adds as a child.

#include <ctime>
#include <string>

#include "core/Node.h"

namespace kb {
class EventListenerKeyboard;
}

namespace kobrisk {

class DoubleBackKeyExitUtil : public kb::Node {
public:
    /// A new autoreleased handler listening for keys on behalf of `owner` (its scene-graph
    /// priority: the listener pauses and goes with the owner). Null without an owner.
    static DoubleBackKeyExitUtil* create(kb::Node* owner);
    using kb::Node::init;  // the base's overloads stay callable beside this one
    virtual bool init(kb::Node* owner);
    ~DoubleBackKeyExitUtil() override;

    /// Unregisters the keyboard listener (harmless when already gone).
    virtual void removeListener();
    /// The handler reacts to Back only while enabled (off at creation).
    virtual void setEnabled(bool value) { enabled = value; }
    virtual bool getEnabled() const { return enabled; }
    /// The toast text ("Press Back again to exit" by default).
    virtual void setMessage(const std::string& text) { message = text; }
    const std::string& getMessage() const { return message; }
    /// Calendar second of the last toast (0 before the first).
    time_t getLastBackPressTime() const { return lastBackPressTime; }

    /// What the key-release listener runs.
    void onKeyReleased(int keyCode);

private:
    time_t lastBackPressTime = 0;
    kb::RefPtr<kb::EventListenerKeyboard> keyListener;
    bool enabled = false;
    std::string message;
};

}  // namespace kobrisk
