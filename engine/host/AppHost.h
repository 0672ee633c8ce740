#pragma once
// The application host shared by the desktop game and the Android library: the SDL window and its
// OpenGL renderer (or SDL's software renderer into an off-screen surface when there is no
// display), input handed to the event dispatcher, game controllers opened as they are plugged in,
// the application events of the operating system mapped to the four lifecycle handlers, and the
// fixed-step frame loop.
//
// Frame loop: the game advances exactly one director frame interval (1/60 s) per logic step and
// 60 steps per second of real time, whatever the display's rate. Each drawn frame polls the
// events, runs the logic steps that are due (0, 1, 2 … at most 4, then the lag is dropped),
// draws once and presents once (vsync; a display without vsync is paced at its refresh rate).
// With `displayHz` set the host runs headless on a virtual clock that presents at that rate, so
// tests and checks see exactly what a real display of that rate would give.
//
// Lifecycle: focus lost → willResignActive; going to the background (SDL_APP_WILLENTERBACKGROUND,
// or the desktop window minimised) → didEnterBackground; back in the foreground
// (SDL_APP_DIDENTERFOREGROUND, or the window restored) → willEnterForeground; focus gained →
// didBecomeActive. Each transition is reported once however many of its events arrive.
//
// F11 toggles fullscreen; F12 writes a screenshot (the hook can be replaced).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <SDL.h>

#include "core/Math.h"
#include "host/FixedStepTimer.h"
#include "host/InputTranslator.h"
#include "render/SDLRenderer.h"

namespace kb {

struct AppHostConfig {
    std::string title = "Kobrisk";
    /// Window size in screen coordinates, or the off-screen size in pixels.
    int width = 1280, height = 720;
    /// Off-screen without a window. Chosen automatically when there is no display.
    bool headless = false;
    /// SDL render driver for the window ("opengl"; "software" to compare).
    std::string renderDriver = "opengl";
    bool vsync = true;
    /// A window's frames are drawn at this fraction of its pixels (0.25 to 1) and stretched over it.
    float renderScale = 1;
    /// Stop after this many drawn frames (0: run until the window closes or the director ends;
    /// a headless host without a count draws one frame).
    unsigned maxFrames = 0;
    /// A virtual display presenting this many frames per second of virtual time (headless).
    /// 0: real time; a headless host without a rate presents at 60.
    int displayHz = 0;
    /// Written after the last frame when not empty.
    std::string finalScreenshot;
    Color4B clearColor{0, 0, 0, 255};
};

/// The platform's lifecycle calls, each may be empty.
struct AppLifecycle {
    std::function<void()> didEnterBackground;
    std::function<void()> willResignActive;
    std::function<void()> willEnterForeground;
    std::function<void()> didBecomeActive;
};

class AppHost {
public:
    AppHost() = default;
    ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    /// True when a window can be opened (a display is named in the environment, or Android).
    static bool hasDisplay();
    /// Opens the window or the off-screen target and installs the renderer in the director.
    /// False (one log line) when neither works.
    bool init(const AppHostConfig& config);
    /// Runs frames until quit; returns the process exit code.
    int run();
    /// One drawn frame after `elapsed` seconds of (real or virtual) time: events, the logic steps
    /// that are due, draw, present. False once the app should quit.
    bool frame(double elapsed);
    /// Handles one SDL event as the frame loop would (tests push events through here or SDL's queue).
    void handleEvent(const SDL_Event& event);

    // hooks
    void setLifecycle(AppLifecycle value) { lifecycle = std::move(value); }
    /// Runs before each logic step (per-step input: scripted commands, held buttons, swipes).
    void setBeforeStep(std::function<void()> fn) { beforeStep = std::move(fn); }
    /// Runs after each logic step (traces, recorders).
    void setAfterStep(std::function<void()> fn) { afterStep = std::move(fn); }
    /// Runs after each drawn frame with the seconds it took (its steps, drawing and presenting).
    void setAfterFrame(std::function<void(double)> fn) { afterFrame = std::move(fn); }
    /// Sees every SDL event before the host handles it; return true to swallow it.
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) { eventFilter = std::move(filter); }
    /// Sees every touch the host sends to the dispatcher (design points).
    void setTouchObserver(InputTranslator::TouchObserver observer) { input.setTouchObserver(std::move(observer)); }
    /// Replaces what F12 does (default: a numbered PNG in the writable folder).
    void setScreenshotKeyHandler(std::function<void()> handler) { onScreenshotKey = std::move(handler); }

    /// Writes the next drawn frame to a PNG (before it is presented).
    void requestScreenshot(const std::string& path) { pendingScreenshot = path; }
    void toggleFullscreen();
    /// Ends the loop after the current frame.
    void quit() { quitRequested = true; }

    SDLRenderer* getRenderer() const { return renderer.get(); }
    SDL_Window* getWindow() const { return window; }
    bool isHeadless() const { return window == nullptr; }
    bool isInBackground() const { return background; }
    /// Frames drawn and presented so far.
    unsigned getFrameCount() const { return frames; }
    /// Logic steps (director frames) run so far.
    unsigned long getStepCount() const { return steps; }
    const FixedStepTimer& getTimer() const { return timer; }
    /// Game controllers open now.
    size_t getControllerCount() const { return controllers.size(); }

private:
    void pollEvents();
    void updateFrameSize();
    void takeDefaultScreenshot();
    void enterBackground();
    void enterForeground();
    void openController(int deviceIndex);
    void closeController(SDL_JoystickID id);
    /// Seconds of one display refresh (the pace when vsync does not hold the present).
    double refreshPeriod() const;

    AppHostConfig config;
    SDL_Window* window = nullptr;
    std::unique_ptr<SDLRenderer> renderer;
    InputTranslator input;
    FixedStepTimer timer;
    AppLifecycle lifecycle;
    bool quitRequested = false;
    bool sdlStarted = false;
    Uint32 subsystems = 0;
    bool background = false;
    bool focused = true;
    unsigned frames = 0;
    unsigned long steps = 0;
    unsigned screenshotCounter = 0;
    std::string pendingScreenshot;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::function<void()> beforeStep, afterStep;
    std::function<void(double)> afterFrame;
    std::function<void()> onScreenshotKey;
    std::function<bool(const SDL_Event&)> eventFilter;
};

}  // namespace kb
