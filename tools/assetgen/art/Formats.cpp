/*
 * Builds the texture-side descriptions as strings in memory; nothing here opens a file. Placed
 * rectangles arrive in points, and the sheet, atlas and font writers multiply positions, sizes and
 * the page size by scale as they print, so one packed layout can describe pages of different
 * densities. Frame order in the output is the order of the vector passed in. The particle writer
 * takes no layout: it passes the PNG bytes through gzip and then base64 to embed them in its
 * property list. Names are inserted verbatim, so they must already be valid in the target format.
 */
#include "Formats.h"

#include <zlib.h>

#include "Output.h"

namespace artgen {

namespace {

// Packs three bytes into a 24-bit value and emits it as four 6-bit table lookups. A single byte
// 0x4D splits into 19 and 16, giving "TQ==". Empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t v = uint32_t(data[i]) << 16;
        // Bytes missing from the last group stay zero in v, so the last real character is padded
        // with zero bits.
        if (i + 1 < data.size()) v |= uint32_t(data[i + 1]) << 8;
        if (i + 2 < data.size()) v |= data[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        // One leftover byte ends in two '=' signs and two leftover bytes end in one, which keeps
        // the output length a multiple of four.
        out += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? table[v & 63] : '=';
    }
    return out;
}

// gzip with a zero timestamp, so the embedded particle texture is reproducible.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& data) {
    // The zeroed stream leaves the allocator pointers null, which makes zlib use its own.
    z_stream zs{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of the
    // zlib ones. No custom header is set, so the timestamp field stays zero.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after initialisation because it depends on the chosen settings and
    // wrapper. A buffer this large lets the one Z_FINISH call below take all the input without a
    // refill loop.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 32);
    // The cast is there for zlib's non-const input pointer; deflate only reads through it.
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // The buffer was sized for the worst case, so cut it down to the bytes produced.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

// Writes frames as whole, unrotated images. At scale 2, a frame at (10,4) of size 20x16 becomes
// {{20,8},{40,32}} with a source size of {40,32}.
std::string plistText(const std::vector<Placed>& frames, int scale, const std::string& texture, int pageW, int pageH) {
    std::string o =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const Placed& f : frames) {
        // Scaled once and used for the frame, the source rectangle and the source size, which must
        // agree because nothing is trimmed.
        int w = f.w * scale, h = f.h * scale;
        o += "        <key>" + f.name + "</key>\n        <dict>\n";
        o += "            <key>frame</key>\n            <string>" + rectText(f.x * scale, f.y * scale, w, h) +
             "</string>\n";
        // A zero offset goes with the full source rectangle below: with no transparent border
        // removed, the sprite needs no recentring.
        o += "            <key>offset</key>\n            <string>{0,0}</string>\n";
        o += "            <key>rotated</key>\n            <false/>\n";
        o += "            <key>sourceColorRect</key>\n            <string>" + rectText(0, 0, w, h) + "</string>\n";
        o += "            <key>sourceSize</key>\n            <string>" + pairText(w, h) + "</string>\n";
        o += "        </dict>\n";
    }
    o += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    o += "        <key>format</key>\n        <integer>2</integer>\n";
    o += "        <key>realTextureFileName</key>\n        <string>" + texture + "</string>\n";
    // The page size is scaled like the frames, so it has to match the pixel size of the texture
    // written at this scale.
    o += "        <key>size</key>\n        <string>" + pairText(pageW * scale, pageH * scale) + "</string>\n";
    o += "        <key>textureFileName</key>\n        <string>" + texture + "</string>\n";
    o += "    </dict>\n</dict>\n</plist>\n";
    return o;
}

// The layout is line based: the blank line starts a page, region names stand unindented and their
// fields are indented by two spaces. Changing that whitespace changes how a reader groups the
// lines.
std::string atlasText(const std::string& page, int pageW, int pageH, const std::vector<Placed>& regions, int scale) {
    std::string o = "\n" + page + "\n";
    o += "size: " + std::to_string(pageW * scale) + "," + std::to_string(pageH * scale) + "\n";
    o += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Placed& r : regions) {
        std::string w = std::to_string(r.w * scale), h = std::to_string(r.h * scale);
        o += r.name + "\n  rotate: false\n";
        o += "  xy: " + std::to_string(r.x * scale) + ", " + std::to_string(r.y * scale) + "\n";
        // orig equals size and the offset is zero because regions are not stripped of whitespace;
        // index -1 marks a region that is not part of a numbered sequence.
        o += "  size: " + w + ", " + h + "\n  orig: " + w + ", " + h + "\n  offset: 0, 0\n  index: -1\n";
    }
    return o;
}

// The settings are fixed; only the texture name and its embedded bytes vary between calls.
std::string particleText(const std::string& texture, const std::vector<uint8_t>& png) {
    // Values are kept as text so they are printed exactly as typed, with no float formatting to
    // vary. Start colour channels of 0.5 with a variance of 0.5 span the whole range from 0 to 1.
    std::vector<std::pair<std::string, std::string>> reals = {
        {"angle", "90"},
        {"angleVariance", "55"},
        {"blendFuncDestination", "771"},
        {"blendFuncSource", "770"},
        {"duration", "1.2"},
        {"emitterType", "0"},
        {"finishColorAlpha", "0"},
        {"finishColorBlue", "1"},
        {"finishColorGreen", "1"},
        {"finishColorRed", "1"},
        {"finishColorVarianceAlpha", "0"},
        {"finishColorVarianceBlue", "0.5"},
        {"finishColorVarianceGreen", "0.5"},
        {"finishColorVarianceRed", "0.5"},
        {"finishParticleSize", "9"},
        {"finishParticleSizeVariance", "3"},
        {"gravityx", "0"},
        {"gravityy", "-320"},
        {"maxParticles", "140"},
        {"maxRadius", "0"},
        {"maxRadiusVariance", "0"},
        {"minRadius", "0"},
        {"minRadiusVariance", "0"},
        {"particleLifespan", "2.4"},
        {"particleLifespanVariance", "0.8"},
        {"radialAccelVariance", "0"},
        {"radialAcceleration", "0"},
        {"rotatePerSecond", "0"},
        {"rotatePerSecondVariance", "0"},
        {"rotationEnd", "540"},
        {"rotationEndVariance", "360"},
        {"rotationStart", "0"},
        {"rotationStartVariance", "180"},
        {"sourcePositionVariancex", "150"},
        {"sourcePositionVariancey", "12"},
        {"sourcePositionx", "0"},
        {"sourcePositiony", "0"},
        {"speed", "300"},
        {"speedVariance", "110"},
        {"startColorAlpha", "1"},
        {"startColorBlue", "0.5"},
        {"startColorGreen", "0.5"},
        {"startColorRed", "0.5"},
        {"startColorVarianceAlpha", "0"},
        {"startColorVarianceBlue", "0.5"},
        {"startColorVarianceGreen", "0.5"},
        {"startColorVarianceRed", "0.5"},
        {"startParticleSize", "11"},
        {"startParticleSizeVariance", "4"},
        {"tangentialAccelVariance", "40"},
        {"tangentialAcceleration", "0"},
    };
    std::string o =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [k, v] : reals) {
        // The rfind call with position 0 is a prefix test, so both blendFunc keys match. A new
        // whole-number key has to be added here, or it is tagged as real.
        bool integer = k == "maxParticles" || k == "emitterType" || k.rfind("blendFunc", 0) == 0;
        o += "    <key>" + k + "</key>\n    <" + (integer ? "integer" : "real") + ">" + v + "</" +
             (integer ? "integer" : "real") + ">\n";
    }
    o += "    <key>textureFileName</key>\n    <string>" + texture + "</string>\n";
    // Compression comes first and base64 second, since the result has to be plain text inside the
    // XML; a reader undoes them in reverse.
    o += "    <key>textureImageData</key>\n    <string>" + base64(gzip(png)) + "</string>\n";
    o += "</dict>\n</plist>\n";
    return o;
}

// The position in glyphs decides the character, so the cells must be passed in digit order
// starting at 0.
std::string digitFontText(const std::string& page, int pageW, int pageH, const std::vector<Placed>& glyphs, int scale) {
    // The first glyph's height stands for the whole font, so the cells should be equally tall.
    // With no glyphs the height is 0 and the text still has a valid header with a count of 0.
    int lineH = glyphs.empty() ? 0 : glyphs[0].h * scale;
    std::string f = "info face=\"Kobrisk Digits\" size=" + std::to_string(lineH) +
                    " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2\n";
    // The multiplication comes before the division to keep precision in integers: a line height of
    // 40 gives 520 / 16 = 32, while 13 / 16 alone would be 0.
    f += "common lineHeight=" + std::to_string(lineH) + " base=" + std::to_string(lineH * 13 / 16) +
         " scaleW=" + std::to_string(pageW * scale) + " scaleH=" + std::to_string(pageH * scale) +
         " pages=1 packed=0\n";
    f += "page id=0 file=\"" + page + "\"\n";
    f += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (size_t d = 0; d < glyphs.size(); ++d) {
        const Placed& r = glyphs[d];
        // Outlined glyphs overlap a little so "45" reads as one number.
        int advance = (r.w - 3) * scale;
        // Ids are character codes, so digit 7 is written as 55. The overlap is taken off before
        // scaling: a 20-point cell at scale 2 is 40 pixels wide but advances 34.
        f += "char id=" + std::to_string('0' + int(d)) + " x=" + std::to_string(r.x * scale) +
             " y=" + std::to_string(r.y * scale) + " width=" + std::to_string(r.w * scale) +
             " height=" + std::to_string(r.h * scale) + " xoffset=0 yoffset=0 xadvance=" + std::to_string(advance) +
             " page=0 chnl=15\n";
    }
    return f;
}

}  // namespace artgen
