#include "render/SDLRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Director.h"
#include "core/Log.h"
#include "render/Texture2D.h"

namespace kb {

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color4B(0, 0, 0, 0);
    // Rows are stored without padding, four bytes a pixel: in an image 10 wide, pixel (2, 1)
    // starts at (1 * 10 + 2) * 4 = 48. The cast widens the product before it can overflow an int.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

bool Image::savePNG(const std::string& path) const {
    if (width <= 0 || height <= 0) {
        KB_LOGW("Renderer", "no pixels to write to \"%s\"", path.c_str());
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) KB_LOGW("Renderer", "cannot write screenshot \"%s\": %s", path.c_str(), IMG_GetError());
    if (s) SDL_FreeSurface(s);
    return ok;
}

std::unique_ptr<SDLRenderer> SDLRenderer::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<SDLRenderer> r(new SDLRenderer());
    r->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!r->surface) {
        KB_LOGE("Renderer", "cannot create a %dx%d off-screen surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    r->renderer = SDL_CreateSoftwareRenderer(r->surface);
    if (!r->renderer) {
        KB_LOGE("Renderer", "cannot create the software renderer: %s", SDL_GetError());
        return nullptr;
    }
    r->software = true;
    r->cutOverdraw = false;  // it blits whole rectangles faster than it fills their pieces
    r->updateOutputSize();
    return r;
}

std::unique_ptr<SDLRenderer> SDLRenderer::createForWindow(SDL_Window* window, const std::string& driver, bool vsync) {
    if (!window) return nullptr;
    int index = -1;
    for (int i = 0; !driver.empty() && i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && driver == info.name) index = i;
    }
    Uint32 flags = (driver == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    std::unique_ptr<SDLRenderer> r(new SDLRenderer());
    r->renderer = SDL_CreateRenderer(window, index, flags);
    if (!r->renderer && index >= 0) r->renderer = SDL_CreateRenderer(window, -1, 0);
    if (!r->renderer) {
        KB_LOGE("Renderer", "cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    r->software = r->getDriverName() == "software";
    r->cutOverdraw = !r->software;
    r->updateOutputSize();
    return r;
}

SDLRenderer::~SDLRenderer() {
    if (renderer) {
        if (scaledFrameTexture) SDL_DestroyTexture(scaledFrameTexture);
        Texture2D::releaseTexturesFor(renderer);
        SDL_DestroyRenderer(renderer);
    }
    if (surface) SDL_FreeSurface(surface);
}

std::string SDLRenderer::getDriverName() const {
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "";
    return info.name;
}

void SDLRenderer::updateOutputSize() {
    if (surface) {
        fullWidth = surface->w;
        fullHeight = surface->h;
    } else {
        SDL_GetRendererOutputSize(renderer, &fullWidth, &fullHeight);
    }
    outputWidth = fullWidth;
    outputHeight = fullHeight;
    if (renderScale < 1) {
        outputWidth = std::max(1, static_cast<int>(std::lround(fullWidth * renderScale)));
        outputHeight = std::max(1, static_cast<int>(std::lround(fullHeight * renderScale)));
    }
    updateProjection();
}

void SDLRenderer::setRenderScale(float scale) {
    if (!std::isfinite(scale)) scale = 1;
    scale = std::clamp(scale, 0.25f, 1.0f);
    if (scale == renderScale) return;
    flush();
    renderScale = scale;
    updateOutputSize();
}

SDL_Texture* SDLRenderer::scaledFrame() {
    if (renderScale >= 1) return nullptr;
    if (scaledFrameTexture && scaledFrameWidth == outputWidth && scaledFrameHeight == outputHeight)
        return scaledFrameTexture;
    if (scaledFrameTexture) SDL_DestroyTexture(scaledFrameTexture);
    scaledFrameTexture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, outputWidth, outputHeight);
    if (!scaledFrameTexture) {
        // Without render targets the frame is drawn at the window's size.
        KB_LOGW("Renderer", "cannot draw at render scale %.2f: %s", renderScale, SDL_GetError());
        renderScale = 1;
        updateOutputSize();
        return nullptr;
    }
    scaledFrameWidth = outputWidth;
    scaledFrameHeight = outputHeight;
    SDL_SetTextureScaleMode(scaledFrameTexture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(scaledFrameTexture, SDL_BLENDMODE_NONE);
    return scaledFrameTexture;
}

void SDLRenderer::drawIntoFrame() {
    SDL_Texture* frame = scaledFrame();
    if (frame || SDL_GetRenderTarget(renderer)) SDL_SetRenderTarget(renderer, frame);
}

void SDLRenderer::updateProjection() {
    Size visible = Director::getInstance()->getVisibleSize();
    scaleX = visible.width > 0 ? outputWidth / visible.width : 1.0f;
    scaleY = visible.height > 0 ? outputHeight / visible.height : 1.0f;
}

void SDLRenderer::beginFrame(const Color4B& clear) {
    drawCalls = 0;
    vertices.clear();
    indices.clear();
    target = nullptr;
    drawIntoFrame();
    updateProjection();
    // Cleared before the first thing is drawn, unless that covers the whole frame, solid.
    clearColor = clear;
    clearPending = true;
}

void SDLRenderer::clearNow() {
    clearPending = false;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer);
}

bool SDLRenderer::coversTheFrame(size_t first) const {
    // An upright rectangle (each corner on the box's edges) reaching past every side.
    if (first + 4 != vertices.size()) return false;
    float x0 = vertices[first].position.x, x1 = x0, y0 = vertices[first].position.y, y1 = y0;
    for (size_t i = first + 1; i < first + 4; ++i) {
        x0 = std::min(x0, vertices[i].position.x), x1 = std::max(x1, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y), y1 = std::max(y1, vertices[i].position.y);
    }
    for (size_t i = first; i < first + 4; ++i) {
        const SDL_FPoint& p = vertices[i].position;
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
    }
    return x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(outputWidth) && y1 >= static_cast<float>(outputHeight);
}

bool SDLRenderer::applyBlend(SDL_Texture* texture, BlendMode blend) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    switch (blend) {
        case BlendMode::NORMAL: mode = SDL_BLENDMODE_BLEND; break;
        case BlendMode::ADDITIVE: mode = SDL_BLENDMODE_ADD; break;
        case BlendMode::MULTIPLY: mode = SDL_BLENDMODE_MUL; break;
        case BlendMode::SCREEN:
            mode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                              SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
            break;
    }
    int rc = texture ? SDL_SetTextureBlendMode(texture, mode) : SDL_SetRenderDrawBlendMode(renderer, mode);
    if (rc != 0 && blend == BlendMode::SCREEN) {
        // The software renderer has no custom blend modes; additive is the nearest look.
        rc = texture ? SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD)
                     : SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
    }
    return rc == 0;
}

void SDLRenderer::flush() {
    if (clearPending) clearNow();
    if (indices.empty()) return;
    if (batchOpaque && batchTexture) SDL_SetTextureBlendMode(batchTexture, SDL_BLENDMODE_NONE);
    else applyBlend(batchTexture, batchBlend);
    if (SDL_RenderGeometry(renderer, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size())) != 0) {
        static bool logged = false;
        if (!logged) KB_LOGW("Renderer", "SDL_RenderGeometry failed: %s", SDL_GetError());
        logged = true;
    }
    ++drawCalls;
    vertices.clear();
    indices.clear();
}

bool SDLRenderer::copyQuad(SDL_Texture* texture, int texWidth, int texHeight, const Vertex* v, BlendMode blend,
                           bool opaqueTexture) {
    // Screen positions of bottom-left, bottom-right, top-right, top-left (pixels, y down).
    auto screen = [this](const Vertex& q) { return Vec2(q.position.x * scaleX, outputHeight - q.position.y * scaleY); };
    Vec2 bl = screen(v[0]), br = screen(v[1]), tr = screen(v[2]), tl = screen(v[3]);
    const Color4B& c = v[0].color;
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == c)) return false;
    Vec2 e1 = br - bl, e2 = tl - bl;
    float w = e1.length(), h = e2.length();
    if (w < 1e-3f || h < 1e-3f) return true;                  // nothing to draw
    if (std::fabs(e1.dot(e2)) > 1e-3f * w * h) return false;  // sheared: not a rectangle
    if ((tr - (br + e2)).length() > 1e-2f) return false;
    // The texture must run along the edges: u along bottom-left → bottom-right, v along top → bottom.
    const float eps = 1e-6f;
    if (std::fabs(v[1].uv.y - v[0].uv.y) > eps || std::fabs(v[3].uv.x - v[0].uv.x) > eps) return false;
    if (std::fabs(v[2].uv.x - v[1].uv.x) > eps || std::fabs(v[2].uv.y - v[3].uv.y) > eps) return false;
    float u0 = v[0].uv.x, u1 = v[1].uv.x, vTop = v[3].uv.y, vBottom = v[0].uv.y;
    int flip = SDL_FLIP_NONE;
    if (u1 < u0) std::swap(u0, u1), flip ^= SDL_FLIP_HORIZONTAL;
    if (vBottom < vTop) std::swap(vTop, vBottom), flip ^= SDL_FLIP_VERTICAL;
    // On screen (y down) an unmirrored quad turns from its bottom edge to its left edge the negative way.
    if (e1.cross(e2) > 0) flip ^= SDL_FLIP_VERTICAL;
    SDL_Rect src{static_cast<int>(std::lround(u0 * texWidth)), static_cast<int>(std::lround(vTop * texHeight)),
                 static_cast<int>(std::lround((u1 - u0) * texWidth)),
                 static_cast<int>(std::lround((vBottom - vTop) * texHeight))};
    if (src.w <= 0 || src.h <= 0) return false;
    Vec2 centre = (bl + tr) * 0.5f;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    double angle = radiansToDegrees(std::atan2(e1.y, e1.x));
    if (std::fabs(e1.y) <= 1e-3f * w && std::fabs(e2.x) <= 1e-3f * h) {
        // Upright or half turned: the blit cuts its position and size to whole pixels apart, so
        // tiles side by side at a fraction of a pixel could leave a line between them. Each edge
        // goes to the nearest pixel boundary instead, the same for the tile on either side of it.
        const float left = std::round(std::min(bl.x, tr.x)), right = std::round(std::max(bl.x, tr.x));
        const float top = std::round(std::min(bl.y, tr.y)), bottom = std::round(std::max(bl.y, tr.y));
        if (right <= left || bottom <= top) return true;  // narrower than a pixel centre: nothing lit
        dst = SDL_FRect{left, top, right - left, bottom - top};
        angle = e1.x > 0 ? 0.0 : 180.0;
    }
    if (clearPending) {
        // The frame's first quad: solid and upright over all of it, the clear would be painted over.
        const bool covers = opaqueTexture && c.a == 255 && blend == BlendMode::NORMAL && e1.y == 0 && e1.x > 0 &&
                            dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= static_cast<float>(outputWidth) &&
                            dst.y + dst.h >= static_cast<float>(outputHeight);
        if (covers) clearPending = false;
        else clearNow();
    }
    applyBlend(texture, blend);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(renderer, texture, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    ++drawCalls;
    return true;
}

void SDLRenderer::drawTriangles(Texture2D* texture, const Vertex* vertexData, size_t vertexCount,
                                const uint16_t* indexData, size_t indexCount, BlendMode blend) {
    if (!vertexData || !indexData || vertexCount == 0 || indexCount == 0) return;
    SDL_Texture* sdlTexture = texture ? texture->getSDLTexture(renderer) : nullptr;
    if (texture && !sdlTexture) return;
    const bool opaqueTexture = texture && texture->isOpaque();
    // Large pictures with see-through parts (the parallax strips, panels) cost a GPU without
    // spare fill rate most: their clear parts are skipped and their solid parts not blended.
    if (cutOverdraw && sdlTexture && !opaqueTexture && !texture->isRenderTarget() &&
        (blend == BlendMode::NORMAL || blend == BlendMode::ADDITIVE) && vertexCount % 4 == 0 &&
        indexCount == vertexCount / 4 * 6) {
        size_t pending = 0;  // the first quad not yet handed on
        for (size_t q = 0; q < vertexCount / 4; ++q) {
            const uint16_t* i = indexData + q * 6;
            const uint16_t b = static_cast<uint16_t>(q * 4);
            if (!(i[0] == b && i[1] == b + 1 && i[2] == b + 2 && i[3] == b && i[4] == b + 2 && i[5] == b + 3)) {
                addTriangles(sdlTexture, vertexData, vertexCount, indexData, indexCount, blend);
                return;
            }
        }
        for (size_t q = 0; q < vertexCount / 4; ++q) {
            const Vertex* quad = vertexData + q * 4;
            if (!isLargeQuad(texture, quad)) continue;
            if (q > pending) addQuads(sdlTexture, vertexData + pending * 4, q - pending, blend);
            if (!splitQuad(texture, sdlTexture, quad, blend)) addQuads(sdlTexture, quad, 1, blend);
            pending = q + 1;
        }
        if (pending < vertexCount / 4) addQuads(sdlTexture, vertexData + pending * 4, vertexCount / 4 - pending, blend);
        return;
    }
    // The software renderer blits a turned rectangle far faster than it fills two textured
    // triangles; quads drawn the standard way (0 1 2, 0 2 3 per four vertices) that are
    // rectangles with one colour go that way, in order with the batch.
    if (software && sdlTexture && vertexCount % 4 == 0 && indexCount == vertexCount / 4 * 6) {
        bool standard = true;
        for (size_t q = 0; q < vertexCount / 4 && standard; ++q) {
            const uint16_t* i = indexData + q * 6;
            uint16_t b = static_cast<uint16_t>(q * 4);
            standard = i[0] == b && i[1] == b + 1 && i[2] == b + 2 && i[3] == b && i[4] == b + 2 && i[5] == b + 3;
        }
        if (standard) {
            static const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
            for (size_t q = 0; q < vertexCount / 4; ++q) {
                flush();
                const Vertex* quad = vertexData + q * 4;
                if (!copyQuad(sdlTexture, texture->getPixelsWide(), texture->getPixelsHigh(), quad, blend,
                              opaqueTexture))
                    addTriangles(sdlTexture, quad, 4, quadIndices, 6, blend);
            }
            return;
        }
    }
    addTriangles(sdlTexture, vertexData, vertexCount, indexData, indexCount, blend,
                 opaqueTexture && blend == BlendMode::NORMAL);
}

void SDLRenderer::addQuads(SDL_Texture* sdlTexture, const Vertex* quads, size_t quadCount, BlendMode blend,
                           bool opaqueTexture) {
    standardQuadIndices(quadCount);
    addTriangles(sdlTexture, quads, quadCount * 4, pieceIndices.data(), quadCount * 6, blend, opaqueTexture);
}

void SDLRenderer::standardQuadIndices(size_t quadCount) {
    for (size_t q = pieceIndices.size() / 6; q < quadCount; ++q) {
        const uint16_t b = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) pieceIndices.push_back(static_cast<uint16_t>(b + i));
    }
}

namespace {
constexpr float kLargeQuadTexels = 128 * 128;  // smaller quads are drawn whole
}  // namespace

bool SDLRenderer::isLargeQuad(const Texture2D* texture, const Vertex* v) {
    const float du = std::fabs(v[2].uv.x - v[0].uv.x) * static_cast<float>(texture->getPixelsWide());
    const float dv = std::fabs(v[2].uv.y - v[0].uv.y) * static_cast<float>(texture->getPixelsHigh());
    return du * dv >= kLargeQuadTexels;
}

bool SDLRenderer::splitQuad(Texture2D* texture, SDL_Texture* sdlTexture, const Vertex* v, BlendMode blend) {
    // Corners 0 1 2 3 run around the quad; s goes from corner 0 to 1, t from corner 0 to 3.
    for (int i = 1; i < 4; ++i)
        if (!(v[i].color == v[0].color)) return false;
    const Vec2 skew = v[0].position + v[2].position - v[1].position - v[3].position;
    if (std::fabs(skew.x) > 1e-3f || std::fabs(skew.y) > 1e-3f) return false;
    // The texture runs along the edges: u along s and v along t, or (a turned atlas frame) the other way.
    bool uAlongS;
    if (v[0].uv.y == v[1].uv.y && v[1].uv.x == v[2].uv.x && v[2].uv.y == v[3].uv.y && v[3].uv.x == v[0].uv.x)
        uAlongS = true;
    else if (v[0].uv.x == v[1].uv.x && v[1].uv.y == v[2].uv.y && v[2].uv.x == v[3].uv.x && v[3].uv.y == v[0].uv.y)
        uAlongS = false;
    else return false;
    const float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    // The texture coordinate at s = 0 and s = 1, t = 0 and t = 1.
    const float uS0 = v[0].uv.x, uS1 = uAlongS ? v[1].uv.x : v[3].uv.x;
    const float vT0 = v[0].uv.y, vT1 = uAlongS ? v[3].uv.y : v[1].uv.y;
    if (uS0 == uS1 || vT0 == vT1) return false;
    const float uMin = std::min(uS0, uS1), uMax = std::max(uS0, uS1);
    const float vMin = std::min(vT0, vT1), vMax = std::max(vT0, vT1);
    // Blocks the texture rectangle touches (a hair inside, so a rectangle ending on a block's
    // edge does not reach into the next).
    constexpr int B = Texture2D::kCoverageBlock;
    const int bx0 = static_cast<int>(std::floor((uMin * tw + 0.01f) / B));
    const int bx1 = static_cast<int>(std::ceil((uMax * tw - 0.01f) / B));
    const int by0 = static_cast<int>(std::floor((vMin * th + 0.01f) / B));
    const int by1 = static_cast<int>(std::ceil((vMax * th - 0.01f) / B));
    if (bx1 <= bx0 || by1 <= by0) return false;
    // A block's edge in texture coordinates, the rectangle's own at its ends.
    auto uEdge = [&](int bx) { return bx <= bx0 ? uMin : bx >= bx1 ? uMax : static_cast<float>(bx * B) / tw; };
    auto vEdge = [&](int by) { return by <= by0 ? vMin : by >= by1 ? vMax : static_cast<float>(by * B) / th; };
    auto lerp = [](const Vec2& a, const Vec2& b, float f) { return f <= 0 ? a : f >= 1 ? b : a + (b - a) * f; };
    // The point of the quad showing texture coordinate (u, v).
    auto at = [&](float u, float vv) {
        float fu = (u - uS0) / (uS1 - uS0), fv = (vv - vT0) / (vT1 - vT0);
        const float s = uAlongS ? fu : fv, t = uAlongS ? fv : fu;
        return lerp(lerp(v[0].position, v[3].position, t), lerp(v[1].position, v[2].position, t), s);
    };
    blendedPieces.clear();
    opaquePieces.clear();
    bool split = false;
    for (int by = by0; by < by1; ++by)
        for (int bx = bx0; bx < bx1;) {
            const Texture2D::Coverage kind = texture->getBlockCoverage(bx, by);
            int end = bx + 1;
            while (end < bx1 && texture->getBlockCoverage(end, by) == kind) ++end;
            if (kind != Texture2D::Coverage::MIXED) split = true;
            const bool skip = kind == Texture2D::Coverage::TRANSPARENT;  // adds nothing, blended or added
            if (!skip) {
                std::vector<Vertex>& out =
                    kind == Texture2D::Coverage::OPAQUE && blend == BlendMode::NORMAL ? opaquePieces : blendedPieces;
                const float u0 = uEdge(bx), u1 = uEdge(end), va = vEdge(by), vb = vEdge(by + 1);
                // Corners in the quad's own order, so each piece keeps its turn and mirroring.
                const float su0 = uS0 < uS1 ? u0 : u1, su1 = uS0 < uS1 ? u1 : u0;
                const float tv0 = vT0 < vT1 ? va : vb, tv1 = vT0 < vT1 ? vb : va;
                const Vec2 uv0(su0, tv0), uv1 = uAlongS ? Vec2(su1, tv0) : Vec2(su0, tv1), uv2(su1, tv1),
                                          uv3 = uAlongS ? Vec2(su0, tv1) : Vec2(su1, tv0);
                for (const Vec2& uv : {uv0, uv1, uv2, uv3}) out.push_back({at(uv.x, uv.y), uv, v[0].color});
            }
            bx = end;
        }
    if (!split) return false;
    // The pieces do not overlap: the blended ones, then the solid ones, in place of the quad.
    if (!blendedPieces.empty()) addQuads(sdlTexture, blendedPieces.data(), blendedPieces.size() / 4, blend);
    if (!opaquePieces.empty()) addQuads(sdlTexture, opaquePieces.data(), opaquePieces.size() / 4, blend, true);
    return true;
}

void SDLRenderer::addTriangles(SDL_Texture* sdlTexture, const Vertex* vertexData, size_t vertexCount,
                               const uint16_t* indexData, size_t indexCount, BlendMode blend, bool opaqueTexture) {
    // An opaque texture drawn at full alpha covers what is under it: no blending (less work for
    // a software rasterizer, the same picture).
    bool opaque = opaqueTexture;
    for (size_t i = 0; i < vertexCount && opaque; ++i) opaque = vertexData[i].color.a == 255;
    if (!indices.empty() && (sdlTexture != batchTexture || blend != batchBlend || opaque != batchOpaque)) flush();
    batchTexture = sdlTexture;
    batchBlend = blend;
    batchOpaque = opaque;
    int base = static_cast<int>(vertices.size());
    vertices.reserve(vertices.size() + vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertexData[i];
        SDL_Vertex out;
        out.position.x = v.position.x * scaleX;
        out.position.y = outputHeight - v.position.y * scaleY;
        out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        out.tex_coord.x = v.uv.x;
        out.tex_coord.y = v.uv.y;
        vertices.push_back(out);
    }
    if (software && vertexCount % 4 == 0) breakTransposedQuads(base);
    if (clearPending) {
        // The frame's first quad: solid over all of it, the clear would be painted over at once.
        const bool standardQuad = indexCount == 6 && indexData[0] == 0 && indexData[1] == 1 && indexData[2] == 2 &&
                                  indexData[3] == 0 && indexData[4] == 2 && indexData[5] == 3;
        if (opaque && standardQuad && coversTheFrame(static_cast<size_t>(base))) {
            clearPending = false;
        } else {
            // Nothing is queued yet (a pending clear means nothing was drawn): clear, then queue.
            clearNow();
        }
    }
    for (size_t i = 0; i < indexCount; ++i) {
        if (indexData[i] >= vertexCount) continue;  // a bad index would read past the caller's array
        indices.push_back(base + indexData[i]);
    }
    // Keep the index count a multiple of three even if bad indices were dropped.
    indices.resize(indices.size() - (indices.size() % 3));
}

void SDLRenderer::breakTransposedQuads(size_t first) {
    // SDL's software renderer draws two triangles that make an axis-aligned rectangle as one
    // blit, and gets the picture wrong (mirrored instead of turned) when the texture runs across
    // the rectangle sideways, as it does for a sprite turned by 90°. A hundredth of a pixel off
    // axis sends such a quad down the triangle path; upright and mirrored quads keep the blit.
    constexpr float eps = 1e-4f;
    for (size_t q = first; q + 3 < vertices.size(); q += 4) {
        const SDL_Vertex& a = vertices[q];
        const SDL_Vertex& b = vertices[q + 1];
        float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
        float du = b.tex_coord.x - a.tex_coord.x, dv = b.tex_coord.y - a.tex_coord.y;
        bool axisAligned = std::fabs(dx) < eps || std::fabs(dy) < eps;
        bool sideways = (std::fabs(dx) > eps && std::fabs(du) < eps) || (std::fabs(dy) > eps && std::fabs(dv) < eps);
        if (axisAligned && sideways) vertices[q].position.x += 0.01f;
    }
}

void SDLRenderer::drawSolidRect(const DrawContext& context, const Rect& rect, const Color4B& color) {
    Color4B c(color.r, color.g, color.b, static_cast<uint8_t>(color.a * context.opacity / 255));
    if (c.a == 0) return;
    const AffineTransform& t = context.transform;
    Vertex v[4] = {{t.apply({rect.getMinX(), rect.getMinY()}), {0, 1}, c},
                   {t.apply({rect.getMaxX(), rect.getMinY()}), {1, 1}, c},
                   {t.apply({rect.getMaxX(), rect.getMaxY()}), {1, 0}, c},
                   {t.apply({rect.getMinX(), rect.getMaxY()}), {0, 0}, c}};
    static const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(nullptr, v, 4, quadIndices, 6, BlendMode::NORMAL);
}

Texture2D* SDLRenderer::createRenderTarget() {
    flush();
    return Texture2D::createRenderTarget(renderer, outputWidth, outputHeight);
}

bool SDLRenderer::setRenderTarget(Texture2D* destination, const Color4B& clear) {
    SDL_Texture* texture = destination ? destination->getSDLTexture(renderer) : nullptr;
    if (destination && (!destination->isRenderTarget() || !texture)) return false;
    flush();
    if (!texture) {
        drawIntoFrame();
        target = nullptr;
        return true;
    }
    if (SDL_SetRenderTarget(renderer, texture) != 0) {
        static bool logged = false;
        if (!logged) KB_LOGW("Renderer", "cannot draw into a render target: %s", SDL_GetError());
        logged = true;
        drawIntoFrame();
        target = nullptr;
        return false;
    }
    target = destination;
    if (destination) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer);
    }
    return true;
}

void SDLRenderer::endFrame() {
    if (target) setRenderTarget(nullptr, Color4B());
    flush();
    if (SDL_Texture* frame = renderScale < 1 ? scaledFrameTexture : nullptr) {
        // One smooth stretch over the window; what was drawn covers it, no blending.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, frame, nullptr, nullptr);
        ++drawCalls;
    }
    SDL_RenderPresent(renderer);
}

Image SDLRenderer::readPixels() {
    if (target) setRenderTarget(nullptr, Color4B());
    flush();
    drawIntoFrame();  // after the frame was shown: the scaled picture it was stretched from
    Image image;
    image.width = outputWidth;
    image.height = outputHeight;
    image.rgba.resize(static_cast<size_t>(outputWidth) * outputHeight * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), outputWidth * 4) != 0) {
        KB_LOGW("Renderer", "cannot read the frame back: %s", SDL_GetError());
        return Image{};
    }
    return image;
}

bool SDLRenderer::saveScreenshot(const std::string& path) { return readPixels().savePNG(path); }

}  // namespace kb
