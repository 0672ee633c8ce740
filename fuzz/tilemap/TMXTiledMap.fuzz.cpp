// Any bytes as a TMX map: the reader must either refuse them with an error or hand back a map
// whose every accessor stays inside its data.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Log.h"
#include "tilemap/TMXTiledMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kb::setLogLevel(kb::LogLevel::Silent);
    kb::TMXLoadResult result =
        kb::TMXTiledMap::loadXML(std::string_view(reinterpret_cast<const char*>(data), size), "");
    if (!result) {
        if (result.error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const kb::TMXTiledMap& map = *result.map;
    for (const auto& layer : map.getLayers()) {
        if (layer.getRawTileGIDs().size() != size_t(layer.getWidth()) * size_t(layer.getHeight())) __builtin_trap();
        for (int row = -1; row <= layer.getHeight(); ++row)
            for (int column = -1; column <= layer.getWidth(); ++column) {
                uint32_t gid = layer.getTileGIDAt(column, row);
                if (const kb::PropertyMap* properties = map.getPropertiesForGID(gid))
                    (void)kb::findProperty(*properties, "ObjectType").asString();
                (void)map.getTilesetForGID(gid);
            }
    }
    for (const auto& group : map.getObjectGroups())
        for (const auto& object : group.getObjects())
            for (const auto& point : kb::findProperty(object.asMap(), "polylinePoints").asList())
                (void)kb::findProperty(point.asMap(), "x").asFloat();
    return 0;
}
