/*
 * Keeps a first-in, first-out line of timed texts in which the front entry alone is on screen and
 * loses time. Each method takes the one mutex, so a push never meets a half-done update.
 */
#include "services/ToastQueue.h"

namespace kobrisk::desktop {

void ToastQueue::push(const std::string& text, float seconds) {
    std::lock_guard<std::mutex> lock(mutex);
    // A zero or negative time becomes the default. With eight waiting, another push makes ten
    // entries; index 1 goes and nine stay.
    toasts.push_back({text, seconds > 0.0f ? seconds : DEFAULT_SECONDS});
    // The front one is on screen; only the waiting ones are capped.
    while (toasts.size() > MAX_WAITING + 1) toasts.erase(toasts.begin() + 1);
}

void ToastQueue::update(float dt) {
    std::lock_guard<std::mutex> lock(mutex);
    if (toasts.empty() || dt <= 0.0f) return;
    // Overshoot is not carried over: the next toast starts with its full time.
    toasts.front().seconds -= dt;
    if (toasts.front().seconds <= 0.0f) toasts.pop_front();
}

void ToastQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    toasts.clear();
}

bool ToastQueue::isShowing() const {
    std::lock_guard<std::mutex> lock(mutex);
    return !toasts.empty();
}

std::string ToastQueue::getCurrentText() const {
    std::lock_guard<std::mutex> lock(mutex);
    return toasts.empty() ? std::string() : toasts.front().text;
}

float ToastQueue::getRemainingSeconds() const {
    std::lock_guard<std::mutex> lock(mutex);
    return toasts.empty() ? 0.0f : toasts.front().seconds;
}

size_t ToastQueue::getWaitingCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return toasts.empty() ? 0 : toasts.size() - 1;
}

}  // namespace kobrisk::desktop
