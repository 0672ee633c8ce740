/*
 * Checks an address, then either records it or starts a launcher program with it as a child
 * process. open() refuses unsuitable addresses before it takes the lock, and the launch switch
 * then picks between recording and spawning. Spawned process ids stay in a list until
 * reapChildren() finds them finished, so the host has to keep calling it. One mutex guards the
 * switch, the launcher name and both lists.
 */
#include "services/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/Log.h"

extern char** environ;

namespace kobrisk::desktop {

namespace {
constexpr const char* kTag = "desktop-url";
// Longer addresses are not links a game shows; refusing them keeps logs and argv sane.
constexpr size_t kMaxLength = 4096;

// Only the text is folded to lower case, so the prefix has to be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

// This does not wait: a launcher still running when the opener goes away is left to run on.
UrlOpener::~UrlOpener() { reapChildren(); }

void UrlOpener::setLaunchEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(mutex);
    launchEnabled = enabled;
}

bool UrlOpener::isLaunchEnabled() const {
    std::lock_guard<std::mutex> lock(mutex);
    return launchEnabled;
}

void UrlOpener::setLauncher(const std::string& program) {
    std::lock_guard<std::mutex> lock(mutex);
    launcher = program;
}

bool UrlOpener::isOpenableURL(const std::string& url) {
    if (url.size() > kMaxLength) return false;
    size_t hostStart;
    if (startsWithNoCase(url, "http://")) hostStart = 7;
    else if (startsWithNoCase(url, "https://")) hostStart = 8;
    else return false;
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#')
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

UrlOpener::Outcome UrlOpener::open(const std::string& url) {
    if (!isOpenableURL(url)) {
        KB_LOGW(kTag, "not opening \"%.200s\": only http and https addresses are opened", url.c_str());
        return Outcome::Refused;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!launchEnabled) {
        recorded.push_back(url);
        KB_LOGI(kTag, "would open %s", url.c_str());
        return Outcome::Recorded;
    }
    // posix_spawnp: fork and exec with an argument vector; the address is never seen by a shell.
    std::string program = launcher;
    // The argument vector wants writable char pointers, so both strings are copied into locals
    // that outlive the spawn call.
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // The browser must not inherit the game's files (the database, the audio device).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // The error number comes back as the return value, not through errno, which is why strerror
    // gets it directly.
    int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        KB_LOGW(kTag, "cannot run %s to open %s: %s", program.c_str(), url.c_str(), std::strerror(error));
        return Outcome::Failed;
    }
    // The id must be kept: a finished child stays a zombie until waitpid collects it.
    children.push_back(pid);
    KB_LOGI(kTag, "opening %s", url.c_str());
    return Outcome::Launched;
}

std::vector<std::string> UrlOpener::getRecordedURLs() const {
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
}

void UrlOpener::reapChildren() {
    std::lock_guard<std::mutex> lock(mutex);
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) {
                                      int status = 0;
                                      // With WNOHANG a result of 0 means the child still runs, so
                                      // it stays in the list.
                                      pid_t done = waitpid(pid, &status, WNOHANG);
                                      // Gone (or not ours any more): stop watching it.
                                      return done == pid || (done < 0 && errno == ECHILD);
                                  }),
                   children.end());
}

size_t UrlOpener::getRunningCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return children.size();
}

}  // namespace kobrisk::desktop
