#pragma once
// A bitmap font read from the text ".fnt" format (info/common/page/char/kerning lines) with its
// page images. Geometry is in pixels of the page images.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Ref.h"
#include "render/Texture2D.h"

namespace kb {

struct BMFontGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

class BMFontConfiguration : public Ref {
public:
    /// The font of a ".fnt" file along the search paths, cached by path. Null (one log line) when
    /// the file or a page image cannot be read.
    static BMFontConfiguration* getOrLoad(const std::string& fntFile);
    /// Parses .fnt text; pages are looked up relative to `directory`. Null (one log line) on failure.
    static BMFontConfiguration* createWithContent(const std::string& content, const std::string& directory,
                                                  const std::string& nameForLog);
    /// Drops the cached fonts (the labels that use them keep theirs).
    static void purgeCache();

    int getLineHeight() const { return lineHeight; }
    int getBase() const { return base; }
    const BMFontGlyph* getGlyph(uint32_t codepoint) const;
    int getKerning(uint32_t first, uint32_t second) const;
    Texture2D* getPage(int index) const;
    size_t getPageCount() const { return pages.size(); }

private:
    BMFontConfiguration() = default;
    int lineHeight = 0, base = 0;
    std::vector<RefPtr<Texture2D>> pages;
    std::unordered_map<uint32_t, BMFontGlyph> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> kerning;
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);
/// The same into `out` (replaced), whose storage is reused.
void decodeUtf8(const std::string& text, std::vector<uint32_t>& out);

}  // namespace kb
