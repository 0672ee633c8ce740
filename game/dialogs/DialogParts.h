#pragma once
// Pieces the end-of-level and pause dialogs share: their labels and the three star slots with
// the captions naming what each star stands for.

#include <string>

#include "core/Math.h"

namespace kb {
class Label;
class Node;
class Sprite;
}  // namespace kb

namespace kobrisk {

/// The font of every dialog text.
inline constexpr const char* kDialogFont = "gautamib.ttf";

/// Dark text on the light panels, and the ring round white text on them.
inline constexpr kb::Color4B kDialogInk{56, 30, 12, 255};
inline constexpr kb::Color4B kDialogOutline{74, 40, 16, 255};
/// The widest a star caption is drawn, in points.
inline constexpr float kCaptionWidth = 120;

/// A white label with a dark outline in the dialog font, centred on its position.
kb::Label* makeDialogLabel(const std::string& text, float size);
/// Adds the empty star slots at (x[i], slotY) and their dark captions (anchor (0.5, 1)) at
/// (x[i], captionY) to `parent`. Caption size and line height in points.
void addStarSlots(kb::Node* parent, const float x[3], float slotY, float captionY, float captionSize, float lineHeight);
/// The stored best score of the level being played, as text ("0" without a record).
std::string levelBestScoreText();
/// Plays the button sound when the sound switch is on.
void playButtonSound();

}  // namespace kobrisk
