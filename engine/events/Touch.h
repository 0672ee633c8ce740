#pragma once
// A finger (or the mouse) on the screen, in design points (y up).

#include "core/Math.h"
#include "core/Ref.h"

namespace kb {

class Touch : public Ref {
public:
    Touch() = default;
    int getID() const { return id; }
    Vec2 getLocation() const { return point; }
    Vec2 getPreviousLocation() const { return previousPoint; }
    Vec2 getStartLocation() const { return startPoint; }
    Vec2 getDelta() const { return point - previousPoint; }
    /// Sets the touch's identity and position; the first call also fixes its start point.
    void setTouchInfo(int touchId, const Vec2& location) {
        id = touchId;
        previousPoint = started ? point : location;
        point = location;
        if (!started) {
            startPoint = location;
            started = true;
        }
    }

private:
    int id = 0;
    bool started = false;
    Vec2 point, previousPoint, startPoint;
};

}  // namespace kb
