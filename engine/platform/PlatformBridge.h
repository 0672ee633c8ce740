#pragma once
// The way into the host platform's own code (on Android, the Java side of the activity): find a
// static method by class, name and JNI signature and call it. Game code names the classes and
// methods; the engine only carries the call.
//
// Only the signature kinds in MethodSignature.h travel: boolean, int, float and String arguments,
// and void, boolean, int, float or String results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kb {

/// An argument or result of a platform call. Strings are UTF-8; std::monostate is a void result.
using PlatformValue = std::variant<std::monostate, bool, int32_t, float, std::string>;

class PlatformBridge {
public:
    virtual ~PlatformBridge() = default;

    /// Calls the static method `methodName` with `signature` (JNI form, "(Ljava/lang/String;)Z") of
    /// the class `className` (slash-separated, "com/example/Thing"). nullopt when the class or the
    /// method cannot be found or the arguments do not fit the signature; otherwise the result
    /// (std::monostate for a void method). Callable from any thread the implementation allows.
    virtual std::optional<PlatformValue> callStaticMethod(const std::string& className, const std::string& methodName,
                                                          const std::string& signature,
                                                          const std::vector<PlatformValue>& args) = 0;

    /// The bridge in use, or null when none is installed. Safe from any thread.
    static std::shared_ptr<PlatformBridge> getInstalled();
    /// Installs a bridge (null removes it) and returns the previous one.
    static std::shared_ptr<PlatformBridge> install(std::shared_ptr<PlatformBridge> bridge);
};

/// Installs a bridge for as long as it lives, then puts the previous one back (tests, tools).
class ScopedPlatformBridge {
public:
    explicit ScopedPlatformBridge(std::shared_ptr<PlatformBridge> bridge)
        : previous(PlatformBridge::install(std::move(bridge))) {}
    ~ScopedPlatformBridge() { PlatformBridge::install(std::move(previous)); }
    ScopedPlatformBridge(const ScopedPlatformBridge&) = delete;
    ScopedPlatformBridge& operator=(const ScopedPlatformBridge&) = delete;

private:
    std::shared_ptr<PlatformBridge> previous;
};

}  // namespace kb
