#pragma once
// Bare SDL drawing the render benchmark's busy screen: the anchor the engine's drawing is compared
// with. It batches the way the engine's renderer does (one SDL_RenderGeometry call per run of
// quads on one texture and blend mode), so the comparison is of the same work: the far
// background, two parallax strips of 6 pieces, 300 moving, turning, scaled, translucent sprites
// from one sheet, and 10 labels of which one is rendered again each frame. Written on SDL and
// SDL_ttf alone.

#include <SDL.h>

#include <vector>

namespace kbanchor {

/// Where sprite i is in frame f: points (640 × 360 screen, y up), degrees clockwise, scale
/// (negative mirrors), opacity, and its 16 × 16 cell of the 128 × 128-point sheet.
struct ScreenSprite {
    float x, y, rotation, scale;
    Uint8 opacity;
    int cell;
};
ScreenSprite screenSpriteAt(int i, unsigned frame);

constexpr int kScreenSprites = 300, kScreenLabels = 10, kScreenStripItems = 6;

struct ScreenTextures {
    SDL_Texture* background = nullptr;  // stretched over the screen
    SDL_Texture* strip1 = nullptr;      // 256 × 128 points a piece, 60 points up
    SDL_Texture* strip2 = nullptr;      // 256 × 96 points a piece, at the bottom
    SDL_Texture* sheet = nullptr;       // 256 × 256 pixels, 16 × 16-pixel cells
};

class BareSdlScreen {
public:
    /// `pixelsPerPoint` 2 for 1280 × 720. Opens the labels' fonts.
    BareSdlScreen(SDL_Renderer* renderer, const ScreenTextures& textures, const char* fontFile, float pixelsPerPoint);
    ~BareSdlScreen();
    BareSdlScreen(const BareSdlScreen&) = delete;
    BareSdlScreen& operator=(const BareSdlScreen&) = delete;
    /// Draws frame `frame` (not presented).
    void draw(unsigned frame);

private:
    void quad(SDL_Texture* texture, const SDL_FPoint corners[4], const SDL_FPoint uv[4], SDL_Color color);
    void flush();

    SDL_Renderer* _renderer;
    ScreenTextures _textures;
    float _px;
    int _width = 0, _height = 0;
    std::vector<void*> _fonts;  // TTF_Font*
    std::vector<SDL_Texture*> _labels;
    std::vector<SDL_Rect> _labelRects;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    SDL_Texture* _batchTexture = nullptr;
};

}  // namespace kbanchor
