#pragma once
// Poses a skeleton (setup, or an animation at a time) to place its regions: used for the
// skeleton's bounds in the JSON and for drawing poses on the contact sheet.

#include <string>
#include <vector>

#include "Skeleton.h"

typedef struct _cairo cairo_t;

namespace artgen {

struct PlacedRegion {
    const SkRegion* region = nullptr;
    double a, b, c, d, tx, ty;  ///< region-local (centre origin, points, y up) to skeleton space
    std::string color;          ///< slot colour rrggbbaa
};

/// The visible regions in draw order for `animation` (null = setup pose) at `time` seconds,
/// with the given skin's attachments overriding the default skin's.
std::vector<PlacedRegion> poseRegions(const Skeleton& sk, const SkAnimation* animation, double time,
                                      const std::string& skin = "");

void setupBounds(const Skeleton& sk, double& minX, double& minY, double& maxX, double& maxY);

/// Draws placed regions with cairo; the caller's transform maps skeleton points (y up) to the page.
void drawRegions(cairo_t* cr, const std::vector<PlacedRegion>& placed, bool hd = false);

}  // namespace artgen
