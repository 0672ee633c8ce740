#pragma once
// Saves every level attempt played in the desktop game as a simulator script, so that
// `kobrisk-sim --level N --script FILE` plays it again and ends as it did. An attempt runs from
// its game scene coming on stage (a retry builds a new one) until the level's end dialog is up,
// or until the scene is left or the game quits; a scene left before the first touch is no attempt.
//
// Frames count logic steps from the scene coming on stage, as the simulator counts them: a
// command of frame F acts on the state after F steps. The game's input is written as it saw it:
// the controls' commands as they are, and each mouse or finger touch by what the game scene made
// of it (the first touch, the throw or stop button, a jump, a swipe down, a dialog's button, the
// pause button, a touch on a dialog without buttons). The file ends with "end" at the attempt's last frame.
//
// Files: <folder>/<UTC time>-level<NN>.sim, the newest `keep` of them kept.

#include <memory>
#include <string>
#include <vector>

#include "SimScript.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "host/InputTranslator.h"

namespace kobrisk {

class GameScene;

/// What a replay file says about itself in its first comment lines.
struct ReplayHeader {
    int level = 0;
    int world = 0;
    std::string mapFile;
};

/// Reads the header comment of a replay ("# kobrisk replay: level N world W [map FILE]");
/// false when the text has none.
bool parseReplayHeader(const std::string& text, ReplayHeader& header);

class ReplayRecorder {
public:
    explicit ReplayRecorder(std::string folder, size_t keep = 50);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    /// After each logic step: notices a level coming on stage and an attempt ending.
    void afterStep();
    /// A command from the keyboard or gamepad controls, at the current frame.
    void record(const SimCommand& command);
    /// A touch from the mouse or a touch screen, as the host hands it to the game.
    void observeTouch(kb::InputTranslator::TouchPhase phase, int id, const kb::Vec2& point);
    /// Saves the attempt under way (the game is quitting).
    void finish();

    /// The file of the last attempt saved ("" before the first).
    const std::string& getLastSaved() const { return lastSaved; }
    /// Frames of the attempt under way (steps since its scene came on stage).
    int getFrame() const { return frame; }

private:
    enum class TouchRole { IGNORED, DIALOG, PAUSE_BUTTON, STOP, JUMP };
    struct OpenTouch {
        int id;
        TouchRole role;
        int frame;
        kb::Vec2 start;
    };
    void begin(GameScene* scene);
    void save(const char* reason);
    void prune() const;
    void add(SimCommand command);
    std::string dialogButtonAt(const kb::Vec2& point) const;
    bool dialogHasButtons() const;

    std::string folder;
    size_t keep;
    kb::RefPtr<GameScene> scene;  // kept so that a new scene never shares the old one's address
    bool recording = false;
    bool started = false;
    int frame = 0;
    int level = 0, world = 0;
    std::string mapFile;
    std::vector<SimCommand> commands;
    std::vector<OpenTouch> touches;
    std::string lastSaved;
};

}  // namespace kobrisk
