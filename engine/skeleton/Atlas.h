#pragma once
// The text texture atlas that goes with a skeleton: pages (one image each) and the named regions
// cut from them.
//
// File shape: a blank line, the page image name, the page's "key: value" lines (size, format,
// filter, repeat), then its regions — a name line followed by indented "key: value" lines (rotate,
// xy, size, orig, offset, index). A blank line starts the next page.

#include <string>
#include <vector>

#include "core/Ref.h"
#include "render/Texture2D.h"

namespace kb {

struct AtlasPage {
    std::string name;           ///< the image file name as written in the atlas
    std::string imagePath;      ///< the image path, relative to the atlas file's folder
    int width = 0, height = 0;  ///< pixels; 0 when the atlas does not say (the texture's size is used)
    std::string format, minFilter, magFilter, repeat;
    RefPtr<Texture2D> texture;  ///< null when the image could not be loaded (its regions draw nothing)
};

struct AtlasRegion {
    std::string name;
    int page = 0;                               ///< index into getPages()
    int x = 0, y = 0;                           ///< top-left corner on the page, pixels, y down
    int width = 0, height = 0;                  ///< packed size before rotation, pixels
    int originalWidth = 0, originalHeight = 0;  ///< size before whitespace was stripped
    int offsetX = 0, offsetY = 0;               ///< where the packed part sits in the original, from its bottom left
    int degrees = 0;                            ///< 0, or 90 when stored turned a quarter turn counter-clockwise
    int index = -1;
    /// Texture coordinates of the stored rectangle (0..1, v down), filled when the page size is known.
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

class Atlas : public Ref {
public:
    /// Reads an atlas found along the search paths and loads its page images (relative to the
    /// atlas file's folder) through the texture cache. Null and one log line when the file is
    /// missing or unreadable; a page whose image is missing is kept without a texture.
    static Atlas* createWithFile(const std::string& path);
    /// Parses atlas text; page images are looked up under `folder` (empty: along the search paths).
    static Atlas* createWithText(const std::string& text, const std::string& folder,
                                 const std::string& nameForLog = "atlas");

    /// The body of createWithText (for createAutoreleased).
    bool init(const std::string& text, const std::string& folder, const std::string& nameForLog);

    const std::vector<AtlasPage>& getPages() const { return pages; }
    const std::vector<AtlasRegion>& getRegions() const { return regions; }
    /// The first region with this name, or null.
    const AtlasRegion* findRegion(const std::string& name) const;
    Texture2D* getTexture(int page) const;
    /// The file the atlas was read from ("" for text).
    const std::string& getPath() const { return path; }

private:
    std::vector<AtlasPage> pages;
    std::vector<AtlasRegion> regions;
    std::string path;
};

}  // namespace kb
