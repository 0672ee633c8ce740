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
    const std::vector<Node*>& getChildren() const { return children; }
    size_t getChildrenCount() const { return children.size(); }
    /// Room for this many children, so that adding them later grows no list.
    void reserveChildren(size_t count) { children.reserve(count); }
    Node* getParent() const { return parent; }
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
    void setTag(int value) { tag = value; }
    int getTag() const { return tag; }
    void setName(const std::string& value) { name = value; }
    const std::string& getName() const { return name; }
    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }
    /// Retains the object for as long as the node holds it.
    void setUserObject(Ref* object) { userObject = object; }
    Ref* getUserObject() const { return userObject.get(); }

    // z-order
    /// Order among siblings: lower first; negative children are drawn before their parent.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder; }
    /// Draw order across the whole scene: lower first; ties keep scene-graph order.
    void setGlobalZOrder(float z) { globalZOrder = z; }
    float getGlobalZOrder() const { return globalZOrder; }

    // transform (points, degrees clockwise)
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position; }
    float getPositionX() const { return position.x; }
    float getPositionY() const { return position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position.y)); }
    void setPositionY(float y) { setPosition(Vec2(position.x, y)); }
    /// Anchor in unit coordinates of the content size: (0,0) bottom left, (0.5,0.5) centre.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint.x * contentSize.width, anchorPoint.y * contentSize.height};
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize; }
    /// When set, the position names the bottom-left corner and the anchor is only the pivot.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    void setScale(float scaleX, float scaleY);
    /// The x scale (asserting in debug that x and y scales agree is not done: it returns x).
    float getScale() const { return scaleX; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation; }
    virtual void setVisible(bool shown) { visible = shown; }
    bool isVisible() const { return visible; }

    // colour and opacity
    virtual void setOpacity(uint8_t alpha) { opacity = alpha; }
    uint8_t getOpacity() const { return opacity; }
    virtual void setColor(const Color3B& tint) { color = tint; }
    const Color3B& getColor() const { return color; }
    /// Whether this node's opacity multiplies into its children's (on by default; a sprite that
    /// only carries a visible child turns it off).
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity; }
    /// Whether this node's colour multiplies into its children's (off by default).
    void setCascadeColorEnabled(bool enabled) { cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor; }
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
    bool isRunning() const { return running; }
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
    NodeAttachment* getPhysicsAttachment() const { return physicsAttachment.get(); }
    /// Counts every change of this node's transform (position, scale, rotation, anchor, size).
    uint32_t getTransformVersion() const { return transformVersion; }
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
        transformDirty = true;
        ++transformVersion;
        ++transformEpoch;
        if (physicsAttachment) physicsAttachment->onNodeTransformChanged();
    }
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);
    void sortChildrenIfNeeded() const;
    Scheduler& scheduler() const;

    mutable std::vector<Node*> children;
    mutable bool childrenNeedSort = false;
    Node* parent = nullptr;
    int tag = INVALID_TAG;
    std::string name;
    void* userData = nullptr;
    RefPtr<Ref> userObject;
    int localZOrder = 0;
    uint64_t orderOfArrival = 0;
    float globalZOrder = 0;
    Vec2 position;
    Vec2 anchorPoint;
    Size contentSize;
    bool ignoreAnchorPointForPosition = false;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color;
    bool cascadeOpacity = true;
    bool cascadeColor = false;
    bool running = false;
    mutable AffineTransform transform;
    mutable bool transformDirty = true;
    uint32_t transformVersion = 0;
    RefPtr<NodeAttachment> physicsAttachment;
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
    void clear() { queued.clear(); }
    void push(Node* node, const DrawContext& context) {
        queued.push_back({node, node->getGlobalZOrder(), context, static_cast<uint32_t>(queued.size())});
    }
    /// Stable sort: lower global z first, ties in scene-graph order.
    void sort();
    const std::vector<DrawCommand>& commands() const { return queued; }

private:
    std::vector<DrawCommand> queued;
};

}  // namespace kb
