/*
 * Builds frame lists and plays them on a sprite by turning the action's progress from 0 to 1 into
 * a frame index. An Animation holds the frames and timing; an Animate holds a reference to it and
 * the state of one run. Starting resets that state, updates swap the sprite's frame, and stopping
 * can put the earlier frame back.
 */
#include "render/Animation.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"

namespace kb {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* a = new Animation();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delayPerUnit = std::max(delayPerUnit, 0.0f);
    a->loops = loops;
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                                 unsigned loops) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& n : names) {
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(n);
        if (f) frames.push_back(f);
        else KB_LOGW("Animation", "sprite frame \"%s\" not found", n.c_str());
    }
    return createWithSpriteFrames(frames, delayPerUnit, loops);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation = animation;
    // The length is fixed here: 4 frames of 0.1 s played 3 times last 1.2 s, and later changes to
    // the animation's delay do not reach this action. Zero loops count as one.
    a->initWithDuration(animation->getDuration() * static_cast<float>(std::max(animation->getLoops(), 1u)));
    a->autorelease();
    return a;
}

Animate* Animate::clone() const { return Animate::create(animation.get()); }

Animate* Animate::reverse() const {
    std::vector<SpriteFrame*> frames;
    for (auto it = animation->getFrames().rbegin(); it != animation->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* reversed =
        Animation::createWithSpriteFrames(frames, animation->getDelayPerUnit(), animation->getLoops());
    reversed->setRestoreOriginalFrame(animation->getRestoreOriginalFrame());
    return Animate::create(reversed);
}

void Animate::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // No frame index equals -1, so the first update sets a frame.
    currentFrame = -1;
    auto* sprite = dynamic_cast<Sprite*>(node);
    originalFrame = (sprite && animation->getRestoreOriginalFrame()) ? sprite->getSpriteFrame() : nullptr;
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target); sprite && originalFrame)
        sprite->setSpriteFrame(originalFrame.get());
    originalFrame = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target);
    const auto& frames = animation->getFrames();
    // Without frames, total - 1 below would wrap around and the modulo would divide by zero.
    if (!sprite || frames.empty()) return;
    const size_t count = frames.size();
    const unsigned loops = std::max(animation->getLoops(), 1u);
    // Each frame owns an equal slice of every loop; the last slice runs to t = 1.
    size_t total = count * loops;
    // With 4 frames and 2 loops, t = 0.7 gives step 5, frame 1; t = 1 gives 8, which the clamp
    // turns into 7, frame 3.
    size_t step = std::min(static_cast<size_t>(std::floor(t * static_cast<float>(total))), total - 1);
    int index = static_cast<int>(step % count);
    if (index != currentFrame) {
        currentFrame = index;
        sprite->setSpriteFrame(frames[index].get());
    }
}

}  // namespace kb
