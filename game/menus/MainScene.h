#pragma once
// The main menu: title artwork and five buttons (play, sound on/off, share, leaderboard,
// achievements). Back is the double-press exit.

#include "core/Scene.h"

namespace kb {
class EventListenerKeyboard;
}

namespace kobrisk {

class DoubleBackKeyExitUtil;
class SimpleMenuItem;

class MainScene : public kb::Layer {
public:
    /// A new scene holding a new main menu (null when it cannot be built).
    static kb::Scene* createScene();
    static MainScene* create();
    bool init() override;

    // buttons (each takes the pressed item)
    /// Opens the stage selection once (the button disables itself).
    void play(kb::Ref* sender);
    /// Flips the sound switch, stores it and starts or stops the menu music.
    void sound(kb::Ref* sender);
    void share(kb::Ref* sender);
    void leaderboard(kb::Ref* sender);
    /// Opens the game service's achievements.
    void rate(kb::Ref* sender);

    void onEnter() override;
    void onExit() override;

    SimpleMenuItem* getSoundItem() const { return soundItem; }
    DoubleBackKeyExitUtil* getBackKeyExit() const { return backKeyExit; }

    static const char* kMenuMusic;
    static const char* kButtonSound;
    /// The store page the share text advertises (a build setting).
    static const char* getShareStoreUrl();

private:
    void updateSoundImage();

    SimpleMenuItem* soundItem = nullptr;           // child of the menu
    DoubleBackKeyExitUtil* backKeyExit = nullptr;  // child
    kb::RefPtr<kb::EventListenerKeyboard> keyListener;
};

}  // namespace kobrisk
