#pragma once
// JNI method signatures reduced to the kinds a platform call can carry.

#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformBridge.h"

namespace kb {

enum class PlatformType { Void, Boolean, Int, Float, String };

struct MethodSignature {
    std::vector<PlatformType> parameters;
    PlatformType result = PlatformType::Void;

    /// Parses "(Ljava/lang/String;I)Z"; nullopt for malformed text or a type outside PlatformType
    /// (arrays, other classes, long, double...).
    static std::optional<MethodSignature> parse(const std::string& signature);

    /// True when the arguments have exactly the parameter kinds, in order.
    bool accepts(const std::vector<PlatformValue>& args) const;
    /// True when the value is of the result kind (std::monostate for Void).
    bool returns(const PlatformValue& value) const;
};

/// The kind a value carries (Void for std::monostate).
PlatformType platformTypeOf(const PlatformValue& value);
/// The zero value of a kind: std::monostate, false, 0, 0.0f or "".
PlatformValue defaultPlatformValue(PlatformType type);

}  // namespace kb
