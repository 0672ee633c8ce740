#pragma once
// A tile set as the map uses it: where its global ids start, its tile geometry and image, and
// the custom properties of its tiles (kept on the map, by global id).

#include <cstdint>
#include <string>

namespace kb {

class TMXTileset {
public:
    const std::string& getName() const { return name; }
    /// The global id of the set's tile 0.
    uint32_t getFirstGID() const { return firstGid; }
    /// Tile size in file pixels.
    int getTileWidth() const { return tileWidth; }
    int getTileHeight() const { return tileHeight; }
    int getTileCount() const { return tileCount; }
    int getColumns() const { return columns; }
    int getSpacing() const { return spacing; }
    int getMargin() const { return margin; }
    /// The image as the set names it (relative to the file that holds the set); "" for a set of
    /// separate images.
    const std::string& getImageSource() const { return imageSource; }
    /// The full path of the external ".tsx" file; "" when the set is embedded in the map.
    const std::string& getSourceFile() const { return sourceFile; }

private:
    friend class TMXParser;
    std::string name;
    uint32_t firstGid = 1;
    int tileWidth = 0;
    int tileHeight = 0;
    int tileCount = 0;
    int columns = 0;
    int spacing = 0;
    int margin = 0;
    std::string imageSource;
    std::string sourceFile;
};

}  // namespace kb
