#include "core/Node.h"

#include <algorithm>

#include "actions/ActionManager.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "core/SmallVector.h"
#include "core/VectorStash.h"
#include "events/EventDispatcher.h"

namespace kb {

namespace {
uint64_t nextOrderOfArrival = 1;

// A counted copy of a node's children to walk while the walk may add or remove children: on the
// stack for the usual few, so entering and leaving the scene allocates nothing.
class ChildrenSnapshot {
public:
    explicit ChildrenSnapshot(const std::vector<Node*>& children) {
        if (children.empty()) return;
        for (Node* child : children) {
            child->retain();
            _nodes.push_back(child);
        }
    }
    ~ChildrenSnapshot() {
        for (Node* child : _nodes) child->release();
    }
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;
    Node* const* begin() const { return _nodes.begin(); }
    Node* const* end() const { return _nodes.end(); }

private:
    SmallVector<Node*, 16> _nodes;
};
}  // namespace

Node::Node() = default;

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    // Children outlive nothing: they lose their parent link and our reference.
    if (!_children.empty()) advanceTransformEpoch();
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    VectorStash<Node*>::give(std::move(_children));
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

Scheduler& Node::scheduler() const { return *Director::getInstance()->getScheduler(); }

// hierarchy ---------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild: child is null");
    assert(child->_parent == nullptr && "addChild: the child already has a parent; remove it first");
    assert(child != this && "addChild: a node cannot be its own child");
    if (!child || child->_parent || child == this) return;
    insertChild(child, localZOrder);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->_parent = this;
    advanceTransformEpoch();
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival++;
    // A node's first child: the list takes the storage of a node gone before.
    if (_children.capacity() == 0) _children = VectorStash<Node*>::take(0);
    _children.push_back(child);
    _childrenNeedSort = true;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool doCleanup) {
    // Keep the child alive through its exit handlers, which may remove more nodes.
    RefPtr<Node> keep(child);
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // The handlers may have changed our children; find the child again.
    if (index >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        if (it == _children.end()) return;
        index = static_cast<size_t>(it - _children.begin());
    }
    _children.erase(_children.begin() + static_cast<long>(index));
    child->_parent = nullptr;
    advanceTransformEpoch();
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children removed by other children's exit handlers are simply gone from the copy's view.
    ChildrenSnapshot copy(_children);
    for (Node* child : copy)
        if (child->_parent == this) removeChild(child, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival++;
    _childrenNeedSort = true;
}

void Node::setLocalZOrder(int z) {
    if (_localZOrder == z) return;
    _localZOrder = z;
    if (_parent) _parent->_childrenNeedSort = true;
}

void Node::sortChildrenIfNeeded() const {
    if (!_childrenNeedSort) return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder != b->_localZOrder ? a->_localZOrder < b->_localZOrder
                                                  : a->_orderOfArrival < b->_orderOfArrival;
    });
    _childrenNeedSort = false;
}

// transform --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (_contentSize == size) return;
    _contentSize = size;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }
void Node::setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
void Node::setScaleY(float scaleY) { setScale(_scaleX, scaleY); }

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (_rotation == degrees) return;
    _rotation = degrees;
    markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
    if (_transformDirty) {
        // Local point p maps to R·S·(p − anchor) + position; rotation is clockwise in degrees.
        Vec2 anchor = getAnchorPointInPoints();
        float x = _position.x, y = _position.y;
        if (_ignoreAnchorPointForPosition) {
            x += anchor.x;
            y += anchor.y;
        }
        float radians = -degreesToRadians(_rotation);
        float cr = _rotation == 0 ? 1.0f : std::cos(radians);
        float sr = _rotation == 0 ? 0.0f : std::sin(radians);
        AffineTransform t;
        t.a = cr * _scaleX;
        t.b = sr * _scaleX;
        t.c = -sr * _scaleY;
        t.d = cr * _scaleY;
        t.tx = x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = y - (t.b * anchor.x + t.d * anchor.y);
        _transform = t;
        _transformDirty = false;
    }
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

uint8_t Node::getDisplayedOpacity() const {
    float o = _opacity;
    for (const Node* n = this; n->_parent && n->_parent->_cascadeOpacity; n = n->_parent)
        o = o * n->_parent->_opacity / 255.0f;
    return static_cast<uint8_t>(o + 0.5f);
}

// life cycle -------------------------------------------------------------------------------

void Node::onEnter() {
    _running = true;
    // Children may be added or removed from a child's onEnter; walk a counted copy.
    ChildrenSnapshot copy(_children);
    for (Node* child : copy)
        if (child->_parent == this && !child->_running) child->onEnter();
    resume();
    if (_physicsBody) _physicsBody->onNodeEnter(this);
}

void Node::onEnterTransitionDidFinish() {
    ChildrenSnapshot copy(_children);
    for (Node* child : copy)
        if (child->_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    ChildrenSnapshot copy(_children);
    for (Node* child : copy)
        if (child->_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    _running = false;
    if (_physicsBody) _physicsBody->onNodeExit(this);
    ChildrenSnapshot copy(_children);
    for (Node* child : copy)
        if (child->_parent == this && child->_running) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    ChildrenSnapshot copy(_children);
    for (Node* child : copy) child->cleanup();
}

void Node::onVisibleSizeChanged(const Size& from, const Size& to) {
    ChildrenSnapshot copy(_children);
    for (Node* child : copy) child->onVisibleSizeChanged(from, to);
}

// scheduling -------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler().scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::schedule(Scheduler::Callback fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(Scheduler::Callback fn, float interval, unsigned repeat, float delay, const std::string& key) {
    scheduler().schedule(this, key, std::move(fn), interval, repeat, delay, !_running);
}

void Node::scheduleOnce(Scheduler::Callback fn, float delay, const std::string& key) {
    scheduler().scheduleOnce(this, key, std::move(fn), delay, !_running);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }
void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

// actions ----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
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
    if (!_visible) return;
    // parentOpacity and parentColor are what the parent hands down: its displayed values when it
    // cascades, neutral otherwise.
    DrawContext ctx;
    ctx.transform = getNodeToParentTransform().concat(parentTransform);
    ctx.opacity = static_cast<uint8_t>(_opacity * parentOpacity / 255);
    ctx.color = Color3B(static_cast<uint8_t>(_color.r * parentColor.r / 255),
                        static_cast<uint8_t>(_color.g * parentColor.g / 255),
                        static_cast<uint8_t>(_color.b * parentColor.b / 255));
    const uint8_t downOpacity = _cascadeOpacity ? ctx.opacity : 255;
    const Color3B downColor = _cascadeColor ? ctx.color : Color3B::WHITE;
    sortChildrenIfNeeded();
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(queue, ctx.transform, downOpacity, downColor);
    queue.push(this, ctx);
    for (; i < _children.size(); ++i) _children[i]->visit(queue, ctx.transform, downOpacity, downColor);
}

void Node::setPhysicsAttachment(NodeAttachment* attachment) {
    if (_physicsBody && _running) _physicsBody->onNodeExit(this);
    _physicsBody = attachment;
    if (_physicsBody && _running) _physicsBody->onNodeEnter(this);
}

void DrawQueue::sort() {
    // The visit order breaks ties, so an in-place sort keeps scene-graph order without the
    // buffer a stable sort would allocate every frame.
    std::sort(_commands.begin(), _commands.end(), [](const DrawCommand& a, const DrawCommand& b) {
        return a.globalZOrder != b.globalZOrder ? a.globalZOrder < b.globalZOrder : a.visitOrder < b.visitOrder;
    });
}

}  // namespace kb
