#pragma once
// Frame times of the desktop game: an on-screen overlay (F3 shows and hides it) with the last
// frame, the median and the 99th percentile of the last few seconds, and an optional log file
// (--fps-log FILE) with one line per frame and a summary at the end.
//
// A frame's time is measured around the host's step (events, the game's frame, drawing and
// presenting); the interval is from one frame's start to the next, waits included.

#include <cstdio>
#include <string>
#include <vector>

#include "core/Node.h"

namespace kb {
class Label;
class LayerColor;
}  // namespace kb

namespace kobrisk {

class FrameTimeMeter {
public:
    FrameTimeMeter() = default;
    ~FrameTimeMeter();
    FrameTimeMeter(const FrameTimeMeter&) = delete;
    FrameTimeMeter& operator=(const FrameTimeMeter&) = delete;

    /// Opens the log (replacing the file); false, with a message on stderr, when it cannot.
    bool openLog(const std::string& path);
    /// One frame: its step took `stepMs`, `intervalMs` since the previous frame began.
    void record(double stepMs, double intervalMs);
    void toggleOverlay() { overlayOn = !overlayOn; }
    bool isOverlayOn() const { return overlayOn; }
    /// Puts the overlay on the running scene (or hides it) with the current figures.
    void present();

    /// The p-th fraction (0.5 the median) of the recent step times in ms; 0 without frames.
    double recentPercentile(double p) const;
    double lastStepMs() const { return last; }

private:
    static constexpr size_t kRecent = 240;  // four seconds at 60 frames a second
    std::vector<double> recent;
    size_t next = 0;
    double last = 0, lastInterval = 0;
    std::vector<double> all;  // every step time, for the log's summary
    std::FILE* logFile = nullptr;
    unsigned long frames = 0;
    bool overlayOn = false;
    int sinceText = 0;
};

/// The overlay's node: a dark box with one line of text, top left, above every dialog.
class FrameTimeOverlayNode : public kb::Node {
public:
    static FrameTimeOverlayNode* create();
    bool init() override;
    void setText(const std::string& text);

private:
    kb::LayerColor* box = nullptr;
    kb::Label* label = nullptr;
};

}  // namespace kobrisk
