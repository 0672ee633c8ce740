/*
 * Reads bitmap fonts from text, one tagged line at a time, and keeps the loaded ones in a cache
 * shared by the process. getOrLoad resolves the file and asks createWithContent to parse it; that
 * fills the metrics, page textures, glyphs and kerning pairs, or gives the whole font up. The
 * lookups then answer from those tables, with null or zero for what is absent. The UTF-8 decoder
 * supplies code points of the kind that serve as glyph keys.
 */
#include "render/BMFontConfiguration.h"

#include <sstream>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "render/TextureCache.h"

namespace kb {

namespace {
constexpr const char* kTag = "BMFont";

std::unordered_map<std::string, RefPtr<BMFontConfiguration>>& fontCache() {
    static std::unordered_map<std::string, RefPtr<BMFontConfiguration>> cache;
    return cache;
}

// "key=value key2="quoted value"" → pairs.
std::map<std::string, std::string> attributesOf(const std::string& line) {
    std::map<std::string, std::string> out;
    // The tag before the first space is skipped; a line without a space has no attributes.
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        size_t v = eq + 1;
        std::string value;
        if (v < line.size() && line[v] == '"') {
            // A quoted value may hold spaces, as in file="my page.png"; a missing closing quote
            // takes the rest of the line.
            size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            size_t end = line.find(' ', v);
            if (end == std::string::npos) end = line.size();
            value = line.substr(v, end - v);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

// std::stoi throws on text that is no number or does not fit an int; both give 0, like a missing
// key.
int toInt(const std::map<std::string, std::string>& a, const char* key) {
    auto it = a.find(key);
    if (it == a.end()) return 0;
    try {
        return std::stoi(it->second);
    } catch (...) {
        return 0;
    }
}
}  // namespace

std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) len = 2, cp = c & 0x1F;
        else if ((c >> 4) == 0xE) len = 3, cp = c & 0x0F;
        else if ((c >> 3) == 0x1E) len = 4, cp = c & 0x07;
        else len = 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // A broken sequence moves on by its lead byte alone, so E2 41 42 gives U+FFFD, "A", "B".
        // Continuation bytes left behind then give a U+FFFD of their own.
        i += ok ? len : 1;
    }
}

BMFontConfiguration* BMFontConfiguration::getOrLoad(const std::string& fntFile) {
    std::string full = FileUtils::getInstance().fullPathForFilename(fntFile);
    if (full.empty()) {
        KB_LOGW(kTag, "bitmap font \"%s\" not found", fntFile.c_str());
        return nullptr;
    }
    // The key is the resolved path, so different names for one file share a font. The cache holds
    // a reference; a caller that must outlive purgeCache needs its own.
    if (auto it = fontCache().find(full); it != fontCache().end()) return it->second.get();
    std::optional<std::string> content = FileUtils::getInstance().getStringFromFile(full);
    if (!content) return nullptr;
    BMFontConfiguration* font = createWithContent(*content, FileUtils::directoryOf(full), fntFile);
    // Failures are not stored, so the next request tries again.
    if (font) fontCache()[full] = font;
    return font;
}

void BMFontConfiguration::purgeCache() { fontCache().clear(); }

BMFontConfiguration* BMFontConfiguration::createWithContent(const std::string& content, const std::string& directory,
                                                            const std::string& nameForLog) {
    RefPtr<BMFontConfiguration> font(new BMFontConfiguration());
    font->release();  // the RefPtr holds the only reference
    std::istringstream in(content);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        // Files with CRLF line ends would otherwise leave the carriage return on a bare tag or the
        // last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        auto a = attributesOf(line);
        if (tag == "common") {
            font->lineHeight = toInt(a, "lineHeight");
            font->base = toInt(a, "base");
            sawCommon = true;
        } else if (tag == "page") {
            int id = toInt(a, "id");
            // The range check comes before the resize below, so a wild id cannot demand a huge
            // page list.
            if (id < 0 || id > 255) continue;
            std::string file = a["file"];
            std::string path = FileUtils::isAbsolutePath(file) ? file : FileUtils::joinPath(directory, file);
            Texture2D* texture = TextureCache::getInstance()->addImage(path);
            if (!texture) {
                KB_LOGW(kTag, "bitmap font \"%s\": page image \"%s\" cannot be loaded", nameForLog.c_str(),
                        file.c_str());
                return nullptr;
            }
            // Pages may come in any order: id 2 first makes three slots, with 0 and 1 null until
            // their lines arrive.
            if (font->pages.size() <= static_cast<size_t>(id)) font->pages.resize(id + 1);
            font->pages[id] = texture;
        } else if (tag == "char") {
            BMFontGlyph g;
            g.x = toInt(a, "x");
            g.y = toInt(a, "y");
            g.width = toInt(a, "width");
            g.height = toInt(a, "height");
            g.xOffset = toInt(a, "xoffset");
            g.yOffset = toInt(a, "yoffset");
            g.xAdvance = toInt(a, "xadvance");
            g.page = toInt(a, "page");
            font->glyphs[static_cast<uint32_t>(toInt(a, "id"))] = g;
        } else if (tag == "kerning") {
            font->kerning[{static_cast<uint32_t>(toInt(a, "first")), static_cast<uint32_t>(toInt(a, "second"))}] =
                toInt(a, "amount");
        }
    }
    if (!sawCommon || font->pages.empty() || font->glyphs.empty()) {
        KB_LOGW(kTag, "bitmap font \"%s\" is malformed (needs common, page and char lines)", nameForLog.c_str());
        return nullptr;
    }
    // The local RefPtr lets go on return; this extra reference, handed to autorelease, keeps the
    // font alive for the caller to retain.
    font->retain();
    font->autorelease();
    return font.get();
}

// The pointer leads into the glyph table, so it is valid only as long as the font is.
const BMFontGlyph* BMFontConfiguration::getGlyph(uint32_t codepoint) const {
    auto it = glyphs.find(codepoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const {
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0 : it->second;
}

Texture2D* BMFontConfiguration::getPage(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) return nullptr;
    return pages[index].get();
}

}  // namespace kb
