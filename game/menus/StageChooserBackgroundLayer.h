#pragma once
// The backdrop of a world page: one full-screen background frame (BaseBGLayer) and, for a world
// page, the world's name image near the top.

#include <string>

#include "core/Scene.h"

namespace kb {
class Sprite;
}

namespace kobrisk {

class BaseBGLayer : public kb::Layer {
public:
    /// Null when the frame is missing from the frame cache.
    static BaseBGLayer* create(const std::string& frameName);
    /// The frame with anchor (0, 0) at the origin.
    virtual bool initWithBg(const std::string& frameName);
    bool init(const std::string& frameName) { return initWithBg(frameName); }
    kb::Sprite* getBackground() const { return background; }

protected:
    kb::Sprite* background = nullptr;  // child
};

class StageChooserBackgroundLayer : public BaseBGLayer {
public:
    /// "world_<id>_bg.png" with "world_<id>_name.png" centred 50 below the top.
    static StageChooserBackgroundLayer* create(int worldId);
    virtual bool init(int worldId);
    int getWorldId() const { return worldId; }
    kb::Sprite* getNameSprite() const { return nameSprite; }

private:
    int worldId = 0;
    kb::Sprite* nameSprite = nullptr;  // child
    kb::Size visibleSize;
};

}  // namespace kobrisk
