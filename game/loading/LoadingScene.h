#pragma once
// The short screen between the stage selection and a level (and back): "LOADING..." and the
// running hero while the next scene's sprite sheets and pooled skeletons are loaded, then a
// 0.5 s fade through black to that scene. Loading is synchronous on the main thread.

#include <string>
#include <vector>

#include "app/GameNavigation.h"
#include "core/Scene.h"

namespace kobrisk {

class LoadingScene : public kb::LayerColor {
public:
    // The routes are the navigation's own (app/GameNavigation.h), also by these names:
    // LOADING_STAGE_SELECTION clears the caches, then opens the stage selection; LOADING_GAME loads
    // the level's resources, then opens the game scene.
    using LOADING_TYPE = kobrisk::LOADING_TYPE;
    using enum kobrisk::LOADING_TYPE;

    /// A new scene holding a loading layer. `value` is the level id for LOADING_GAME; `clear`
    /// drops unused resources first (only LOADING_GAME reads it). The caller replaces the running
    /// scene with it. Null when the layer cannot be built.
    static kb::Scene* createScene(LOADING_TYPE type, int value, bool clear);
    static LoadingScene* create();
    bool init() override;

    /// Unused sprite frames, then unused textures, then the skeleton pool's common data.
    static void clearResourcesOfGameScene();
    /// The sheets a level of world w needs, in the order they are loaded.
    static std::vector<std::string> sheetsForWorld(int world);

    void loadingResourcesOfGameScene();
    void loadSkeletonDataWithLevelID(int level);
    void loadResources();
    void startLoading();
    void onLoadingResourceFinished();
    void onChangeScene();

    void onEnter() override;
    void onExit() override;

    // read-outs (tests, simulator)
    LOADING_TYPE getLoadingType() const { return loadingType; }
    int getLevelId() const { return levelId; }
    bool getClearCaches() const { return clearCaches; }
    /// The sheets this layer added to the frame cache, in order.
    const std::vector<std::string>& getSheetsLoaded() const { return sheetsLoaded; }
    /// True once the next scene has been asked for.
    bool hasChangedScene() const { return changedScene; }

    static constexpr float kStartDelay = 0.3f;      // seconds before loading starts
    static constexpr float kSelectionDelay = 0.5f;  // extra wait before the stage selection
    static constexpr float kFadeDuration = 0.5f;

private:
    kb::Size visibleSize;
    LOADING_TYPE loadingType = static_cast<LOADING_TYPE>(0);
    int levelId = 0;
    bool clearCaches = false;
    std::vector<std::string> sheetsLoaded;
    bool changedScene = false;
};

/// The label and the running hero that the loading and the splash screens share.
void addLoadingVisuals(kb::Node* layer, const kb::Size& visibleSize);

}  // namespace kobrisk
