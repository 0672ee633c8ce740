#pragma once
// A tile set as the map uses it: where its global ids start, its tile geometry and image, and
// the custom properties of its tiles (kept on the map, by global id).

#include <cstdint>
#include <string>

namespace kb {

class TMXTileset {
public:
    const std::string& getName() const { return _name; }
    /// The global id of the set's tile 0.
    uint32_t getFirstGID() const { return _firstGID; }
    /// Tile size in file pixels.
    int getTileWidth() const { return _tileWidth; }
    int getTileHeight() const { return _tileHeight; }
    int getTileCount() const { return _tileCount; }
    int getColumns() const { return _columns; }
    int getSpacing() const { return _spacing; }
    int getMargin() const { return _margin; }
    /// The image as the set names it (relative to the file that holds the set); "" for a set of
    /// separate images.
    const std::string& getImageSource() const { return _imageSource; }
    /// The full path of the external ".tsx" file; "" when the set is embedded in the map.
    const std::string& getSourceFile() const { return _sourceFile; }

private:
    friend class TMXParser;
    std::string _name;
    uint32_t _firstGID = 1;
    int _tileWidth = 0;
    int _tileHeight = 0;
    int _tileCount = 0;
    int _columns = 0;
    int _spacing = 0;
    int _margin = 0;
    std::string _imageSource;
    std::string _sourceFile;
};

}  // namespace kb
