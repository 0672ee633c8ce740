/*
 * Holds one titled list and a countdown, where time remaining is the sole sign of visibility.
 * Showing replaces the previous list and restarts the countdown; dismissing or running out leaves
 * the text stored but hidden from the getters.
 */
#include "services/ServiceOverlay.h"

namespace kobrisk::desktop {

void ServiceOverlay::show(const std::string& title, const std::vector<std::string>& lines, float seconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    _title = title;
    _lines = lines;
    // Zero or negative durations fall back to the default.
    _remaining = seconds > 0.0f ? seconds : DEFAULT_SECONDS;
}

void ServiceOverlay::dismiss() {
    std::lock_guard<std::mutex> lock(_mutex);
    _remaining = 0.0f;
}

void ServiceOverlay::update(float dt) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Clamps at zero: 0.1 seconds left and a 0.5 second frame give 0.
    if (dt > 0.0f && _remaining > 0.0f) _remaining = _remaining > dt ? _remaining - dt : 0.0f;
}

bool ServiceOverlay::isVisible() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _remaining > 0.0f;
}

std::string ServiceOverlay::getTitle() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _remaining > 0.0f ? _title : std::string();
}

std::vector<std::string> ServiceOverlay::getLines() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _remaining > 0.0f ? _lines : std::vector<std::string>();
}

float ServiceOverlay::getRemainingSeconds() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _remaining;
}

}  // namespace kobrisk::desktop
