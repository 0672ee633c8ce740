/*
 * Parses a text atlas into pages (one image each) and the named regions within them, then loads
 * the images and works out texture coordinates. Atlas::init reads line by line: a blank line
 * closes a page, the next line names a new one, a line without a colon starts a region, and "key:
 * value" lines go through a table of reader functions to the open region or, before the first
 * region, to the page. Coordinates are computed only after the images are loaded, because a page
 * without a stated size takes its size from its texture.
 */
#include "skeleton/Atlas.h"

#include <cstdlib>
#include <optional>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace kb {

namespace {

constexpr const char* kTag = "Atlas";

// Strips the carriage return too, so files with CRLF line ends parse the same; a string of blanks
// only becomes empty.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Returns at least one part, even for an empty value, and keeps empty parts: "4,,7" gives "4", ""
// and "7".
std::vector<std::string> splitValues(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = value.find(',', start);
        out.push_back(trim(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Text that does not start with a number gives 0, and trailing text is ignored: "12px" gives 12.
int toInt(const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); }

// Reads "a, b[, c, d]" into up to four ints; missing ones stay as they were.
void readInts(const std::string& value, int* out, size_t count) {
    std::vector<std::string> parts = splitValues(value);
    for (size_t i = 0; i < count && i < parts.size(); ++i) out[i] = toInt(parts[i]);
}

// The "key: value" lines, one reader per key; a key no reader knows is skipped.

void readPageSize(AtlasPage& page, const std::string& value) {
    int wh[2] = {0, 0};
    readInts(value, wh, 2);
    page.width = wh[0];
    page.height = wh[1];
}

void readPageFilter(AtlasPage& page, const std::string& value) {
    std::vector<std::string> f = splitValues(value);
    // f[0] exists because splitValues returns at least one part; a single filter name serves for
    // both directions.
    page.minFilter = f[0];
    page.magFilter = f.size() > 1 ? f[1] : f[0];
}

struct PageKey {
    const char* key;
    void (*read)(AtlasPage& page, const std::string& value);
};

constexpr PageKey kPageKeys[] = {
    {"size", readPageSize},
    {"format", [](AtlasPage& page, const std::string& value) { page.format = value; }},
    {"filter", readPageFilter},
    {"repeat", [](AtlasPage& page, const std::string& value) { page.repeat = value; }},
};

/// A region line being read: the region, whether it has said its original size, and the
/// atlas's name for log lines.
struct RegionLine {
    // References into the parser's own state, so a reader that sets hasOrig changes the flag
    // finishRegion tests.
    AtlasRegion& region;
    bool& hasOrig;
    const std::string& nameForLog;
};

void readRotate(const RegionLine& line, const std::string& value) {
    AtlasRegion& region = line.region;
    if (value == "true") region.degrees = 90;
    else if (value == "false") region.degrees = 0;
    else region.degrees = toInt(value);
    // Only quarter turns of 90 are kept, since the coordinate step in init knows just the turned
    // and unturned cases; "180" is logged and becomes 0.
    if (region.degrees != 0 && region.degrees != 90) {
        KB_LOGW(kTag, "%s: region %s: rotation %s is not supported, drawn unrotated", line.nameForLog.c_str(),
                region.name.c_str(), value.c_str());
        region.degrees = 0;
    }
}

void readXy(const RegionLine& line, const std::string& value) {
    int xy[2] = {0, 0};
    readInts(value, xy, 2);
    line.region.x = xy[0];
    line.region.y = xy[1];
}

void readRegionSize(const RegionLine& line, const std::string& value) {
    int wh[2] = {0, 0};
    readInts(value, wh, 2);
    line.region.width = wh[0];
    line.region.height = wh[1];
}

void readBounds(const RegionLine& line, const std::string& value) {
    int b[4] = {0, 0, 0, 0};
    readInts(value, b, 4);
    line.region.x = b[0];
    line.region.y = b[1];
    line.region.width = b[2];
    line.region.height = b[3];
}

void readOrig(const RegionLine& line, const std::string& value) {
    int wh[2] = {0, 0};
    readInts(value, wh, 2);
    line.region.originalWidth = wh[0];
    line.region.originalHeight = wh[1];
    // Stops finishRegion from overwriting the original size with the packed one.
    line.hasOrig = true;
}

void readOffset(const RegionLine& line, const std::string& value) {
    int xy[2] = {0, 0};
    readInts(value, xy, 2);
    line.region.offsetX = xy[0];
    line.region.offsetY = xy[1];
}

// Combines offset and original size in one line: "2, 3, 40, 50" gives offset (2, 3) and original
// size 40 × 50.
void readOffsets(const RegionLine& line, const std::string& value) {
    int o[4] = {0, 0, 0, 0};
    readInts(value, o, 4);
    line.region.offsetX = o[0];
    line.region.offsetY = o[1];
    line.region.originalWidth = o[2];
    line.region.originalHeight = o[3];
    line.hasOrig = true;
}

struct RegionKey {
    const char* key;
    void (*read)(const RegionLine& line, const std::string& value);
};

constexpr RegionKey kRegionKeys[] = {
    {"rotate", readRotate},
    {"xy", readXy},
    {"size", readRegionSize},
    {"bounds", readBounds},
    {"orig", readOrig},
    {"offset", readOffset},
    {"offsets", readOffsets},
    {"index", [](const RegionLine& line, const std::string& value) { line.region.index = toInt(value); }},
};

// Takes either key table, with its length deduced from the array; null means the key is unknown
// and the caller skips the line.
template <typename Key, size_t N> const Key* findKey(const Key (&keys)[N], const std::string& key) {
    for (const Key& k : keys)
        if (key == k.key) return &k;
    return nullptr;
}

}  // namespace

Atlas* Atlas::createWithFile(const std::string& path) {
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(path);
    if (full.empty()) {
        KB_LOGE(kTag, "atlas file not found: %s", path.c_str());
        return nullptr;
    }
    std::optional<std::string> text = files.getStringFromFile(full);
    if (!text) return nullptr;  // FileUtils has logged why
    // Page images are looked for beside the resolved atlas file; the path as the caller gave it
    // serves only for log lines.
    Atlas* atlas = createAutoreleased<Atlas>(*text, FileUtils::directoryOf(full), path);
    if (atlas) atlas->path = full;
    return atlas;
}

Atlas* Atlas::createWithText(const std::string& text, const std::string& folder, const std::string& nameForLog) {
    return createAutoreleased<Atlas>(text, folder, nameForLog);
}

bool Atlas::init(const std::string& text, const std::string& folder, const std::string& nameForLog) {
    pages.clear();
    regions.clear();
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool hasOrig = false;
    // Closes the open region, if there is one. Without a stated original size the region counts as
    // untrimmed, so a packed size of 30 × 20 is also its original size. It must run before region
    // is pointed elsewhere and once more after the last line.
    auto finishRegion = [&]() {
        if (region && !hasOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        region = nullptr;
        hasOrig = false;
    };

    size_t pos = 0;
    // Text ending in a newline gives one extra empty line, which only closes the page; without a
    // final newline, pos becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        std::string line = trim(raw);
        if (line.empty()) {
            // A blank line closes the page; the next name line opens a new one.
            finishRegion();
            page = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        if (!page) {
            pages.push_back(AtlasPage{});
            // This pointer stays valid while the page is open, because pages grows only when page
            // is null.
            page = &pages.back();
            page->name = line;
            page->imagePath = line;
            continue;
        }
        if (colon == std::string::npos) {
            finishRegion();
            regions.push_back(AtlasRegion{});
            region = &regions.back();
            region->name = line;
            // Stored as an index, since later pages may move the vector's elements.
            region->page = static_cast<int>(pages.size()) - 1;
            continue;
        }
        std::string key = trim(line.substr(0, colon));
        // Splits at the first colon only, so a value may contain more of them.
        std::string value = trim(line.substr(colon + 1));
        // "size" is in both tables; whether a region is open decides which reader gets it.
        if (!region) {
            if (const PageKey* k = findKey(kPageKeys, key)) k->read(*page, value);
        } else if (const RegionKey* k = findKey(kRegionKeys, key)) {
            k->read(RegionLine{*region, hasOrig, nameForLog}, value);
        }
    }
    finishRegion();

    if (pages.empty()) {
        KB_LOGE(kTag, "%s: no pages", nameForLog.c_str());
        return false;
    }
    for (AtlasPage& p : pages) {
        std::string imagePath = folder.empty() ? p.imagePath : FileUtils::joinPath(folder, p.imagePath);
        // A missing image is logged by the cache; the page's regions then draw nothing.
        p.texture = TextureCache::getInstance()->addImage(imagePath);
        // A size stated in the text wins; the image's own size is used only when that is missing
        // or not positive.
        if (p.texture && (p.width <= 0 || p.height <= 0)) {
            p.width = p.texture->getPixelsWide();
            p.height = p.texture->getPixelsHigh();
        }
    }
    for (AtlasRegion& r : regions) {
        const AtlasPage& p = pages[r.page];
        // Avoids dividing by zero when neither the text nor an image gave a size; the region's
        // coordinates are left untouched.
        if (p.width <= 0 || p.height <= 0) continue;
        bool turned = r.degrees == 90;
        // A turned region lies on its side in the page, so its sides swap. A 30 × 20 region at x =
        // 10 on a page 100 wide has u = 0.1 and u2 = 0.3 when turned, 0.4 when not.
        int w = turned ? r.height : r.width, h = turned ? r.width : r.height;
        r.u = static_cast<float>(r.x) / p.width;
        r.v = static_cast<float>(r.y) / p.height;
        r.u2 = static_cast<float>(r.x + w) / p.width;
        r.v2 = static_cast<float>(r.y + h) / p.height;
    }
    return true;
}

// Exact, case-sensitive match in file order; among regions with the same name the first wins. The
// pointer refers into the atlas's own list.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

// Null both for an index out of range and for a page whose image did not load.
Texture2D* Atlas::getTexture(int page) const {
    if (page < 0 || page >= static_cast<int>(pages.size())) return nullptr;
    return pages[page].texture.get();
}

}  // namespace kb
