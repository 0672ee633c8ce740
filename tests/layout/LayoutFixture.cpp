/*
 * Draws menu screens offscreen in several shapes and fails when something seen leaves the screen,
 * overlaps a neighbour or has text too close in colour to its background. checkScreen() flattens
 * the running scene into pieces with boxes and groups, then runs its checks over that list. It
 * draws through the renderer that setScreen() makes, so that call comes first; SetUp() makes it
 * for 16x9. The fixture owns the renderer and the director is only lent it, so the director lets
 * go before it is replaced or freed. Boxes are in points with y up, images in pixels with y down.
 */
#include "LayoutFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "core/Director.h"
#include "core/Renderer.h"
#include "dialogs/BaseDialog.h"
#include "menus/PageView.h"
#include "menus/StageChooserLayer.h"
#include "render/Label.h"
#include "ui/MenuItem.h"

namespace kbtest {

namespace {

// Panels must stay on the screen but are left out of the overlap check, since a dialog's content
// lies on top of them.
enum class Kind { LABEL, BUTTON, PANEL };

// The node pointers are borrowed from the scene, so a list of pieces is good only while the scene
// keeps its nodes.
struct Piece {
    kb::Node* node;
    Kind kind;
    kb::Rect box;     // screen points
    kb::Node* group;  // the dialog it belongs to, or null for the screen
};

const char* kindName(Kind k) { return k == Kind::LABEL ? "label" : k == Kind::BUTTON ? "button" : "panel"; }

std::string describe(const Piece& p) {
    std::ostringstream out;
    out << kindName(p.kind);
    if (auto* label = dynamic_cast<kb::Label*>(p.node)) out << " \"" << label->getString() << "\"";
    out << " [" << p.box.getMinX() << ", " << p.box.getMinY() << " – " << p.box.getMaxX() << ", " << p.box.getMaxY()
        << "]";
    return out.str();
}

// Takes the extremes of all four corners, because after a rotation or a flip the origin need not
// be the lowest one. A 10 x 20 node turned by 90 degrees gets a box 20 wide and 10 high.
kb::Rect screenBox(kb::Node* node) {
    const kb::Size s = node->getContentSize();
    const kb::AffineTransform t = node->getNodeToWorldTransform();
    const kb::Vec2 corners[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({s.width, s.height}),
                                 t.apply({0, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const kb::Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return kb::Rect(x0, y0, x1 - x0, y1 - y0);
}

/// Seen at all: it and its parents visible, not faded out, not on a page scrolled away.
bool isSeen(kb::Node* node) {
    for (kb::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        // The view is two levels above its pages, with the strip between them. The inner test
        // keeps the root, which has no parent, from being followed further.
        if (auto* view = dynamic_cast<kobrisk::PageView*>(n->getParent() ? n->getParent()->getParent() : nullptr)) {
            // n is a page (pages are children of the view's strip).
            if (n != view->getPage(view->getCurrentPageIndex())) return false;
        }
    }
    return node->getDisplayedOpacity() > 0;
}

/// The dialog (or the locked-world panel, or the desktop's service overlay) a piece belongs to:
/// such a layer covers the screen, so its pieces are compared only with each other.
kb::Node* groupOf(kb::Node* node) {
    // Walks outwards, so the nearest enclosing layer wins. At the root the cast gets a null parent
    // and simply yields null.
    for (kb::Node* n = node; n; n = n->getParent()) {
        if (dynamic_cast<kobrisk::BaseDialog*>(n) || n->getName() == "ServiceOverlayNode") return n;
        if (auto* grid = dynamic_cast<kobrisk::StageChooserLayer*>(n->getParent()); grid && grid->getLockedPanel() == n)
            return n;
    }
    return nullptr;
}

// Strict: the walk starts at the parent of b, so a node is not its own ancestor, and a null b
// gives false.
bool isAncestor(kb::Node* a, kb::Node* b) {
    for (kb::Node* n = b ? b->getParent() : nullptr; n; n = n->getParent())
        if (n == a) return true;
    return false;
}

// An invisible node ends the walk, as its children are hidden with it. One that fails isSeen() for
// another reason is still entered, and its children are judged by themselves. Buttons are entered
// too, so a caption becomes a piece of its own and gets the contrast check.
void collectPieces(kb::Node* node, std::vector<Piece>& out) {
    if (!node || !node->isVisible()) return;
    if (isSeen(node)) {
        if (auto* label = dynamic_cast<kb::Label*>(node)) {
            if (!label->getString().empty()) out.push_back({node, Kind::LABEL, screenBox(node), groupOf(node)});
        } else if (dynamic_cast<kb::MenuItem*>(node)) {
            out.push_back({node, Kind::BUTTON, screenBox(node), groupOf(node)});
        } else if (auto* dialog = dynamic_cast<kobrisk::BaseDialog*>(node->getParent())) {
            if (dialog->getPanel() == node) out.push_back({node, Kind::PANEL, screenBox(node), dialog});
        }
    }
    for (kb::Node* child : node->getChildren()) collectPieces(child, out);
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1. Alpha is ignored.
float luminance(const kb::Color4B& c) {
    auto channel = [](uint8_t v) {
        const float s = v / 255.0f;
        return s <= 0.03928f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

/// The mean colour of the image inside a box of screen points (y up).
kb::Color4B meanColour(const kb::Image& image, const kb::Rect& box) {
    // Pixels per point, as the image and the visible area may differ in size.
    const float sx = image.width / kb::Director::getInstance()->getVisibleSize().width;
    const float sy = image.height / kb::Director::getInstance()->getVisibleSize().height;
    const int x0 = std::max(0, static_cast<int>(box.getMinX() * sx)),
              x1 = std::min(image.width, static_cast<int>(box.getMaxX() * sx));
    // Image rows count from the top, so the upper edge of the box gives the first row. With 480
    // rows and a scale of 1, a box from y 100 to 140 covers rows 340 to 379.
    const int y0 = std::max(0, static_cast<int>(image.height - box.getMaxY() * sy));
    const int y1 = std::min(image.height, static_cast<int>(image.height - box.getMinY() * sy));
    double r = 0, g = 0, b = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const kb::Color4B c = image.at(x, y);
            r += c.r, g += c.g, b += c.b, ++n;
        }
    // A box that is empty or wholly off the image has no pixels to average; this avoids dividing
    // by zero.
    if (n == 0) return kb::Color4B(0, 0, 0, 255);
    return kb::Color4B(static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 255);
}

}  // namespace

// The order matters: SetUp() takes the second entry as its default.
const std::vector<ScreenShape>& screenShapes() {
    static const std::vector<ScreenShape> shapes = {
        {"4x3", 640, 480}, {"16x9", 640, 360}, {"19.5x9", 640, 295}, {"21x9", 640, 274}};
    return shapes;
}

// Runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05), whichever
// colour comes first.
float contrastRatio(const kb::Color4B& a, const kb::Color4B& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

void LayoutTest::SetUp() {
    MenuTest::SetUp();
    // A skip in the base SetUp() returns only from that function, so it has to be checked here
    // too.
    if (IsSkipped()) return;
    setScreen(screenShapes()[1]);
}

void LayoutTest::TearDown() {
    kb::Director::getInstance()->setRenderer(nullptr);
    MenuTest::TearDown();
    // Freed last, so it outlives whatever the base class tears down.
    renderer.reset();
}

void LayoutTest::setScreen(const ScreenShape& shape) {
    screen = shape;
    kb::Director* director = kb::Director::getInstance();
    // The assignment below frees the old renderer, so the director must not still point to it.
    director->setRenderer(nullptr);
    renderer = kb::SDLRenderer::createOffscreen(shape.width, shape.height);
    ASSERT_NE(renderer, nullptr);
    director->setFrameSize(kb::Size(static_cast<float>(shape.width), static_cast<float>(shape.height)));
    renderer->updateOutputSize();
    director->setRenderer(renderer.get());
}

kb::Image LayoutTest::drawNow() {
    // Whatever no node covers stays opaque black, and counts as black in the contrast check.
    renderer->beginFrame(kb::Color4B(0, 0, 0, 255));
    for (const kb::DrawCommand& cmd : kb::Director::getInstance()->buildDrawQueue().commands())
        cmd.node->draw(renderer.get(), cmd.context);
    return renderer->readPixels();
}

void LayoutTest::checkScreen(const std::string& name) {
    SCOPED_TRACE(name + " at " + screen.name);
    kb::Scene* scene = kb::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    const kb::Size visible = kb::Director::getInstance()->getVisibleSize();
    // When the variable is set, a picture is saved before the checks, so failing screens get one
    // too. "main menu" at 4x3 becomes main_menu-4x3.png.
    if (const char* dir = std::getenv("KOBRISK_LAYOUT_SHOTS")) {
        std::filesystem::create_directories(dir);
        std::string file = name + "-" + screen.name + ".png";
        std::replace(file.begin(), file.end(), ' ', '_');
        drawNow().savePNG(std::string(dir) + "/" + file);
    }
    std::vector<Piece> pieces;
    collectPieces(scene, pieces);
    constexpr float slack = 0.5f;  // points
    for (const Piece& p : pieces) {
        EXPECT_TRUE(p.box.getMinX() >= -slack && p.box.getMinY() >= -slack &&
                    p.box.getMaxX() <= visible.width + slack && p.box.getMaxY() <= visible.height + slack)
            << describe(p) << " leaves the " << visible.width << " x " << visible.height << " screen";
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece &a = pieces[i], &b = pieces[j];
            if (a.kind == Kind::PANEL || b.kind == Kind::PANEL || a.group != b.group) continue;
            // A button's own picture and caption belong to it.
            if (isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) continue;
            // The shared width, negative when the two lie apart: spans 0–100 and 90–150 give 100 -
            // 90 = 10. Both directions must exceed one point, so boxes that merely touch pass.
            const float w = std::min(a.box.getMaxX(), b.box.getMaxX()) - std::max(a.box.getMinX(), b.box.getMinX());
            const float h = std::min(a.box.getMaxY(), b.box.getMaxY()) - std::max(a.box.getMinY(), b.box.getMinY());
            EXPECT_FALSE(w > 1 && h > 1) << describe(a) << " overlaps " << describe(b);
        }
    for (const Piece& p : pieces) {
        auto* label = dynamic_cast<kb::Label*>(p.node);
        if (!label || label->isBMFont()) continue;  // bitmap fonts carry their own outline in the art
        // Hidden for one drawing, so that the mean holds the background and not the text itself.
        // It is shown again at once, because later labels are measured against the whole scene.
        // Only visible labels were collected, so true restores the old state.
        label->setVisible(false);
        const kb::Color4B behind = meanColour(drawNow(), p.box);
        label->setVisible(true);
        const kb::Color4B text = label->getTextColor();
        float ratio = contrastRatio(text, behind);
        // An outline at least 1 wide borders the letters itself, so the better of the two
        // contrasts counts.
        if (label->hasOutline() && label->getOutlineWidth() >= 1)
            ratio = std::max(ratio, contrastRatio(text, label->getOutlineColor()));
        // 4.5 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(ratio, 4.5f) << describe(p) << ": text (" << int(text.r) << "," << int(text.g) << "," << int(text.b)
                               << ") on (" << int(behind.r) << "," << int(behind.g) << "," << int(behind.b) << ")";
    }
}

}  // namespace kbtest
