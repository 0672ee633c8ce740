/*
 * Copies, cuts and pads pixel rectangles, and writes images as PNG using zlib for compression and
 * checksums. The raster operations work directly on premultiplied pixels. writePng calls
 * encodePng, which converts to straight alpha, filters each row, compresses the result and wraps
 * it in chunks.
 */
#include "Image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace artgen {

// Overwrites instead of blending, so transparent source pixels also replace what was there.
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

// The result is always w x h; parts that fall outside this image stay transparent.
Image Image::crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < width && sy < height) out.at(i, j) = at(sx, sy);
        }
    return out;
}

// Only pixels outside the rectangle are written and only pixels inside it are read, so working in
// place is fine. With x = 4, w = 3 and margin 2, columns 2 and 3 copy column 4, and columns 7 and
// 8 copy column 6. The rectangle itself must lie within the image.
void Image::extrude(int x, int y, int w, int h, int margin) {
    // An empty rectangle has no edge to repeat and would give clamp a reversed range.
    if (w <= 0 || h <= 0) return;
    for (int j = y - margin; j < y + h + margin; ++j) {
        if (j < 0 || j >= height) continue;
        int sj = std::clamp(j, y, y + h - 1);
        for (int i = x - margin; i < x + w + margin; ++i) {
            if (i < 0 || i >= width) continue;
            if (i >= x && i < x + w && j >= y && j < y + h) continue;
            int si = std::clamp(i, x, x + w - 1);
            at(i, j) = at(si, sj);
        }
    }
}

namespace {

// PNG stores its integers with the highest byte first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, while the checksum covers the type and the data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    put32(out, uint32_t(crc));
}

// Ties go to a, then b, then c. Decoders use the same order, so it must not change.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    if (pb <= pc) return uint8_t(b);
    return uint8_t(c);
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
    const int w = image.width, h = image.height;
    const size_t stride = size_t(w) * 4;
    std::vector<uint8_t> rgba(stride * h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        // Full transparency is handled apart to avoid dividing by zero.
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 becomes 128.
            r = std::min(255u, (r * 255 + a / 2) / a);
            g = std::min(255u, (g * 255 + a / 2) / a);
            b = std::min(255u, (b * 255 + a / 2) / a);
        }
        rgba[i * 4 + 0] = uint8_t(r);
        rgba[i * 4 + 1] = uint8_t(g);
        rgba[i * 4 + 2] = uint8_t(b);
        rgba[i * 4 + 3] = uint8_t(a);
    }
    // Per row, the filter with the smallest sum of absolute residuals (the usual heuristic).
    std::vector<uint8_t> filtered((stride + 1) * h);
    std::vector<uint8_t> candidate(stride);
    // Stands in for the row above the first one, which PNG defines as zeros.
    std::vector<uint8_t> zero(stride, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba.data() + stride * y;
        const uint8_t* up = y > 0 ? rgba.data() + stride * (y - 1) : zero.data();
        uint8_t* dst = filtered.data() + (stride + 1) * y;
        long best = -1;
        for (int f = 0; f < 5; ++f) {
            long sum = 0;
            for (size_t i = 0; i < stride; ++i) {
                int a = i >= 4 ? row[i - 4] : 0;
                int b = up[i];
                int c = i >= 4 ? up[i - 4] : 0;
                int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
                uint8_t v = uint8_t(row[i] - pred);
                candidate[i] = v;
                // Residuals wrap modulo 256, so 250 counts as a distance of 6.
                sum += v < 128 ? v : 256 - v;
            }
            // The strict comparison gives ties to the lower filter number, which keeps the output
            // repeatable.
            if (best < 0 || sum < best) {
                best = sum;
                dst[0] = uint8_t(f);
                std::copy(candidate.begin(), candidate.end(), dst + 1);
            }
        }
    }
    uLongf bound = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> z(bound);
    // bound holds the capacity going in and the compressed size coming out.
    compress2(z.data(), &bound, filtered.data(), uLong(filtered.size()), 9);
    z.resize(bound);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // 8 bits per channel, colour type 6 (RGBA), standard compression and filtering, no
    // interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const Image& image, const std::string& path) {
    std::vector<uint8_t> bytes = encodePng(image);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; it can also report
    // buffered data that failed to reach the disk.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "artgen: short write on %s\n", path.c_str());
    return ok;
}

}  // namespace artgen
