/*
 * Holds the stack of scenes, advances the game one frame at a time and maps window pixels to
 * design points. Replacing, pushing or popping only changes the stack and marks the next scene;
 * the exit and enter callbacks run later, inside mainLoop. Ending works the same way: it raises a
 * flag, and the following mainLoop call tears the scenes down. A change of frame size or design
 * size recomputes the visible size and tells the scenes if it differs.
 */
#include "core/Director.h"

#include <algorithm>

#include "actions/ActionManager.h"
#include "core/Renderer.h"
#include "core/Scene.h"
#include "events/EventDispatcher.h"

namespace kb {

Director* Director::getInstance() {
    static Director instance;
    return &instance;
}

// The header only forward-declares both managers, so their deleters are given here, where the
// types are complete.
Director::Director()
    : actionManager(new ActionManager(), [](ActionManager* m) { delete m; }),
      eventDispatcher(new EventDispatcher(), [](EventDispatcher* d) { delete d; }) {
    // Actions step before every other scheduled callback of the frame.
    ActionManager* manager = actionManager.get();
    scheduler.scheduleUpdate(manager, Scheduler::kPrioritySystem, false, [manager](float dt) { manager->update(dt); });
    // With the default 1280x720 frame the scale is 1280 / 640 = 2 and the visible size 640 x 360,
    // the same as the header's initial values.
    setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
}

void Director::runWithScene(Scene* scene) {
    if (runningScene) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!runningScene) {
        pushScene(scene);
        return;
    }
    // The old scene leaves the stack for good, so it is cleaned up after its exit. Until then
    // runningScene keeps it alive.
    sendCleanupToScene = true;
    if (!sceneStack.empty()) sceneStack.back() = scene;
    else sceneStack.push_back(scene);
    nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The scene below stays on the stack and will come back, so it exits without cleanup.
    sendCleanupToScene = false;
    sceneStack.push_back(scene);
    nextScene = scene;
}

void Director::popScene() {
    if (sceneStack.empty()) return;
    sceneStack.pop_back();
    if (sceneStack.empty()) {
        // The last scene keeps running until purge() gives it its exit callbacks.
        end();
        return;
    }
    sendCleanupToScene = true;
    nextScene = sceneStack.back();
}

void Director::setNextScene() {
    // Taken over and cleared before any callback runs, so a scene change requested from onExit or
    // onEnter is kept for the next frame.
    RefPtr<Scene> next = nextScene;
    nextScene = nullptr;
    bool nextIsTransition = next && next->isTransition();
    // A transition scene takes over the exit of the scene it leaves.
    if (!nextIsTransition && runningScene) {
        runningScene->onExitTransitionDidStart();
        runningScene->onExit();
        if (sendCleanupToScene) runningScene->cleanup();
    }
    runningScene = next;
    // A transition has already entered the scene it leads to; any other scene enters now.
    if (runningScene && !runningScene->isRunning()) {
        runningScene->onEnter();
        runningScene->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop(float dt, bool draw) {
    // Checked before the animating flag, so end() still tears the scenes down while the loop is
    // stopped. This call runs no frame and is not counted.
    if (purgeRequested) {
        purge();
        return;
    }
    if (!animating) return;
    deltaTime = dt;
    if (!paused) scheduler.update(dt);
    eventDispatcher->updateListeners();
    // Runs after the scheduler, so a change requested by a scheduled callback takes effect before
    // this frame is drawn, even while paused.
    if (nextScene) setNextScene();
    if (draw) drawScene();
    AutoreleasePool::getInstance().clear();
    ++totalFrames;
}

const DrawQueue& Director::buildDrawQueue() {
    drawQueue.clear();
    if (runningScene) runningScene->visit(drawQueue, AffineTransform::identity(), 255, Color3B::WHITE);
    drawQueue.sort();
    return drawQueue;
}

void Director::drawScene() {
    if (!renderer) return;
    buildDrawQueue();
    for (const DrawCommand& cmd : drawQueue.commands()) cmd.node->draw(renderer, cmd.context);
    if (afterDraw) afterDraw();
}

void Director::pause() { paused = true; }
void Director::resume() { paused = false; }

void Director::end() {
    purgeRequested = true;
    ended = true;
}

void Director::purge() {
    purgeRequested = false;
    if (runningScene) {
        runningScene->onExitTransitionDidStart();
        runningScene->onExit();
        runningScene->cleanup();
    }
    runningScene = nullptr;
    // Cleared after the exit callbacks, which drops any scene change they asked for.
    nextScene = nullptr;
    sceneStack.clear();
    AutoreleasePool::getInstance().clear();
}

void Director::reset() {
    purge();
    ended = false;
    paused = false;
    animating = true;
    totalFrames = 0;
    scheduler.unscheduleAll();
    actionManager->removeAllActions();
    eventDispatcher->removeAllEventListeners();
    eventDispatcher->forgetAllTouches();
    AutoreleasePool::getInstance().clear();
}

void Director::setFrameSize(const Size& pixels) {
    frameSize = pixels;
    setDesignResolutionSize(designSize.width, designSize.height, policy);
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy fit) {
    const Size before = winSize;
    applyDesignResolution(width, height, fit);
    // A new scale alone is not reported: going from 1280x720 to 2560x1440 at fixed width 640
    // doubles the scale, but the visible size stays 640 x 360.
    if (winSize != before) notifyVisibleSizeChanged(before);
}

void Director::notifyVisibleSizeChanged(const Size& before) {
    // Every scene that may be shown again lays itself out: the running one, the ones below it
    // on the stack, and the one about to run (a transition passes it on to both of its scenes).
    std::vector<RefPtr<Scene>> scenes;
    // The running scene is normally also on the stack and must be laid out only once. The list
    // holds its own references, so a callback may change the stack without disturbing the loop
    // below.
    auto add = [&scenes](Scene* scene) {
        if (scene && std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.emplace_back(scene);
    };
    add(runningScene.get());
    add(nextScene.get());
    for (const RefPtr<Scene>& scene : sceneStack) add(scene.get());
    const Size after = winSize;
    for (const RefPtr<Scene>& scene : scenes) scene->onVisibleSizeChanged(before, after);
}

void Director::applyDesignResolution(float width, float height, ResolutionPolicy fit) {
    designSize = Size(width, height);
    policy = fit;
    // Without a usable frame size, one point counts as one pixel, which also avoids dividing by
    // zero.
    if (frameSize.width <= 0 || frameSize.height <= 0) {
        winSize = designSize;
        frameScale = 1;
        return;
    }
    switch (fit) {
        case ResolutionPolicy::FIXED_WIDTH:
            frameScale = frameSize.width / width;
            winSize = Size(width, frameSize.height / frameScale);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            frameScale = frameSize.height / height;
            winSize = Size(frameSize.width / frameScale, height);
            break;
        // The two axes scale separately here; frameScale holds the horizontal one, and the
        // conversions below work out the vertical one themselves.
        case ResolutionPolicy::EXACT_FIT:
            frameScale = frameSize.width / width;
            winSize = designSize;
            break;
    }
}

// Flips the y axis as well as scaling. In a 1280x720 frame at scale 2, pixel (640, 180) becomes
// point (320, 270), since (720 - 180) / 2 = 270; convertToUI turns it back.
Vec2 Director::convertToGL(const Vec2& pixel) const {
    float sy = policy == ResolutionPolicy::EXACT_FIT ? frameSize.height / designSize.height : frameScale;
    return Vec2(pixel.x / frameScale, (frameSize.height - pixel.y) / sy);
}

Vec2 Director::convertToUI(const Vec2& point) const {
    float sy = policy == ResolutionPolicy::EXACT_FIT ? frameSize.height / designSize.height : frameScale;
    return Vec2(point.x * frameScale, frameSize.height - point.y * sy);
}

}  // namespace kb
