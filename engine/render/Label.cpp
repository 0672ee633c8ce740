/*
 * Turns a string into something drawable in one of two ways: an outline font is rendered into a
 * single white texture, a bitmap font becomes a list of textured quads. Setters that affect the
 * layout store their value and call rebuild, which splits the text into lines, lays them out and
 * then shrinks the result to fit. Colours and the outline are read while drawing, so changing them
 * needs no rebuild. Measuring and layout work in pixels; sizes, limits and quads are kept in
 * points, with the content scale converting between them.
 */
#include "render/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"

namespace kb {

namespace {
constexpr const char* kTag = "Label";

const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
};

// Pixels per point. Layout code divides by this, so a factor of zero or less falls back to 1.
float contentScale() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0 ? s : 1.0f;
}

// Fonts stay open for the life of the process: labels of the same font and size share one.
struct FontCache {
    std::unordered_map<std::string, TTF_Font*> fonts;
    ~FontCache() {
        for (auto& [key, font] : fonts)
            if (font) TTF_CloseFont(font);
        // The library is shut down after the fonts are closed, because TTF_CloseFont needs it
        // still running.
        if (TTF_WasInit()) TTF_Quit();
    }
};

// Looks a font up under file and pixel size, such as "a.ttf#24", and opens it on the first
// request. If the file is missing or will not open, the fallback list is tried in order. The cache
// owns the result, so callers must not close it.
TTF_Font* openFont(const std::string& fontFile, int pixelSize) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    // Remembers what was already logged, so a missing font requested in several sizes is reported
    // once.
    static std::unordered_set<std::string> reported;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (reported.insert("<init>").second) KB_LOGE(kTag, "SDL_ttf cannot start: %s", TTF_GetError());
        return nullptr;
    }
    std::string key = fontFile + "#" + std::to_string(pixelSize);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    std::string full = fontFile.empty() ? "" : FileUtils::getInstance().fullPathForFilename(fontFile);
    if (!full.empty()) font = TTF_OpenFont(full.c_str(), pixelSize);
    if (!font) {
        for (const char* fallback : kFallbackFonts) {
            font = TTF_OpenFont(fallback, pixelSize);
            if (font) {
                if (!fontFile.empty() && reported.insert(fontFile).second)
                    KB_LOGW(kTag, "font \"%s\" %s; using \"%s\"", fontFile.c_str(),
                            full.empty() ? "not found" : "cannot be opened", fallback);
                break;
            }
        }
    }
    if (!font && reported.insert(fontFile + "<none>").second)
        KB_LOGE(kTag, "no font for \"%s\" (and no fallback font): %s", fontFile.c_str(), TTF_GetError());
    // A fallback is stored under the requested name, and a null is stored too, so a failed search
    // is not repeated for the same key.
    fonts[key] = font;
    return font;
}
}  // namespace

// A missing font does not make this fail: the label is still created, takes the size of its
// dimensions and draws nothing.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label();
    if (label && label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment))
        return static_cast<Label*>(label->autorelease());
    delete label;
    return nullptr;
}

// The requested font name is ignored; the empty name passed on goes straight to the fallback
// fonts, without a warning.
Label* Label::createWithSystemFont(const std::string& text, const std::string&, float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return createWithTTF(text, "", fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth) {
    auto* label = new (std::nothrow) Label();
    if (label && label->initWithBMFont(fntFile, text, hAlignment, maxLineWidth))
        return static_cast<Label*>(label->autorelease());
    delete label;
    return nullptr;
}

bool Label::initWithTTF(const std::string& content, const std::string& fontPath, float pointSize, const Size& box,
                        TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    text = content;
    fontFile = fontPath;
    fontSize = pointSize > 0 ? pointSize : 12;
    dimensions = box;
    hAlignment = hAlign;
    vAlignment = vAlign;
    // A 12 point font at a content scale of 2 is opened at 24 pixels; the lower bound keeps tiny
    // sizes from rounding to 0.
    int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * contentScale())));
    ttfFont = openFont(fontPath, pixelSize);
    // rebuild does nothing until this is set, so it has to come first, after the fields that the
    // layout reads.
    ready = true;
    rebuild();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& content, TextHAlignment hAlign,
                           int wrapWidth) {
    if (!Node::init()) return false;
    BMFontConfiguration* font = BMFontConfiguration::getOrLoad(fntFile);
    // Unlike a missing TTF font, a missing bitmap font fails the whole creation, and
    // createWithBMFont returns null.
    if (!font) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    bmFont = font;
    fontFile = fntFile;
    text = content;
    hAlignment = hAlign;
    maxLineWidth = static_cast<float>(std::max(wrapWidth, 0));
    ready = true;
    rebuild();
    return true;
}

void Label::setString(const std::string& value) {
    if (value == text) return;
    text = value;
    rebuild();
}

void Label::setTextColor(const Color4B& tint) { textColor = tint; }  // applied when drawing

void Label::setAlignment(TextHAlignment h) { setAlignment(h, vAlignment); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlignment && v == vAlignment) return;
    hAlignment = h;
    vAlignment = v;
    rebuild();
}

void Label::setLineHeight(float points) {
    if (points == lineHeight) return;
    lineHeight = std::max(points, 0.0f);
    rebuild();
}

// An explicit line height is already in points; the fonts report pixels, so theirs are divided by
// the content scale.
float Label::getLineHeight() const {
    if (lineHeight > 0) return lineHeight;
    if (bmFont) return bmFont->getLineHeight() / contentScale();
    if (ttfFont) return TTF_FontLineSkip(static_cast<TTF_Font*>(ttfFont)) / contentScale();
    return 0;
}

void Label::setDimensions(float width, float height) {
    Size d(std::max(width, 0.0f), std::max(height, 0.0f));
    if (d == dimensions) return;
    dimensions = d;
    rebuild();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(width, 0.0f);
    if (width == maxLineWidth) return;
    maxLineWidth = width;
    rebuild();
}

// Hands out the next line buffer, emptied but with its storage kept. The vector does not shrink:
// after a text of three lines, a text of one leaves three strings and a lineCount of 1, so readers
// must go by lineCount. The reference may dangle after the next call, which can grow the vector.
std::string& Label::nextLine() {
    if (static_cast<size_t>(lineCount) == lines.size()) lines.emplace_back();
    std::string& line = lines[static_cast<size_t>(lineCount++)];
    line.clear();
    return line;
}

// Fills the line buffers from the text. A newline always breaks; spaces break only when the limit
// is above zero. Empty text gives no lines, while "a\n" gives two, the second one empty. The
// measure callback must return pixels, the same unit as the limit.
void Label::splitLines(float maxWidthPx, const std::function<int(const std::string&)>& measure) {
    lineCount = 0;
    if (text.empty()) return;
    const std::string_view all(text);
    size_t start = 0;
    while (true) {
        const size_t nl = all.find('\n', start);
        const std::string_view line =
            all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (maxWidthPx <= 0) {
            nextLine().assign(line);
        } else {
            // Word by word: a word goes on the line unless the line (not empty) grows too wide.
            std::string& current = wrapLine;
            std::string& candidate = wrapCandidate;
            current.clear();
            size_t i = 0;
            // The bound includes the end of the line, so an empty line passes through once and
            // still produces a line. Leading spaces disappear while wrapping, because an empty
            // current line takes the next word without a separator.
            while (i <= line.size()) {
                const size_t sp = line.find(' ', i);
                const std::string_view word =
                    line.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
                if (current.empty()) {
                    candidate.assign(word);
                } else {
                    candidate.assign(current);
                    candidate += ' ';
                    candidate.append(word);
                }
                // With a limit of 100, if "aa bb" measures 80 and "aa bb cc" measures 130, "aa bb"
                // is finished and "cc" starts the next line. A single word wider than the limit is
                // not cut; it gets a line of its own.
                if (!current.empty() && measure(candidate) > maxWidthPx) {
                    nextLine().assign(current);
                    current.assign(word);
                } else {
                    current.swap(candidate);
                }
                if (sp == std::string_view::npos) break;
                i = sp + 1;
            }
            nextLine().assign(current);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

void Label::rebuild() {
    if (!ready) return;
    ++renderCount;
    if (bmFont) layoutBMFont();
    else renderTTF();
    // Comes last because it scales the full size that either layout has just set.
    applyShrink();
}

// Scales the finished layout down by one factor for both axes. A size of 200 x 50 with limits of
// 100 x 40 gives ratios 0.5 and 0.8; the smaller wins and the result is 100 x 25. A limit of 0
// means none, and text is never enlarged. Quads are scaled here, while a TTF texture follows
// through the content size that draw stretches it over. It must run once per fresh layout, since
// it multiplies the values in place.
void Label::applyShrink() {
    shrinkScale = 1;
    const Size size = getContentSize();
    if (fitWidth > 0 && size.width > fitWidth) shrinkScale = fitWidth / size.width;
    if (fitHeight > 0 && size.height > fitHeight) shrinkScale = std::min(shrinkScale, fitHeight / size.height);
    if (shrinkScale >= 1) return;
    const float k = shrinkScale;
    for (GlyphQuad& q : glyphs)
        q.local = Rect(q.local.getMinX() * k, q.local.getMinY() * k, q.local.size.width * k, q.local.size.height * k);
    setContentSize(Size(size.width * k, size.height * k));
}

void Label::setShrinkToFit(float maxWidth, float maxHeight) {
    maxWidth = std::max(maxWidth, 0.0f);
    maxHeight = std::max(maxHeight, 0.0f);
    if (maxWidth == fitWidth && maxHeight == fitHeight) return;
    fitWidth = maxWidth;
    fitHeight = maxHeight;
    rebuild();
}

void Label::enableOutline(const Color4B& outline, float width) {
    outlineColor = outline;
    outlineWidth = std::max(width, 0.0f);
}

void Label::renderTTF() {
    auto* font = static_cast<TTF_Font*>(ttfFont);
    const float s = contentScale();
    // The image of the text before: filled again with the new text when nothing else holds it.
    RefPtr<Texture2D> previous = std::move(texture);
    // Cleared here as well, since the return for a missing font comes before splitLines.
    lineCount = 0;
    if (!font) {
        setContentSize(dimensions);
        return;
    }
    // A fixed box width takes precedence over the maximum line width; if both are 0, the text does
    // not wrap.
    float wrapPx = (dimensions.width > 0 ? dimensions.width : maxLineWidth) * s;
    auto measure = [font](const std::string& t) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, t.c_str(), &w, &h);
        return w;
    };
    splitLines(wrapPx, measure);
    const std::span<const std::string> shown(lines.data(), static_cast<size_t>(lineCount));
    const int lineHeightPx = lineHeight > 0 ? static_cast<int>(std::lround(lineHeight * s)) : TTF_FontLineSkip(font);
    const int glyphHeightPx = TTF_FontHeight(font);
    int textW = 0;
    for (const std::string& l : shown) textW = std::max(textW, measure(l));
    // The last line counts its glyph height, not the full line step: three lines with a step of 30
    // and glyphs of 26 make 30 * 2 + 26 = 86.
    int textH = shown.empty() ? 0 : lineHeightPx * (static_cast<int>(shown.size()) - 1) + glyphHeightPx;
    int boxW = dimensions.width > 0 ? static_cast<int>(std::lround(dimensions.width * s)) : textW;
    int boxH = dimensions.height > 0 ? static_cast<int>(std::lround(dimensions.height * s)) : textH;
    // Set before the early return, so an empty label with fixed dimensions still has its size.
    setContentSize(Size(boxW / s, boxH / s));
    if (shown.empty() || boxW <= 0 || boxH <= 0) return;

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) return;
    SDL_FillRect(target, nullptr, 0);
    // Text taller than the box gives a negative top when centred or bottom-aligned; the blit then
    // clips what falls outside.
    int top = 0;
    if (vAlignment == TextVAlignment::CENTER) top = (boxH - textH) / 2;
    else if (vAlignment == TextVAlignment::BOTTOM) top = boxH - textH;
    for (size_t i = 0; i < shown.size(); ++i) {
        // An empty line has nothing to render but keeps its room, because the position below comes
        // from the index.
        if (shown[i].empty()) continue;
        // White glyphs: the colour is applied per vertex, so a colour change needs no re-render.
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, shown[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!line) continue;
        SDL_Rect dst{0, top + static_cast<int>(i) * lineHeightPx, line->w, line->h};
        if (hAlignment == TextHAlignment::CENTER) dst.x = (boxW - line->w) / 2;
        else if (hAlignment == TextHAlignment::RIGHT) dst.x = boxW - line->w;
        // Copied as is: blending onto the transparent target would darken the anti-aliased edges.
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(line, nullptr, target, &dst);
        SDL_FreeSurface(line);
    }
    // A count of 1 means this label holds the old image alone and may overwrite it. If someone
    // else holds it too, a new texture is made and theirs keeps the old text. A failed update
    // leaves the label without a texture.
    if (previous && previous->getReferenceCount() == 1) {
        if (previous->updateWithSurface(target)) texture = std::move(previous);  // it takes the surface either way
    } else {
        texture = Texture2D::createWithSurface(target);
    }
}

void Label::layoutBMFont() {
    const float s = contentScale();
    glyphs.clear();
    const BMFontConfiguration& font = *bmFont;
    std::vector<uint32_t>& scratch = codepoints;
    // Adds up advances and kerning in pixels. It has to match the pen movement in the loop below,
    // or centred and right-aligned lines would be misplaced. A code point without a glyph adds no
    // width but still counts as the previous one for kerning.
    auto advanceOf = [&font, &scratch](const std::string& t) {
        int w = 0;
        uint32_t prev = 0;
        decodeUtf8(t, scratch);
        for (uint32_t cp : scratch) {
            if (const BMFontGlyph* g = font.getGlyph(cp)) w += g->xAdvance + (prev ? font.getKerning(prev, cp) : 0);
            prev = cp;
        }
        return w;
    };
    float wrapPx = (dimensions.width > 0 ? dimensions.width : maxLineWidth) * s;
    splitLines(wrapPx, advanceOf);
    const std::span<const std::string> shown(lines.data(), static_cast<size_t>(lineCount));
    const float lineHeightPx = lineHeight > 0 ? lineHeight * s : static_cast<float>(font.getLineHeight());
    float textW = 0;
    for (const std::string& l : shown) textW = std::max(textW, static_cast<float>(advanceOf(l)));
    float textH = lineHeightPx * static_cast<float>(shown.size());
    float boxW = dimensions.width > 0 ? dimensions.width * s : textW;
    float boxH = dimensions.height > 0 ? dimensions.height * s : textH;
    setContentSize(Size(boxW / s, boxH / s));
    float top = 0;
    if (vAlignment == TextVAlignment::CENTER) top = (boxH - textH) / 2;
    else if (vAlignment == TextVAlignment::BOTTOM) top = boxH - textH;
    for (size_t i = 0; i < shown.size(); ++i) {
        float lineW = static_cast<float>(advanceOf(shown[i]));
        float penX = 0;
        // Rounded down so that the pen starts on a whole pixel: a line of 50 in a box of 101
        // starts at 25, not 25.5.
        if (hAlignment == TextHAlignment::CENTER) penX = std::floor((boxW - lineW) / 2);
        else if (hAlignment == TextHAlignment::RIGHT) penX = boxW - lineW;
        float lineTop = top + lineHeightPx * static_cast<float>(i);
        uint32_t prev = 0;
        decodeUtf8(shown[i], codepoints);
        // The loop walks the buffer that advanceOf also decodes into, so advanceOf must not be
        // called inside it.
        for (uint32_t cp : codepoints) {
            const BMFontGlyph* g = font.getGlyph(cp);
            if (!g) {
                prev = cp;
                continue;
            }
            if (prev) penX += static_cast<float>(font.getKerning(prev, cp));
            Texture2D* page = font.getPage(g->page);
            if (page && g->width > 0 && g->height > 0) {
                float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
                GlyphQuad q;
                float left = penX + static_cast<float>(g->xOffset);
                float glyphTop = lineTop + static_cast<float>(g->yOffset);
                // Font offsets count down from the top, while local y grows upwards from the
                // bottom. In a box of 40 pixels, a glyph 20 high whose top is at 5 has its lower
                // edge at 40 - 5 - 20 = 15, or 7.5 points at a scale of 2.
                q.local = Rect(left / s, (boxH - glyphTop - static_cast<float>(g->height)) / s,
                               static_cast<float>(g->width) / s, static_cast<float>(g->height) / s);
                q.u0 = static_cast<float>(g->x) / tw;
                q.u1 = static_cast<float>(g->x + g->width) / tw;
                q.v0 = static_cast<float>(g->y) / th;
                q.v1 = static_cast<float>(g->y + g->height) / th;
                q.page = g->page;
                glyphs.push_back(q);
            }
            // The pen also moves past glyphs that produced no quad, such as a space with zero
            // width.
            penX += static_cast<float>(g->xAdvance);
            prev = cp;
        }
    }
}

void Label::draw(Renderer* renderer, const DrawContext& context) {
    if (!renderer || context.opacity == 0) return;
    // The node's colour and the text colour are multiplied per channel: 128 with 128 gives 64, and
    // 255 leaves the other value unchanged.
    const Color4B drawColor(static_cast<uint8_t>(context.color.r * textColor.r / 255),
                            static_cast<uint8_t>(context.color.g * textColor.g / 255),
                            static_cast<uint8_t>(context.color.b * textColor.b / 255),
                            static_cast<uint8_t>(context.opacity * textColor.a / 255));
    if (drawColor.a == 0) return;
    const AffineTransform& t = context.transform;
    if (texture) {
        const float w = contentSize.width, h = contentSize.height;
        static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        auto quad = [&](float dx, float dy, const Color4B& c) {
            // The image's first row is the top of the text, so the lower corners take v = 1 and
            // the upper ones v = 0.
            Vertex v[4] = {{t.apply({dx, dy}), {0, 1}, c},
                           {t.apply({w + dx, dy}), {1, 1}, c},
                           {t.apply({w + dx, h + dy}), {1, 0}, c},
                           {t.apply({dx, h + dy}), {0, 0}, c}};
            renderer->drawTriangles(texture.get(), v, 4, indices, 6, BlendMode::NORMAL);
        };
        if (hasOutline()) {
            // The white glyph image stamped in the outline colour all round, then the text on top.
            const Color4B ring(outlineColor.r, outlineColor.g, outlineColor.b,
                               static_cast<uint8_t>(context.opacity * outlineColor.a / 255));
            // The diagonal stamps are shortened on both axes so they lie as far out as the
            // straight ones: a width of 2 gives about 1.41 each way.
            const float d = outlineWidth, e = outlineWidth * 0.7071f;
            const float offsets[8][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
            for (const auto& o : offsets) quad(o[0], o[1], ring);
        }
        quad(0, 0, drawColor);
        return;
    }
    if (!bmFont || glyphs.empty()) return;
    // One draw call can use one texture, so the quads are gathered page by page, and pages without
    // glyphs in this text are skipped.
    for (size_t page = 0; page < bmFont->getPageCount(); ++page) {
        scratchVertices.clear();
        scratchIndices.clear();
        for (const GlyphQuad& q : glyphs) {
            if (q.page != static_cast<int>(page)) continue;
            if (scratchVertices.size() + 4 > 65535) break;
            // Indices are relative to the whole batch: the third glyph starts at vertex 8 and adds
            // 8, 9, 10, 8, 10, 11.
            uint16_t base = static_cast<uint16_t>(scratchVertices.size());
            scratchVertices.push_back({t.apply({q.local.getMinX(), q.local.getMinY()}), {q.u0, q.v1}, drawColor});
            scratchVertices.push_back({t.apply({q.local.getMaxX(), q.local.getMinY()}), {q.u1, q.v1}, drawColor});
            scratchVertices.push_back({t.apply({q.local.getMaxX(), q.local.getMaxY()}), {q.u1, q.v0}, drawColor});
            scratchVertices.push_back({t.apply({q.local.getMinX(), q.local.getMaxY()}), {q.u0, q.v0}, drawColor});
            for (uint16_t i : {0, 1, 2, 0, 2, 3}) scratchIndices.push_back(static_cast<uint16_t>(base + i));
        }
        if (!scratchIndices.empty())
            renderer->drawTriangles(bmFont->getPage(static_cast<int>(page)), scratchVertices.data(),
                                    scratchVertices.size(), scratchIndices.data(), scratchIndices.size(),
                                    BlendMode::NORMAL);
    }
}

}  // namespace kb
