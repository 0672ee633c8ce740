#pragma once
// The desktop's stand-in for the game service's achievement and leaderboard screens: a titled
// list of text lines shown over the game for a while, or until the host dismisses it. This is the
// model; the host draws it while isVisible().

#include <mutex>
#include <string>
#include <vector>

namespace kobrisk::desktop {

class ServiceOverlay {
public:
    /// How long the overlay stays unless dismissed, seconds.
    static constexpr float DEFAULT_SECONDS = 6.0f;

    void show(const std::string& title, const std::vector<std::string>& lines, float seconds = DEFAULT_SECONDS);
    void dismiss();
    /// Advances by the frame's dt seconds.
    void update(float dt);

    bool isVisible() const;
    std::string getTitle() const;
    std::vector<std::string> getLines() const;
    float getRemainingSeconds() const;

private:
    mutable std::mutex mutex;
    std::string title;
    std::vector<std::string> lines;
    float remaining = 0.0f;
};

}  // namespace kobrisk::desktop
