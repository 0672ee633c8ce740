/*
 * Routes static platform calls to whichever bridge is current and turns an absent bridge or an
 * unexpected result into an empty or false answer. The bridge is asked for anew on each call, so
 * one installed later takes over from the desktop fallback at once.
 */
#include "services/PlatformCall.h"

#include "core/FileUtils.h"
#include "platform/PlatformMethodRegistry.h"

namespace kobrisk {

bool copyAssetOutOfPackage(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    std::string source = kb::FileUtils::getInstance().fullPathForFilename(from);
    // An empty resolved path counts as not found, so no copy is tried.
    return !source.empty() && kb::FileUtils::copyFile(source, to);
}

#if !defined(__ANDROID__)
namespace {
std::shared_ptr<kb::PlatformBridge> makeAssetCopyBridge() {
    auto registry = std::make_shared<kb::PlatformMethodRegistry>();
    registry->registerStaticMethod(platformclass::APP_WRAPPER, "copyFile", "(Ljava/lang/String;Ljava/lang/String;)Z",
                                   [](const std::vector<kb::PlatformValue>& args) -> kb::PlatformValue {
                                       // std::get throws when an argument is not a string, so a
                                       // caller must pass exactly what the signature names.
                                       return copyAssetOutOfPackage(std::get<std::string>(args[0]),
                                                                    std::get<std::string>(args[1]));
                                   });
    return registry;
}
}  // namespace
#endif

std::shared_ptr<kb::PlatformBridge> activePlatformBridge() {
    if (auto bridge = kb::PlatformBridge::getInstalled()) return bridge;
#if defined(__ANDROID__)
    return nullptr;
#else
    // Built once, by the first call that finds no installed bridge; threads racing here wait for
    // that one initialisation.
    static const std::shared_ptr<kb::PlatformBridge> fallback = makeAssetCopyBridge();
    return fallback;
#endif
}

std::optional<kb::PlatformValue> callPlatformStatic(const char* className, const char* methodName,
                                                    const char* signature, std::vector<kb::PlatformValue> args) {
    auto bridge = activePlatformBridge();
    if (!bridge) return std::nullopt;
    return bridge->callStaticMethod(className, methodName, signature, args);
}

bool callPlatformStaticBoolean(const char* className, const char* methodName, const char* signature,
                               std::vector<kb::PlatformValue> args) {
    auto result = callPlatformStatic(className, methodName, signature, std::move(args));
    if (!result) return false;
    // get_if gives null when the answer holds another kind, so that reads as false instead of
    // throwing.
    const bool* value = std::get_if<bool>(&*result);
    return value && *value;
}

}  // namespace kobrisk
