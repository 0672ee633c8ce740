/*
 * Keeps a single focused item and its marker in step with the live node tree. Moves and presses
 * re-walk the tree for items that qualify and check the stored item against that fresh list, so a
 * stale focus is dropped when it is next used and not when the item changes. A move then picks the
 * first or nearest item by its centre in world space and rebuilds the marker beside it. A press
 * drives the item through its own select, unselect and activate calls.
 */
#include "ui/MenuFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Director.h"
#include "core/Scene.h"
#include "ui/Menu.h"

namespace kb {

namespace {

// The marker: a white frame a little outside the item over a faint light box, readable on the
// bright and the dark screens alike.
constexpr float kMarkerPadding = 6;
constexpr float kMarkerLine = 3;
const Color4B kMarkerFill(255, 255, 255, 70);
const Color4B kMarkerFrame(255, 255, 255, 235);

/// The global drawing order the node is drawn under: its own, or the nearest ancestor's that is set.
float drawingLayer(const Node* node) {
    // Zero counts as unset, so the search climbs: an item at 0 in a menu at 0 in a dialog at 10 is
    // on layer 10.
    for (; node; node = node->getParent())
        if (node->getGlobalZOrder() != 0) return node->getGlobalZOrder();
    return 0;
}

bool shownOnStage(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

Vec2 worldCentre(const MenuItem* item) {
    const Size s = item->getContentSize();
    return item->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
}

void collect(Node* node, std::vector<MenuItem*>& out) {
    // A hidden node ends the walk for its whole branch, which is why items need only their own
    // visibility checked below.
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<Menu*>(node)) {
        if (!menu->isEnabled() || !menu->isRunning()) return;
        const Size visible = Director::getInstance()->getVisibleSize();
        for (Node* child : menu->getChildren()) {
            auto* item = dynamic_cast<MenuItem*>(child);
            if (!item || !item->isEnabled() || !item->isVisible()) continue;
            const Vec2 c = worldCentre(item);
            // A centre exactly on the edge still counts as on screen.
            if (c.x < 0 || c.y < 0 || c.x > visible.width || c.y > visible.height) continue;
            out.push_back(item);
        }
        // Children of a menu's items are not searched, so a menu nested inside another menu is not
        // found.
        return;
    }
    for (Node* child : node->getChildren()) collect(child, out);
}

}  // namespace

MenuFocus::~MenuFocus() { clear(); }

std::vector<MenuItem*> MenuFocus::focusableItems(Node* root) {
    if (!root) root = Director::getInstance()->getRunningScene();
    std::vector<MenuItem*> items;
    if (!root) return items;
    collect(root, items);
    if (items.empty()) return items;
    // Starting at minus infinity lets negative layers win when nothing is higher. With items on
    // layers 0, 0 and 10 only the last one stays.
    float top = -std::numeric_limits<float>::infinity();
    for (MenuItem* item : items) top = std::max(top, drawingLayer(item));
    items.erase(std::remove_if(items.begin(), items.end(), [top](MenuItem* i) { return drawingLayer(i) != top; }),
                items.end());
    return items;
}

MenuItem* MenuFocus::getFocusedItem(Node* root) {
    if (!item) return nullptr;
    // Asking has a side effect: an item that was hidden, disabled, covered by a higher layer or
    // lies outside this root loses both focus and marker.
    const std::vector<MenuItem*> items = focusableItems(root);
    if (std::find(items.begin(), items.end(), item.get()) == items.end()) {
        clear();
        return nullptr;
    }
    return item.get();
}

void MenuFocus::clear() {
    if (marker) marker->removeFromParentAndCleanup(true);
    marker = nullptr;
    item = nullptr;
}

// The target must not be null. Clearing first ensures that at most one marker exists.
void MenuFocus::focus(MenuItem* target) {
    clear();
    item = target;
    Node* menu = target->getParent();
    // The item stays focused here, only without a marker.
    if (!menu || !shownOnStage(target)) return;
    // The rectangle is in the parent's space, matching the marker's place as a child of the menu.
    // A 100 by 40 item gets a 112 by 52 box that starts 6 points left of and below it.
    const Rect r = target->rect();
    const float w = r.size.width + 2 * kMarkerPadding, h = r.size.height + 2 * kMarkerPadding;
    // A plain node holds the box and the frame, so that neither fades the other.
    Node* box = Node::create();
    if (!box) return;
    box->setPosition(Vec2(r.origin.x - kMarkerPadding, r.origin.y - kMarkerPadding));
    const std::pair<Rect, Color4B> parts[] = {{{0, 0, w, h}, kMarkerFill},
                                              {{0, 0, w, kMarkerLine}, kMarkerFrame},
                                              {{0, h - kMarkerLine, w, kMarkerLine}, kMarkerFrame},
                                              {{0, 0, kMarkerLine, h}, kMarkerFrame},
                                              {{w - kMarkerLine, 0, kMarkerLine, h}, kMarkerFrame}};
    for (const auto& [area, colour] : parts)
        if (LayerColor* part = LayerColor::create(colour, area.size.width, area.size.height)) {
            part->setPosition(area.origin);
            part->setGlobalZOrder(target->getGlobalZOrder());
            box->addChild(part);
        }
    box->setGlobalZOrder(target->getGlobalZOrder());  // drawn just before the item
    // One local step below the target puts the box behind it, and as a sibling it moves along with
    // the menu.
    menu->addChild(box, target->getLocalZOrder() - 1);
    marker = box;
}

bool MenuFocus::move(Direction direction, Node* root) {
    const std::vector<MenuItem*> items = focusableItems(root);
    if (items.empty()) {
        clear();
        return false;
    }
    MenuItem* current = getFocusedItem(root);
    if (!current) {
        // Top-left first: the largest y, then the smallest x (design points, y up).
        MenuItem* first = *std::min_element(items.begin(), items.end(), [](MenuItem* a, MenuItem* b) {
            const Vec2 pa = worldCentre(a), pb = worldCentre(b);
            // Centres within one point in height count as one row: of (10, 200.5) and (5, 200),
            // the second comes first because it is further left.
            if (std::fabs(pa.y - pb.y) > 1) return pa.y > pb.y;
            return pa.x < pb.x;
        });
        focus(first);
        return true;
    }
    const Vec2 from = worldCentre(current);
    const Vec2 way = direction == Direction::UP     ? Vec2(0, 1)
                     : direction == Direction::DOWN ? Vec2(0, -1)
                     : direction == Direction::LEFT ? Vec2(-1, 0)
                                                    : Vec2(1, 0);
    MenuItem* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (MenuItem* candidate : items) {
        if (candidate == current) continue;
        const Vec2 d = worldCentre(candidate) - from;
        const float along = d.x * way.x + d.y * way.y;
        if (along <= 1) continue;  // not that way
        // Sideways distance counts double. Going right from (0, 0), an item at (100, 0) scores 100
        // and one at (60, 30) scores 60 + 60 = 120, so the first wins. On a tie the earlier item
        // in the list is kept.
        const float across = std::fabs(d.x * way.y - d.y * way.x);
        // Straight ahead beats a little closer but off to the side.
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = candidate;
    }
    // With nothing further that way the focus stays put, and the move still reports true.
    if (best) focus(best);
    return true;
}

bool MenuFocus::press(Node* root) {
    // This reference keeps the item alive if its callback removes it or clears the focus.
    RefPtr<MenuItem> focused(getFocusedItem(root));
    if (!focused) return false;
    // As a tap on it: the press animation, the release, then the callback.
    focused->selected();
    // Released before the callback runs, so the item is not left looking pressed whatever the
    // callback does.
    focused->unselected();
    focused->activate();
    return true;
}

}  // namespace kb
