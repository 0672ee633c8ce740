#pragma once
// A finger (or the mouse) on the screen, in design points (y up).

#include "core/Math.h"
#include "core/Ref.h"

namespace kb {

class Touch : public Ref {
public:
    Touch() = default;
    int getID() const { return _id; }
    Vec2 getLocation() const { return _point; }
    Vec2 getPreviousLocation() const { return _previousPoint; }
    Vec2 getStartLocation() const { return _startPoint; }
    Vec2 getDelta() const { return _point - _previousPoint; }
    /// Sets the touch's identity and position; the first call also fixes its start point.
    void setTouchInfo(int id, const Vec2& point) {
        _id = id;
        _previousPoint = _started ? _point : point;
        _point = point;
        if (!_started) {
            _startPoint = point;
            _started = true;
        }
    }

private:
    int _id = 0;
    bool _started = false;
    Vec2 _point, _previousPoint, _startPoint;
};

}  // namespace kb
