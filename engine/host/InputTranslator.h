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
    void setTouchObserver(TouchObserver observer) { _observer = std::move(observer); }

    /// `windowWidth/Height` are the window's size in screen coordinates, used to scale mouse
    /// positions to the director's frame pixels (they differ on high-density screens).
    void setWindowSize(int width, int height) { _windowWidth = width, _windowHeight = height; }
    /// Handles an event; false when it is not input this translator knows.
    bool handle(const SDL_Event& event, EventDispatcher& dispatcher);
    /// Ends every touch still down as cancelled (focus lost, window closed).
    void cancelAll(EventDispatcher& dispatcher);
    size_t getActiveTouchCount() const { return _fingers.size() + (_mouseDown ? 1 : 0); }

    static EventKeyboard::KeyCode keyCodeFor(SDL_Keycode key);

private:
    Vec2 mouseToDesign(int x, int y) const;
    Vec2 fingerToDesign(float x, float y) const;
    int idForFinger(SDL_FingerID finger, bool create);
    void observe(TouchPhase phase, int id, const Vec2& point) const {
        if (_observer) _observer(phase, id, point);
    }

    int _windowWidth = 0, _windowHeight = 0;
    bool _mouseDown = false;
    Vec2 _mousePoint;
    std::map<SDL_FingerID, int> _fingers;
    std::map<SDL_FingerID, Vec2> _fingerPoints;
    TouchObserver _observer;
};

}  // namespace kb
