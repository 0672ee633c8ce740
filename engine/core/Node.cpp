/*
 * Runs the scene tree: linking children, passing enter and exit calls down, computing transforms
 * and queueing what is to be drawn. Most setters only store a value and mark the cached transform
 * or the child order stale; the matrix is rebuilt when next asked for, and the children are sorted
 * when next visited. Walks that call handlers use counted snapshots, since a handler may change
 * the tree. Callbacks, actions and listeners are kept by the director's managers with the node as
 * their target, and they are paused and resumed as it leaves and enters.
 */
#include "core/Node.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "actions/ActionManager.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "core/SmallVector.h"
#include "core/VectorStash.h"
#include "events/EventDispatcher.h"

namespace kb {

namespace {
// Shared by all nodes and never reset, so no two insertions get the same number and siblings with
// equal z have a definite order.
uint64_t nextOrderOfArrival = 1;

// A counted copy of a node's children to walk while the walk may add or remove children: on the
// stack for the usual few, so entering and leaving the scene allocates nothing.
class ChildrenSnapshot {
public:
    // A child removed during the walk stays valid until the snapshot goes, but its parent may have
    // changed. That is why the enter and exit walks test child->parent before each call.
    explicit ChildrenSnapshot(const std::vector<Node*>& children) {
        if (children.empty()) return;
        for (Node* child : children) {
            child->retain();
            nodes.push_back(child);
        }
    }
    ~ChildrenSnapshot() {
        for (Node* child : nodes) child->release();
    }
    // A copy would release children it had not retained.
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;
    Node* const* begin() const { return nodes.begin(); }
    Node* const* end() const { return nodes.end(); }

private:
    SmallVector<Node*, 16> nodes;
};
}  // namespace

Node::Node() = default;

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    // Children outlive nothing: they lose their parent link and our reference.
    if (!children.empty()) advanceTransformEpoch();
    // No exit or clean-up calls are made here. A child that someone else still retains lives on as
    // the root of its own subtree.
    for (Node* child : children) {
        child->parent = nullptr;
        child->release();
    }
    // The emptied list's storage goes back to the stash, from which insertChild() takes it for
    // another node's first child.
    VectorStash<Node*>::give(std::move(children));
    // The managers are reached through the director, so it must still be usable when the last node
    // is destroyed.
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

Scheduler& Node::scheduler() const { return *Director::getInstance()->getScheduler(); }

// hierarchy ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder : 0); }

void Node::addChild(Node* child, int z, int childTag) {
    if (!child) return;
    // Set before the add, because adding to a running parent calls the child's onEnter() at once,
    // and that may look at the tag. The add then goes through the virtual two-argument form, so an
    // override of that one sees these calls too.
    child->setTag(childTag);
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& childName) {
    if (!child) return;
    child->setName(childName);
    addChild(child, z);
}

void Node::addChild(Node* child, int z) {
    assert(child && "addChild: child is null");
    assert(child->parent == nullptr && "addChild: the child already has a parent; remove it first");
    assert(child != this && "addChild: a node cannot be its own child");
    // Repeats the asserts for builds that compile them out: there a bad add is ignored and the
    // tree stays as it was.
    if (!child || child->parent || child == this) return;
    insertChild(child, z);
    // Under a parent that is not running, the child waits and enters together with it. It is
    // linked before these calls, so its handlers can already use getParent() and getScene().
    if (running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent = this;
    // The child's place in the world changes although its own transform does not. Its cached
    // matrix is relative to the parent and stays valid, so only the epoch moves.
    advanceTransformEpoch();
    child->localZOrder = z;
    child->orderOfArrival = nextOrderOfArrival++;
    // A node's first child: the list takes the storage of a node gone before.
    if (children.capacity() == 0) children = VectorStash<Node*>::take(0);
    children.push_back(child);
    // Sorting waits for the next visit, so adding a hundred children costs one sort.
    childrenNeedSort = true;
}

// Looks at direct children only. With duplicate tags the first in the current list order wins, and
// sorting by z can change which one that is.
Node* Node::getChildByTag(int wantedTag) const {
    for (Node* c : children)
        if (c->tag == wantedTag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& wantedName) const {
    for (Node* c : children)
        if (c->name == wantedName) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent) n = n->parent;
    // Asked every frame; the root is nearly always a plain Scene, which its exact type tells
    // without a dynamic_cast. Transitions and other subclasses take the cast.
    if (typeid(*n) == typeid(Scene)) return static_cast<Scene*>(const_cast<Node*>(n));
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, in which case this node is destroyed before the call
    // returns; a caller that goes on using it must retain it first.
    if (parent) parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end()) return;
    detachChild(child, static_cast<size_t>(it - children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool doCleanup) {
    // Keep the child alive through its exit handlers, which may remove more nodes.
    RefPtr<Node> keep(child);
    // Exit handlers and clean-up run while the child is still linked, so they can reach the parent
    // and the scene.
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without clean-up, actions and callbacks stay registered but paused by onExit(), and resume
    // when the node is added to a running parent again.
    if (doCleanup) child->cleanup();
    // The handlers may have changed our children; find the child again.
    if (index >= children.size() || children[index] != child) {
        auto it = std::find(children.begin(), children.end(), child);
        // A handler has already removed the child, and that inner call released our reference;
        // going on would release it twice.
        if (it == children.end()) return;
        index = static_cast<size_t>(it - children.begin());
    }
    // Erasing keeps the others in order, so no new sort is needed.
    children.erase(children.begin() + static_cast<long>(index));
    child->parent = nullptr;
    advanceTransformEpoch();
    child->release();
}

void Node::removeChildByTag(int wantedTag, bool cleanup) {
    if (Node* c = getChildByTag(wantedTag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& wantedName, bool cleanup) {
    if (Node* c = getChildByName(wantedName)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children removed by other children's exit handlers are simply gone from the copy's view.
    ChildrenSnapshot copy(children);
    // Children that an exit handler adds meanwhile are not in the copy and stay.
    for (Node* child : copy)
        if (child->parent == this) removeChild(child, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent != this) return;
    child->localZOrder = z;
    // A fresh number puts the child last among its equals even when z is unchanged: with A and B
    // both at 0, reorderChild(A, 0) draws B and then A. setLocalZOrder() keeps the old number, and
    // so the old order of arrival.
    child->orderOfArrival = nextOrderOfArrival++;
    childrenNeedSort = true;
}

void Node::setLocalZOrder(int z) {
    if (localZOrder == z) return;
    localZOrder = z;
    if (parent) parent->childrenNeedSort = true;
}

void Node::sortChildrenIfNeeded() const {
    // This can run from a const method and rearranges the list itself, so an index into
    // getChildren() may name another child after a visit.
    if (!childrenNeedSort) return;
    std::stable_sort(children.begin(), children.end(), [](const Node* a, const Node* b) {
        return a->localZOrder != b->localZOrder ? a->localZOrder < b->localZOrder
                                                : a->orderOfArrival < b->orderOfArrival;
    });
    childrenNeedSort = false;
}

// transform --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& point) {
    // An unchanged value must not advance the epoch or notify the physics attachment, or followers
    // would repeat their walk for nothing.
    if (position == point) return;
    position = point;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchorPoint == anchor) return;
    anchorPoint = anchor;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (contentSize == size) return;
    contentSize = size;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }
void Node::setScaleX(float factorX) { setScale(factorX, scaleY); }
void Node::setScaleY(float factorY) { setScale(scaleX, factorY); }

void Node::setScale(float factorX, float factorY) {
    if (scaleX == factorX && scaleY == factorY) return;
    scaleX = factorX;
    scaleY = factorY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (rotation == degrees) return;
    rotation = degrees;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty) {
        // Local point p maps to R·S·(p − anchor) + position; rotation is clockwise in degrees.
        Vec2 anchor = getAnchorPointInPoints();
        float x = position.x, y = position.y;
        // Adding the anchor here cancels its subtraction below when scale is 1 and rotation 0.
        // With an anchor of 50 points and x = 10, x becomes 60 and tx = 60 - 50 = 10, so the
        // corner sits at the position; scaling and turning still pivot about 60.
        if (ignoreAnchorPointForPosition) {
            x += anchor.x;
            y += anchor.y;
        }
        // Negated because a positive angle turns counter-clockwise when y grows upward. The
        // unrotated case skips the trigonometry and gives the exact 1 and 0 that
        // convertToNodeSpace() tests for.
        float radians = -degreesToRadians(rotation);
        float cr = rotation == 0 ? 1.0f : std::cos(radians);
        float sr = rotation == 0 ? 0.0f : std::sin(radians);
        AffineTransform t;
        t.a = cr * scaleX;
        t.b = sr * scaleX;
        t.c = -sr * scaleY;
        t.d = cr * scaleY;
        // Chosen so that the anchor lands on (x, y). At scale 2 with an anchor of 50 and x = 200,
        // tx = 200 - 100 = 100, and the anchor maps to 2*50 + 100 = 200.
        t.tx = x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = y - (t.b * anchor.x + t.d * anchor.y);
        transform = t;
        transformDirty = false;
    }
    return transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Goes from this node outward, because concat() applies its left side first. The product is
    // not cached, so each call costs a walk to the root.
    for (const Node* p = parent; p; p = p->parent) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    // Through a chain of plain moves (as a scrolling map is), the inverted product is the point
    // less the moves added up from this node outward, to the bit (the product and the inverse only
    // multiply by 1 and 0), without building and inverting it. Anything scaled, turned or skewed,
    // or not finite, takes the transform.
    float tx = 0, ty = 0;
    for (const Node* n = this; n; n = n->parent) {
        const AffineTransform& t = n->getNodeToParentTransform();
        if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) return getWorldToNodeTransform().apply(worldPoint);
        // The first move is assigned rather than added to 0, since 0 + (-0) would lose the sign.
        // Moves of 10 and 20 add up to 30, so world x 35 becomes 5.
        tx = n == this ? t.tx : tx + t.tx;
        ty = n == this ? t.ty : ty + t.ty;
    }
    // In the full matrix an infinity times 0 gives NaN, which a plain subtraction would not
    // reproduce.
    if (!std::isfinite(tx) || !std::isfinite(ty) || !std::isfinite(worldPoint.x) || !std::isfinite(worldPoint.y))
        return getWorldToNodeTransform().apply(worldPoint);
    return Vec2(worldPoint.x - tx, worldPoint.y - ty);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content size only; children reaching beyond it are not counted.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize.width, contentSize.height));
}

uint8_t Node::getDisplayedOpacity() const {
    float o = opacity;
    // The climb ends at the first parent that does not cascade, whatever lies above it. This works
    // in float and rounds once, while visit() truncates at each level: 200 under 200 is 156.9,
    // giving 157 here and 156 there.
    for (const Node* n = this; n->parent && n->parent->cascadeOpacity; n = n->parent)
        o = o * n->parent->opacity / 255.0f;
    return static_cast<uint8_t>(o + 0.5f);
}

// life cycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk, so a child added by a handler enters at once through addChild(); the
    // running test below then keeps it from entering twice.
    running = true;
    // Children may be added or removed from a child's onEnter; walk a counted copy.
    ChildrenSnapshot copy(children);
    for (Node* child : copy)
        if (child->parent == this && !child->running) child->onEnter();
    // Starts what was registered while the node was off stage. It also lifts a pause made by hand
    // before entering.
    resume();
    if (physicsAttachment) physicsAttachment->onNodeEnter(this);
}

void Node::onEnterTransitionDidFinish() {
    // A separate pass, run after onEnter() has gone through the whole subtree, so these handlers
    // find all of it running.
    ChildrenSnapshot copy(children);
    for (Node* child : copy)
        if (child->parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildrenSnapshot copy(children);
    for (Node* child : copy)
        if (child->parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their handlers does not enter a
    // parent that is leaving.
    running = false;
    if (physicsAttachment) physicsAttachment->onNodeExit(this);
    ChildrenSnapshot copy(children);
    for (Node* child : copy)
        if (child->parent == this && child->running) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    ChildrenSnapshot copy(children);
    // Unlike the enter and exit walks, this has no parent test: a child detached during the walk
    // is cleaned up as well.
    for (Node* child : copy) child->cleanup();
}

void Node::onVisibleSizeChanged(const Size& from, const Size& to) {
    ChildrenSnapshot copy(children);
    for (Node* child : copy) child->onVisibleSizeChanged(from, to);
}

// scheduling -------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // Off stage the callback starts paused and waits for the resume() in onEnter(). The lambda
    // holds a bare this and does not keep the node alive.
    scheduler().scheduleUpdate(this, priority, !running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::schedule(Scheduler::Callback fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(Scheduler::Callback fn, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler().schedule(this, key, std::move(fn), interval, repeat, delay, !running);
}

void Node::scheduleOnce(Scheduler::Callback fn, float delay, const std::string& key) {
    scheduler().scheduleOnce(this, key, std::move(fn), delay, !running);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

// actions ----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, !running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int wantedTag) {
    Director::getInstance()->getActionManager()->removeActionByTag(wantedTag, this);
}
Action* Node::getActionByTag(int wantedTag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(wantedTag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

void Node::pause() {
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this);
}

// drawing ----------------------------------------------------------------------------------

void Node::draw(Renderer*, const DrawContext&) {}

void Node::visit(DrawQueue& queue, const AffineTransform& parentTransform, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // Hides the whole subtree, as the children are not visited either.
    if (!visible) return;
    // parentOpacity and parentColor are what the parent hands down: its displayed values when it
    // cascades, neutral otherwise.
    DrawContext ctx;
    ctx.transform = getNodeToParentTransform().concat(parentTransform);
    // The product is taken in int, so it cannot overflow, and dividing by 255 keeps it within a
    // byte; 255 leaves the other factor unchanged.
    ctx.opacity = static_cast<uint8_t>(opacity * parentOpacity / 255);
    ctx.color = Color3B(static_cast<uint8_t>(color.r * parentColor.r / 255),
                        static_cast<uint8_t>(color.g * parentColor.g / 255),
                        static_cast<uint8_t>(color.b * parentColor.b / 255));
    const uint8_t downOpacity = cascadeOpacity ? ctx.opacity : 255;
    const Color3B downColor = cascadeColor ? ctx.color : Color3B::WHITE;
    // Must come before the loops: the first stops at the first child with z of 0 or more, which
    // splits the list correctly only when it is sorted.
    sortChildrenIfNeeded();
    size_t i = 0;
    for (; i < children.size() && children[i]->localZOrder < 0; ++i)
        children[i]->visit(queue, ctx.transform, downOpacity, downColor);
    // Queued between the two groups, which puts this node above its negative children and below
    // the rest. The queue stores a bare pointer, so the node must outlive its use.
    queue.push(this, ctx);
    for (; i < children.size(); ++i) children[i]->visit(queue, ctx.transform, downOpacity, downColor);
}

void Node::setPhysicsAttachment(NodeAttachment* attachment) {
    // The old attachment is told before the assignment, which may drop its last reference. Off
    // stage neither call is made, and onEnter() informs the new one later.
    if (physicsAttachment && running) physicsAttachment->onNodeExit(this);
    physicsAttachment = attachment;
    if (physicsAttachment && running) physicsAttachment->onNodeEnter(this);
}

void DrawQueue::sort() {
    // The visit order breaks ties, so an in-place sort keeps scene-graph order without the
    // buffer a stable sort would allocate every frame.
    std::sort(queued.begin(), queued.end(), [](const DrawCommand& a, const DrawCommand& b) {
        // Visit orders differ within a queue, so no two commands compare equal. A global z must
        // not be NaN, since std::sort needs a consistent ordering.
        return a.globalZOrder != b.globalZOrder ? a.globalZOrder < b.globalZOrder : a.visitOrder < b.visitOrder;
    });
}

}  // namespace kb
