#pragma once
// The director runs one scene at a time and drives a frame: scheduler (actions first), pending
// scene change, drawing, then the autorelease pool drain. The desktop host calls mainLoop(dt)
// once per frame; tests and the simulator call it with a fixed 1/60 s.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Scheduler.h"

namespace kb {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;

enum class ResolutionPolicy {
    /// The design width is kept; the visible height follows the screen's aspect ratio.
    FIXED_WIDTH,
    /// The design height is kept; the visible width follows the screen's aspect ratio.
    FIXED_HEIGHT,
    /// The whole design area is shown, stretched.
    EXACT_FIT,
};

class Director {
public:
    static Director* getInstance();

    // scenes
    Scene* getRunningScene() const { return _runningScene.get(); }
    /// Starts the first scene (same as replaceScene when one runs).
    void runWithScene(Scene* scene);
    /// The running scene is replaced at the start of the next frame.
    void replaceScene(Scene* scene);
    /// Suspends the running scene and runs this one on top of it.
    void pushScene(Scene* scene);
    /// Returns to the scene below; ends the director when there is none.
    void popScene();
    size_t getSceneStackSize() const { return _sceneStack.size(); }
    /// The scene about to become the running one, or null.
    Scene* getNextScene() const { return _nextScene.get(); }

    // frame
    /// Runs one frame of dt seconds; with `draw` false nothing is drawn (a host that steps twice
    /// for one presented frame draws only the last).
    void mainLoop(float dt, bool draw = true);
    /// Draws the running scene as it stands, advancing nothing (a display faster than the game).
    void drawFrame() { drawScene(); }
    /// Seconds per frame the host should aim for (default 1/60).
    void setAnimationInterval(double interval) { _animationInterval = interval; }
    double getAnimationInterval() const { return _animationInterval; }
    /// Scheduled callbacks and actions stop; frames are still drawn.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    /// Turns the frame loop off: mainLoop does nothing until startAnimation.
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    /// Asks the host to quit after the current frame; the scenes are torn down then.
    void end();
    bool isEnded() const { return _ended; }
    unsigned getTotalFrames() const { return _totalFrames; }
    float getDeltaTime() const { return _deltaTime; }

    // screen
    /// The window's (or phone's) frame size in pixels; the design area follows it by policy.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return _frameSize; }
    /// When the visible size changes (here or through setFrameSize) every scene that may be
    /// shown again gets Node::onVisibleSizeChanged and lays itself out.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size after the policy (the size scenes are laid out in), in points.
    const Size& getWinSize() const { return _winSize; }
    Size getVisibleSize() const { return _winSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    /// Pixels per point of the design area on the screen.
    float getFrameScale() const { return _frameScale; }
    /// Pixels per point of the art (2 for the "hd" assets, 1 for "sd").
    void setContentScaleFactor(float scale) { _contentScaleFactor = scale; }
    float getContentScaleFactor() const { return _contentScaleFactor; }
    /// A point in window pixels (y down) to design points (y up).
    Vec2 convertToGL(const Vec2& pixel) const;
    Vec2 convertToUI(const Vec2& point) const;

    // systems
    Scheduler* getScheduler() { return &_scheduler; }
    ActionManager* getActionManager() { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() { return _eventDispatcher.get(); }
    /// The renderer frames are drawn with; null draws nothing (pure logic tests).
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }
    /// Collects and sorts the running scene's draw commands without drawing them.
    const DrawQueue& buildDrawQueue();
    /// Called after each frame is drawn (the host presents it; screenshots hook in here).
    void setAfterDrawCallback(std::function<void()> fn) { _afterDraw = std::move(fn); }

    /// Tears everything down: scenes, scheduled callbacks, pool (tests use it between cases).
    void reset();

private:
    Director();
    void setNextScene();
    void drawScene();
    void applyDesignResolution(float width, float height, ResolutionPolicy policy);
    void notifyVisibleSizeChanged(const Size& before);
    void purge();

    Scheduler _scheduler;
    std::unique_ptr<ActionManager, void (*)(ActionManager*)> _actionManager;
    std::unique_ptr<EventDispatcher, void (*)(EventDispatcher*)> _eventDispatcher;
    Renderer* _renderer = nullptr;
    RefPtr<Scene> _runningScene;
    RefPtr<Scene> _nextScene;
    std::vector<RefPtr<Scene>> _sceneStack;
    bool _sendCleanupToScene = false;
    DrawQueue _drawQueue;
    std::function<void()> _afterDraw;
    double _animationInterval = 1.0 / 60.0;
    bool _paused = false;
    bool _animating = true;
    bool _ended = false;
    bool _purgeRequested = false;
    unsigned _totalFrames = 0;
    float _deltaTime = 0;
    Size _frameSize{1280, 720};
    Size _designSize{640, 640};
    ResolutionPolicy _policy = ResolutionPolicy::FIXED_WIDTH;
    Size _winSize{640, 360};
    float _frameScale = 2;
    float _contentScaleFactor = 1;
};

}  // namespace kb
