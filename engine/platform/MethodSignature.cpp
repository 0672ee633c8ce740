/*
 * Turns JNI signature text into kinds of values and checks platform values against them. parse
 * walks the text once, with readType moving a shared position forward; accepts and returns then
 * compare kinds through platformTypeOf.
 */
#include "platform/MethodSignature.h"

namespace kb {

namespace {
constexpr const char* kStringClass = "Ljava/lang/String;";

// Reads one field type at `pos` and moves past it.
std::optional<PlatformType> readType(const std::string& text, size_t& pos, bool allowVoid) {
    if (pos >= text.size()) return std::nullopt;
    switch (text[pos]) {
        case 'V':
            // Void is legal only as a result, so parse allows it just for the type after the
            // parenthesis.
            if (!allowVoid) return std::nullopt;
            ++pos;
            return PlatformType::Void;
        case 'Z': ++pos; return PlatformType::Boolean;
        case 'I': ++pos; return PlatformType::Int;
        case 'F': ++pos; return PlatformType::Float;
        case 'L':
            // The compare includes the semicolon, so a truncated name or a longer class name
            // fails.
            if (text.compare(pos, std::char_traits<char>::length(kStringClass), kStringClass) != 0) return std::nullopt;
            pos += std::char_traits<char>::length(kStringClass);
            return PlatformType::String;
        default: return std::nullopt;
    }
}
}  // namespace

std::optional<MethodSignature> MethodSignature::parse(const std::string& signature) {
    if (signature.empty() || signature[0] != '(') return std::nullopt;
    MethodSignature parsed;
    size_t pos = 1;
    // For "(Ljava/lang/String;I)Z", pos goes from 1 to 19 after the string and to 20 after I,
    // where the parenthesis ends the loop.
    while (pos < signature.size() && signature[pos] != ')') {
        auto type = readType(signature, pos, false);
        if (!type) return std::nullopt;
        parsed.parameters.push_back(*type);
    }
    // The text ended before the closing parenthesis.
    if (pos >= signature.size()) return std::nullopt;
    ++pos;  // ')'
    auto result = readType(signature, pos, true);
    // Nothing may follow the result: "()VV" is refused.
    if (!result || pos != signature.size()) return std::nullopt;
    parsed.result = *result;
    return parsed;
}

PlatformType platformTypeOf(const PlatformValue& value) {
    // The numbers are positions in PlatformValue's list of alternatives, so reordering that list
    // would break this mapping.
    switch (value.index()) {
        case 1: return PlatformType::Boolean;
        case 2: return PlatformType::Int;
        case 3: return PlatformType::Float;
        case 4: return PlatformType::String;
        default: return PlatformType::Void;
    }
}

PlatformValue defaultPlatformValue(PlatformType type) {
    switch (type) {
        case PlatformType::Boolean: return false;
        case PlatformType::Int: return int32_t{0};
        case PlatformType::Float: return 0.0f;
        case PlatformType::String: return std::string();
        case PlatformType::Void: break;
    }
    return std::monostate{};
}

bool MethodSignature::accepts(const std::vector<PlatformValue>& args) const {
    // Comparing the sizes first keeps parameters[i] in range below.
    if (args.size() != parameters.size()) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (platformTypeOf(args[i]) != parameters[i]) return false;
    return true;
}

bool MethodSignature::returns(const PlatformValue& value) const { return platformTypeOf(value) == result; }

}  // namespace kb
