/*
 * Holds one titled block of text with a countdown, where remaining > 0 is the only sign of
 * visibility: show() replaces the content and restarts the time, update() runs it down, and the
 * title and line getters return empty values once it reaches zero.
 */
#include "services/ServiceOverlay.h"

namespace kobrisk::desktop {

void ServiceOverlay::show(const std::string& heading, const std::vector<std::string>& body, float seconds) {
    std::lock_guard<std::mutex> lock(mutex);
    title = heading;
    lines = body;
    remaining = seconds > 0.0f ? seconds : DEFAULT_SECONDS;
}

void ServiceOverlay::dismiss() {
    std::lock_guard<std::mutex> lock(mutex);
    remaining = 0.0f;
}

void ServiceOverlay::update(float dt) {
    std::lock_guard<std::mutex> lock(mutex);
    // Stops at exactly 0: with 0.25 seconds left, a dt of 0.5 hides the overlay.
    if (dt > 0.0f && remaining > 0.0f) remaining = remaining > dt ? remaining - dt : 0.0f;
}

bool ServiceOverlay::isVisible() const {
    std::lock_guard<std::mutex> lock(mutex);
    return remaining > 0.0f;
}

std::string ServiceOverlay::getTitle() const {
    std::lock_guard<std::mutex> lock(mutex);
    return remaining > 0.0f ? title : std::string();
}

std::vector<std::string> ServiceOverlay::getLines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return remaining > 0.0f ? lines : std::vector<std::string>();
}

float ServiceOverlay::getRemainingSeconds() const {
    std::lock_guard<std::mutex> lock(mutex);
    return remaining;
}

}  // namespace kobrisk::desktop
