#pragma once
// An RGBA raster in cairo's premultiplied ARGB32 layout, so renders, slices and blits need no
// conversion; the PNG writer turns it into straight alpha.

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  ///< premultiplied ARGB, row-major, no padding

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0u) {}

    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }

    /// Copies src with its top-left at (x, y); pixels outside this image are dropped.
    void blit(const Image& src, int x, int y);
    /// The sub-rectangle (x, y, w, h), clipped.
    Image crop(int x, int y, int w, int h) const;
    /// Repeats the outermost pixels of the rectangle (x, y, w, h) `margin` pixels outwards, so
    /// linear filtering at a frame's edge does not pull in its neighbour.
    void extrude(int x, int y, int w, int h, int margin);
};

/// Writes an 8-bit RGBA PNG (straight alpha) with the shared encoder, kbpng::encodeRgba
/// (byte-identical output for identical pixels). Returns false and logs on failure.
bool writePng(const Image& image, const std::string& path);
/// The same PNG as bytes.
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace artgen
