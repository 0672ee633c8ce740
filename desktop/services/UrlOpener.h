#pragma once
// Opens addresses in the desktop's default browser. Only the interactive game turns launching on;
// the simulator and tests leave it off and the addresses are recorded instead. Only http and https
// addresses are opened, and the launcher gets the address as one argument of its own (no shell).

#include <sys/types.h>
#include <mutex>
#include <string>
#include <vector>

namespace kobrisk::desktop {

class UrlOpener {
public:
    enum class Outcome { Launched, Recorded, Refused, Failed };

    UrlOpener() = default;
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    /// Off by default; the interactive host turns it on.
    void setLaunchEnabled(bool enabled);
    bool isLaunchEnabled() const;
    /// The program run with the address as its only argument, looked up on PATH ("xdg-open").
    void setLauncher(const std::string& program);

    /// True for an absolute http or https address with a host and no spaces or control characters.
    static bool isOpenableURL(const std::string& url);

    /// Launches the browser, or records the address when launching is off. An address that is not
    /// openable is refused (one log line) and not recorded.
    Outcome open(const std::string& url);
    /// Every address asked for while launching was off, oldest first.
    std::vector<std::string> getRecordedURLs() const;

    /// Collects launchers that have finished, without waiting; the host calls it every frame.
    void reapChildren();
    /// Launchers started and not yet collected.
    size_t getRunningCount() const;

private:
    mutable std::mutex mutex;
    bool launchEnabled = false;
    std::string launcher = "xdg-open";
    std::vector<std::string> recorded;
    std::vector<pid_t> children;
};

}  // namespace kobrisk::desktop
