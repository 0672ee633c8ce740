#include "AppHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "events/EventDispatcher.h"

namespace kb {

namespace {
constexpr const char* kTag = "Host";
constexpr double kDefaultRefresh = 1.0 / 60.0;
}  // namespace

bool AppHost::hasDisplay() {
#ifdef __ANDROID__
    return true;
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

AppHost::~AppHost() {
    if (_renderer && Director::getInstance()->getRenderer() == _renderer.get()) {
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->setAfterDrawCallback(nullptr);
    }
    for (auto& [id, controller] : _controllers) SDL_GameControllerClose(controller);
    _controllers.clear();
    _renderer.reset();
    if (_window) SDL_DestroyWindow(_window);
    if (_sdlStarted) SDL_QuitSubSystem(_subsystems);
}

bool AppHost::init(const AppHostConfig& config) {
    _config = config;
    if (_config.displayHz > 0) _config.headless = true;
    if (!_config.headless && !hasDisplay()) {
        KB_LOGI(kTag, "no display; drawing off-screen with the software renderer");
        _config.headless = true;
    }
    if (_config.headless && _config.displayHz <= 0) _config.displayHz = 60;
    // Android's Back key arrives as a key (SDLK_AC_BACK) instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    Director* director = Director::getInstance();
    if (_config.headless) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            _sdlStarted = true;
            _subsystems = SDL_INIT_EVENTS;
        }
        _renderer = SDLRenderer::createOffscreen(_config.width, _config.height);
        if (!_renderer) return false;
        if (_config.maxFrames == 0) _config.maxFrames = 1;
    } else {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            KB_LOGE(kTag, "cannot start SDL video: %s", SDL_GetError());
            return false;
        }
        _sdlStarted = true;
        _subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        _window = SDL_CreateWindow(_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _config.width,
                                   _config.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) {
            KB_LOGE(kTag, "cannot open a window: %s", SDL_GetError());
            return false;
        }
        _renderer = SDLRenderer::createForWindow(_window, _config.renderDriver, _config.vsync);
        if (!_renderer) return false;
        KB_LOGI(kTag, "window %dx%d, renderer \"%s\", display %.0f Hz, render scale %.2f", _config.width,
                _config.height, _renderer->getDriverName().c_str(), 1.0 / refreshPeriod(), _renderer->getRenderScale());
    }
    _renderer->setRenderScale(_config.renderScale);
    // Game controllers: the ones plugged in now and later arrive as CONTROLLERDEVICEADDED.
    if (_sdlStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) _subsystems |= SDL_INIT_GAMECONTROLLER;
        else KB_LOGW(kTag, "no game controllers: %s", SDL_GetError());
    }
    _timer.setStep(director->getAnimationInterval());
    updateFrameSize();
    director->setRenderer(_renderer.get());
    // Read back after drawing and before presenting: a presented back buffer has no defined content.
    director->setAfterDrawCallback([this] {
        if (_pendingScreenshot.empty()) return;
        _renderer->saveScreenshot(_pendingScreenshot);
        _pendingScreenshot.clear();
    });
    return true;
}

double AppHost::refreshPeriod() const {
    if (!_window) return _config.displayHz > 0 ? 1.0 / _config.displayHz : kDefaultRefresh;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(_window, &mode) == 0 && mode.refresh_rate > 0) return 1.0 / mode.refresh_rate;
    return kDefaultRefresh;
}

void AppHost::updateFrameSize() {
    _renderer->updateOutputSize();
    if (_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        _input.setWindowSize(w, h);
    } else {
        _input.setWindowSize(_renderer->getOutputWidth(), _renderer->getOutputHeight());
    }
    // The design area follows the window by the director's policy (fixed width for the game).
    Director::getInstance()->setFrameSize(
        Size(static_cast<float>(_renderer->getOutputWidth()), static_cast<float>(_renderer->getOutputHeight())));
    _renderer->updateOutputSize();
}

void AppHost::toggleFullscreen() {
    if (!_window) return;
    bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateFrameSize();
}

void AppHost::takeDefaultScreenshot() {
    char name[64];
    std::snprintf(name, sizeof(name), "screenshot-%03u.png", ++_screenshotCounter);
    std::string path = FileUtils::joinPath(FileUtils::getInstance().getWritablePath(), name);
    requestScreenshot(path);
    KB_LOGI(kTag, "screenshot: %s", path.c_str());
}

// lifecycle -------------------------------------------------------------------------------------

void AppHost::enterBackground() {
    if (_background) return;
    _background = true;
    _input.cancelAll(*Director::getInstance()->getEventDispatcher());
    if (_lifecycle.didEnterBackground) _lifecycle.didEnterBackground();
}

void AppHost::enterForeground() {
    if (!_background) return;
    _background = false;
    // The time spent away is not owed to the game.
    _timer.reset();
    if (_lifecycle.willEnterForeground) _lifecycle.willEnterForeground();
}

// controllers -----------------------------------------------------------------------------------

void AppHost::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        KB_LOGW(kTag, "cannot open the game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (_controllers.count(id)) {
        SDL_GameControllerClose(controller);  // opened twice: SDL counts the references
        return;
    }
    _controllers[id] = controller;
    const char* name = SDL_GameControllerName(controller);
    KB_LOGI(kTag, "game controller connected: %s", name ? name : "(unnamed)");
}

void AppHost::closeController(SDL_JoystickID id) {
    auto it = _controllers.find(id);
    if (it == _controllers.end()) return;
    SDL_GameControllerClose(it->second);
    _controllers.erase(it);
    KB_LOGI(kTag, "game controller disconnected");
}

// events ----------------------------------------------------------------------------------------

void AppHost::handleEvent(const SDL_Event& e) {
    if (_eventFilter && _eventFilter(e)) return;
    EventDispatcher& dispatcher = *Director::getInstance()->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: _quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: updateFrameSize(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    _input.cancelAll(dispatcher);
                    if (!_focused) break;
                    _focused = false;
                    if (_lifecycle.willResignActive) _lifecycle.willResignActive();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (_focused) break;
                    _focused = true;
                    if (_lifecycle.didBecomeActive) _lifecycle.didBecomeActive();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
                case SDL_WINDOWEVENT_RESTORED: enterForeground(); break;
                default: break;
            }
            break;
        case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11) {
                if (!e.key.repeat) toggleFullscreen();
                break;
            }
            if (e.key.keysym.sym == SDLK_F12) {
                if (!e.key.repeat) {
                    if (_onScreenshotKey) _onScreenshotKey();
                    else takeDefaultScreenshot();
                }
                break;
            }
            _input.handle(e, dispatcher);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F12) break;
            _input.handle(e, dispatcher);
            break;
        default: _input.handle(e, dispatcher); break;
    }
}

void AppHost::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

// frames ----------------------------------------------------------------------------------------

bool AppHost::frame(double elapsed) {
    if (!_renderer) return false;
    if (_sdlStarted) pollEvents();
    if (_quit) return false;
    Director* director = Director::getInstance();
    ++_frames;
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!_background) {
        _timer.setStep(director->getAnimationInterval());
        const int steps = _timer.advance(elapsed);
        const float dt = static_cast<float>(_timer.getStep());
        _renderer->beginFrame(_config.clearColor);
        if (steps == 0) director->drawFrame();
        for (int i = 0; i < steps && !director->isEnded(); ++i) {
            if (_beforeStep) _beforeStep();
            // Only the last step of the frame is drawn: the others would be covered by it.
            director->mainLoop(dt, i + 1 == steps);
            ++_steps;
            if (_afterStep) _afterStep();
        }
        _renderer->endFrame();
        if (_afterFrame)
            _afterFrame(static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                        static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    if (director->isEnded()) _quit = true;
    if (_config.maxFrames > 0 && _frames >= _config.maxFrames) _quit = true;
    return !_quit;
}

int AppHost::run() {
    const bool virtualClock = _config.displayHz > 0 && !_window;
    const double virtualPeriod = virtualClock ? 1.0 / _config.displayHz : 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool wasBackground = false;
    while (!_quit) {
        const bool lastFrame = _config.maxFrames > 0 && _frames + 1 >= _config.maxFrames;
        if (lastFrame && !_config.finalScreenshot.empty()) requestScreenshot(_config.finalScreenshot);
        const Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = virtualClock ? virtualPeriod : static_cast<double>(now - last) / frequency;
        last = now;
        if (wasBackground) elapsed = 0;
        if (!frame(elapsed)) break;
        wasBackground = _background;
        if (virtualClock) continue;
        if (_background) {
            SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw: wait for the way back
            continue;
        }
        // Vsync is a request, not a promise (Xvfb has none): pace at the display's rate then.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        const double period = refreshPeriod();
        if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
    }
    _input.cancelAll(*Director::getInstance()->getEventDispatcher());
    return 0;
}

}  // namespace kb
