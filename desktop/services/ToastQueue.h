#pragma once
// The desktop's toasts: short texts shown over the game one after another. This is the model;
// the host draws getCurrentText() while isShowing(). Safe to push from any thread.

#include <deque>
#include <mutex>
#include <string>

namespace kobrisk::desktop {

class ToastQueue {
public:
    /// How long a toast stays on screen, seconds (an Android short toast).
    static constexpr float DEFAULT_SECONDS = 2.0f;
    /// Toasts waiting beyond this are dropped, oldest first, so a burst cannot fill minutes.
    static constexpr size_t MAX_WAITING = 8;

    /// Queues a toast; it shows at once when none is showing.
    void push(const std::string& text, float seconds = DEFAULT_SECONDS);
    /// Advances by the frame's dt seconds; a toast that has run out gives way to the next.
    void update(float dt);
    void clear();

    bool isShowing() const;
    /// The text on screen, "" when none.
    std::string getCurrentText() const;
    /// Seconds the current toast still stays, 0 when none.
    float getRemainingSeconds() const;
    size_t getWaitingCount() const;

private:
    struct Toast {
        std::string text;
        float seconds;
    };
    mutable std::mutex mutex;
    std::deque<Toast> toasts;  // front is on screen
};

}  // namespace kobrisk::desktop
