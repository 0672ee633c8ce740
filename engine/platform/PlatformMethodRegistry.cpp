/*
 * Answers platform calls from a table of C++ functions keyed by class, method and signature text.
 * Registration parses the signature once and stores it beside the function; a call looks the entry
 * up, checks the arguments against the parsed form, runs the function and checks its result.
 * Lookups share the lock, while adding and removing take it alone.
 */
#include "platform/PlatformMethodRegistry.h"

#include <mutex>

#include "core/Log.h"

namespace kb {

namespace {
constexpr const char* kTag = "platform";
}

bool PlatformMethodRegistry::registerStaticMethod(const std::string& className, const std::string& methodName,
                                                  const std::string& signature, StaticMethod method) {
    auto parsed = MethodSignature::parse(signature);
    // An empty function is refused here because calling it later would throw
    // std::bad_function_call.
    if (!parsed || !method) {
        KB_LOGE(kTag, "cannot register %s.%s%s: %s", className.c_str(), methodName.c_str(), signature.c_str(),
                parsed ? "no function" : "unsupported signature");
        return false;
    }
    std::unique_lock lock(mutex);
    methods[Key{className, methodName, signature}] = Entry{std::move(*parsed), std::move(method)};
    return true;
}

void PlatformMethodRegistry::removeStaticMethod(const std::string& className, const std::string& methodName,
                                                const std::string& signature) {
    std::unique_lock lock(mutex);
    methods.erase(Key{className, methodName, signature});
}

bool PlatformMethodRegistry::hasStaticMethod(const std::string& className, const std::string& methodName,
                                             const std::string& signature) const {
    std::shared_lock lock(mutex);
    return methods.count(Key{className, methodName, signature}) != 0;
}

std::optional<PlatformValue> PlatformMethodRegistry::callStaticMethod(const std::string& className,
                                                                      const std::string& methodName,
                                                                      const std::string& signature,
                                                                      const std::vector<PlatformValue>& args) {
    // The entry is copied under the lock, so the function stays alive for this call even when
    // another thread, or the function itself, removes or replaces it.
    Entry entry;
    {
        std::shared_lock lock(mutex);
        auto it = methods.find(Key{className, methodName, signature});
        if (it == methods.end()) return std::nullopt;
        entry = it->second;
    }
    if (!entry.signature.accepts(args)) {
        KB_LOGE(kTag, "%s.%s%s called with %zu unfitting argument(s)", className.c_str(), methodName.c_str(),
                signature.c_str(), args.size());
        return std::nullopt;
    }
    PlatformValue result = entry.method(args);
    if (!entry.signature.returns(result)) {
        KB_LOGE(kTag, "%s.%s%s returned a value of the wrong kind", className.c_str(), methodName.c_str(),
                signature.c_str());
        // The caller still gets the declared kind: a method registered as "()I" that returns a
        // string yields int 0.
        return defaultPlatformValue(entry.signature.result);
    }
    return result;
}

}  // namespace kb
