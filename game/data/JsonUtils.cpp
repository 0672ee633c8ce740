/*
 * Turns a file or a string into a document, checking the nesting depth on the raw text first
 * because rapidjson's default parser recurses once per nested level.
 */
#include "data/JsonUtils.h"

#include <rapidjson/error/en.h>

#include "core/FileUtils.h"
#include "core/JsonDepth.h"
#include "core/Log.h"

namespace kobrisk {

bool JsonUtils::readFileJson(const char* path, rapidjson::Document& document) {
    KB_LOGD("json", "readFileJson");
    // Cleared before the early returns, so a reused document does not keep the content of an
    // earlier parse.
    document.SetNull();
    if (!path) return false;
    auto text = kb::FileUtils::getInstance().getStringFromFile(path);
    if (!text) return false;  // the file utilities logged it
    if (!kb::jsonNestingWithin(*text)) {
        KB_LOGW("json", "\"%s\" is nested deeper than %d levels; not read", path, kb::kMaxJsonDepth);
        return false;
    }
    // The explicit length makes the parser stop at the end of the buffer instead of looking for a
    // NUL.
    document.Parse(text->data(), text->size());
    if (document.HasParseError()) {
        KB_LOGW("json", "\"%s\" does not parse: %s at offset %zu", path,
                rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    return true;
}

bool JsonUtils::stringToJson(const char* text, rapidjson::Document& document) {
    document.SetNull();
    if (!text || !kb::jsonNestingWithin(text)) return false;
    document.Parse(text);
    return !document.HasParseError();
}

}  // namespace kobrisk
