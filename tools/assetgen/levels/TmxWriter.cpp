/*
 * Turns a laid-out level into text: writeTmx builds the map and writePlan the input plan, and both
 * return strings without touching the disk. Level geometry is in points with y growing upwards,
 * while TMX wants pixels with y growing downwards, so coordinates pass through px and are flipped
 * against the map height. The map goes out in one pass: header, properties, tile set, tile layers,
 * then the two object groups. Layer and object ids come from two running counters, and the header
 * has to announce the next free ids before the counters have run.
 */
#include "TmxWriter.h"

#include <cstdio>
#include <sstream>

#include "TileCatalog.h"

namespace kblevels {

namespace {

constexpr double kPixelsPerPoint = 4.0;  // 128-pixel tiles for 32-point cells

// Prints two decimals and strips what is not needed: 1.125 points give "4.50", then "4.5". The
// point stops the loop, so 2.5 points give "10.00" and end as "10", not "1". A tiny negative value
// rounds to "-0.00" and comes out as "0".
std::string px(double points) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", points * kPixelsPerPoint);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// Works one character at a time, so the '&' of an entity just written is not escaped again. The
// results go into double-quoted attributes, which is why '"' is replaced and an apostrophe can
// stay.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

std::string writeTmx(const Level& level) {
    const auto& kinds = tileKinds();
    // Rounds up so that a partly filled last row counts: 17 kinds in 8 columns give (17 + 7) / 8 =
    // 3 rows.
    const int tilesetRows = static_cast<int>((kinds.size() + kTilesetColumns - 1) / kTilesetColumns);
    const double mapHeight = level.rows * kCell;
    // Platforms, slopes and deaths share one id counter that starts at 1, so nextobjectid is this
    // sum plus one. A new kind of object must be added here too.
    const int objectCount = static_cast<int>(level.platforms.size() + level.slopes.size() + level.deaths.size());

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
        << level.columns << "\" height=\"" << level.rows << "\" tilewidth=\"" << kTilePixels << "\" tileheight=\""
        << kTilePixels << "\" infinite=\"0\" nextlayerid=\"" << kLayerCount + 3 << "\" nextobjectid=\""
        << objectCount + 1 << "\">\n";
    out << " <properties>\n  <property name=\"level\" type=\"int\" value=\"" << level.number << "\"/>\n"
        << "  <property name=\"world\" type=\"int\" value=\"" << level.world << "\"/>\n </properties>\n";
    out << " <tileset firstgid=\"1\" name=\"kobrisk\" tilewidth=\"" << kTilePixels << "\" tileheight=\"" << kTilePixels
        << "\" tilecount=\"" << kinds.size() << "\" columns=\"" << kTilesetColumns << "\">\n";
    out << "  <image source=\"" << kTilesetImage << "\" width=\"" << kTilesetColumns * kTilePixels << "\" height=\""
        << tilesetRows * kTilePixels << "\"/>\n";
    for (size_t id = 0; id < kinds.size(); ++id) {
        out << "  <tile id=\"" << id << "\">\n   <properties>\n";
        for (const TileProperty& p : kinds[id].properties) {
            out << "    <property name=\"" << escape(p.name) << "\"";
            // Tiled reads a property without a type attribute as a string, so text properties
            // leave it out.
            if (!p.type.empty()) out << " type=\"" << p.type << "\"";
            out << " value=\"" << escape(p.value) << "\"/>\n";
        }
        out << "   </properties>\n  </tile>\n";
    }
    out << " </tileset>\n";

    static const Layer kOrder[] = {Layer::Background, Layer::Terrain, Layer::Bonus, Layer::Enemy, Layer::Player};
    int layerId = 1;
    for (Layer layer : kOrder) {
        out << " <layer id=\"" << layerId++ << "\" name=\"" << layerName(layer) << "\" width=\"" << level.columns
            << "\" height=\"" << level.rows << "\">\n  <data encoding=\"csv\">\n";
        // Tiled stores rows from the top of the map.
        for (int t = 0; t < level.rows; ++t) {
            // Level rows count from the bottom: with 18 rows, the first line written (t = 0) is
            // row 17 and the last is row 0.
            const int row = level.rows - 1 - t;
            for (int c = 0; c < level.columns; ++c) {
                out << level.gid(layer, row, c);
                // Line ends do not separate cells in this CSV, so each cell but the very last one
                // of the map is followed by a comma, even at the end of a row.
                if (!(t == level.rows - 1 && c == level.columns - 1)) out << ',';
            }
            out << '\n';
        }
        out << "  </data>\n </layer>\n";
    }

    int objectId = 1;
    out << " <objectgroup id=\"" << layerId++ << "\" name=\"Platforms\">\n";
    // A rectangle's y is its bottom edge here and its top edge in TMX. On a map 576 points high, a
    // platform at y 64 with height 32 gets 576 - 64 - 32 = 480 points, written as 1920.
    for (const Rect& r : level.platforms)
        out << "  <object id=\"" << objectId++ << "\" x=\"" << px(r.x) << "\" y=\"" << px(mapHeight - r.y - r.height)
            << "\" width=\"" << px(r.width) << "\" height=\"" << px(r.height) << "\"/>\n";
    // Only the origin is flipped against the map height. The points are offsets from that origin,
    // so changing the sign of their y is enough.
    auto polyline = [&](const Polyline& line) {
        out << "  <object id=\"" << objectId++ << "\" x=\"" << px(line.x) << "\" y=\"" << px(mapHeight - line.y)
            << "\">\n   <polyline points=\"";
        for (size_t i = 0; i < line.points.size(); ++i)
            out << (i ? " " : "") << px(line.points[i].first) << "," << px(-line.points[i].second);
        out << "\"/>\n  </object>\n";
    };
    for (const Polyline& line : level.slopes) polyline(line);
    out << " </objectgroup>\n";
    out << " <objectgroup id=\"" << layerId++ << "\" name=\"Death\">\n";
    for (const Polyline& line : level.deaths) polyline(line);
    out << " </objectgroup>\n";
    out << "</map>\n";
    return out.str();
}

std::string writePlan(const Level& level) {
    std::ostringstream out;
    out << "# Level " << level.number << ": input plan laid out with the level (hero x in points)\n";
    for (const std::string& step : level.plan) out << step << "\n";
    return out.str();
}

}  // namespace kblevels
