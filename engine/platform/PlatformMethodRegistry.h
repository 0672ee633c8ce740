#pragma once
// A platform bridge backed by C++ functions registered under (class, name, signature): the
// desktop's stand-ins for the Android side, or a test's fakes. A method that was not registered
// is not found, exactly like a missing Java method.

#include <functional>
#include <map>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/MethodSignature.h"
#include "platform/PlatformBridge.h"

namespace kb {

class PlatformMethodRegistry : public PlatformBridge {
public:
    /// Receives the arguments (already checked against the signature) and returns the result.
    using StaticMethod = std::function<PlatformValue(const std::vector<PlatformValue>& args)>;

    /// Registers or replaces a method. A signature outside MethodSignature is refused (false, one
    /// log line).
    bool registerStaticMethod(const std::string& className, const std::string& methodName, const std::string& signature,
                              StaticMethod method);
    void removeStaticMethod(const std::string& className, const std::string& methodName, const std::string& signature);
    bool hasStaticMethod(const std::string& className, const std::string& methodName,
                         const std::string& signature) const;

    /// Runs the registered function outside the registry's lock, so a method may call the bridge
    /// again. Arguments that do not fit the signature are a caller's mistake: logged, not called.
    /// A result of the wrong kind is logged and replaced by the kind's zero value.
    std::optional<PlatformValue> callStaticMethod(const std::string& className, const std::string& methodName,
                                                  const std::string& signature,
                                                  const std::vector<PlatformValue>& args) override;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    struct Entry {
        MethodSignature signature;
        StaticMethod method;
    };
    mutable std::shared_mutex mutex;
    std::map<Key, Entry> methods;
};

}  // namespace kb
