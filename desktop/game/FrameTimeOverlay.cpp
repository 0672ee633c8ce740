/*
 * Collects frame times, logs them if asked and shows them on the running scene. record feeds a
 * ring of the latest step times and, while a log is open, the log and the full list behind its
 * closing summary. present finds or creates the overlay node on whichever scene runs and refreshes
 * its text from the ring. Both are meant to be called as frames pass, since the text interval is
 * counted in calls of present.
 */
#include "FrameTimeOverlay.h"

#include <algorithm>
#include <cmath>

#include "core/Director.h"
#include "core/Scene.h"
#include "render/Label.h"

namespace kobrisk {

namespace {
constexpr float kOnTop = 101;  // above the services' overlay
constexpr const char* kName = "FrameTimeOverlayNode";
constexpr int kTextEvery = 15;  // frames between text updates: a label re-renders its text

// Nearest-rank percentile, on a copy because sorting would break the ring's order. For 240 samples
// and p 0.99, ceil(237.6) is rank 238, so index 237. The clamp keeps p 0 at rank 1.
double percentileOf(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(samples.size())));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}
}  // namespace

FrameTimeMeter::~FrameTimeMeter() {
    if (!logFile) return;
    std::fprintf(logFile, "# frames %lu median_ms %.3f p99_ms %.3f\n", frames, percentileOf(all, 0.5),
                 percentileOf(all, 0.99));
    std::fclose(logFile);
}

bool FrameTimeMeter::openLog(const std::string& path) {
    logFile = std::fopen(path.c_str(), "w");
    if (!logFile) {
        std::fprintf(stderr, "kobrisk: cannot write the frame-time log \"%s\"\n", path.c_str());
        return false;
    }
    std::fprintf(logFile, "# frame step_ms interval_ms\n");
    return true;
}

void FrameTimeMeter::record(double stepMs, double intervalMs) {
    last = stepMs;
    lastInterval = intervalMs;
    // While filling, `next` moves along with push_back and is back at 0 after 240 frames, where
    // the oldest sample lies. Frame 241 overwrites that one.
    if (recent.size() < kRecent) recent.push_back(stepMs);
    else recent[next] = stepMs;
    next = (next + 1) % kRecent;
    ++frames;
    if (logFile) {
        all.push_back(stepMs);
        std::fprintf(logFile, "%lu %.3f %.3f\n", frames, stepMs, intervalMs);
    }
}

double FrameTimeMeter::recentPercentile(double p) const { return percentileOf(recent, p); }

void FrameTimeMeter::present() {
    kb::Scene* scene = kb::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Looked up by name each time rather than kept as a pointer, since the node belongs to a scene
    // that may be replaced.
    auto* node = dynamic_cast<FrameTimeOverlayNode*>(scene->getChildByName(kName));
    if (!overlayOn) {
        if (node) node->setVisible(false);
        return;
    }
    if (!node) {
        node = FrameTimeOverlayNode::create();
        if (!node) return;
        scene->addChild(node, 1001);
        // Makes the count below pass at once, so a new node gets its text in this very call.
        sinceText = kTextEvery;
    }
    node->setVisible(true);
    if (++sinceText < kTextEvery) return;
    sinceText = 0;
    char text[128];
    // The percentiles sort the ring, which is thus done only once in 15 calls.
    std::snprintf(text, sizeof text, "frame %.1f ms  p50 %.1f  p99 %.1f  (%.0f fps)", last, recentPercentile(0.5),
                  recentPercentile(0.99), lastInterval > 0 ? 1000.0 / lastInterval : 0.0);
    node->setText(text);
}

FrameTimeOverlayNode* FrameTimeOverlayNode::create() { return kb::createAutoreleased<FrameTimeOverlayNode>(); }

bool FrameTimeOverlayNode::init() {
    if (!kb::Node::init()) return false;
    setName(kName);
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    box = kb::LayerColor::create(kb::Color4B(0, 0, 0, 170), 300, 22);
    box->setPosition(4, size.height - 26);
    box->setGlobalZOrder(kOnTop);
    addChild(box);
    label = kb::Label::createWithTTF("", "gautamib.ttf", 14, kb::Size::ZERO, kb::TextHAlignment::LEFT);
    label->setAnchorPoint(kb::Vec2(0, 0.5f));
    // The box is 22 high from height - 26, so its middle is height - 15. The anchor's 0.5 centres
    // the text there.
    label->setPosition(10, size.height - 15);
    label->setGlobalZOrder(kOnTop);
    addChild(label);
    return true;
}

void FrameTimeOverlayNode::setText(const std::string& text) {
    if (label) label->setString(text);
}

}  // namespace kobrisk
