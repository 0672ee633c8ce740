/*
 * Sets up scenes, layers and colour layers at the visible size and connects layers to touch input.
 * A layer holds at most one listener, built for its current mode, whose callbacks forward to the
 * layer's virtual handlers. Changing a setting the listener depends on replaces it, and destroying
 * the layer removes it. A colour layer keeps its fill as node colour and opacity, which come back
 * through the draw context.
 */
#include "core/Scene.h"

#include "core/Director.h"
#include "core/Renderer.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"

namespace kb {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return true;
}

void Scene::onVisibleSizeChanged(const Size& from, const Size& to) {
    setContentSize(to);
    Node::onVisibleSizeChanged(from, to);
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return true;
}

Layer::~Layer() { removeTouchListener(); }

void Layer::onVisibleSizeChanged(const Size& from, const Size& to) {
    // Only an exact match with the old size follows the change: going from 480x320 to 568x320, a
    // 480x320 layer grows while a 480x100 one keeps its size.
    if (getContentSize().width == from.width && getContentSize().height == from.height) setContentSize(to);
    Node::onVisibleSizeChanged(from, to);
}

void Layer::setTouchEnabled(bool enabled) {
    // Without this return, enabling twice would register a second listener and lose track of the
    // first.
    if (enabled == touchEnabled) return;
    touchEnabled = enabled;
    if (enabled) addTouchListener();
    else removeTouchListener();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode) return;
    // Set before re-registering, because addTouchListener reads it to pick the listener type.
    touchMode = mode;
    if (touchEnabled) {
        removeTouchListener();
        addTouchListener();
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    swallowsTouches = swallows;
    // The listener gets the flag only when it is built, so a live one must be replaced. In
    // all-at-once mode the value is just stored until the mode changes.
    if (touchEnabled && touchMode == TouchMode::ONE_BY_ONE) {
        removeTouchListener();
        addTouchListener();
    }
}

void Layer::addTouchListener() {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (touchMode == TouchMode::ALL_AT_ONCE) {
        auto* l = EventListenerTouchAllAtOnce::create();
        // The callbacks capture a bare `this` and don't keep the layer alive, so the listener has
        // to be removed before the layer is gone. The calls are virtual and reach subclass
        // overrides.
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(l, this);
        touchListener = l;
    } else {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallowsTouches);
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(l, this);
        touchListener = l;
    }
}

void Layer::removeTouchListener() {
    if (!touchListener) return;
    // Unregister first: the reference held in touchListener keeps the listener alive during this
    // call, and clearing it afterwards may delete the listener.
    Director::getInstance()->getEventDispatcher()->removeEventListener(
        static_cast<EventListener*>(touchListener.get()));
    touchListener = nullptr;
}

// Claims nothing by default, so a one-by-one layer must override this to receive the rest of a
// touch.
bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

LayerColor* LayerColor::create(const Color4B& fill) {
    Size s = Director::getInstance()->getVisibleSize();
    return create(fill, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& fill, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(fill, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& fill, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which sets the visible size and would overwrite the requested one.
    setContentSize(Size(width, height));
    setColor(Color3B(fill.r, fill.g, fill.b));
    setOpacity(fill.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const DrawContext& context) {
    if (!renderer) return;
    // Alpha stays at 255 because drawSolidRect multiplies it by the displayed opacity, which
    // already carries the fill's alpha. Passing a fill alpha of 128 here as well would apply it
    // twice, leaving about 64.
    Color4B c(context.color, 255);
    renderer->drawSolidRect(context, Rect(0, 0, contentSize.width, contentSize.height), c);
}

}  // namespace kb
