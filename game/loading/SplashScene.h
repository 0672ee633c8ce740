#pragma once
// The screen after the intro: "LOADING..." and the running hero while the player's progress is
// loaded and every sound effect preloaded, then a 1 s fade through black to the main menu.

#include <string>
#include <vector>

#include "core/Scene.h"

namespace kobrisk {

class SplashScene : public kb::LayerColor {
public:
    /// A new scene holding a new splash layer (null when it cannot be built).
    static kb::Scene* createScene();
    static SplashScene* create();
    bool init() override;

    /// 0.3 s after the scene becomes active; waits 2 s more before loading.
    void onStartCheckUpdateSyncAsset();
    /// Loads the progress lists, preloads the sounds and leaves for the main menu.
    void onFinishDownloadingSyncAsset();
    void preLoadSound();
    void onChangeScene();

    void onEnter() override;
    void onExit() override;

    /// The effects preloaded, in order.
    static const std::vector<std::string>& soundEffects();

    static constexpr float kStartDelay = 0.3f;  // seconds
    static constexpr float kSyncDelay = 2.0f;   // seconds
    static constexpr float kFadeDuration = 1.0f;

private:
    kb::Size visibleSize;
};

}  // namespace kobrisk
