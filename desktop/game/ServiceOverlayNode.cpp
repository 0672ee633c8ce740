/*
 * Draws a toast strip and a dimmed dialog card over the running scene, from the state that the
 * desktop services hold. The static present() is the entry point: it finds or adds the scene's
 * node, then has refresh() copy visibility and text from the services into the child nodes.
 * Because it polls, it has to be called repeatedly for changes to show. Placement is kept apart in
 * layout(), which runs at the end of init() and again on a resize, while setOverlayText() rebuilds
 * the card's line labels when the text differs.
 */
#include "ServiceOverlayNode.h"

#include <algorithm>

#include "core/Director.h"
#include "core/Scene.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "services/DesktopServices.h"

namespace kobrisk {

namespace {
constexpr float kOnTop = 100;  // above every scene's dialogs
constexpr const char* kName = "ServiceOverlayNode";
}  // namespace

ServiceOverlayNode* ServiceOverlayNode::create() { return kb::createAutoreleased<ServiceOverlayNode>(); }

bool ServiceOverlayNode::init() {
    if (!kb::Node::init()) return false;
    setName(kName);
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    toastBox = kb::LayerColor::create(kb::Color4B(43, 33, 52, 220), size.width * 0.6f, 34);
    toastBox->setGlobalZOrder(kOnTop);
    toastBox->setVisible(false);
    addChild(toastBox);
    toastLabel = kb::Label::createWithTTF("", "gautamib.ttf", 16, kb::Size::ZERO, kb::TextHAlignment::CENTER);
    toastLabel->setGlobalZOrder(kOnTop);
    toastLabel->setShrinkToFit(size.width * 0.58f);
    addChild(toastLabel);

    dimming = kb::LayerColor::create(kb::Color4B(0, 0, 0, 110), size.width, size.height);
    dimming->setGlobalZOrder(kOnTop);
    dimming->setVisible(false);
    addChild(dimming);
    if (kb::Sprite* panel = kb::Sprite::create("service_panel.png")) {
        card = panel;
    } else {
        // Without the picture: a plain card of the panel's colours.
        card = kb::LayerColor::create(kb::Color4B(247, 230, 196, 255), 440, 260);
        // Gives the plain card a centred anchor, since layout() positions the card by the middle
        // of the screen.
        card->setAnchorPoint(kb::Vec2(0.5f, 0.5f));
        card->setIgnoreAnchorPointForPosition(false);
    }
    card->setGlobalZOrder(kOnTop);
    card->setVisible(false);
    addChild(card);
    const kb::Size c = card->getContentSize();
    titleLabel = kb::Label::createWithTTF("", "gautamib.ttf", 18, kb::Size::ZERO, kb::TextHAlignment::CENTER);
    titleLabel->setTextColor(kb::Color4B(255, 255, 255, 255));
    titleLabel->enableOutline(kb::Color4B(36, 64, 120, 255), 2);
    titleLabel->setShrinkToFit(c.width * 0.5f, 30);
    titleLabel->setPosition(c.width * 0.5f, c.height - 21);
    titleLabel->setGlobalZOrder(kOnTop);
    card->addChild(titleLabel);
    // Has to come after the toast nodes, dimming and card exist, as layout() uses them unchecked.
    layout(size);
    return true;
}

void ServiceOverlayNode::layout(const kb::Size& visibleSize) {
    const float w = visibleSize.width;
    toastBox->setPosition(w * 0.2f, 24);
    toastBox->setContentSize(kb::Size(w * 0.6f, 34));
    // The middle of the toast box: 24 + 34 / 2 = 41.
    toastLabel->setPosition(w * 0.5f, 41);
    dimming->setContentSize(visibleSize);
    const kb::Size c = card->getContentSize();
    // Only ever shrinks, leaving 8 units free on each side: a 440 wide card on a 320 wide screen
    // gets at most 304 / 440, about 0.69. A card without a size keeps scale 1 instead of dividing
    // by zero.
    const float fit = c.width > 0 && c.height > 0
                          ? std::min({1.0f, (visibleSize.width - 16) / c.width, (visibleSize.height - 16) / c.height})
                          : 1.0f;
    card->setScale(fit);
    card->setPosition(w * 0.5f, visibleSize.height * 0.5f);
}

void ServiceOverlayNode::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    kb::Node::onVisibleSizeChanged(from, to);
    layout(to);
}

void ServiceOverlayNode::setOverlayText(const std::string& title, const std::vector<std::string>& lines) {
    // Title and lines joined into one key, so repeated calls with the same text return before any
    // label is rebuilt.
    std::string key = title;
    for (const std::string& line : lines) key += "\n" + line;
    if (key == shownText) return;
    shownText = key;
    titleLabel->setString(title);
    for (kb::Label* label : lineLabels) label->removeFromParent();
    lineLabels.clear();
    // The lines centred in the sunk list area, as many as fit; each shrinks to the area's width.
    const kb::Size c = card->getContentSize();
    const float top = c.height - 58, bottom = 40, width = c.width - 100;
    // At least one, even where the card is too low for the margins. A 260 high card has 202 - 40 =
    // 162 units, so 7 lines fit.
    const size_t fits = static_cast<size_t>(std::max(1.0f, (top - bottom) / 22));
    const size_t count = std::min(lines.size(), fits);
    const float step = count > 0 ? std::min(22.0f, (top - bottom) / static_cast<float>(count)) : 0;
    // The first line's height, chosen so the block is centred: 7 lines at step 22 run from 121 +
    // 66 = 187 down to 55.
    const float first = (top + bottom) * 0.5f + step * (static_cast<float>(count) - 1) * 0.5f;
    for (size_t i = 0; i < count; ++i) {
        // When lines are left over, the last slot shows dots instead of its line: 10 lines in 7
        // slots give six and "...".
        const bool last = i + 1 == count && lines.size() > count;
        kb::Label* label = kb::Label::createWithTTF(last ? "..." : lines[i], "gautamib.ttf", 15, kb::Size::ZERO,
                                                    kb::TextHAlignment::CENTER);
        label->setTextColor(kb::Color4B(56, 30, 12, 255));
        label->setShrinkToFit(width);
        label->setPosition(c.width * 0.5f, first - step * static_cast<float>(i));
        label->setGlobalZOrder(kOnTop);
        card->addChild(label);
        lineLabels.push_back(label);
    }
}

void ServiceOverlayNode::refresh(desktop::DesktopServices& services) {
    const bool toast = services.getToasts().isShowing();
    toastBox->setVisible(toast);
    toastLabel->setString(toast ? services.getToasts().getCurrentText() : "");
    desktop::ServiceOverlay& overlay = services.getOverlay();
    const bool shown = overlay.isVisible();
    dimming->setVisible(shown);
    card->setVisible(shown);
    if (shown) setOverlayText(overlay.getTitle(), overlay.getLines());
}

void ServiceOverlayNode::present(desktop::DesktopServices& services) {
    kb::Scene* scene = kb::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Found by the name that init() sets; a new scene has no such child yet and gets its own node.
    auto* node = dynamic_cast<ServiceOverlayNode*>(scene->getChildByName(kName));
    if (!node) {
        node = create();
        if (!node) return;
        scene->addChild(node, 1000);
    }
    node->refresh(services);
}

}  // namespace kobrisk
