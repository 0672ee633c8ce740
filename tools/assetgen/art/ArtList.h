#pragma once
// The list of sheets and images to make, read from a text file:
//
//   sheet World{w}.plist worlds=1..3 palette=world{w}
//     ground_1.png  world/ground.svg  v=1
//   image far_bg_{w}.png world/far_bg.svg worlds=1..3 palette=world{w}
//
// Indented lines are the frames of the sheet above. "{w}" anywhere in a line is the world
// number of a line with worlds=a..b; every key=value becomes a template parameter ({{v}}),
// and w itself is one too.

#include <string>
#include <vector>

#include "Palette.h"

namespace artgen {

struct ArtItem {
    std::string name;  ///< frame name, or the image's path under sd/ and hd/
    std::string svg;   ///< template, relative to the art folder
    Scope scope;
};

struct SheetDef {
    std::string plist;    ///< e.g. "parallax/parallax1_1.plist"
    std::string texture;  ///< texture file name, next to the plist
    std::vector<ArtItem> frames;
    /// Sheets made from one worlds= line share a group; only they may repeat frame names
    /// (each world's terrain uses the same names, and only one world is loaded at a time).
    int group = 0;
};

struct ArtList {
    std::vector<SheetDef> sheets;
    std::vector<ArtItem> images;

    bool load(const std::string& path, std::string& error);
};

}  // namespace artgen
