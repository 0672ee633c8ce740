/*
 * Loads a level's XML with pugixml and has decodeCsvIds turn each layer's data text into a list of
 * numbers; a file that fails to load returns early with ok still false.
 */
#include "PugixmlLevel.h"

#include <pugixml.hpp>

namespace kbanchor {

void decodeCsvIds(const char* text, std::vector<uint32_t>& gids) {
    uint32_t value = 0;
    bool inNumber = false;
    for (const char* p = text; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            inNumber = true;
        } else if (inNumber) {
            gids.push_back(value);
            value = 0;
            inNumber = false;
        }
    }
    // Text that ends in a digit has no separator to push its last number: for "3,12" the loop adds
    // 3 and this adds 12.
    if (inNumber) gids.push_back(value);
}

PugixmlLevel readLevelWithPugixml(const std::string& path) {
    PugixmlLevel out;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return out;
    pugi::xml_node map = doc.child("map");
    out.columns = map.attribute("width").as_int();
    out.rows = map.attribute("height").as_int();
    const size_t cells = static_cast<size_t>(out.columns) * static_cast<size_t>(out.rows);
    for (pugi::xml_node layer : map.children("layer")) {
        std::vector<uint32_t>& gids = out.layers.emplace_back();
        gids.reserve(cells);
        decodeCsvIds(layer.child("data").child_value(), gids);
    }
    out.ok = true;
    return out;
}

}  // namespace kbanchor
