#include "platform/PlatformBridge.h"

#include <mutex>

namespace kb {

namespace {
// Calls may come from worker threads (asset copies at start-up) while the host installs a bridge.
std::mutex& bridgeMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<PlatformBridge>& installedBridge() {
    static std::shared_ptr<PlatformBridge> bridge;
    return bridge;
}
}  // namespace

std::shared_ptr<PlatformBridge> PlatformBridge::getInstalled() {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return installedBridge();
}

std::shared_ptr<PlatformBridge> PlatformBridge::install(std::shared_ptr<PlatformBridge> bridge) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    std::swap(installedBridge(), bridge);
    return bridge;
}

}  // namespace kb
