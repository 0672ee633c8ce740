#pragma once
// The text formats the art is described in: property-list sprite sheets, text atlases, the
// bitmap-font description and the particle description.

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

/// A frame or region placed on a page, in points.
struct Placed {
    std::string name;
    int x, y, w, h;
};

/// A format-2 sprite sheet for a page packed in points, written at `scale` pixels per point.
std::string plistText(const std::vector<Placed>& frames, int scale, const std::string& texture, int pageW, int pageH);
/// A text atlas with one page, at `scale` pixels per point.
std::string atlasText(const std::string& page, int pageW, int pageH, const std::vector<Placed>& regions, int scale);
/// A BMFont text description of digit glyphs (`glyphs[d]` is the cell of digit d), at `scale`.
std::string digitFontText(const std::string& page, int pageW, int pageH, const std::vector<Placed>& glyphs, int scale);
/// The confetti emitter, with its texture named and embedded (gzip, base64).
std::string particleText(const std::string& texture, const std::vector<uint8_t>& png);

}  // namespace artgen
