/*
 * Samples keyed timelines at a given time and writes the result into a skeleton. For each
 * timeline, apply finds the key at or before the time, takes the eased fraction toward the next
 * key, blends the two values and combines them with the setup pose where the values are relative.
 * Bezier easing has to invert x(t) first, so prepare tabulates that inverse and
 * TimelineCurve::apply refines it with a few Newton steps. Attachments and draw order jump from
 * key to key without blending.
 */
#include "skeleton/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace kb {

namespace {

// One coordinate of a cubic Bezier whose end points are fixed at 0 and 1, which is why the first
// term is missing and the last has no factor. With p1 = 0, p2 = 1 and t = 0.5 it gives 0.375 +
// 0.125 = 0.5.
float bezier(float t, float p1, float p2) {
    float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// Shortest way round: the difference of two angles brought into [-180, 180).
float wrapDegrees(float delta) { return delta - 360.f * std::floor((delta + 180.f) / 360.f); }

Color4F lerp(const Color4F& a, const Color4F& b, float f) {
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

}  // namespace

namespace {

// Derivative of bezier() with respect to t, used as the Newton slope.
float bezierSlope(float t, float p1, float p2) {
    float u = 1 - t;
    return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
}

// The t in [lo, hi] where x(t) reaches `fraction`: x is monotonic there for control x in [0, 1].
float solveBezierX(float fraction, float x1, float x2, float lo, float hi, int iterations) {
    float t = (lo + hi) * 0.5f;
    for (int i = 0; i < iterations; ++i) {
        t = (lo + hi) * 0.5f;
        // x rises with t, so a value that is too small means the root lies in the upper half.
        if (bezier(t, x1, x2) < fraction) lo = t;
        else hi = t;
    }
    return (lo + hi) * 0.5f;
}

}  // namespace

void TimelineCurve::prepare() {
    // Cleared first, so a curve that is no longer a bezier, or is being prepared again, never
    // counts a stale table as valid.
    prepared = false;
    if (type != BEZIER) return;
    // Only x is clamped: it keeps x(t) monotonic, so each fraction has a solution to bracket. The
    // y controls stay free, so the eased value may overshoot 0..1.
    float x1 = clampf(cx1, 0.f, 1.f), x2 = clampf(cx2, 0.f, 1.f);
    tAtFraction[0] = 0;
    tAtFraction[kSamples] = 1;
    for (int i = 1; i < kSamples; ++i)
        tAtFraction[i] = solveBezierX(static_cast<float>(i) / kSamples, x1, x2, 0, 1, 24);
    prepared = true;
}

float TimelineCurve::apply(float fraction) const {
    switch (type) {
        case LINEAR: return fraction;
        // Zero progress holds the value of the current key until the next key is reached.
        case STEPPED: return 0;
        case BEZIER: break;
    }
    if (fraction <= 0) return 0;
    if (fraction >= 1) return 1;
    float x1 = clampf(cx1, 0.f, 1.f), x2 = clampf(cx2, 0.f, 1.f);
    // Without a table, 24 halvings narrow t to about 6e-8 of the full range.
    if (!prepared) return bezier(solveBezierX(fraction, x1, x2, 0, 1, 24), cy1, cy2);
    // The table brackets the root; Newton steps inside the bracket reach it in two or three
    // steps, and a step that would leave the bracket halves it instead (where x(t) is flat).
    int i = std::min(static_cast<int>(fraction * kSamples), kSamples - 1);
    // The table cell gives the bracket, and linear interpolation inside it the first guess. For
    // fraction 0.3, 0.3 * 16 = 4.8, so i = 4, f0 = 0.25 and t starts 0.8 of the way from lo to hi.
    float lo = tAtFraction[i], hi = tAtFraction[i + 1];
    float f0 = static_cast<float>(i) / kSamples;
    float t = lo + (hi - lo) * (fraction - f0) * kSamples;
    for (int k = 0; k < 24; ++k) {
        float error = bezier(t, x1, x2) - fraction;
        if (error == 0) break;
        // The sign of the error tells which side of t the root is on, so the bracket shrinks with
        // every step.
        if (error < 0) lo = t;
        else hi = t;
        float slope = bezierSlope(t, x1, x2);
        // A zero slope cannot be divided by; lo - 1 lies outside the bracket on purpose and forces
        // the halving below.
        float next = slope > 0 ? t - error / slope : lo - 1;
        if (!(next > lo && next < hi)) next = (lo + hi) * 0.5f;
        bool settled = std::fabs(next - t) < 1e-7f;
        t = next;
        if (settled) break;
    }
    return bezier(t, cy1, cy2);
}

int TimelineKeys::keyBefore(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

// Needs a key i + 1, so callers check for the last key first. Two keys at the same time would
// divide by zero and count as fully passed instead.
float TimelineKeys::fraction(int i, float time) const {
    float span = times[i + 1] - times[i];
    float f = span > 0 ? clampf((time - times[i]) / span, 0.f, 1.f) : 1.f;
    return curves[i].apply(f);
}

void AnimationClip::apply(Skeleton& skeleton, float time) const {
    std::vector<Bone>& bones = skeleton.getBones();
    for (const BoneTimeline& tl : boneTimelines) {
        int i = tl.keys.keyBefore(time);
        if (i < 0) continue;  // before the first key the setup pose shows
        Bone& bone = bones[tl.bone];
        const BoneData& setup = bone.getData();
        Vec2 v = tl.values[i];
        // From the last key on there is nothing to blend toward, so its value is held.
        bool last = i + 1 >= static_cast<int>(tl.values.size());
        if (!last) {
            float f = tl.keys.fraction(i, time);
            const Vec2& next = tl.values[i + 1];
            // Blends along the shorter arc. From 170 to -170 the raw difference is -340, which
            // wraps to 20, so halfway is 180 and not 0.
            if (tl.kind == BoneTimeline::ROTATE) v.x += wrapDegrees(next.x - v.x) * f;
            else v = v + (next - v) * f;
        }
        switch (tl.kind) {
            // Built from the setup value, not from the current one, so when several clips key the
            // same property the last one applied wins instead of adding up.
            case BoneTimeline::ROTATE: bone.rotation = setup.rotation + v.x; break;
            case BoneTimeline::TRANSLATE:
                bone.x = setup.x + v.x;
                bone.y = setup.y + v.y;
                break;
            case BoneTimeline::SCALE:
                bone.scaleX = setup.scaleX * v.x;
                bone.scaleY = setup.scaleY * v.y;
                break;
        }
    }
    std::vector<Slot>& slots = skeleton.getSlots();
    for (const SlotColorTimeline& tl : colorTimelines) {
        int i = tl.keys.keyBefore(time);
        if (i < 0) continue;
        bool last = i + 1 >= static_cast<int>(tl.colors.size());
        // Keyed colours replace the slot's colour outright; the setup colour plays no part.
        slots[tl.slot].color = last ? tl.colors[i] : lerp(tl.colors[i], tl.colors[i + 1], tl.keys.fraction(i, time));
    }
    for (const AttachmentTimeline& tl : attachmentTimelines) {
        auto it = std::upper_bound(tl.times.begin(), tl.times.end(), time);
        int i = static_cast<int>(it - tl.times.begin()) - 1;
        if (i < 0) continue;
        // Skips the call when the slot already has this name, since the same key stays in force
        // over many frames.
        if (slots[tl.slot].attachmentName != tl.names[i]) skeleton.setAttachment(tl.slot, tl.names[i]);
    }
    if (!drawOrder.times.empty()) {
        auto it = std::upper_bound(drawOrder.times.begin(), drawOrder.times.end(), time);
        int i = static_cast<int>(it - drawOrder.times.begin()) - 1;
        if (i >= 0) {
            std::vector<int>& order = skeleton.getDrawOrder();
            const std::vector<int>& keyed = drawOrder.orders[i];
            if (keyed.empty()) {
                // Restores the setup order, in which position s draws slot s.
                for (size_t s = 0; s < order.size(); ++s) order[s] = static_cast<int>(s);
            } else {
                order = keyed;
            }
        }
    }
}

}  // namespace kb
