#pragma once
// The one application object: the launch sequence (screen and asset resolution, texture key,
// database, first scene) and the four lifecycle handlers the platform calls when the game goes
// to the background and comes back. The Android start entry and the desktop host create it; it
// lives for the process. Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "core/Math.h"

namespace kobrisk {

/// What the screen and the graphics driver report at launch.
struct DisplayMetrics {
    /// The frame in pixels; zero keeps the director's current frame size.
    kb::Size framePixels;
    /// GL_MAX_TEXTURE_SIZE of the driver.
    int maxTextureSize = 2048;
    /// Screen density in dots per inch.
    float dpi = 160;
};

class GameApplication {
public:
    /// Makes sure the stored settings exist before launch.
    GameApplication();
    virtual ~GameApplication() = default;
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    /// The last application constructed (null before the first).
    static GameApplication* getInstance();

    /// Set by the host before launch.
    void setDisplayMetrics(const DisplayMetrics& metrics) { displayMetrics = metrics; }
    const DisplayMetrics& getDisplayMetrics() const { return displayMetrics; }
    /// The folder the assets are under ("" keeps the file utilities' root).
    void setAssetRoot(const std::string& root) { assetRoot = root; }

    // lifecycle
    /// Screen set-up, asset resolution, texture key, database, then the intro. Returns true.
    virtual bool applicationDidFinishLaunching();
    /// Stops the frame loop and the engine, pauses a level being played and the game's audio.
    virtual void applicationDidEnterBackground();
    /// About to lose focus: pauses a level being played and the game's audio; frames go on.
    virtual void applicationWillResignActive();
    /// Restarts the engine and (with the sound switch on) resumes the music.
    virtual void applicationWillEnterForeground();
    /// Resumes the music with the music switch on.
    virtual void applicationDidBecomeActive();

    /// Pauses the running level when one is being played (not before the first touch, not when
    /// already paused); does nothing on any other scene.
    static void pauseRunningLevel();

    // texture settings handed to the renderer
    /// The key of the encrypted compressed textures, part 0 to 3 (a build setting).
    static const std::array<uint32_t, 4>& getTextureKey();
    /// Compressed textures carry premultiplied alpha.
    static bool isPVRImagesHavePremultipliedAlpha() { return pvrPremultipliedAlpha; }

private:
    static void setTextureKeyPart(uint32_t value, int index);
    static inline std::array<uint32_t, 4> textureKey{};
    static inline bool pvrPremultipliedAlpha = false;

    DisplayMetrics displayMetrics;
    std::string assetRoot;
};

}  // namespace kobrisk
