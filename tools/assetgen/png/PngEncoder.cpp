/*
 * Builds a complete PNG in memory. Each row is filtered on its own, the filtered rows are
 * compressed together by zlib, and the result is wrapped as one IDAT chunk between the header and
 * end chunks. An input too short for the given size yields an empty vector.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

namespace kbpng {

namespace {

// PNG stores its integers with the highest byte first, whatever the machine's own order.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length has been written.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    put32(out, uint32_t(crc));
}

// Picks the neighbour closest to a + b - c. PNG fixes the tie order a, b, c, and a decoder must
// reach the same choice. For a = 10, b = 20, c = 15 the estimate is 15, so c is returned.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    if (pb <= pc) return uint8_t(b);
    return uint8_t(c);
}

}  // namespace

std::vector<uint8_t> encodeRgba(int width, int height, const std::vector<uint8_t>& rgba) {
    const int w = std::max(0, width), h = std::max(0, height);
    const size_t stride = size_t(w) * 4;
    if (rgba.size() < stride * size_t(h)) return {};
    // Each row gets one extra byte in front for its filter number.
    std::vector<uint8_t> filtered((stride + 1) * h);
    std::vector<uint8_t> candidate(stride);
    std::vector<uint8_t> zero(stride, 0);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba.data() + stride * y;
        // PNG treats the row above the first one as zeros.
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
                // Counts the byte as a signed difference, so 255 stands for -1 and adds 1.
                sum += v < 128 ? v : 256 - v;
            }
            // The strict comparison keeps the lower filter number on a tie.
            if (best < 0 || sum < best) {
                best = sum;
                dst[0] = uint8_t(f);
                std::copy(candidate.begin(), candidate.end(), dst + 1);
            }
        }
    }
    uLongf bound = compressBound(uLong(filtered.size()));
    std::vector<uint8_t> z(bound);
    compress2(z.data(), &bound, filtered.data(), uLong(filtered.size()), 9);
    // compress2 has replaced the upper bound with the size really used.
    z.resize(bound);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace kbpng
