#pragma once
// Draws the desktop stand-ins' toast and overlay (the achievements and leaderboard screens) over
// whatever scene runs: one node per scene, put back on top when the scene changes. The overlay is
// a dialog card of the game's own ("service_panel.png") with the title on its ribbon and the lines
// centred in dark ink; it fits the screen and follows a resize.

#include <string>
#include <vector>

#include "core/Node.h"

namespace kb {
class Label;
class LayerColor;
class Sprite;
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

    void onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) override;

private:
    void layout(const kb::Size& visible);
    void setOverlayText(const std::string& title, const std::vector<std::string>& lines);

    kb::LayerColor* dimming = nullptr;
    kb::Node* card = nullptr;            // the panel picture, or a plain box without it
    kb::Label* titleLabel = nullptr;     // child of the card
    std::vector<kb::Label*> lineLabels;  // children of the card
    std::string shownText;
    kb::LayerColor* toastBox = nullptr;
    kb::Label* toastLabel = nullptr;
};

}  // namespace kobrisk
