#pragma once
// Draws the desktop stand-ins' toast and overlay (the achievements and leaderboard screens) over
// whatever scene runs: one node per scene, put back on top when the scene changes.

#include "core/Node.h"

namespace kb {
class Label;
class LayerColor;
}  // namespace kb

namespace kobrisk::desktop {
class DesktopServices;
}

namespace kobrisk {

class ServiceOverlayNode : public kb::Node {
public:
    static ServiceOverlayNode* create();
    bool init() override;
    /// Shows the current toast and overlay texts.
    void refresh(desktop::DesktopServices& services);
    /// Makes sure the running scene carries an overlay node and refreshes it.
    static void present(desktop::DesktopServices& services);

private:
    kb::LayerColor* toastBox = nullptr;
    kb::Label* toastLabel = nullptr;
    kb::LayerColor* overlayBox = nullptr;
    kb::Label* overlayLabel = nullptr;
};

}  // namespace kobrisk
