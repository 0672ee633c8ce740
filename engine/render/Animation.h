#pragma once
// Frame-by-frame animation: a list of sprite frames shown one after another, and the action that
// plays it on a sprite.

#include <string>
#include <vector>

#include "actions/ActionInterval.h"
#include "core/Ref.h"
#include "render/SpriteFrame.h"

namespace kb {

class Sprite;

class Animation : public Ref {
public:
    /// delayPerUnit: seconds each frame shows; loops: times the whole list plays (1 = once).
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned loops = 1);
    /// Frames looked up by name in the frame cache; missing names are logged and left out.
    static Animation* createWithSpriteFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                                 unsigned loops = 1);
    void addSpriteFrame(SpriteFrame* frame) {
        if (frame) frames.emplace_back(frame);
    }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames; }
    float getDelayPerUnit() const { return delayPerUnit; }
    void setDelayPerUnit(float seconds) { delayPerUnit = seconds; }
    unsigned getLoops() const { return loops; }
    void setLoops(unsigned value) { loops = value; }
    /// Put back the frame the sprite had before, when the animation stops.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame; }
    /// Seconds of one pass through the frames.
    float getDuration() const { return delayPerUnit * static_cast<float>(frames.size()); }

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames;
    float delayPerUnit = 0;
    unsigned loops = 1;
    bool restoreOriginalFrame = false;
};

/// Plays an animation on a Sprite target (other targets are left alone).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation.get(); }
    /// Index of the frame shown last, or -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame; }

private:
    RefPtr<Animation> animation;
    RefPtr<SpriteFrame> originalFrame;
    int currentFrame = -1;
};

}  // namespace kb
