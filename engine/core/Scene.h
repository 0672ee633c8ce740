#pragma once
// Scenes (the root of what is shown), layers and colour layers.

#include "core/Node.h"

namespace kb {

class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
class PhysicsWorld;
class Touch;
class Event;

/// The root of a running tree. Its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    /// True for transition scenes, which manage the scenes they go between.
    virtual bool isTransition() const { return false; }
    /// A scene always covers the visible area.
    void onVisibleSizeChanged(const Size& from, const Size& to) override;

    /// The scene's physics world, or null (defined by the physics module).
    PhysicsWorld* getPhysicsWorld() const;
    /// The scene keeps the world alive; the physics module installs it.
    void setPhysicsWorldObject(Ref* world) { physicsWorld = world; }
    Ref* getPhysicsWorldObject() const { return physicsWorld.get(); }

protected:
    RefPtr<Ref> physicsWorld;
};

enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

/// A full-screen node that can take touches through overridable handlers.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;
    /// A layer that covered the visible area keeps covering it.
    void onVisibleSizeChanged(const Size& from, const Size& to) override;

    /// Registers (or removes) this layer's touch listener, in the current mode.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode; }
    /// One-by-one mode: whether a touch this layer claims is hidden from listeners below it.
    void setSwallowsTouches(bool swallows);

    // one-by-one handlers (a touch is claimed when onTouchBegan returns true)
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // all-at-once handlers
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

protected:
    void removeTouchListener();
    void addTouchListener();

    bool touchEnabled = false;
    TouchMode touchMode = TouchMode::ALL_AT_ONCE;
    bool swallowsTouches = true;
    RefPtr<Ref> touchListener;  // counted: the dispatcher may drop it first (clean-up)
};

/// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const DrawContext& context) override;
};

}  // namespace kb
