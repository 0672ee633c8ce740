#include "menus/TransitionScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "core/Director.h"
#include "core/Renderer.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "menus/TransitionsManager.h"
#include "render/Texture2D.h"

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
    const kb::AffineTransform scaleRotate{
        sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), 0, 0};
    return kb::AffineTransform::translation(-centre.x, -centre.y)
        .concat(scaleRotate)
        .concat(kb::AffineTransform::translation(centre.x + offset.x, centre.y + offset.y));
}


// Pieces of a scene's picture -------------------------------------------------------------------

/// Triangles cut from a picture of the visible area: a point (x, y) of the screen is the texture
/// coordinate (x / width, 1 - y / height) of the picture.
class Pieces {
public:
    explicit Pieces(const kb::Size& screenSize) : screen(screenSize) {}

    /// The part `source` of the picture drawn at the corners `to` (bottom-left, bottom-right,
    /// top-right, top-left).
    void quad(const kb::Rect& source, const kb::Vec2 (&to)[4], const kb::Color4B& color) {
        const kb::Vec2 from[4] = {{source.getMinX(), source.getMinY()},
                                  {source.getMaxX(), source.getMinY()},
                                  {source.getMaxX(), source.getMaxY()},
                                  {source.getMinX(), source.getMaxY()}};
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        for (int i = 0; i < 4; ++i) vertices.push_back({to[i], uv(from[i]), color});
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
    }
    /// The part `source` drawn where it is, moved by `offset` and scaled about its own centre.
    void rect(const kb::Rect& source, const kb::Color4B& color, float scaleX = 1, float scaleY = 1,
              const kb::Vec2& offset = kb::Vec2()) {
        const kb::Vec2 c(source.getMidX() + offset.x, source.getMidY() + offset.y);
        const float hw = source.size.width * 0.5f * scaleX, hh = source.size.height * 0.5f * scaleY;
        if (hw <= 0 || hh <= 0) return;
        const kb::Vec2 to[4] = {{c.x - hw, c.y - hh}, {c.x + hw, c.y - hh}, {c.x + hw, c.y + hh}, {c.x - hw, c.y + hh}};
        quad(source, to, color);
    }
    /// The whole picture cut into cols × rows cells, each corner moved by `place`.
    void grid(int cols, int rows, const std::function<kb::Vec2(const kb::Vec2&)>& place, const kb::Color4B& color) {
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                const kb::Vec2 p(screen.width * i / cols, screen.height * j / rows);
                vertices.push_back({place(p), uv(p), color});
            }
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                const uint16_t a = static_cast<uint16_t>(base + j * (cols + 1) + i);
                const uint16_t b = static_cast<uint16_t>(a + cols + 1);
                for (uint16_t k : {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 1), a,
                                   static_cast<uint16_t>(b + 1), b})
                    indices.push_back(k);
            }
    }
    /// A triangle of the picture drawn where it is.
    void triangle(const kb::Vec2& a, const kb::Vec2& b, const kb::Vec2& c, const kb::Color4B& color) {
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        for (const kb::Vec2& p : {a, b, c}) vertices.push_back({p, uv(p), color});
        for (uint16_t i : {0, 1, 2}) indices.push_back(static_cast<uint16_t>(base + i));
    }
    void draw(kb::Renderer* renderer, kb::Texture2D* picture) {
        if (!indices.empty())
            renderer->drawTriangles(picture, vertices.data(), vertices.size(), indices.data(), indices.size(),
                                    kb::BlendMode::NORMAL);
        vertices.clear();
        indices.clear();
    }

private:
    kb::Vec2 uv(const kb::Vec2& p) const { return kb::Vec2(p.x / screen.width, 1 - p.y / screen.height); }

    kb::Size screen;
    std::vector<kb::Vertex> vertices;
    std::vector<uint16_t> indices;
};

const kb::Color4B kOpaque(255, 255, 255, 255);

kb::Color4B withAlpha(float a) {
    return kb::Color4B(255, 255, 255, static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f));
}

/// Where the ray from `centre` at `degrees` (0 to the right, anticlockwise) meets the edge of a
/// screen of `size`.
kb::Vec2 edgePoint(const kb::Vec2& centre, const kb::Size& size, float degrees) {
    const float r = kb::degreesToRadians(degrees);
    const kb::Vec2 d(std::cos(r), std::sin(r));
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (size.width - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -centre.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (size.height - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -centre.y / d.y);
    return kb::Vec2(centre.x + d.x * t, centre.y + d.y * t);
}

/// 0 until the sweep reaches `position` (0..1 along it), then on to 1: how far a tile or strip
/// at that position has gone at progress p. Each piece takes half the transition.
float sweep(float p, float position) { return std::clamp(p * 2 - position, 0.0f, 1.0f); }

/// The page `top` curled away about a vertical fold at x = fold (paper to the right of it rolls
/// over a cylinder of `radius` and lies on top, back up, to the left of the fold).
void drawCurl(kb::Renderer* renderer, kb::Texture2D* top, const kb::Size& size, float fold, float radius) {
    Pieces pieces(size);
    const float w = size.width, h = size.height;
    if (fold > 0) pieces.rect(kb::Rect(0, 0, std::min(fold, w), h), kOpaque);
    pieces.draw(renderer, top);
    if (fold >= w) return;
    const float start = std::max(fold, 0.0f);
    const int strips = 48;
    const float dx = (w - start) / strips;
    auto place = [&](float x) {
        const float s = x - fold;
        if (s <= kb::kPi * radius) return fold + radius * std::sin(s / radius);
        return fold - (s - kb::kPi * radius);
    };
    // The front of the roll, shaded as it turns away; then the back of the page over everything.
    // One strip of shared corners per side, so that no seams open between the strips.
    std::vector<kb::Vertex> vertices;
    std::vector<uint16_t> indices;
    for (int pass = 0; pass < 2; ++pass) {
        vertices.clear();
        indices.clear();
        for (int i = 0; i <= strips; ++i) {
            const float x = start + dx * i;
            const float turn = std::clamp((x - fold) / (kb::kPi * radius), 0.0f, 1.0f);
            const uint8_t shade =
                static_cast<uint8_t>(pass == 1 ? 170 + 60 * turn : 255 - 90 * std::sin(turn * kb::kPi));
            const kb::Color4B c(shade, shade, shade, 255);
            const float X = place(x), u = x / w;
            vertices.push_back({kb::Vec2(X, 0), kb::Vec2(u, 1), c});
            // A hair off upright: SDL's software renderer blits upright rectangles of triangles,
            // and gets mirrored ones wrong.
            vertices.push_back({kb::Vec2(X + 0.02f, h), kb::Vec2(u, 0), c});
        }
        for (int i = 0; i < strips; ++i) {
            const float mid = start + dx * (i + 0.5f) - fold;
            const bool back = mid > kb::kPi * radius * 0.5f;
            if (back != (pass == 1)) continue;
            const uint16_t a = static_cast<uint16_t>(2 * i);
            for (int k : {0, 2, 3, 0, 3, 1}) indices.push_back(static_cast<uint16_t>(a + k));
        }
        if (!indices.empty())
            renderer->drawTriangles(top, vertices.data(), vertices.size(), indices.data(), indices.size(),
                                    kb::BlendMode::NORMAL);
    }
}

/// A point of a picture turned by `radians` about an axis through `centre` in the picture's
/// plane, seen in perspective from `distance` points away. Axis 0 is vertical (the picture
/// narrows), 1 horizontal, 2 the diagonal; `nearSide` +1 brings its left (bottom) edge nearer.
kb::Vec2 turnedPoint(const kb::Vec2& p, const kb::Vec2& centre, int axis, float radians, float nearSide, float distance,
                     float zoom) {
    float u = p.x - centre.x, v = p.y - centre.y;
    const float c45 = 0.70710678f;
    if (axis == 2) {
        // Into the frame of the diagonal axis and back.
        const float ru = (u + v) * c45, rv = (v - u) * c45;
        u = ru;
        v = rv;
    }
    const float across = axis == 1 ? v : u;
    const float depth = -nearSide * across * std::sin(radians);
    const float k = distance / std::max(distance - depth, 1.0f);
    if (axis == 1) {
        u = u * k;
        v = v * std::cos(radians) * k;
    } else {
        u = u * std::cos(radians) * k;
        v = v * k;
    }
    if (axis == 2) {
        const float ru = (u - v) * c45, rv = (u + v) * c45;
        u = ru;
        v = rv;
    }
    return kb::Vec2(centre.x + u * zoom, centre.y + v * zoom);
}

// How each kind drawn without pictures shows its two scenes: one rule per kind ------------------

/// Where a transition is, for the look rules.
struct LookMoment {
    int kind;
    kb::Size size;
    kb::Vec2 centre;
    float p;         // progress 0..1
    bool firstHalf;  // p < 0.5
    float half;      // 0..1 within each half
};

/// What a look rule sets: each scene's look, which one is drawn on top, the colour overlay.
struct Looks {
    TransitionScene::Look& out;
    TransitionScene::Look& in;
    bool& inOnTop;
    uint8_t& overlayAlpha;
};

uint8_t alphaOf(float t) { return static_cast<uint8_t>(std::clamp(t, 0.0f, 1.0f) * 255.0f + 0.5f); }

void crossFadeLook(const LookMoment& m, Looks& l) { l.in.opacity = alphaOf(m.p); }

void fadeThroughColourLook(const LookMoment& m, Looks& l) {
    // Out fades to the colour in the first half; the colour fades off the new scene after.
    l.out.visible = m.firstHalf;
    l.in.visible = !m.firstHalf;
    l.overlayAlpha = alphaOf(m.firstHalf ? m.half : 1 - m.half);
}

void pageTurnForwardLook(const LookMoment& m, Looks& l) {
    l.inOnTop = false;
    l.out.transform = around(kb::Vec2(0, m.centre.y), 1 - m.p, 1, 0, kb::Vec2());
}

void pageTurnBackwardLook(const LookMoment& m, Looks& l) {
    l.in.transform = around(kb::Vec2(0, m.centre.y), m.p, 1, 0, kb::Vec2());
}

void flipLook(const LookMoment& m, Looks& l) {
    // The old scene turns edge-on in the first half, the new one turns in from edge-on.
    const int axis = (m.kind - TRANSITION_FLIP_X_LEFT_OVER) % 6 / 2;  // 0 x, 1 y, 2 both
    const bool zoom = m.kind >= TRANSITION_ZOOM_FLIP_X_LEFT_OVER;
    const float turn = std::fabs(std::cos(m.p * kb::kPi));
    const float z = zoom ? 1 - 0.5f * std::sin(m.p * kb::kPi) : 1;
    const float sx = (axis != 1 ? turn : 1) * z, sy = (axis != 0 ? turn : 1) * z;
    l.out.visible = m.firstHalf;
    l.in.visible = !m.firstHalf;
    (m.firstHalf ? l.out : l.in).transform = around(m.centre, sx, sy, 0, kb::Vec2());
}

void jumpZoomLook(const LookMoment& m, Looks& l) {
    const float h = m.half;
    l.out.visible = m.firstHalf;
    l.in.visible = !m.firstHalf;
    if (m.firstHalf) l.out.transform = around(m.centre, 1 - 0.5f * h, 1 - 0.5f * h, 0, {-m.size.width * h, 0});
    else l.in.transform = around(m.centre, 0.5f + 0.5f * h, 0.5f + 0.5f * h, 0, {m.size.width * (1 - h), 0});
}

void shrinkGrowLook(const LookMoment& m, Looks& l) {
    l.out.transform = around(m.centre, 1 - m.p, 1 - m.p, 0, kb::Vec2());
    l.in.transform = around(m.centre, m.p, m.p, 0, kb::Vec2());
}

void rotoZoomLook(const LookMoment& m, Looks& l) {
    const float h = m.half;
    l.out.visible = m.firstHalf;
    l.in.visible = !m.firstHalf;
    if (m.firstHalf) l.out.transform = around(m.centre, 1 - h, 1 - h, 720 * h, kb::Vec2());
    else l.in.transform = around(m.centre, h, h, 720 * (1 - h), kb::Vec2());
}

void moveOrSlideInLook(const LookMoment& m, Looks& l) {
    const int side = (m.kind - TRANSITION_MOVE_IN_L) % 4;
    const kb::Vec2 from = side == 0   ? kb::Vec2(-m.size.width, 0)
                          : side == 1 ? kb::Vec2(m.size.width, 0)
                          : side == 2 ? kb::Vec2(0, m.size.height)
                                      : kb::Vec2(0, -m.size.height);
    l.in.transform = kb::AffineTransform::translation(from.x * (1 - m.p), from.y * (1 - m.p));
    // Sliding pushes the old scene out on the other side; moving in covers it.
    if (m.kind >= TRANSITION_SLIDE_IN_L)
        l.out.transform = kb::AffineTransform::translation(-from.x * m.p, -from.y * m.p);
}

using LookRule = void (*)(const LookMoment&, Looks&);
constexpr int kKindCount = TRANSITION_SLIDE_IN_B + 1;

/// The rule of every kind. The wipes, tiles, strips and splits, which the 2-D renderer shows
/// as a cross-fade of the same length when it has no pictures, keep the cross-fade.
constexpr std::array<LookRule, kKindCount> kLookRules = [] {
    std::array<LookRule, kKindCount> rules{};
    rules.fill(crossFadeLook);
    auto set = [&rules](int first, int last, LookRule rule) {
        for (int kind = first; kind <= last; ++kind) rules[static_cast<size_t>(kind)] = rule;
    };
    set(TRANSITION_FADE_BLACK, TRANSITION_FADE_WHITE, fadeThroughColourLook);
    set(TRANSITION_PAGE_TURN_FORWARD, TRANSITION_PAGE_TURN_FORWARD, pageTurnForwardLook);
    set(TRANSITION_PAGE_TURN_BACKWARD, TRANSITION_PAGE_TURN_BACKWARD, pageTurnBackwardLook);
    set(TRANSITION_FLIP_X_LEFT_OVER, TRANSITION_ZOOM_FLIP_ANGULAR_RIGHT_OVER, flipLook);
    set(TRANSITION_JUMP_ZOOM, TRANSITION_JUMP_ZOOM, jumpZoomLook);
    set(TRANSITION_SHRINK_GROW, TRANSITION_SHRINK_GROW, shrinkGrowLook);
    set(TRANSITION_ROTO_ZOOM, TRANSITION_ROTO_ZOOM, rotoZoomLook);
    set(TRANSITION_MOVE_IN_L, TRANSITION_SLIDE_IN_B, moveOrSlideInLook);
    return rules;
}();

LookRule lookRuleOf(int kind) {
    return kind >= 0 && kind < kKindCount ? kLookRules[static_cast<size_t>(kind)] : crossFadeLook;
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
    kb::Scene* current = kb::Director::getInstance()->getRunningScene();
    if (current != scene) outScene = current;
    if (current && current->isTransition()) enterRunningSceneSoon();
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
    const float p = getProgress();
    const bool firstHalf = p < 0.5f;
    const LookMoment moment{kind, size,      kb::Vec2(size.width * 0.5f, size.height * 0.5f),
                            p,    firstHalf, firstHalf ? p * 2 : (p - 0.5f) * 2};
    inOnTop = true;
    overlayAlpha = 0;
    Looks looks{out, in, inOnTop, overlayAlpha};
    lookRuleOf(kind)(moment, looks);
}

void TransitionScene::drawSceneTree(kb::Renderer* renderer, kb::Scene* scene, const Look& look) {
    if (!scene || !look.visible || look.opacity == 0) return;
    kb::DrawQueue queue;
    scene->visit(queue, look.transform, look.opacity, kb::Color3B::WHITE);
    queue.sort();
    for (const kb::DrawCommand& cmd : queue.commands()) cmd.node->draw(renderer, cmd.context);
}

bool TransitionScene::drawsWithPictures(int kind) {
    switch (kind) {
        case TRANSITION_RADIAL_CCW:
        case TRANSITION_RADIAL_CW:
        case TRANSITION_PROGRESS_HORIZONTAL:
        case TRANSITION_PROGRESS_VERTICAL:
        case TRANSITION_PROGRESS_IN_OUT:
        case TRANSITION_PROGRESS_OUT_IN:
        case TRANSITION_CROSS_FADE:
        case TRANSITION_PAGE_TURN_FORWARD:
        case TRANSITION_PAGE_TURN_BACKWARD:
        case TRANSITION_FADE_TR:
        case TRANSITION_FADE_BL:
        case TRANSITION_FADE_UP:
        case TRANSITION_FADE_DOWN:
        case TRANSITION_TURN_OFF_TILES:
        case TRANSITION_SPLIT_ROWS:
        case TRANSITION_SPLIT_COLS: return true;
        default: return kind >= TRANSITION_FLIP_X_LEFT_OVER && kind <= TRANSITION_ZOOM_FLIP_ANGULAR_RIGHT_OVER;
    }
}

void TransitionScene::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    kb::Scene::onVisibleSizeChanged(from, to);
    if (outScene) outScene->onVisibleSizeChanged(from, to);
    if (inScene) inScene->onVisibleSizeChanged(from, to);
    outPicture = nullptr;
    inPicture = nullptr;
}

bool TransitionScene::drawPictures(kb::Renderer* renderer, const kb::DrawContext& context) {
    if (picturesUnavailable) return false;
    if (!outPicture || !inPicture) {
        outPicture = renderer->createRenderTarget();
        inPicture = renderer->createRenderTarget();
        if (!outPicture || !inPicture) {
            picturesUnavailable = true;
            outPicture = inPicture = nullptr;
            return false;
        }
    }
    const kb::Color4B black(0, 0, 0, 255);
    const Look plain;
    if (!renderer->setRenderTarget(outPicture.get(), black)) {
        picturesUnavailable = true;
        return false;
    }
    drawSceneTree(renderer, outScene.get(), plain);
    renderer->setRenderTarget(inPicture.get(), black);
    drawSceneTree(renderer, inScene.get(), plain);
    renderer->setRenderTarget(nullptr, black);

    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    const float w = size.width, h = size.height;
    const kb::Vec2 centre(w * 0.5f, h * 0.5f);
    const kb::Rect screen(0, 0, w, h);
    const float p = getProgress();
    kb::Texture2D* out = outPicture.get();
    kb::Texture2D* in = inPicture.get();
    Pieces pieces(size);
    auto whole = [&](kb::Texture2D* picture, const kb::Color4B& tint = kOpaque) {
        pieces.rect(screen, tint);
        pieces.draw(renderer, picture);
    };
    kb::DrawContext plainContext = context;
    plainContext.opacity = 255;
    plainContext.transform = kb::AffineTransform::identity();
    // Cells about 40 points square, rounded to whole rows and columns.
    const int cols = std::max(1, static_cast<int>(std::lround(w / 40))),
              rows = std::max(1, static_cast<int>(std::lround(h / 40)));
    const float cw = w / cols, ch = h / rows;

    switch (kind) {
        case TRANSITION_RADIAL_CCW:
        case TRANSITION_RADIAL_CW: {
            // The new scene in a sector from twelve o'clock that sweeps round the screen.
            whole(out);
            const float total = 360 * p, direction = kind == TRANSITION_RADIAL_CCW ? 1.0f : -1.0f;
            const int steps = std::max(1, static_cast<int>(std::ceil(total / 3)));
            // A fan of rays from the centre to the edge of the screen, through the corners the
            // sector has passed, so that it follows the edge exactly.
            std::vector<float> turns;  // degrees from twelve o'clock along the sweep
            for (int i = 0; i <= steps; ++i) turns.push_back(total * i / steps);
            for (const kb::Vec2& corner : {kb::Vec2(w, h), kb::Vec2(0, h), kb::Vec2(0, 0), kb::Vec2(w, 0)}) {
                const float at = kb::radiansToDegrees(std::atan2(corner.y - centre.y, corner.x - centre.x));
                const float turned = std::fmod(direction * (at - 90) + 720, 360.0f);
                if (turned < total) turns.push_back(turned);
            }
            std::sort(turns.begin(), turns.end());
            for (size_t i = 0; i + 1 < turns.size(); ++i)
                pieces.triangle(centre, edgePoint(centre, size, 90 + direction * turns[i]),
                                edgePoint(centre, size, 90 + direction * turns[i + 1]), kOpaque);
            pieces.draw(renderer, in);
            break;
        }
        case TRANSITION_PROGRESS_HORIZONTAL:
            // The new scene uncovered from the left edge.
            whole(out);
            if (p > 0) pieces.rect(kb::Rect(0, 0, w * p, h), kOpaque);
            pieces.draw(renderer, in);
            break;
        case TRANSITION_PROGRESS_VERTICAL:
            // The new scene uncovered from the top edge down.
            whole(out);
            if (p > 0) pieces.rect(kb::Rect(0, h * (1 - p), w, h * p), kOpaque);
            pieces.draw(renderer, in);
            break;
        case TRANSITION_PROGRESS_IN_OUT:
            // A window onto the new scene opens from the centre.
            whole(out);
            if (p > 0) pieces.rect(kb::Rect(centre.x - w * p * 0.5f, centre.y - h * p * 0.5f, w * p, h * p), kOpaque);
            pieces.draw(renderer, in);
            break;
        case TRANSITION_PROGRESS_OUT_IN:
            // The old scene closes in towards the centre over the new one.
            whole(in);
            if (p < 1)
                pieces.rect(
                    kb::Rect(centre.x - w * (1 - p) * 0.5f, centre.y - h * (1 - p) * 0.5f, w * (1 - p), h * (1 - p)),
                    kOpaque);
            pieces.draw(renderer, out);
            break;
        case TRANSITION_CROSS_FADE:
            whole(out);
            whole(in, withAlpha(p));
            break;
        case TRANSITION_PAGE_TURN_FORWARD:
        case TRANSITION_PAGE_TURN_BACKWARD: {
            // Forwards the old page curls away to the left; backwards the new page unrolls over it.
            const float radius = std::max(w, h) / 12;
            const bool forward = kind == TRANSITION_PAGE_TURN_FORWARD;
            whole(forward ? in : out);
            const float fold = w - (forward ? p : 1 - p) * (w + radius);
            drawCurl(renderer, forward ? out : in, size, fold, radius);
            break;
        }
        case TRANSITION_FADE_TR:
        case TRANSITION_FADE_BL:
        case TRANSITION_TURN_OFF_TILES: {
            // The old scene in tiles over the new one: they shrink away in a sweep across the
            // screen (towards the top right or the bottom left) or go out one by one.
            whole(in);
            const int n = cols * rows;
            std::vector<int> order(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
            // A fixed shuffle: the same tiles go out in the same order every time.
            uint32_t seed = 0x9E3779B9u;
            for (int i = n - 1; i > 0; --i) {
                seed = seed * 1664525u + 1013904223u;
                std::swap(order[static_cast<size_t>(i)],
                          order[static_cast<size_t>(seed % static_cast<uint32_t>(i + 1))]);
            }
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i) {
                    const kb::Rect tile(cw * i, ch * j, cw, ch);
                    if (kind == TRANSITION_TURN_OFF_TILES) {
                        if (static_cast<float>(order[static_cast<size_t>(j * cols + i)]) >= p * n)
                            pieces.rect(tile, kOpaque);
                        continue;
                    }
                    float along = static_cast<float>(i + j) / std::max(1, cols + rows - 2);
                    if (kind == TRANSITION_FADE_BL) along = 1 - along;
                    const float left = 1 - sweep(p, along);
                    pieces.rect(tile, kOpaque, left, left);
                }
            pieces.draw(renderer, out);
            break;
        }
        case TRANSITION_FADE_UP:
        case TRANSITION_FADE_DOWN: {
            // Strips of the old scene flatten one after another, upwards or downwards.
            whole(in);
            for (int j = 0; j < rows; ++j) {
                float along = static_cast<float>(j) / std::max(1, rows - 1);
                if (kind == TRANSITION_FADE_DOWN) along = 1 - along;
                pieces.rect(kb::Rect(0, ch * j, w, ch), kOpaque, 1, 1 - sweep(p, along));
            }
            pieces.draw(renderer, out);
            break;
        }
        case TRANSITION_SPLIT_ROWS:
        case TRANSITION_SPLIT_COLS: {
            // Three rows (columns) of the old scene slide apart, alternately, off the screen.
            whole(in);
            const float eased = p * p;
            for (int k = 0; k < 3; ++k) {
                const float sign = k % 2 == 0 ? -1.0f : 1.0f;
                if (kind == TRANSITION_SPLIT_ROWS)
                    pieces.rect(kb::Rect(0, h * k / 3, w, h / 3), kOpaque, 1, 1, kb::Vec2(sign * w * eased, 0));
                else pieces.rect(kb::Rect(w * k / 3, 0, w / 3, h), kOpaque, 1, 1, kb::Vec2(0, sign * h * eased));
            }
            pieces.draw(renderer, out);
            break;
        }
        default: {
            // The flips: the old scene turns edge-on in the first half, the new one turns on from
            // edge-on in the second, in perspective, the named side coming over towards the viewer.
            const int index = kind - TRANSITION_FLIP_X_LEFT_OVER;
            const int axis = index % 6 / 2;  // 0 horizontal flip, 1 vertical, 2 angular
            const float nearSide = index % 2 == 0 ? 1.0f : -1.0f;
            const bool zoom = kind >= TRANSITION_ZOOM_FLIP_X_LEFT_OVER;
            const bool firstHalf = p < 0.5f;
            const float half = firstHalf ? p * 2 : (p - 0.5f) * 2;
            const float turn = (firstHalf ? half : 1 - half) * kb::kPi * 0.5f;
            const float z = zoom ? 1 - 0.5f * std::sin(p * kb::kPi) : 1.0f;
            const float distance = 2 * std::max(w, h);
            // Past edge-on the far side of the card faces the viewer: its near edge swaps sides.
            const float side = firstHalf ? nearSide : -nearSide;
            renderer->drawSolidRect(plainContext, screen, kb::Color4B(0, 0, 0, 255));
            pieces.grid(
                16, 16, [&](const kb::Vec2& q) { return turnedPoint(q, centre, axis, turn, side, distance, z); },
                kOpaque);
            pieces.draw(renderer, firstHalf ? out : in);
            break;
        }
    }
    return true;
}

void TransitionScene::draw(kb::Renderer* renderer, const kb::DrawContext& context) {
    if (!renderer) return;
    if (drawsWithPictures(kind) && drawPictures(renderer, context)) return;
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
