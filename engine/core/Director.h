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
    Scene* getRunningScene() const { return runningScene.get(); }
    /// Starts the first scene (same as replaceScene when one runs).
    void runWithScene(Scene* scene);
    /// The running scene is replaced at the start of the next frame.
    void replaceScene(Scene* scene);
    /// Suspends the running scene and runs this one on top of it.
    void pushScene(Scene* scene);
    /// Returns to the scene below; ends the director when there is none.
    void popScene();
    size_t getSceneStackSize() const { return sceneStack.size(); }
    /// The scene about to become the running one, or null.
    Scene* getNextScene() const { return nextScene.get(); }

    // frame
    /// Runs one frame of dt seconds; with `draw` false nothing is drawn (a host that steps twice
    /// for one presented frame draws only the last).
    void mainLoop(float dt, bool draw = true);
    /// Draws the running scene as it stands, advancing nothing (a display faster than the game).
    void drawFrame() { drawScene(); }
    /// Seconds per frame the host should aim for (default 1/60).
    void setAnimationInterval(double interval) { animationInterval = interval; }
    double getAnimationInterval() const { return animationInterval; }
    /// Scheduled callbacks and actions stop; frames are still drawn.
    void pause();
    void resume();
    bool isPaused() const { return paused; }
    /// Turns the frame loop off: mainLoop does nothing until startAnimation.
    void stopAnimation() { animating = false; }
    void startAnimation() { animating = true; }
    bool isAnimating() const { return animating; }
    /// Asks the host to quit after the current frame; the scenes are torn down then.
    void end();
    bool isEnded() const { return ended; }
    unsigned getTotalFrames() const { return totalFrames; }
    float getDeltaTime() const { return deltaTime; }

    // screen
    /// The window's (or phone's) frame size in pixels; the design area follows it by policy.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize; }
    /// When the visible size changes (here or through setFrameSize) every scene that may be
    /// shown again gets Node::onVisibleSizeChanged and lays itself out.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size after the policy (the size scenes are laid out in), in points.
    const Size& getWinSize() const { return winSize; }
    Size getVisibleSize() const { return winSize; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    /// Pixels per point of the design area on the screen.
    float getFrameScale() const { return frameScale; }
    /// Pixels per point of the art (2 for the "hd" assets, 1 for "sd").
    void setContentScaleFactor(float scale) { contentScaleFactor = scale; }
    float getContentScaleFactor() const { return contentScaleFactor; }
    /// A point in window pixels (y down) to design points (y up).
    Vec2 convertToGL(const Vec2& pixel) const;
    Vec2 convertToUI(const Vec2& point) const;

    // systems
    Scheduler* getScheduler() { return &scheduler; }
    ActionManager* getActionManager() { return actionManager.get(); }
    EventDispatcher* getEventDispatcher() { return eventDispatcher.get(); }
    /// The renderer frames are drawn with; null draws nothing (pure logic tests).
    void setRenderer(Renderer* backend) { renderer = backend; }
    Renderer* getRenderer() const { return renderer; }
    /// Collects and sorts the running scene's draw commands without drawing them.
    const DrawQueue& buildDrawQueue();
    /// Called after each frame is drawn (the host presents it; screenshots hook in here).
    void setAfterDrawCallback(std::function<void()> fn) { afterDraw = std::move(fn); }

    /// Tears everything down: scenes, scheduled callbacks, pool (tests use it between cases).
    void reset();

private:
    Director();
    void setNextScene();
    void drawScene();
    void applyDesignResolution(float width, float height, ResolutionPolicy policy);
    void notifyVisibleSizeChanged(const Size& before);
    void purge();

    Scheduler scheduler;
    std::unique_ptr<ActionManager, void (*)(ActionManager*)> actionManager;
    std::unique_ptr<EventDispatcher, void (*)(EventDispatcher*)> eventDispatcher;
    Renderer* renderer = nullptr;
    RefPtr<Scene> runningScene;
    RefPtr<Scene> nextScene;
    std::vector<RefPtr<Scene>> sceneStack;
    bool sendCleanupToScene = false;
    DrawQueue drawQueue;
    std::function<void()> afterDraw;
    double animationInterval = 1.0 / 60.0;
    bool paused = false;
    bool animating = true;
    bool ended = false;
    bool purgeRequested = false;
    unsigned totalFrames = 0;
    float deltaTime = 0;
    Size frameSize{1280, 720};
    Size designSize{640, 640};
    ResolutionPolicy policy = ResolutionPolicy::FIXED_WIDTH;
    Size winSize{640, 360};
    float frameScale = 2;
    float contentScaleFactor = 1;
};

}  // namespace kb
