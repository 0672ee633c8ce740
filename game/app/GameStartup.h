#pragma once
// The start-up steps the game, the desktop host and the simulator share: the screen and asset
// resolution, the database, and what the splash does before the menus (progress lists, sounds).

#include <string>

#include "core/Math.h"

namespace kobrisk {

struct AssetResolution {
    float contentScale = 1;
    const char* folder = "sd";
};

/// "hd" at scale 2 only when the frame is wider than 1000 pixels, the largest texture size above
/// 1024 and the density above 159 dpi (all strictly); "sd" at scale 1 otherwise.
AssetResolution chooseAssetResolution(float frameWidthPixels, int maxTextureSize, float dpi);

/// The design resolution 640 × 640 with the fixed-width policy for a frame of `framePixels`, the
/// frame interval 1/60 s, and the content scale and search paths ("hd" or "sd", then "font_ttf")
/// under `assetRoot` ("" keeps the current root).
AssetResolution setUpScreen(const std::string& assetRoot, const kb::Size& framePixels, int maxTextureSize, float dpi);

/// The scene routes, the database (copied or created in the writable directory), the launch flag,
/// the progress lists, the world configuration and the sound preloads: everything a level relies on.
void prepareGameData();

}  // namespace kobrisk
