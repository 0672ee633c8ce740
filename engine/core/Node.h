#pragma once
// The scene-graph node: a reference-counted object with children, a transform, z-orders, opacity,
// scheduled callbacks and running actions.
//
// Ownership: a parent retains its children; removing a child releases it (and, with clean-up,
// stops its actions, callbacks and event listeners first). A node must not be destroyed while a
// scheduler, action or listener still names it: `cleanup` and the destructor unregister it.

#include <functional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Scheduler.h"

namespace kb {

class Action;
class Renderer;
class PhysicsBody;
class Scene;

/// Something attached to a node that follows its life (the physics body).
class NodeAttachment : public Ref {
public:
    virtual void onNodeEnter(class Node* node) { (void)node; }
    virtual void onNodeExit(class Node* node) { (void)node; }
    /// The node's own transform changed (not an ancestor's).
    virtual void onNodeTransformChanged() {}
};

/// What draw() is given: the node's node-to-world transform and its displayed colour/opacity.
struct DrawContext {
    AffineTransform transform;
    uint8_t opacity = 255;  // displayed opacity: own × ancestors'
    Color3B color;          // displayed colour
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    /// Room for this many children, so that adding them later grows no list.
    void reserveChildren(size_t count) { _children.reserve(count); }
    Node* getParent() const { return _parent; }
    /// The scene this node is in, or null.
    Scene* getScene() const;
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);

    // identity
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    /// Retains the object for as long as the node holds it.
    void setUserObject(Ref* object) { _userObject = object; }
    Ref* getUserObject() const { return _userObject.get(); }

    // z-order
    /// Order among siblings: lower first; negative children are drawn before their parent.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    /// Draw order across the whole scene: lower first; ties keep scene-graph order.
    void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }

    // transform (points, degrees clockwise)
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    /// Anchor in unit coordinates of the content size: (0,0) bottom left, (0.5,0.5) centre.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    /// When set, the position names the bottom-left corner and the anchor is only the pivot.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    void setScale(float scaleX, float scaleY);
    /// The x scale (asserting in debug that x and y scales agree is not done: it returns x).
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    // colour and opacity
    virtual void setOpacity(uint8_t opacity) { _opacity = opacity; }
    uint8_t getOpacity() const { return _opacity; }
    virtual void setColor(const Color3B& color) { _color = color; }
    const Color3B& getColor() const { return _color; }
    /// Whether this node's opacity multiplies into its children's (on by default; a sprite that
    /// only carries a visible child turns it off).
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    /// Whether this node's colour multiplies into its children's (off by default).
    void setCascadeColorEnabled(bool enabled) { _cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    /// Opacity as drawn: own × ancestors' (when cascading).
    uint8_t getDisplayedOpacity() const;

    // space conversions
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// Like the above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// The content rectangle in the parent's space.
    Rect getBoundingBox() const;

    // life cycle (called by the engine; overrides must call the base)
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops actions, callbacks and listeners of this node and its children.
    virtual void cleanup();
    bool isRunning() const { return _running; }
    /// The visible area changed from `from` to `to` points (a window resized, a phone turned):
    /// a node placed by the screen's size lays itself out again. The default passes it on to the
    /// children; overrides call it (or lay out their children themselves).
    virtual void onVisibleSizeChanged(const Size& from, const Size& to);

    // scheduling
    virtual void update(float dt) { (void)dt; }
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// Calls fn every interval seconds (0 = every frame) until unscheduled.
    void schedule(Scheduler::Callback fn, float interval, const std::string& key);
    void schedule(Scheduler::Callback fn, float interval, unsigned repeat, float delay, const std::string& key);
    void scheduleOnce(Scheduler::Callback fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    /// Pauses this node's callbacks, actions and event listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // drawing
    /// Draws this node only (children are visited separately); the default draws nothing.
    virtual void draw(Renderer* renderer, const DrawContext& context);
    /// Appends this subtree's draw commands in scene-graph order (used by the director).
    void visit(class DrawQueue& queue, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor);

    // physics (defined by the physics module)
    PhysicsBody* getPhysicsBody() const;
    /// Attaches a body (the node keeps it alive); null detaches.
    void setPhysicsBody(PhysicsBody* body);
    NodeAttachment* getPhysicsAttachment() const { return _physicsBody.get(); }
    /// Counts every change of this node's transform (position, scale, rotation, anchor, size).
    uint32_t getTransformVersion() const { return _transformVersion; }
    /// Counts every change of any node's transform or parent, in the whole process: while it
    /// stands still, no node anywhere has moved. What follows nodes (physics bodies) skips its
    /// walk then.
    static uint64_t getTransformEpoch() { return transformEpoch; }
    /// Advances the epoch for a change outside the nodes that such a follower must see.
    static void advanceTransformEpoch() { ++transformEpoch; }

    Node();

protected:
    void setPhysicsAttachment(NodeAttachment* attachment);
    void markTransformDirty() {
        _transformDirty = true;
        ++_transformVersion;
        ++transformEpoch;
        if (_physicsBody) _physicsBody->onNodeTransformChanged();
    }
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);
    void sortChildrenIfNeeded() const;
    Scheduler& scheduler() const;

    mutable std::vector<Node*> _children;
    mutable bool _childrenNeedSort = false;
    Node* _parent = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    RefPtr<Ref> _userObject;
    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    float _globalZOrder = 0;
    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    bool _visible = true;
    uint8_t _opacity = 255;
    Color3B _color;
    bool _cascadeOpacity = true;
    bool _cascadeColor = false;
    bool _running = false;
    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;
    uint32_t _transformVersion = 0;
    RefPtr<NodeAttachment> _physicsBody;
    static inline uint64_t transformEpoch = 0;
};

/// One node to draw, with the context it was visited in. Collected per frame, then sorted by
/// global z-order, ties in the order they were visited.
struct DrawCommand {
    Node* node;
    float globalZOrder;
    DrawContext context;
    uint32_t visitOrder = 0;
};

class DrawQueue {
public:
    void clear() { _commands.clear(); }
    void push(Node* node, const DrawContext& context) {
        _commands.push_back({node, node->getGlobalZOrder(), context, static_cast<uint32_t>(_commands.size())});
    }
    /// Stable sort: lower global z first, ties in scene-graph order.
    void sort();
    const std::vector<DrawCommand>& commands() const { return _commands; }

private:
    std::vector<DrawCommand> _commands;
};

}  // namespace kb
