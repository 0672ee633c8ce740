#pragma once
// The layer that plays one level: the physics scene (stepped here, 3 × 1/180 s a frame), the
// level map, the far background and two parallax strips, the on-screen controls, the score board
// and the touch-to-start prompt. Touches become the hero's commands (stop, run, jump, stomp,
// throw); the layer owns pause and resume, the tutorial pop-up, the return to the stage selection
// and the move to the next level.
//
// The scene that holds it has tag 2 and the layer tag 3 (the application finds a running level
// by these two tags).

#include <string>

#include "core/Scene.h"
#include "events/Event.h"
#include "events/EventListener.h"
#include "events/Touch.h"
#include "map/SimpleMap.h"
#include "menus/BaseLayer.h"

namespace kb {
class MenuItem;
class Sprite;
}  // namespace kb

namespace kobrisk {

class EnvironmentParallax;
class PauseDialog;
class ScoreBoard;
class TutorialDialog;

class GameScene : public BaseLayer, public MapHost {
public:
    static constexpr int kSceneTag = 2;
    static constexpr int kLayerTag = 3;
    /// `gameState` values.
    static constexpr int kStateWaiting = 1, kStatePlaying = 2, kStatePaused = 3;
    /// A swipe down: at least this many points down (and as far overall) within kSwipeMaxTime ms.
    static constexpr float kSwipeMinDistance = 60;
    static constexpr int64_t kSwipeMaxTime = 500;

    /// A physics scene (gravity (0, −2656.25), manual stepping) holding a new layer for the score
    /// keeper's current level. A level that cannot be built leaves the scene without the layer.
    static kb::Scene* createScene();
    /// Plays this level file instead of "sync_assets/Level%d.tmx" in every scene made from now
    /// on (the simulator's --map, tests); "" goes back to the level files.
    static void setTileMapFileOverride(const std::string& file);
    static const std::string& getTileMapFileOverride();
    /// The playing layer of the running scene, or null.
    static GameScene* getRunningGameScene();

    bool init() override;
    /// The layer's tag, 3.
    int getTag() override { return kLayerTag; }

    virtual bool getTouchMoveSet() const { return touchMoveSet; }
    virtual void setTouchMoveSet(bool value) { touchMoveSet = value; }
    virtual bool getIsComplete() const { return isComplete; }
    void setIsComplete(bool complete) override { isComplete = complete; }

    // play control
    /// Opens the pause dialog; ignored before the first touch, while paused or under a pop-up.
    void pauseGame(kb::Ref* sender);
    void onResumeClick();
    void resumeGameWithDelay(float seconds);
    void onReturnMenuClick();
    /// The next level, the next world's stage selection, or the end of the chapter.
    void showNextGame(kb::Ref* sender);
    void displayTutorial(int id) override;
    /// The end dialogs of the level, built here for the map; their buttons go back to the map.
    kb::Node* showGameOverDialog(SimpleMap& levelMap) override;
    kb::Node* showLevelCompleteDialog(SimpleMap& levelMap, bool askForRating) override;
    void onDidSwipeDown();
    /// Forgets the touches on the buttons; button images and the control mode stay.
    void resetControlState();
    /// When input comes back (a dialog gone, a resume): the stop and throw buttons take the
    /// fingers that are down on them now. A stop finger still down holds the hero; one lifted
    /// while input was away releases him.
    void followHeldControls();
    void startPhysicsWorld();
    void stopPhysicsWorld();
    void pausePhysicsWorld();
    void resumePhysicsWorld();
    void showPopUpcallack() { isPopUpShown = true; }
    void closePopUPcallback() { isPopUpShown = false; }
    void onPauseDialogCallBack(DialogAction action);
    void updateControlButton() {}
    void runParticleWorld() {}

    // input
    void onTouchesBegan(const std::vector<kb::Touch*>& touches, kb::Event* event) override;
    void onTouchesMoved(const std::vector<kb::Touch*>& touches, kb::Event* event) override;
    void onTouchesEnded(const std::vector<kb::Touch*>& touches, kb::Event* event) override;
    void onTouchesCancelled(const std::vector<kb::Touch*>& touches, kb::Event* event) override;
    void onKeyReleased(kb::EventKeyboard::KeyCode key, kb::Event* event);

    /// One frame of play: physics, the hero's command, the parallax.
    void frameStep(float dt);

    void onEnter() override;
    void onExit() override;

    // read-outs (simulator, desktop game, tests)
    SimpleMap* getMap() const { return map; }
    int getGameState() const { return gameState; }
    int getControlMode() const { return controlMode; }
    bool getIsPopUpShown() const { return isPopUpShown; }
    int getCurrentWorld() const { return currentWorld; }
    bool isFrameStepScheduled() const;
    PauseDialog* getPauseDialog() const { return pauseDialog.get(); }
    TutorialDialog* getTutorialDialog() const { return tutorialDialog.get(); }
    kb::Sprite* getRunButton() const { return runButton; }
    kb::Sprite* getShootButton() const { return shootButton; }
    kb::MenuItem* getPauseButton() const { return pauseButton; }
    kb::Sprite* getTouchToStartSprite() const { return touchToStartSprite; }
    ScoreBoard* getScoreBoard() const { return scoreBoard; }
    /// The box around the screen that tells what has left it.
    kb::Node* getBorder() const { return border; }
    EnvironmentParallax* getFarParallax() const { return farParallax; }
    EnvironmentParallax* getNearParallax() const { return nearParallax; }
    /// Where a touch hits the stop and throw buttons (layer space).
    kb::Vec2 getRunButtonPosition() const;
    kb::Vec2 getShootButtonPosition() const;

private:
    void buildBorder();
    /// Sizes and centres the off-screen box on a screen of that size (nothing when it already is).
    void fitBorder(const kb::Size& screen);
    void loadGameSceneAfterLoadResource();
    void setRunButtonActive(bool active);
    void setShootButtonActive(bool active);
    bool isOnShootButton(const kb::Vec2& layerPoint) const;
    bool isOnRunButton(const kb::Vec2& layerPoint) const;
    static int64_t nowMilliseconds();

    bool touchMoveSet = false;
    SimpleMap* map = nullptr;  // child
    kb::Sprite* runButton = nullptr;
    kb::Sprite* shootButton = nullptr;
    kb::MenuItem* pauseButton = nullptr;
    kb::Sprite* touchToStartSprite = nullptr;
    ScoreBoard* scoreBoard = nullptr;
    kb::Node* border = nullptr;  // child
    kb::Size borderScreen;       // the screen size the border's box was made for
    // Counted: a remembered touch keeps its address, so a later touch can never be mistaken for it.
    kb::RefPtr<kb::Touch> runTouch;
    kb::RefPtr<kb::Touch> shootTouch;
    int controlMode = 1;  // 0 = stop (button held), 1 = run
    bool isPopUpShown = false;
    bool isComplete = false;
    kb::Size winSize;
    float shootRadiusSquared = 0, runRadiusSquared = 0;
    EnvironmentParallax* nearParallax = nullptr;  // the first strip: factor 0.2, z −48
    EnvironmentParallax* farParallax = nullptr;   // the second strip: factor 0.1, z −49
    kb::RefPtr<PauseDialog> pauseDialog;
    kb::RefPtr<TutorialDialog> tutorialDialog;
    int currentWorld = 1;
    int gameState = kStateWaiting;
    int64_t swipeStartTime = 0;  // milliseconds of the clock
    kb::Vec2 swipeStartPoint;
    bool isSwipeTracking = false;
    kb::RefPtr<kb::EventListenerKeyboard> keyboardListener;
};

}  // namespace kobrisk
