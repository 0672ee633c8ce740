#pragma once
// The desktop host: a resizable SDL window drawn with the OpenGL renderer when there is a display,
// or SDL's software renderer into an off-screen surface when there is none. It feeds input to the
// event dispatcher, keeps the director's frame size equal to the window's, and runs the frame
// loop: begin frame, Director::mainLoop(dt), present. F11 toggles fullscreen; F12 writes a
// screenshot (the hook can be replaced).

#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "InputTranslator.h"
#include "core/Math.h"
#include "render/SDLRenderer.h"

namespace kb {

struct DesktopAppConfig {
    std::string title = "Kobrisk";
    /// Window size in screen coordinates, or the off-screen size in pixels.
    int width = 1280, height = 720;
    /// Off-screen without a window. Chosen automatically when there is no display.
    bool headless = false;
    /// SDL render driver for the window ("opengl"; "software" to compare).
    std::string renderDriver = "opengl";
    bool vsync = true;
    /// Stop after this many frames (0: run until the window closes or the director ends).
    unsigned maxFrames = 0;
    /// Every frame advances exactly the director's animation interval (reproducible runs).
    bool fixedStep = false;
    /// Written after the last frame when not empty.
    std::string finalScreenshot;
    Color4B clearColor{0, 0, 0, 255};
};

class DesktopApp {
public:
    DesktopApp() = default;
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    /// True when a window can be opened (a display is named in the environment).
    static bool hasDisplay();
    /// Opens the window or the off-screen target and installs the renderer in the director.
    /// False (one log line) when neither works.
    bool init(const DesktopAppConfig& config);
    /// Runs frames until quit; returns the process exit code.
    int run();
    /// One frame of dt seconds (events, draw, present); false once the app should quit.
    bool step(float dt);

    /// Writes the next drawn frame to a PNG (before it is presented).
    void requestScreenshot(const std::string& path) { _pendingScreenshot = path; }
    void toggleFullscreen();
    /// Replaces what F12 does (default: a numbered PNG in the writable folder).
    void setScreenshotKeyHandler(std::function<void()> handler) { _onScreenshotKey = std::move(handler); }
    /// Sees every SDL event before the host handles it; return true to swallow it.
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) { _eventFilter = std::move(filter); }

    SDLRenderer* getRenderer() const { return _renderer.get(); }
    SDL_Window* getWindow() const { return _window; }
    bool isHeadless() const { return _window == nullptr; }
    unsigned getFrameCount() const { return _frames; }

private:
    void pollEvents();
    void updateFrameSize();
    void takeDefaultScreenshot();

    DesktopAppConfig _config;
    SDL_Window* _window = nullptr;
    std::unique_ptr<SDLRenderer> _renderer;
    InputTranslator _input;
    bool _quit = false;
    bool _sdlStarted = false;
    unsigned _frames = 0;
    unsigned _screenshotCounter = 0;
    std::string _pendingScreenshot;
    std::function<void()> _onScreenshotKey;
    std::function<bool(const SDL_Event&)> _eventFilter;
};

}  // namespace kb
