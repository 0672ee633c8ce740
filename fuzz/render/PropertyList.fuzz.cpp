// Any bytes as a property list: the parser refuses them with a reason or hands back a tree whose
// every value converts without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "render/PropertyList.h"

namespace {
void walk(const kb::PlistValue& value, int depth) {
    if (depth > 200) __builtin_trap();  // the parser bounds nesting
    (void)value.asInt();
    (void)value.asFloat();
    (void)value.asBool();
    std::string text = value.asString();
    (void)kb::parsePlistPoint(text);
    (void)kb::parsePlistRect(text);
    if (value.getType() == kb::PlistValue::Type::DATA) {
        if (auto bytes = kb::decodeBase64(text)) (void)kb::inflateData(*bytes);
    }
    if (value.getType() == kb::PlistValue::Type::ARRAY)
        for (const auto& item : value.asArray()) walk(item, depth + 1);
    if (value.isDictionary())
        for (const auto& [key, item] : value.asDictionary()) walk(item, depth + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kbfuzz::scratchDir();  // quiet log
    kb::PlistParseResult parsed = kb::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok()) return 0;
    walk(parsed.root, 0);
    return 0;
}
