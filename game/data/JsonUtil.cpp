/*
 * Loads a file through JsonUtils and adds the one check that indexing by element needs: an object
 * or scalar root is refused.
 */
#include "data/JsonUtil.h"

#include "core/Log.h"
#include "data/JsonUtils.h"

namespace kobrisk {

bool JsonUtil::readRootArray(const char* path, rapidjson::Document& document) {
    if (!JsonUtils::readFileJson(path, document)) return false;
    if (!document.IsArray()) {
        KB_LOGW("json", "\"%s\": the root is not an array", path);
        return false;
    }
    return true;
}

}  // namespace kobrisk
