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
        if (TTF_WasInit()) TTF_Quit();
    }
};

TTF_Font* openFont(const std::string& fontFile, int pixelSize) {
    static FontCache cache;
    auto& fonts = cache.fonts;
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
    fonts[key] = font;
    return font;
}
}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label();
    if (label && label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment))
        return static_cast<Label*>(label->autorelease());
    delete label;
    return nullptr;
}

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

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _text = text;
    _fontFile = fontFile;
    _fontSize = fontSize > 0 ? fontSize : 12;
    _dimensions = dimensions;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    int pixelSize = std::max(1, static_cast<int>(std::lround(_fontSize * contentScale())));
    _ttfFont = openFont(fontFile, pixelSize);
    _ready = true;
    rebuild();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                           int maxLineWidth) {
    if (!Node::init()) return false;
    BMFontConfiguration* font = BMFontConfiguration::getOrLoad(fntFile);
    if (!font) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _bmFont = font;
    _fontFile = fntFile;
    _text = text;
    _hAlignment = hAlignment;
    _maxLineWidth = static_cast<float>(std::max(maxLineWidth, 0));
    _ready = true;
    rebuild();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

void Label::setTextColor(const Color4B& color) { _textColor = color; }  // applied when drawing

void Label::setAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == _hAlignment && v == _vAlignment) return;
    _hAlignment = h;
    _vAlignment = v;
    rebuild();
}

void Label::setLineHeight(float points) {
    if (points == _lineHeight) return;
    _lineHeight = std::max(points, 0.0f);
    rebuild();
}

float Label::getLineHeight() const {
    if (_lineHeight > 0) return _lineHeight;
    if (_bmFont) return _bmFont->getLineHeight() / contentScale();
    if (_ttfFont) return TTF_FontLineSkip(static_cast<TTF_Font*>(_ttfFont)) / contentScale();
    return 0;
}

void Label::setDimensions(float width, float height) {
    Size d(std::max(width, 0.0f), std::max(height, 0.0f));
    if (d == _dimensions) return;
    _dimensions = d;
    rebuild();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(width, 0.0f);
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    rebuild();
}

std::string& Label::nextLine() {
    if (static_cast<size_t>(_lineCount) == _lines.size()) _lines.emplace_back();
    std::string& line = _lines[static_cast<size_t>(_lineCount++)];
    line.clear();
    return line;
}

void Label::splitLines(float maxWidthPx, const std::function<int(const std::string&)>& measure) {
    _lineCount = 0;
    if (_text.empty()) return;
    const std::string_view text(_text);
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        const std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (maxWidthPx <= 0) {
            nextLine().assign(line);
        } else {
            // Word by word: a word goes on the line unless the line (not empty) grows too wide.
            std::string& current = _wrapLine;
            std::string& candidate = _wrapCandidate;
            current.clear();
            size_t i = 0;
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
    if (!_ready) return;
    ++_renderCount;
    if (_bmFont) layoutBMFont();
    else renderTTF();
    applyShrink();
}

void Label::applyShrink() {
    _shrinkScale = 1;
    const Size size = getContentSize();
    if (_fitWidth > 0 && size.width > _fitWidth) _shrinkScale = _fitWidth / size.width;
    if (_fitHeight > 0 && size.height > _fitHeight) _shrinkScale = std::min(_shrinkScale, _fitHeight / size.height);
    if (_shrinkScale >= 1) return;
    const float k = _shrinkScale;
    for (GlyphQuad& q : _glyphs)
        q.local = Rect(q.local.getMinX() * k, q.local.getMinY() * k, q.local.size.width * k, q.local.size.height * k);
    setContentSize(Size(size.width * k, size.height * k));
}

void Label::setShrinkToFit(float maxWidth, float maxHeight) {
    maxWidth = std::max(maxWidth, 0.0f);
    maxHeight = std::max(maxHeight, 0.0f);
    if (maxWidth == _fitWidth && maxHeight == _fitHeight) return;
    _fitWidth = maxWidth;
    _fitHeight = maxHeight;
    rebuild();
}

void Label::enableOutline(const Color4B& color, float width) {
    _outlineColor = color;
    _outlineWidth = std::max(width, 0.0f);
}

void Label::renderTTF() {
    auto* font = static_cast<TTF_Font*>(_ttfFont);
    const float s = contentScale();
    // The image of the text before: filled again with the new text when nothing else holds it.
    RefPtr<Texture2D> previous = std::move(_texture);
    _lineCount = 0;
    if (!font) {
        setContentSize(_dimensions);
        return;
    }
    float wrapPx = (_dimensions.width > 0 ? _dimensions.width : _maxLineWidth) * s;
    auto measure = [font](const std::string& t) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, t.c_str(), &w, &h);
        return w;
    };
    splitLines(wrapPx, measure);
    const std::span<const std::string> lines(_lines.data(), static_cast<size_t>(_lineCount));
    const int lineHeightPx = _lineHeight > 0 ? static_cast<int>(std::lround(_lineHeight * s)) : TTF_FontLineSkip(font);
    const int glyphHeightPx = TTF_FontHeight(font);
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, measure(l));
    int textH = lines.empty() ? 0 : lineHeightPx * (static_cast<int>(lines.size()) - 1) + glyphHeightPx;
    int boxW = _dimensions.width > 0 ? static_cast<int>(std::lround(_dimensions.width * s)) : textW;
    int boxH = _dimensions.height > 0 ? static_cast<int>(std::lround(_dimensions.height * s)) : textH;
    setContentSize(Size(boxW / s, boxH / s));
    if (lines.empty() || boxW <= 0 || boxH <= 0) return;

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, boxW, boxH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) return;
    SDL_FillRect(target, nullptr, 0);
    int top = 0;
    if (_vAlignment == TextVAlignment::CENTER) top = (boxH - textH) / 2;
    else if (_vAlignment == TextVAlignment::BOTTOM) top = boxH - textH;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        // White glyphs: the colour is applied per vertex, so a colour change needs no re-render.
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!line) continue;
        SDL_Rect dst{0, top + static_cast<int>(i) * lineHeightPx, line->w, line->h};
        if (_hAlignment == TextHAlignment::CENTER) dst.x = (boxW - line->w) / 2;
        else if (_hAlignment == TextHAlignment::RIGHT) dst.x = boxW - line->w;
        // Copied as is: blending onto the transparent target would darken the anti-aliased edges.
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(line, nullptr, target, &dst);
        SDL_FreeSurface(line);
    }
    if (previous && previous->getReferenceCount() == 1) {
        if (previous->updateWithSurface(target)) _texture = std::move(previous);  // it takes the surface either way
    } else {
        _texture = Texture2D::createWithSurface(target);
    }
}

void Label::layoutBMFont() {
    const float s = contentScale();
    _glyphs.clear();
    const BMFontConfiguration& font = *_bmFont;
    std::vector<uint32_t>& codepoints = _codepoints;
    auto advanceOf = [&font, &codepoints](const std::string& t) {
        int w = 0;
        uint32_t prev = 0;
        decodeUtf8(t, codepoints);
        for (uint32_t cp : codepoints) {
            if (const BMFontGlyph* g = font.getGlyph(cp)) w += g->xAdvance + (prev ? font.getKerning(prev, cp) : 0);
            prev = cp;
        }
        return w;
    };
    float wrapPx = (_dimensions.width > 0 ? _dimensions.width : _maxLineWidth) * s;
    splitLines(wrapPx, advanceOf);
    const std::span<const std::string> lines(_lines.data(), static_cast<size_t>(_lineCount));
    const float lineHeightPx = _lineHeight > 0 ? _lineHeight * s : static_cast<float>(font.getLineHeight());
    float textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, static_cast<float>(advanceOf(l)));
    float textH = lineHeightPx * static_cast<float>(lines.size());
    float boxW = _dimensions.width > 0 ? _dimensions.width * s : textW;
    float boxH = _dimensions.height > 0 ? _dimensions.height * s : textH;
    setContentSize(Size(boxW / s, boxH / s));
    float top = 0;
    if (_vAlignment == TextVAlignment::CENTER) top = (boxH - textH) / 2;
    else if (_vAlignment == TextVAlignment::BOTTOM) top = boxH - textH;
    for (size_t i = 0; i < lines.size(); ++i) {
        float lineW = static_cast<float>(advanceOf(lines[i]));
        float penX = 0;
        if (_hAlignment == TextHAlignment::CENTER) penX = std::floor((boxW - lineW) / 2);
        else if (_hAlignment == TextHAlignment::RIGHT) penX = boxW - lineW;
        float lineTop = top + lineHeightPx * static_cast<float>(i);
        uint32_t prev = 0;
        decodeUtf8(lines[i], _codepoints);
        for (uint32_t cp : _codepoints) {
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
                q.local = Rect(left / s, (boxH - glyphTop - static_cast<float>(g->height)) / s,
                               static_cast<float>(g->width) / s, static_cast<float>(g->height) / s);
                q.u0 = static_cast<float>(g->x) / tw;
                q.u1 = static_cast<float>(g->x + g->width) / tw;
                q.v0 = static_cast<float>(g->y) / th;
                q.v1 = static_cast<float>(g->y + g->height) / th;
                q.page = g->page;
                _glyphs.push_back(q);
            }
            penX += static_cast<float>(g->xAdvance);
            prev = cp;
        }
    }
}

void Label::draw(Renderer* renderer, const DrawContext& context) {
    if (!renderer || context.opacity == 0) return;
    const Color4B color(static_cast<uint8_t>(context.color.r * _textColor.r / 255),
                        static_cast<uint8_t>(context.color.g * _textColor.g / 255),
                        static_cast<uint8_t>(context.color.b * _textColor.b / 255),
                        static_cast<uint8_t>(context.opacity * _textColor.a / 255));
    if (color.a == 0) return;
    const AffineTransform& t = context.transform;
    if (_texture) {
        const float w = _contentSize.width, h = _contentSize.height;
        static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        auto quad = [&](float dx, float dy, const Color4B& c) {
            Vertex v[4] = {{t.apply({dx, dy}), {0, 1}, c},
                           {t.apply({w + dx, dy}), {1, 1}, c},
                           {t.apply({w + dx, h + dy}), {1, 0}, c},
                           {t.apply({dx, h + dy}), {0, 0}, c}};
            renderer->drawTriangles(_texture.get(), v, 4, indices, 6, BlendMode::NORMAL);
        };
        if (hasOutline()) {
            // The white glyph image stamped in the outline colour all round, then the text on top.
            const Color4B ring(_outlineColor.r, _outlineColor.g, _outlineColor.b,
                               static_cast<uint8_t>(context.opacity * _outlineColor.a / 255));
            const float d = _outlineWidth, e = _outlineWidth * 0.7071f;
            const float offsets[8][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
            for (const auto& o : offsets) quad(o[0], o[1], ring);
        }
        quad(0, 0, color);
        return;
    }
    if (!_bmFont || _glyphs.empty()) return;
    for (size_t page = 0; page < _bmFont->getPageCount(); ++page) {
        _scratchVertices.clear();
        _scratchIndices.clear();
        for (const GlyphQuad& q : _glyphs) {
            if (q.page != static_cast<int>(page)) continue;
            if (_scratchVertices.size() + 4 > 65535) break;
            uint16_t base = static_cast<uint16_t>(_scratchVertices.size());
            _scratchVertices.push_back({t.apply({q.local.getMinX(), q.local.getMinY()}), {q.u0, q.v1}, color});
            _scratchVertices.push_back({t.apply({q.local.getMaxX(), q.local.getMinY()}), {q.u1, q.v1}, color});
            _scratchVertices.push_back({t.apply({q.local.getMaxX(), q.local.getMaxY()}), {q.u1, q.v0}, color});
            _scratchVertices.push_back({t.apply({q.local.getMinX(), q.local.getMaxY()}), {q.u0, q.v0}, color});
            for (uint16_t i : {0, 1, 2, 0, 2, 3}) _scratchIndices.push_back(static_cast<uint16_t>(base + i));
        }
        if (!_scratchIndices.empty())
            renderer->drawTriangles(_bmFont->getPage(static_cast<int>(page)), _scratchVertices.data(),
                                    _scratchVertices.size(), _scratchIndices.data(), _scratchIndices.size(),
                                    BlendMode::NORMAL);
    }
}

}  // namespace kb
