#include "ServiceOverlayNode.h"

#include "core/Director.h"
#include "core/Scene.h"
#include "render/Label.h"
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
    toastBox = kb::LayerColor::create(kb::Color4B(20, 20, 20, 200), size.width * 0.6f, 34);
    toastBox->setPosition(size.width * 0.2f, 24);
    toastBox->setGlobalZOrder(kOnTop);
    toastBox->setVisible(false);
    addChild(toastBox);
    toastLabel = kb::Label::createWithTTF("", "gautamib.ttf", 16, kb::Size::ZERO, kb::TextHAlignment::CENTER);
    toastLabel->setPosition(size.width * 0.5f, 41);
    toastLabel->setGlobalZOrder(kOnTop);
    addChild(toastLabel);
    overlayBox = kb::LayerColor::create(kb::Color4B(10, 10, 30, 220), size.width * 0.7f, size.height * 0.7f);
    overlayBox->setPosition(size.width * 0.15f, size.height * 0.15f);
    overlayBox->setGlobalZOrder(kOnTop);
    overlayBox->setVisible(false);
    addChild(overlayBox);
    overlayLabel = kb::Label::createWithTTF("", "gautamib.ttf", 15, kb::Size(size.width * 0.66f, 0),
                                            kb::TextHAlignment::LEFT);
    overlayLabel->setAnchorPoint(kb::Vec2(0.5f, 1));
    overlayLabel->setPosition(size.width * 0.5f, size.height * 0.83f);
    overlayLabel->setGlobalZOrder(kOnTop);
    addChild(overlayLabel);
    return true;
}

void ServiceOverlayNode::refresh(desktop::DesktopServices& services) {
    const bool toast = services.getToasts().isShowing();
    toastBox->setVisible(toast);
    toastLabel->setString(toast ? services.getToasts().getCurrentText() : "");
    desktop::ServiceOverlay& overlay = services.getOverlay();
    const bool shown = overlay.isVisible();
    overlayBox->setVisible(shown);
    std::string text;
    if (shown) {
        text = overlay.getTitle() + "\n";
        for (const std::string& line : overlay.getLines()) text += "\n" + line;
    }
    overlayLabel->setString(text);
}

void ServiceOverlayNode::present(desktop::DesktopServices& services) {
    kb::Scene* scene = kb::Director::getInstance()->getRunningScene();
    if (!scene) return;
    auto* node = dynamic_cast<ServiceOverlayNode*>(scene->getChildByName(kName));
    if (!node) {
        node = create();
        if (!node) return;
        scene->addChild(node, 1000);
    }
    node->refresh(services);
}

}  // namespace kobrisk
