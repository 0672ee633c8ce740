#include "menus/TransitionScene.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "core/Renderer.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "menus/TransitionsManager.h"

namespace kobrisk {

namespace {

// Ahead of every other listener.
constexpr int kBlockerPriority = -100000;

// The director enters a new running scene only when the scene it replaces was not a transition
// (a transition enters its own new scene early). A scene that replaces a transition before it
// has finished would never be entered, so for a few frames the running scene is entered here
// when it has not been.
const char kEnterKickTarget = 0;

void enterRunningSceneSoon() {
    kb::Director::getInstance()->getScheduler()->schedule(
        &kEnterKickTarget, "TransitionScene.enter",
        [](float) {
            kb::Scene* running = kb::Director::getInstance()->getRunningScene();
            if (running && !running->isRunning()) {
                running->onEnter();
                running->onEnterTransitionDidFinish();
            }
        },
        0, 2, 0, false);
}

/// Scale and rotate about the screen point `centre`, then shift by `offset`.
kb::AffineTransform around(const kb::Vec2& centre, float sx, float sy, float degrees, const kb::Vec2& offset) {
    const float r = -kb::degreesToRadians(degrees);  // node rotation is clockwise
    const kb::AffineTransform scaleRotate{sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), 0, 0};
    return kb::AffineTransform::translation(-centre.x, -centre.y)
        .concat(scaleRotate)
        .concat(kb::AffineTransform::translation(centre.x + offset.x, centre.y + offset.y));
}

}  // namespace

TransitionScene* TransitionScene::create(int kind, float duration, kb::Scene* inScene) {
    return kb::createAutoreleased<TransitionScene>(kind, duration, inScene);
}

bool TransitionScene::init(int kindValue, float seconds, kb::Scene* scene) {
    if (kindValue < TRANSITION_JUMP_ZOOM || kindValue > TRANSITION_SLIDE_IN_B || !scene) return false;
    if (!kb::Scene::init()) return false;
    kind = kindValue;
    duration = std::max(0.0f, seconds);
    fadeColor = kind == TRANSITION_FADE_WHITE ? kb::Color3B::WHITE : kb::Color3B::BLACK;
    inScene = scene;
    kb::Scene* running = kb::Director::getInstance()->getRunningScene();
    if (running != scene) outScene = running;
    if (running && running->isTransition()) enterRunningSceneSoon();
    return true;
}

TransitionScene::~TransitionScene() { unblockInput(); }

float TransitionScene::getProgress() const {
    if (finished || duration <= 0) return finished ? 1.0f : 0.0f;
    return static_cast<float>(std::min(1.0, elapsed / duration));
}

void TransitionScene::onEnter() {
    kb::Scene::onEnter();
    // The new scene runs (its actions and updates start) while it is being shown; the old one
    // keeps running until the transition has finished.
    if (outScene) outScene->onExitTransitionDidStart();
    if (inScene && !inScene->isRunning()) inScene->onEnter();
    blockInput();
    scheduleUpdate();
}

void TransitionScene::blockInput() {
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    touchBlocker = kb::EventListenerTouchOneByOne::create();
    touchBlocker->setSwallowTouches(true);
    touchBlocker->onTouchBegan = [](kb::Touch*, kb::Event*) { return true; };
    events->addEventListenerWithFixedPriority(touchBlocker.get(), kBlockerPriority);
    keyBlocker = kb::EventListenerKeyboard::create();
    keyBlocker->onKeyPressed = [](kb::EventKeyboard::KeyCode, kb::Event* event) { event->stopPropagation(); };
    keyBlocker->onKeyReleased = [](kb::EventKeyboard::KeyCode, kb::Event* event) { event->stopPropagation(); };
    events->addEventListenerWithFixedPriority(keyBlocker.get(), kBlockerPriority);
}

void TransitionScene::unblockInput() {
    kb::EventDispatcher* events = kb::Director::getInstance()->getEventDispatcher();
    if (touchBlocker && touchBlocker->isRegistered()) events->removeEventListener(touchBlocker.get());
    if (keyBlocker && keyBlocker->isRegistered()) events->removeEventListener(keyBlocker.get());
    touchBlocker = nullptr;
    keyBlocker = nullptr;
}

void TransitionScene::update(float dt) {
    if (finished) return;
    elapsed += dt;
    // A transition that another one has taken the screen from hands nothing over: the newer
    // one exits it, and its scenes with it.
    if (elapsed >= duration && kb::Director::getInstance()->getRunningScene() == this) finish();
}

void TransitionScene::finish() {
    finished = true;
    unscheduleUpdate();
    kb::Director::getInstance()->replaceScene(inScene.get());
}

void TransitionScene::onExit() {
    kb::Scene::onExit();
    unblockInput();
    if (outScene && outScene->isRunning()) outScene->onExit();
    outExited = true;
    if (!inScene) return;
    if (finished) inScene->onEnterTransitionDidFinish();
    // Replaced before it finished: the new scene never becomes the running one.
    else if (inScene->isRunning()) inScene->onExit();
    if (!finished) enterRunningSceneSoon();
}

void TransitionScene::cleanup() {
    kb::Scene::cleanup();
    if (outScene && !pushed) outScene->cleanup();
    if (inScene && !finished) inScene->cleanup();
    outScene = nullptr;
    inScene = nullptr;
}

void TransitionScene::computeLooks(Look& out, Look& in, bool& inOnTop, uint8_t& overlayAlpha) const {
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    const kb::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    const float p = getProgress();
    const bool firstHalf = p < 0.5f;
    const float half = firstHalf ? p * 2 : (p - 0.5f) * 2;  // 0..1 within each half
    const kb::Vec2 none;
    inOnTop = true;
    overlayAlpha = 0;
    auto alpha = [](float t) { return static_cast<uint8_t>(std::clamp(t, 0.0f, 1.0f) * 255.0f + 0.5f); };

    switch (kind) {
        case TRANSITION_FADE_BLACK:
        case TRANSITION_FADE_WHITE:
            // Out fades to the colour in the first half; the colour fades off the new scene after.
            out.visible = firstHalf;
            in.visible = !firstHalf;
            overlayAlpha = alpha(firstHalf ? half : 1 - half);
            break;
        case TRANSITION_PAGE_TURN_FORWARD:
            inOnTop = false;
            out.transform = around(kb::Vec2(0, centre.y), 1 - p, 1, 0, none);
            break;
        case TRANSITION_PAGE_TURN_BACKWARD:
            in.transform = around(kb::Vec2(0, centre.y), p, 1, 0, none);
            break;
        case TRANSITION_FLIP_X_LEFT_OVER:
        case TRANSITION_FLIP_X_RIGHT_OVER:
        case TRANSITION_FLIP_Y_UP_OVER:
        case TRANSITION_FLIP_Y_DOWN_OVER:
        case TRANSITION_FLIP_ANGULAR_LEFT_OVER:
        case TRANSITION_FLIP_ANGULAR_RIGHT_OVER:
        case TRANSITION_ZOOM_FLIP_X_LEFT_OVER:
        case TRANSITION_ZOOM_FLIP_X_RIGHT_OVER:
        case TRANSITION_ZOOM_FLIP_Y_UP_OVER:
        case TRANSITION_ZOOM_FLIP_Y_DOWN_OVER:
        case TRANSITION_ZOOM_FLIP_ANGULAR_LEFT_OVER:
        case TRANSITION_ZOOM_FLIP_ANGULAR_RIGHT_OVER: {
            // The old scene turns edge-on in the first half, the new one turns in from edge-on.
            const int axis = (kind - TRANSITION_FLIP_X_LEFT_OVER) % 6 / 2;  // 0 x, 1 y, 2 both
            const bool zoom = kind >= TRANSITION_ZOOM_FLIP_X_LEFT_OVER;
            const float turn = std::fabs(std::cos(p * kb::kPi));
            const float z = zoom ? 1 - 0.5f * std::sin(p * kb::kPi) : 1;
            const float sx = (axis != 1 ? turn : 1) * z, sy = (axis != 0 ? turn : 1) * z;
            out.visible = firstHalf;
            in.visible = !firstHalf;
            (firstHalf ? out : in).transform = around(centre, sx, sy, 0, none);
            break;
        }
        case TRANSITION_JUMP_ZOOM:
            out.visible = firstHalf;
            in.visible = !firstHalf;
            if (firstHalf) out.transform = around(centre, 1 - 0.5f * half, 1 - 0.5f * half, 0, {-size.width * half, 0});
            else in.transform = around(centre, 0.5f + 0.5f * half, 0.5f + 0.5f * half, 0, {size.width * (1 - half), 0});
            break;
        case TRANSITION_SHRINK_GROW:
            out.transform = around(centre, 1 - p, 1 - p, 0, none);
            in.transform = around(centre, p, p, 0, none);
            break;
        case TRANSITION_ROTO_ZOOM:
            out.visible = firstHalf;
            in.visible = !firstHalf;
            if (firstHalf) out.transform = around(centre, 1 - half, 1 - half, 720 * half, none);
            else in.transform = around(centre, half, half, 720 * (1 - half), none);
            break;
        case TRANSITION_MOVE_IN_L:
        case TRANSITION_MOVE_IN_R:
        case TRANSITION_MOVE_IN_T:
        case TRANSITION_MOVE_IN_B:
        case TRANSITION_SLIDE_IN_L:
        case TRANSITION_SLIDE_IN_R:
        case TRANSITION_SLIDE_IN_T:
        case TRANSITION_SLIDE_IN_B: {
            const int side = (kind - TRANSITION_MOVE_IN_L) % 4;
            const kb::Vec2 from = side == 0   ? kb::Vec2(-size.width, 0)
                                  : side == 1 ? kb::Vec2(size.width, 0)
                                  : side == 2 ? kb::Vec2(0, size.height)
                                              : kb::Vec2(0, -size.height);
            in.transform = kb::AffineTransform::translation(from.x * (1 - p), from.y * (1 - p));
            // Sliding pushes the old scene out on the other side; moving in covers it.
            if (kind >= TRANSITION_SLIDE_IN_L) out.transform = kb::AffineTransform::translation(-from.x * p, -from.y * p);
            break;
        }
        default:
            // Cross-fade, and the wipes, tiles, strips and splits, which the 2-D renderer shows as
            // a cross-fade of the same length.
            in.opacity = alpha(p);
            break;
    }
}

void TransitionScene::drawSceneTree(kb::Renderer* renderer, kb::Scene* scene, const Look& look) {
    if (!scene || !look.visible || look.opacity == 0) return;
    kb::DrawQueue queue;
    scene->visit(queue, look.transform, look.opacity, kb::Color3B::WHITE);
    queue.sort();
    for (const kb::DrawCommand& cmd : queue.commands()) cmd.node->draw(renderer, cmd.context);
}

void TransitionScene::draw(kb::Renderer* renderer, const kb::DrawContext& context) {
    if (!renderer) return;
    Look out, in;
    bool inOnTop = true;
    uint8_t overlay = 0;
    computeLooks(out, in, inOnTop, overlay);
    kb::Scene* first = inOnTop ? outScene.get() : inScene.get();
    kb::Scene* second = inOnTop ? inScene.get() : outScene.get();
    drawSceneTree(renderer, first, inOnTop ? out : in);
    drawSceneTree(renderer, second, inOnTop ? in : out);
    if (overlay > 0) {
        const kb::Size size = kb::Director::getInstance()->getVisibleSize();
        kb::DrawContext plain = context;
        plain.opacity = 255;
        renderer->drawSolidRect(plain, kb::Rect(0, 0, size.width, size.height), kb::Color4B(fadeColor, overlay));
    }
}

}  // namespace kobrisk
