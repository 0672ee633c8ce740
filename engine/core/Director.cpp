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

Director::Director()
    : _actionManager(new ActionManager(), [](ActionManager* m) { delete m; }),
      _eventDispatcher(new EventDispatcher(), [](EventDispatcher* d) { delete d; }) {
    // Actions step before every other scheduled callback of the frame.
    ActionManager* manager = _actionManager.get();
    _scheduler.scheduleUpdate(manager, Scheduler::kPrioritySystem, false, [manager](float dt) { manager->update(dt); });
    setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
}

void Director::runWithScene(Scene* scene) {
    if (_runningScene) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene) {
        pushScene(scene);
        return;
    }
    _sendCleanupToScene = true;
    if (!_sceneStack.empty()) _sceneStack.back() = scene;
    else _sceneStack.push_back(scene);
    _nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    _sendCleanupToScene = false;
    _sceneStack.push_back(scene);
    _nextScene = scene;
}

void Director::popScene() {
    if (_sceneStack.empty()) return;
    _sceneStack.pop_back();
    if (_sceneStack.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _sceneStack.back();
}

void Director::setNextScene() {
    RefPtr<Scene> next = _nextScene;
    _nextScene = nullptr;
    bool nextIsTransition = next && next->isTransition();
    // A transition scene takes over the exit of the scene it leaves.
    if (!nextIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    _runningScene = next;
    // A transition has already entered the scene it leads to; any other scene enters now.
    if (_runningScene && !_runningScene->isRunning()) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop(float dt, bool draw) {
    if (_purgeRequested) {
        purge();
        return;
    }
    if (!_animating) return;
    _deltaTime = dt;
    if (!_paused) _scheduler.update(dt);
    _eventDispatcher->updateListeners();
    if (_nextScene) setNextScene();
    if (draw) drawScene();
    AutoreleasePool::getInstance().clear();
    ++_totalFrames;
}

const DrawQueue& Director::buildDrawQueue() {
    _drawQueue.clear();
    if (_runningScene) _runningScene->visit(_drawQueue, AffineTransform::identity(), 255, Color3B::WHITE);
    _drawQueue.sort();
    return _drawQueue;
}

void Director::drawScene() {
    if (!_renderer) return;
    buildDrawQueue();
    for (const DrawCommand& cmd : _drawQueue.commands()) cmd.node->draw(_renderer, cmd.context);
    if (_afterDraw) _afterDraw();
}

void Director::pause() { _paused = true; }
void Director::resume() { _paused = false; }

void Director::end() {
    _purgeRequested = true;
    _ended = true;
}

void Director::purge() {
    _purgeRequested = false;
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    _sceneStack.clear();
    AutoreleasePool::getInstance().clear();
}

void Director::reset() {
    purge();
    _ended = false;
    _paused = false;
    _animating = true;
    _totalFrames = 0;
    _scheduler.unscheduleAll();
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    _eventDispatcher->forgetAllTouches();
    AutoreleasePool::getInstance().clear();
}

void Director::setFrameSize(const Size& pixels) {
    _frameSize = pixels;
    setDesignResolutionSize(_designSize.width, _designSize.height, _policy);
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    const Size before = _winSize;
    applyDesignResolution(width, height, policy);
    if (_winSize != before) notifyVisibleSizeChanged(before);
}

void Director::notifyVisibleSizeChanged(const Size& before) {
    // Every scene that may be shown again lays itself out: the running one, the ones below it
    // on the stack, and the one about to run (a transition passes it on to both of its scenes).
    std::vector<RefPtr<Scene>> scenes;
    auto add = [&scenes](Scene* scene) {
        if (scene && std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.emplace_back(scene);
    };
    add(_runningScene.get());
    add(_nextScene.get());
    for (const RefPtr<Scene>& scene : _sceneStack) add(scene.get());
    const Size after = _winSize;
    for (const RefPtr<Scene>& scene : scenes) scene->onVisibleSizeChanged(before, after);
}

void Director::applyDesignResolution(float width, float height, ResolutionPolicy policy) {
    _designSize = Size(width, height);
    _policy = policy;
    if (_frameSize.width <= 0 || _frameSize.height <= 0) {
        _winSize = _designSize;
        _frameScale = 1;
        return;
    }
    switch (policy) {
        case ResolutionPolicy::FIXED_WIDTH:
            _frameScale = _frameSize.width / width;
            _winSize = Size(width, _frameSize.height / _frameScale);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _frameScale = _frameSize.height / height;
            _winSize = Size(_frameSize.width / _frameScale, height);
            break;
        case ResolutionPolicy::EXACT_FIT:
            _frameScale = _frameSize.width / width;
            _winSize = _designSize;
            break;
    }
}

Vec2 Director::convertToGL(const Vec2& pixel) const {
    float sy = _policy == ResolutionPolicy::EXACT_FIT ? _frameSize.height / _designSize.height : _frameScale;
    return Vec2(pixel.x / _frameScale, (_frameSize.height - pixel.y) / sy);
}

Vec2 Director::convertToUI(const Vec2& point) const {
    float sy = _policy == ResolutionPolicy::EXACT_FIT ? _frameSize.height / _designSize.height : _frameScale;
    return Vec2(point.x * _frameScale, _frameSize.height - point.y * sy);
}

}  // namespace kb
