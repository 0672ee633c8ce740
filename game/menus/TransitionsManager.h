#pragma once
// Scene changes by numbered transition kind: one vocabulary of 41 kinds (0 to 40) for the whole
// game. The splash and the loading scene use kind 17, a fade through black.

#include <cstdint>

#include "core/Scene.h"

namespace kobrisk {

class TransitionScene;

/// The transition kinds; any value outside 0..40 selects none.
enum _TransitionType : int32_t {
    TRANSITION_JUMP_ZOOM = 0,
    TRANSITION_RADIAL_CCW = 1,
    TRANSITION_RADIAL_CW = 2,
    TRANSITION_PROGRESS_HORIZONTAL = 3,
    TRANSITION_PROGRESS_VERTICAL = 4,
    TRANSITION_PROGRESS_IN_OUT = 5,
    TRANSITION_PROGRESS_OUT_IN = 6,
    TRANSITION_CROSS_FADE = 7,
    TRANSITION_PAGE_TURN_FORWARD = 8,
    TRANSITION_PAGE_TURN_BACKWARD = 9,
    TRANSITION_FADE_TR = 10,
    TRANSITION_FADE_BL = 11,
    TRANSITION_FADE_UP = 12,
    TRANSITION_FADE_DOWN = 13,
    TRANSITION_TURN_OFF_TILES = 14,
    TRANSITION_SPLIT_ROWS = 15,
    TRANSITION_SPLIT_COLS = 16,
    TRANSITION_FADE_BLACK = 17,
    TRANSITION_FADE_WHITE = 18,
    TRANSITION_FLIP_X_LEFT_OVER = 19,
    TRANSITION_FLIP_X_RIGHT_OVER = 20,
    TRANSITION_FLIP_Y_UP_OVER = 21,
    TRANSITION_FLIP_Y_DOWN_OVER = 22,
    TRANSITION_FLIP_ANGULAR_LEFT_OVER = 23,
    TRANSITION_FLIP_ANGULAR_RIGHT_OVER = 24,
    TRANSITION_ZOOM_FLIP_X_LEFT_OVER = 25,
    TRANSITION_ZOOM_FLIP_X_RIGHT_OVER = 26,
    TRANSITION_ZOOM_FLIP_Y_UP_OVER = 27,
    TRANSITION_ZOOM_FLIP_Y_DOWN_OVER = 28,
    TRANSITION_ZOOM_FLIP_ANGULAR_LEFT_OVER = 29,
    TRANSITION_ZOOM_FLIP_ANGULAR_RIGHT_OVER = 30,
    TRANSITION_SHRINK_GROW = 31,
    TRANSITION_ROTO_ZOOM = 32,
    TRANSITION_MOVE_IN_L = 33,
    TRANSITION_MOVE_IN_R = 34,
    TRANSITION_MOVE_IN_T = 35,
    TRANSITION_MOVE_IN_B = 36,
    TRANSITION_SLIDE_IN_L = 37,
    TRANSITION_SLIDE_IN_R = 38,
    TRANSITION_SLIDE_IN_T = 39,
    TRANSITION_SLIDE_IN_B = 40,
};

/// Never shown: the process-wide holder of the transition vocabulary.
class TransitionsManager : public kb::Scene {
public:
    static constexpr int kFadeThroughBlack = TRANSITION_FADE_BLACK;

    /// Created and initialised on the first call; lives for the process.
    static TransitionsManager* sharedManager();

    /// A transition that shows `scene` after `duration` seconds of the kind's animation, or null
    /// for a kind outside 0..40 or a null scene. Switches the depth test off first (on again for
    /// the page turns 8 and 9, which need it).
    TransitionScene* createTransition(int kind, float duration, kb::Scene* scene);
    /// Replaces the running scene with the transition; with no transition, nothing happens.
    void transitionScene(int kind, float duration, kb::Scene* scene);
    /// Pushes the transition on the scene stack; returns it, or null.
    TransitionScene* transitionPushScene(int kind, float duration, kb::Scene* scene);

    /// Whether the renderer's depth test is on (the 2-D renderer draws in order and only keeps
    /// the switch for the transitions that ask for it).
    static bool isDepthTestEnabled();
    static void setDepthTest(bool on);
};

}  // namespace kobrisk
