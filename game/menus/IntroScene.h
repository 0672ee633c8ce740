#pragma once
// The first screen: one picture on white for a second, a half-second fade, then the splash.

#include "core/Scene.h"

namespace kobrisk {

class IntroScene : public kb::LayerColor {
public:
    /// A new scene holding a new intro layer (null when it cannot be built).
    static kb::Scene* createScene();
    static IntroScene* create();
    bool init() override;

    static constexpr float kShowTime = 1.0f;  // seconds
    static constexpr float kFadeTime = 0.5f;  // seconds
};

}  // namespace kobrisk
