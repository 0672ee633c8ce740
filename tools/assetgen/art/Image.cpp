/*
 * Copies, cuts and pads rectangles of premultiplied pixels, and converts the result to a PNG. The
 * rectangle operations test coordinates pixel by pixel, so areas hanging over an edge are ignored
 * rather than wrapped into the next row. Encoding works on a separate buffer and leaves the image
 * premultiplied; saving to disk builds on that encoder.
 */
#include "Image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "PngEncoder.h"

namespace artgen {

// Overwrites rather than blends: transparent source pixels replace what was there.
void Image::blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width) continue;
            at(dx, dy) = src.at(sx, sy);
        }
    }
}

// The result is w by h even when the rectangle sticks out; the uncovered part stays transparent.
Image Image::crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < width && sy < height) out.at(i, j) = at(sx, sy);
        }
    return out;
}

void Image::extrude(int x, int y, int w, int h, int margin) {
    if (w <= 0 || h <= 0) return;
    for (int j = y - margin; j < y + h + margin; ++j) {
        if (j < 0 || j >= height) continue;
        // Clamping to the nearest row and column also fills the corners. With x = 10 and w = 4,
        // column 8 copies column 10 and column 15 copies column 13.
        int sj = std::clamp(j, y, y + h - 1);
        for (int i = x - margin; i < x + w + margin; ++i) {
            if (i < 0 || i >= width) continue;
            // The interior is the source of the copies and must stay untouched.
            if (i >= x && i < x + w && j >= y && j < y + h) continue;
            int si = std::clamp(i, x, x + w - 1);
            at(i, j) = at(si, sj);
        }
    }
}

std::vector<uint8_t> encodePng(const Image& image) {
    const int w = image.width, h = image.height;
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> rgba(stride * h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a == 0) {
            // Fully transparent pixels have no recoverable colour, and dividing by their alpha
            // would be a division by zero.
            r = g = b = 0;
        } else if (a < 255) {
            // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives 16384 / 128 = 128. The cap
            // holds the result within a byte if a channel exceeds its alpha.
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        rgba[i * 4 + 0] = uint8_t(r);
        rgba[i * 4 + 1] = uint8_t(g);
        rgba[i * 4 + 2] = uint8_t(b);
        rgba[i * 4 + 3] = uint8_t(a);
    }
    return kbpng::encodeRgba(w, h, rgba);
}

bool writePng(const Image& image, const std::string& path) {
    std::vector<uint8_t> bytes = encodePng(image);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so the file is closed even after a short write, and its result catches
    // errors from the final flush.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "artgen: short write on %s\n", path.c_str());
    return ok;
}

}  // namespace artgen
