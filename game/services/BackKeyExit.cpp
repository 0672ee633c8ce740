/*
 * Listens for key releases on the owner's behalf and turns Back into either a toast or the end of
 * the game, depending on the time since the last toast. The listener holds a plain pointer to this
 * object, so the destructor detaches it through removeListener.
 */
#include "services/BackKeyExit.h"

#include "core/Clock.h"
#include "core/Director.h"
#include "core/Log.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "services/NativeBridge.h"

namespace kobrisk {

DoubleBackKeyExitUtil* DoubleBackKeyExitUtil::create(kb::Node* owner) {
    return kb::createAutoreleased<DoubleBackKeyExitUtil>(owner);
}

bool DoubleBackKeyExitUtil::init(kb::Node* owner) {
    if (!owner || !kb::Node::init()) return false;
    message = "Press Back again to exit";
    keyListener = kb::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](kb::EventKeyboard::KeyCode key, kb::Event*) {
        onKeyReleased(static_cast<int>(key));
    };
    kb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener.get(), owner);
    return true;
}

DoubleBackKeyExitUtil::~DoubleBackKeyExitUtil() {
    KB_LOGD("DoubleBackKeyExitUtil", "REMOVE LISTENER");
    // Called from a destructor, this runs the version of this class, never an override.
    removeListener();
}

void DoubleBackKeyExitUtil::removeListener() {
    if (!keyListener) return;
    // The listener calls back into this object: it must not outlive it in the dispatcher.
    keyListener->onKeyReleased = nullptr;
    if (keyListener->isRegistered())
        kb::Director::getInstance()->getEventDispatcher()->removeEventListener(keyListener.get());
    // Clearing the pointer makes a later call return at once, so removing by hand before
    // destruction does no harm.
    keyListener = nullptr;
}

void DoubleBackKeyExitUtil::onKeyReleased(int keyCode) {
    if (!enabled || keyCode != static_cast<int>(kb::EventKeyboard::KeyCode::KEY_BACK)) return;
    // Whole seconds, as the calendar time the toast is timed by.
    const time_t now = static_cast<time_t>(kb::Clock::get().now());
    // Fractions are dropped before comparing: presses at 100.1 and 102.9 count as 2 seconds apart
    // and quit, while 100.9 and 103.1 count as 3 and show a new toast, which restarts the wait.
    const double elapsed = difftime(now, lastBackPressTime);
    if (elapsed > 2.0) {
        lastBackPressTime = now;
        showToast(message);
    } else {
        kb::Director::getInstance()->end();
    }
}

}  // namespace kobrisk
