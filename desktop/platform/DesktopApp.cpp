/*
 * Hosts the engine's frame loop on SDL, with a window or off-screen. After init has succeeded, run
 * works out each frame's time step and hands it to step, which polls events, lets the director
 * draw between beginFrame and endFrame, and decides whether to go on. Events, the director's end
 * and the frame limit all stop the loop through one quit flag. A screenshot is only a stored path
 * until the after-draw callback picks it up during a later frame.
 */
#include "DesktopApp.h"

#include <algorithm>
#include <cstdlib>

#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "events/EventDispatcher.h"

namespace kb {

namespace {
constexpr const char* kTag = "Desktop";
}

// A variable that is set but empty counts as no display, just like one that is unset.
bool DesktopApp::hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

DesktopApp::~DesktopApp() {
    // Detaches only if the director still holds this renderer, so a renderer installed by someone
    // else stays in place. The after-draw callback captures this and must not outlive the object.
    if (_renderer && Director::getInstance()->getRenderer() == _renderer.get()) {
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->setAfterDrawCallback(nullptr);
    }
    // The renderer draws into the window, so it has to go before the window does, and both before
    // SDL's video subsystem is shut down.
    _renderer.reset();
    if (_window) SDL_DestroyWindow(_window);
    if (_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopApp::init(const DesktopAppConfig& config) {
    _config = config;
    if (!_config.headless && !hasDisplay()) {
        KB_LOGI(kTag, "no display; drawing off-screen with the software renderer");
        _config.headless = true;
    }
    Director* director = Director::getInstance();
    if (_config.headless) {
        // Failure is tolerated here: drawing needs no events, and step skips polling while
        // _sdlStarted is false.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) _sdlStarted = true;
        _renderer = SDLRenderer::createOffscreen(_config.width, _config.height);
        if (!_renderer) return false;
        // No window can be closed to end this run, so an unlimited count becomes a single frame.
        if (_config.maxFrames == 0) _config.maxFrames = 1;
    } else {
        // SDL reads this hint when a texture is created, so it has to be set before anything is
        // loaded.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            KB_LOGE(kTag, "cannot start SDL video: %s", SDL_GetError());
            return false;
        }
        _sdlStarted = true;
        _window = SDL_CreateWindow(_config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, _config.width,
                                   _config.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) {
            KB_LOGE(kTag, "cannot open a window: %s", SDL_GetError());
            return false;
        }
        _renderer = SDLRenderer::createForWindow(_window, _config.renderDriver, _config.vsync);
        if (!_renderer) return false;
        KB_LOGI(kTag, "window %dx%d, renderer \"%s\"", _config.width, _config.height, _renderer->getDriverName().c_str());
    }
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

// Keeps two sizes apart: input is given the window size in screen coordinates, while the director
// gets the output size in pixels. On a display with a scale of 2, a 1280 by 720 window can have
// 2560 by 1440 pixels of output.
void DesktopApp::updateFrameSize() {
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

void DesktopApp::toggleFullscreen() {
    if (!_window) return;
    bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateFrameSize();
}

void DesktopApp::takeDefaultScreenshot() {
    char name[64];
    // The counter is raised first, so names start at screenshot-001.png.
    std::snprintf(name, sizeof(name), "screenshot-%03u.png", ++_screenshotCounter);
    std::string path = FileUtils::joinPath(FileUtils::getInstance().getWritablePath(), name);
    requestScreenshot(path);
    KB_LOGI(kTag, "screenshot: %s", path.c_str());
}

void DesktopApp::pollEvents() {
    EventDispatcher& dispatcher = *Director::getInstance()->getEventDispatcher();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The filter comes first and can swallow anything, even the quit event and the F11 and F12
        // keys.
        if (_eventFilter && _eventFilter(e)) continue;
        switch (e.type) {
            case SDL_QUIT: _quit = true; break;
            case SDL_WINDOWEVENT:
                // SDL sends this event for size changes made by the program as well as by the
                // user.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFrameSize();
                // Keys or buttons held now may be released over another window, so held input is
                // cancelled rather than left stuck.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _input.cancelAll(dispatcher);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11) {
                    // Holding the key sends repeats, which would otherwise flip the mode over and
                    // over.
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
                // The presses were not passed on, so the releases are kept back too.
                if (e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F12) break;
                _input.handle(e, dispatcher);
                break;
            default: _input.handle(e, dispatcher); break;
        }
    }
}

// The quit tests come after drawing, so a frame in which quit arrives is still completed. With
// maxFrames at 1, the first call draws, counts 1 and returns false.
bool DesktopApp::step(float dt) {
    if (!_renderer) return false;
    if (_sdlStarted) pollEvents();
    Director* director = Director::getInstance();
    _renderer->beginFrame(_config.clearColor);
    director->mainLoop(dt);
    _renderer->endFrame();
    ++_frames;
    if (director->isEnded()) _quit = true;
    if (_config.maxFrames > 0 && _frames >= _config.maxFrames) _quit = true;
    return !_quit;
}

int DesktopApp::run() {
    Director* director = Director::getInstance();
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!_quit) {
        double interval = director->getAnimationInterval();
        // Tested before step raises the count: with a limit of 90 this is true when _frames is 89.
        // The request must be in place before that frame is drawn.
        bool last_frame = _config.maxFrames > 0 && _frames + 1 >= _config.maxFrames;
        if (last_frame && !_config.finalScreenshot.empty()) requestScreenshot(_config.finalScreenshot);
        Uint64 now = SDL_GetPerformanceCounter();
        // Fixed-step and headless runs advance by the nominal interval however long drawing takes,
        // so their timing does not depend on the machine.
        double dt = _config.fixedStep || _config.headless ? interval : static_cast<double>(now - last) / frequency;
        last = now;
        // A stall (debugger, window drag) must not become one giant step.
        dt = std::clamp(dt, 0.0, 0.1);
        if (!step(static_cast<float>(dt))) break;
        // Vsync is a request, not a promise (Xvfb has none): cap the rate here as well.
        if (!_config.headless) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            // Sleeps for what is left of the interval, cut to whole milliseconds: with 16.7 ms per
            // frame and 6 ms spent, the delay is 10 ms.
            if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
        }
    }
    // Ends input still held when the loop stops, while the director's dispatcher is there to
    // receive it.
    _input.cancelAll(*director->getEventDispatcher());
    return 0;
}

}  // namespace kb
