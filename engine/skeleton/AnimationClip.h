#pragma once
// Keyed animations: bone rotate/translate/scale, slot attachment/colour and draw-order
// timelines, with linear, stepped or bezier curves between keys.
//
// Timeline values are relative to the setup pose the way the file stores them: rotation adds to
// the setup rotation, translation adds to the setup position, scale multiplies the setup scale.
// Applying writes over the skeleton's current pose, so the caller starts from the setup pose.

#include <array>
#include <string>
#include <vector>

#include "core/Math.h"

namespace kb {

class Skeleton;

/// How a key moves toward the next one.
struct TimelineCurve {
    enum Type { LINEAR, STEPPED, BEZIER };
    Type type = LINEAR;
    /// Bezier control points in unit time/value space; the curve runs from (0,0) to (1,1).
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    /// Fills the lookup table apply() starts from; call it after setting the control points
    /// (the JSON reader does). Without it apply() searches the whole curve each time.
    void prepare();
    /// The eased fraction for a linear fraction 0..1 of the way between two keys.
    float apply(float fraction) const;

    /// Curve parameter t at evenly spaced time fractions 0, 1/kSamples .. 1 (after prepare()).
    static constexpr int kSamples = 16;
    std::array<float, kSamples + 1> tAtFraction{};
    bool prepared = false;
};

/// Key times (seconds, ascending) with a curve per key toward the next.
struct TimelineKeys {
    std::vector<float> times;
    std::vector<TimelineCurve> curves;
    /// Index of the last key at or before `time`, or -1 before the first key.
    int keyBefore(float time) const;
    /// Eased fraction between key i and i + 1 at `time`.
    float fraction(int i, float time) const;
};

struct BoneTimeline {
    enum Kind { ROTATE, TRANSLATE, SCALE };
    Kind kind = ROTATE;
    int bone = 0;
    TimelineKeys keys;
    std::vector<Vec2> values;  ///< rotate: (degrees, unused); translate: points; scale: factors
};

struct SlotColorTimeline {
    int slot = 0;
    TimelineKeys keys;
    std::vector<Color4F> colors;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;  ///< empty: no attachment
};

struct DrawOrderTimeline {
    std::vector<float> times;
    /// Per key: the slot index drawn at each position; empty means the setup order.
    std::vector<std::vector<int>> orders;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string clipName) : name(std::move(clipName)) {}
    const std::string& getName() const { return name; }
    /// Seconds: the time of the last key of any timeline.
    float getDuration() const { return duration; }
    void setDuration(float seconds) { duration = seconds; }

    /// Poses the skeleton at `time` seconds (0..duration; the caller wraps loops).
    void apply(Skeleton& skeleton, float time) const;

    std::vector<BoneTimeline> boneTimelines;
    std::vector<SlotColorTimeline> colorTimelines;
    std::vector<AttachmentTimeline> attachmentTimelines;
    DrawOrderTimeline drawOrder;

private:
    std::string name;
    float duration = 0;
};

}  // namespace kb
