/*
 * Translates SDL key events into the touch gestures of SyntheticInput. Jump, stomp, throw and
 * pause act at the event itself, while stop keys are collected in a set and followStopKeys()
 * brings the synthetic finger in line with it, both on each stop key event and once per frame.
 */
#include "KeyboardControls.h"

#include "scene/GameScene.h"

namespace kobrisk {

bool KeyboardControls::handle(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const bool down = event.type == SDL_KEYDOWN;
    const bool repeat = event.key.repeat != 0;
    GameScene* scene = GameScene::getRunningGameScene();
    switch (event.key.keysym.sym) {
        case SDLK_SPACE:
        case SDLK_UP:
        case SDLK_w:
            // Auto-repeat is swallowed: a held key jumps once, and its repeats and release still
            // count as handled.
            if (down && !repeat) input.tap();
            return true;
        case SDLK_DOWN:
        case SDLK_s:
            if (down && !repeat) input.swipeDown(4);
            return true;
        case SDLK_LEFT:
        case SDLK_a:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            // A set makes repeats harmless, and with Left and A both down, lifting one leaves the
            // other holding the stop.
            if (down) heldStopKeys.insert(event.key.keysym.sym);
            else heldStopKeys.erase(event.key.keysym.sym);
            followStopKeys();
            return true;
        case SDLK_x:
        case SDLK_j:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (down && !repeat) input.throwPress(scene);
            else if (!down) input.throwRelease(scene);
            return true;
        case SDLK_p:
            if (down && !repeat) input.pause(scene);
            return true;
        default: return false;
    }
}

void KeyboardControls::advanceFrame() {
    input.advanceFrame();
    followStopKeys();
}

void KeyboardControls::followStopKeys() {
    GameScene* scene = GameScene::getRunningGameScene();
    // Without a level there is no button to hold; the keys are kept and tried again next frame.
    if (isStopKeyHeld() && !input.isStopHeld() && scene) input.stopPress(scene);
    else if (!isStopKeyHeld() && input.isStopHeld()) input.stopRelease(scene);
}

}  // namespace kobrisk
