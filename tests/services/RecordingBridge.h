#pragma once
// A platform bridge that records every call and answers only for the methods a test provides;
// the rest are missing, as on a device without that part of the Java side.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/MethodSignature.h"
#include "platform/PlatformBridge.h"

namespace kbtest {

struct RecordedCall {
    std::string className;
    std::string methodName;
    std::string signature;
    std::vector<kb::PlatformValue> args;
    bool found = false;
};

class RecordingBridge : public kb::PlatformBridge {
public:
    using Answer = std::function<kb::PlatformValue(const std::vector<kb::PlatformValue>&)>;

    /// Provides a method that answers with a fixed value (std::monostate for void).
    void provide(const std::string& cls, const std::string& method, const std::string& signature,
                 kb::PlatformValue result = std::monostate{}) {
        provide(cls, method, signature, [result](const std::vector<kb::PlatformValue>&) { return result; });
    }
    void provide(const std::string& cls, const std::string& method, const std::string& signature, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex);
        methods[{cls, method, signature}] = std::move(answer);
    }
    void leaveOut(const std::string& cls, const std::string& method, const std::string& signature) {
        std::lock_guard<std::mutex> lock(mutex);
        methods.erase({cls, method, signature});
    }

    std::optional<kb::PlatformValue> callStaticMethod(const std::string& cls, const std::string& method,
                                                      const std::string& signature,
                                                      const std::vector<kb::PlatformValue>& args) override {
        Answer answer;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto it = methods.find({cls, method, signature});
            calls.push_back({cls, method, signature, args, it != methods.end()});
            if (it == methods.end()) return std::nullopt;
            answer = it->second;
        }
        return answer(args);
    }

    /// Calls (found or not) of one method name.
    std::vector<RecordedCall> callsOf(const std::string& method) const {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<RecordedCall> out;
        for (const auto& c : calls)
            if (c.methodName == method) out.push_back(c);
        return out;
    }
    size_t callCount() const {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }
    void clearCalls() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

    std::vector<RecordedCall> calls;

private:
    mutable std::mutex mutex;
    std::map<std::tuple<std::string, std::string, std::string>, Answer> methods;
};

}  // namespace kbtest
