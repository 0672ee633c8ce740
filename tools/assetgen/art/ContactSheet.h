#pragma once
// One PNG that shows the art at a glance: a mock play screen with the HUD, every sheet page,
// every plain image and the first pose of every skeleton animation (and every hero skin).

#include <string>
#include <vector>

#include "ArtList.h"
#include "RenderQueue.h"
#include "Skeleton.h"

namespace artgen {

struct ContactInput {
    const ArtList& art;
    const RenderQueue& queue;
    const std::vector<std::vector<int>>& sheetTickets;
    const std::vector<int>& imageTickets;
    const std::vector<Skeleton>& skeletons;
};

bool writeContactSheet(const ContactInput& input, const std::string& path);

}  // namespace artgen
