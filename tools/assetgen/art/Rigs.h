#pragma once
// Every skeleton the game loads, built in code from the part templates under skel/ (see the
// README in the art folder for how a rig is laid out).

#include <vector>

#include "ArtList.h"
#include "Skeleton.h"

namespace artgen {

/// The terrain frame a breakable-tile skeleton reproduces: world w, kind "weakrock" or "ground".
const ArtItem* terrainFrame(const ArtList& art, int world, const std::string& frame);

std::vector<Skeleton> buildRigs(const ArtList& art);

}  // namespace artgen
