#pragma once
// Turns SDL input events into the engine's touches and keys: the left mouse button is touch 0,
// each SDL finger gets a touch id of its own from 1 up (kept apart while several are down), and
// keys become EventKeyboard codes (Escape, Backspace and the Android Back key send KEY_BACK).
// Positions become design points through the director.

#include <SDL.h>

#include <functional>
#include <map>

#include "core/Math.h"
#include "events/Event.h"

namespace kb {

class EventDispatcher;

class InputTranslator {
public:
    enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };
    /// Told of every touch just before it goes to the dispatcher (id and design point).
    using TouchObserver = std::function<void(TouchPhase phase, int id, const Vec2& point)>;
    void setTouchObserver(TouchObserver value) { observer = std::move(value); }

    /// `windowWidth/Height` are the window's size in screen coordinates, used to scale mouse
    /// positions to the director's frame pixels (they differ on high-density screens).
    void setWindowSize(int width, int height) { windowWidth = width, windowHeight = height; }
    /// Handles an event; false when it is not input this translator knows.
    bool handle(const SDL_Event& event, EventDispatcher& dispatcher);
    /// Ends every touch still down as cancelled (focus lost, window closed).
    void cancelAll(EventDispatcher& dispatcher);
    size_t getActiveTouchCount() const { return fingers.size() + (mouseDown ? 1 : 0); }

    static EventKeyboard::KeyCode keyCodeFor(SDL_Keycode key);

private:
    Vec2 mouseToDesign(int x, int y) const;
    Vec2 fingerToDesign(float x, float y) const;
    int idForFinger(SDL_FingerID finger, bool create);
    void observe(TouchPhase phase, int id, const Vec2& point) const {
        if (observer) observer(phase, id, point);
    }

    int windowWidth = 0, windowHeight = 0;
    bool mouseDown = false;
    Vec2 mousePoint;
    std::map<SDL_FingerID, int> fingers;
    std::map<SDL_FingerID, Vec2> fingerPoints;
    TouchObserver observer;
};

}  // namespace kb
