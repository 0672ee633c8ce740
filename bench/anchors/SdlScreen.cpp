/*
 * Draws a repeatable busy scene with SDL, in which a sprite's place follows from its index and the
 * frame number alone. The constructor prepares blend modes, fonts and label textures. For each
 * frame, draw works out corners in points with y up, turns them into pixels with y down and passes
 * them to quad, which gathers them until flush hands a run on one texture to SDL. Labels go
 * straight to the renderer, so the batch has to be flushed before them.
 */
#include "SdlScreen.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kbanchor {

ScreenSprite screenSpriteAt(int i, unsigned frame) {
    float t = frame / 60.0f;
    ScreenSprite s;
    // x runs from -20 up to 660 on a screen 640 points wide. The largest sprite, scale 1.4,
    // reaches about 15.8 points from its centre when turned, so it jumps back out of sight.
    s.x = std::fmod(i * 37.0f + t * (20 + i % 7 * 10), 680.0f) - 20;
    s.y = 40 + std::fmod(i * 53.0f, 300.0f) + 10 * std::sin(t * 2 + i);
    s.rotation = std::fmod(i * 11.0f + t * 90, 360.0f);
    s.scale = (0.6f + (i % 5) * 0.2f) * (i % 4 == 0 ? -1.0f : 1.0f);
    s.opacity = static_cast<Uint8>(120 + (i * 13) % 136);
    s.cell = i % 64;
    return s;
}

BareSdlScreen::BareSdlScreen(SDL_Renderer* renderer, const ScreenTextures& textures, const char* fontFile,
                             float pixelsPerPoint)
    : _renderer(renderer), _textures(textures), _px(pixelsPerPoint) {
    SDL_GetRendererOutputSize(renderer, &_width, &_height);
    for (SDL_Texture* t : {textures.strip1, textures.strip2, textures.sheet})
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The background has no see-through pixel: drawn without blending, as the engine draws it.
    if (textures.background) SDL_SetTextureBlendMode(textures.background, SDL_BLENDMODE_NONE);
    if (!TTF_WasInit()) TTF_Init();
    for (int i = 0; i < kScreenLabels; ++i) {
        TTF_Font* f = TTF_OpenFont(fontFile, static_cast<int>((14 + i) * _px));
        _fonts.push_back(f);
        char text[32];
        std::snprintf(text, sizeof text, "Label %d: 12345", i);
        SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, text, SDL_Color{255, 255, 255, 255}) : nullptr;
        // A font or text that fails still gets its entry, a null, so index i means the same label
        // in _fonts, _labels and _labelRects.
        _labels.push_back(s ? SDL_CreateTextureFromSurface(renderer, s) : nullptr);
        float cx = (80 + (i % 5) * 120.0f) * _px, cy = _height - (360 - 20 - (i / 5) * 30.0f) * _px;
        _labelRects.push_back(s ? SDL_Rect{static_cast<int>(cx - s->w / 2), static_cast<int>(cy - s->h / 2), s->w, s->h}
                                : SDL_Rect{});
        if (s) SDL_FreeSurface(s);
    }
}

BareSdlScreen::~BareSdlScreen() {
    // The renderer and the textures passed in are not freed here, only what the constructor and
    // draw made.
    for (SDL_Texture* t : _labels)
        if (t) SDL_DestroyTexture(t);
    for (void* f : _fonts)
        if (f) TTF_CloseFont(static_cast<TTF_Font*>(f));
}

void BareSdlScreen::flush() {
    if (!_indices.empty())
        SDL_RenderGeometry(_renderer, _batchTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size()));
    _vertices.clear();
    _indices.clear();
}

void BareSdlScreen::quad(SDL_Texture* texture, const SDL_FPoint corners[4], const SDL_FPoint uv[4], SDL_Color color) {
    // Wholly off the screen: left out, as the engine's sprites leave themselves out.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (int k = 1; k < 4; ++k) {
        x0 = std::min(x0, corners[k].x), x1 = std::max(x1, corners[k].x);
        y0 = std::min(y0, corners[k].y), y1 = std::max(y1, corners[k].y);
    }
    if (x1 < 0 || y1 < 0 || x0 > _width || y0 > _height) return;
    // One SDL_RenderGeometry call takes one texture, so a change of texture first draws what is
    // waiting; this also keeps the drawing order.
    if (texture != _batchTexture) {
        flush();
        _batchTexture = texture;
    }
    int base = static_cast<int>(_vertices.size());
    for (int k = 0; k < 4; ++k) _vertices.push_back(SDL_Vertex{corners[k], color, uv[k]});
    // Two triangles share the corners 0 and 2. The second quad of a batch has base 4 and adds 4,
    // 5, 6, 4, 6, 7.
    for (int k : {0, 1, 2, 0, 2, 3}) _indices.push_back(base + k);
}

void BareSdlScreen::draw(unsigned frame) {
    const SDL_Color white{255, 255, 255, 255};
    const SDL_FPoint full[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    auto rect = [&](float x, float y, float w, float h, SDL_FPoint out[4]) {  // points, y up
        out[0] = {x * _px, _height - y * _px};
        out[1] = {(x + w) * _px, _height - y * _px};
        out[2] = {(x + w) * _px, _height - (y + h) * _px};
        out[3] = {x * _px, _height - (y + h) * _px};
    };
    SDL_FPoint c[4];
    rect(0, 0, 640, 360, c);
    quad(_textures.background, c, full, white);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < kScreenStripItems; ++i) {
            float speed = k == 0 ? 0.5f : 1.0f;
            float x = std::fmod(i * 128.0f - frame * speed, 768.0f) - 64;
            rect(x, k == 0 ? 60.0f : 0.0f, 256, k == 0 ? 128.0f : 96.0f, c);
            quad(k == 0 ? _textures.strip1 : _textures.strip2, c, full, white);
        }
    for (int i = 0; i < kScreenSprites; ++i) {
        ScreenSprite st = screenSpriteAt(i, frame);
        const float half = 8 * std::fabs(st.scale), sx = st.scale < 0 ? -1.0f : 1.0f;
        // The angle is clockwise but the formula below turns counter-clockwise with y up, hence
        // the minus.
        const float r = -st.rotation * 3.14159265f / 180, cr = std::cos(r), sr = std::sin(r);
        // A negative scale swaps the left and right corners while uv keeps its order, which
        // mirrors the picture.
        const float lx[4] = {-half * sx, half * sx, half * sx, -half * sx}, ly[4] = {-half, -half, half, half};
        for (int k = 0; k < 4; ++k) {
            float x = st.x + lx[k] * cr - ly[k] * sr, y = st.y + lx[k] * sr + ly[k] * cr;
            c[k] = {x * _px, _height - y * _px};
        }
        // Cell 10 is column 2, row 1: u0 = 32 / 256 = 0.125 and v0 = 16 / 256 = 0.0625.
        const float u0 = (st.cell % 8) * 16 / 256.0f, v0 = (st.cell / 8) * 16 / 256.0f, d = 16 / 256.0f;
        const SDL_FPoint uv[4] = {{u0, v0 + d}, {u0 + d, v0 + d}, {u0 + d, v0}, {u0, v0}};
        quad(_textures.sheet, c, uv, SDL_Color{255, 255, 255, st.opacity});
    }
    flush();
    _batchTexture = nullptr;
    // The changing score label is rendered again each frame, as the engine does.
    if (_fonts[0]) {
        char text[32];
        std::snprintf(text, sizeof text, "Score %u", frame);
        SDL_Surface* s = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(_fonts[0]), text, white);
        if (s) {
            if (_labels[0]) SDL_DestroyTexture(_labels[0]);
            _labels[0] = SDL_CreateTextureFromSurface(_renderer, s);
            // Only the size changes: the corner set in the constructor stays, so a longer score
            // grows to the right.
            _labelRects[0].w = s->w;
            _labelRects[0].h = s->h;
            SDL_FreeSurface(s);
        }
    }
    for (int i = 0; i < kScreenLabels; ++i)
        if (_labels[i]) SDL_RenderCopy(_renderer, _labels[i], nullptr, &_labelRects[i]);
}

}  // namespace kbanchor
