/*
 * Runs toasts through a queue whose front is the one on screen: pushes append, and frame updates
 * count down the front alone, so waiting toasts keep their full time.
 */
#include "services/ToastQueue.h"

namespace kobrisk::desktop {

void ToastQueue::push(const std::string& text, float seconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    // With one showing and eight waiting, another push drops the oldest waiting one.
    _toasts.push_back({text, seconds > 0.0f ? seconds : DEFAULT_SECONDS});
    // The front one is on screen; only the waiting ones are capped.
    while (_toasts.size() > MAX_WAITING + 1) _toasts.erase(_toasts.begin() + 1);
}

void ToastQueue::update(float dt) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_toasts.empty() || dt <= 0.0f) return;
    _toasts.front().seconds -= dt;
    // Overshoot is not carried over: after a long frame the next toast still starts with its full
    // duration.
    if (_toasts.front().seconds <= 0.0f) _toasts.pop_front();
}

void ToastQueue::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _toasts.clear();
}

bool ToastQueue::isShowing() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return !_toasts.empty();
}

std::string ToastQueue::getCurrentText() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _toasts.empty() ? std::string() : _toasts.front().text;
}

float ToastQueue::getRemainingSeconds() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _toasts.empty() ? 0.0f : _toasts.front().seconds;
}

size_t ToastQueue::getWaitingCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _toasts.empty() ? 0 : _toasts.size() - 1;
}

}  // namespace kobrisk::desktop
