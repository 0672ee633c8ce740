/*
 * Runs the game on SDL: opens a window or an off-screen renderer, passes SDL events on and drives
 * the director frame by frame. init comes before run, which calls frame until a quit is requested;
 * without a renderer, frame returns false at once. A frame polls events first, then turns the
 * elapsed time into fixed steps and draws. Event handling and the loop share the background and
 * quitRequested flags, so an event already affects the frame that polled it.
 */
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
    // Detaches only if the director still uses this renderer, since another may have been
    // installed later. The after-draw callback captures this, so it must not outlive the host.
    if (renderer && Director::getInstance()->getRenderer() == renderer.get()) {
        Director::getInstance()->setRenderer(nullptr);
        Director::getInstance()->setAfterDrawCallback(nullptr);
    }
    for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
    controllers.clear();
    // The renderer was made for the window, so it goes first; the SDL subsystems are shut down
    // last, after what was made from them.
    renderer.reset();
    if (window) SDL_DestroyWindow(window);
    if (sdlStarted) SDL_QuitSubSystem(subsystems);
}

bool AppHost::init(const AppHostConfig& settings) {
    config = settings;
    if (config.displayHz > 0) config.headless = true;
    if (!config.headless && !hasDisplay()) {
        KB_LOGI(kTag, "no display; drawing off-screen with the software renderer");
        config.headless = true;
    }
    // A display rate in the settings forces off-screen drawing, and off-screen drawing without a
    // rate gets 60 Hz. Headless mode therefore has a positive displayHz from here on, which run
    // needs for its virtual clock.
    if (config.headless && config.displayHz <= 0) config.displayHz = 60;
    // Android's Back key arrives as a key (SDLK_AC_BACK) instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    Director* director = Director::getInstance();
    if (config.headless) {
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            sdlStarted = true;
            subsystems = SDL_INIT_EVENTS;
        }
        renderer = SDLRenderer::createOffscreen(config.width, config.height);
        if (!renderer) return false;
        // Zero means no limit in frame, and with no window to close the loop might never end, so
        // an off-screen run defaults to one frame.
        if (config.maxFrames == 0) config.maxFrames = 1;
    } else {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            KB_LOGE(kTag, "cannot start SDL video: %s", SDL_GetError());
            return false;
        }
        sdlStarted = true;
        subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                  config.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            KB_LOGE(kTag, "cannot open a window: %s", SDL_GetError());
            return false;
        }
        renderer = SDLRenderer::createForWindow(window, config.renderDriver, config.vsync);
        if (!renderer) return false;
        KB_LOGI(kTag, "window %dx%d, renderer \"%s\", display %.0f Hz, render scale %.2f", config.width, config.height,
                renderer->getDriverName().c_str(), 1.0 / refreshPeriod(), renderer->getRenderScale());
    }
    renderer->setRenderScale(config.renderScale);
    // Game controllers: the ones plugged in now and later arrive as CONTROLLERDEVICEADDED.
    if (sdlStarted) {
        // The controller bit joins the mask only on success, so the destructor quits just the
        // subsystems that were started.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) subsystems |= SDL_INIT_GAMECONTROLLER;
        else KB_LOGW(kTag, "no game controllers: %s", SDL_GetError());
    }
    timer.setStep(director->getAnimationInterval());
    updateFrameSize();
    director->setRenderer(renderer.get());
    // Read back after drawing and before presenting: a presented back buffer has no defined content.
    director->setAfterDrawCallback([this] {
        if (pendingScreenshot.empty()) return;
        renderer->saveScreenshot(pendingScreenshot);
        pendingScreenshot.clear();
    });
    return true;
}

// Seconds per display refresh, for example 1/144 at 144 Hz. SDL gives a rate of 0 when it is
// unknown, and that case falls back to 1/60 instead of dividing by zero.
double AppHost::refreshPeriod() const {
    if (!window) return config.displayHz > 0 ? 1.0 / config.displayHz : kDefaultRefresh;
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) return 1.0 / mode.refresh_rate;
    return kDefaultRefresh;
}

void AppHost::updateFrameSize() {
    renderer->updateOutputSize();
    if (window) {
        int w = 0, h = 0;
        // On a high-DPI display the window can be smaller in its own units than the output in
        // pixels, for example 800x600 against 1600x1200. Input gets the window's units, in which
        // SDL reports the mouse; the director gets pixels.
        SDL_GetWindowSize(window, &w, &h);
        input.setWindowSize(w, h);
    } else {
        input.setWindowSize(renderer->getOutputWidth(), renderer->getOutputHeight());
    }
    // The design area follows the window by the director's policy (fixed width for the game).
    Director::getInstance()->setFrameSize(
        Size(static_cast<float>(renderer->getOutputWidth()), static_cast<float>(renderer->getOutputHeight())));
    renderer->updateOutputSize();
}

void AppHost::toggleFullscreen() {
    if (!window) return;
    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateFrameSize();
}

void AppHost::takeDefaultScreenshot() {
    char name[64];
    std::snprintf(name, sizeof(name), "screenshot-%03u.png", ++screenshotCounter);
    std::string path = FileUtils::joinPath(FileUtils::getInstance().getWritablePath(), name);
    requestScreenshot(path);
    KB_LOGI(kTag, "screenshot: %s", path.c_str());
}

// lifecycle -------------------------------------------------------------------------------------

void AppHost::enterBackground() {
    // Minimizing and the platform's own background event both lead here; the flag keeps a second
    // one from telling the game twice.
    if (background) return;
    background = true;
    input.cancelAll(*Director::getInstance()->getEventDispatcher());
    if (lifecycle.didEnterBackground) lifecycle.didEnterBackground();
}

void AppHost::enterForeground() {
    if (!background) return;
    background = false;
    // The time spent away is not owed to the game.
    timer.reset();
    if (lifecycle.willEnterForeground) lifecycle.willEnterForeground();
}

// controllers -----------------------------------------------------------------------------------

void AppHost::openController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        KB_LOGW(kTag, "cannot open the game controller %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // An added event carries a device index, which can change as devices come and go, while a
    // removed event carries the instance id. The map is keyed by the instance id so that
    // closeController can find the entry.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (controllers.count(id)) {
        SDL_GameControllerClose(controller);  // opened twice: SDL counts the references
        return;
    }
    controllers[id] = controller;
    const char* name = SDL_GameControllerName(controller);
    KB_LOGI(kTag, "game controller connected: %s", name ? name : "(unnamed)");
}

void AppHost::closeController(SDL_JoystickID id) {
    auto it = controllers.find(id);
    if (it == controllers.end()) return;
    SDL_GameControllerClose(it->second);
    controllers.erase(it);
    KB_LOGI(kTag, "game controller disconnected");
}

// events ----------------------------------------------------------------------------------------

void AppHost::handleEvent(const SDL_Event& e) {
    if (eventFilter && eventFilter(e)) return;
    EventDispatcher& dispatcher = *Director::getInstance()->getEventDispatcher();
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: quitRequested = true; break;
        case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED: updateFrameSize(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Comes before the focused check, so input is cancelled even on a repeated
                    // loss of focus, while the lifecycle callback runs once per change.
                    input.cancelAll(dispatcher);
                    if (!focused) break;
                    focused = false;
                    if (lifecycle.willResignActive) lifecycle.willResignActive();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (focused) break;
                    focused = true;
                    if (lifecycle.didBecomeActive) lifecycle.didBecomeActive();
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
                    if (onScreenshotKey) onScreenshotKey();
                    else takeDefaultScreenshot();
                }
                break;
            }
            input.handle(e, dispatcher);
            break;
        case SDL_KEYUP:
            // The presses of these two keys are not passed to the input handler, so their releases
            // are kept from it too.
            if (e.key.keysym.sym == SDLK_F11 || e.key.keysym.sym == SDLK_F12) break;
            input.handle(e, dispatcher);
            break;
        default: input.handle(e, dispatcher); break;
    }
}

void AppHost::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

// frames ----------------------------------------------------------------------------------------

bool AppHost::frame(double elapsed) {
    if (!renderer) return false;
    // Polling comes before the quit check, so a quit event ends the run without another frame
    // being stepped or counted.
    if (sdlStarted) pollEvents();
    if (quitRequested) return false;
    Director* director = Director::getInstance();
    ++frames;
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    if (!background) {
        timer.setStep(director->getAnimationInterval());
        const int due = timer.advance(elapsed);
        const float dt = static_cast<float>(timer.getStep());
        renderer->beginFrame(config.clearColor);
        // With no step due the scene is still drawn, because beginFrame has already started a new
        // picture. With three due, i = 0 and 1 step without drawing and i = 2 draws; the loop
        // stops early once the director has ended.
        if (due == 0) director->drawFrame();
        for (int i = 0; i < due && !director->isEnded(); ++i) {
            if (beforeStep) beforeStep();
            // Only the last step of the frame is drawn: the others would be covered by it.
            director->mainLoop(dt, i + 1 == due);
            ++steps;
            if (afterStep) afterStep();
        }
        renderer->endFrame();
        if (afterFrame)
            afterFrame(static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                       static_cast<double>(SDL_GetPerformanceFrequency()));
    }
    if (director->isEnded()) quitRequested = true;
    // Checked after drawing, so with maxFrames at 10 the tenth frame is finished before false is
    // returned.
    if (config.maxFrames > 0 && frames >= config.maxFrames) quitRequested = true;
    return !quitRequested;
}

int AppHost::run() {
    // Off-screen, a frame is given exactly one display period, say 1/60 s, whatever time really
    // passed, and the loop does not sleep. The steps the game gets then do not depend on the
    // machine's speed.
    const bool virtualClock = config.displayHz > 0 && !window;
    const double virtualPeriod = virtualClock ? 1.0 / config.displayHz : 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool wasBackground = false;
    while (!quitRequested) {
        // frame raises the counter itself, so with maxFrames at 10 this is true when frames is 9.
        // The screenshot has to be requested before that last frame draws.
        const bool lastFrame = config.maxFrames > 0 && frames + 1 >= config.maxFrames;
        if (lastFrame && !config.finalScreenshot.empty()) requestScreenshot(config.finalScreenshot);
        const Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = virtualClock ? virtualPeriod : static_cast<double>(now - last) / frequency;
        last = now;
        // The return to the foreground is noticed inside frame, where timer.reset runs before
        // advance(elapsed). The time away would still be added after the reset, so it is zeroed
        // here.
        if (wasBackground) elapsed = 0;
        if (!frame(elapsed)) break;
        wasBackground = background;
        if (virtualClock) continue;
        if (background) {
            // Given a null event, SDL leaves what arrived in the queue, so pollEvents still gets
            // it in the next frame.
            SDL_WaitEventTimeout(nullptr, 100);  // nothing to draw: wait for the way back
            continue;
        }
        // Vsync is a request, not a promise (Xvfb has none): pace at the display's rate then.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        const double period = refreshPeriod();
        // At 60 Hz a frame that took 4 ms leaves about 12.67 ms, cut to a 12 ms delay. If
        // presenting already waited for vsync, little or nothing is left to wait.
        if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000));
    }
    // Reached from both ways out of the loop, a quit request and a false from frame, so input
    // still held is cancelled in either case.
    input.cancelAll(*Director::getInstance()->getEventDispatcher());
    return 0;
}

}  // namespace kb
