/*
 * Turns the text of a layer's data element into exactly the number of 32-bit tile ids the layer
 * needs. decodeLayerData is the entry point: CSV text goes straight to parseCSV, while base64 text
 * becomes bytes, passes through a decompressor if one is named, and is then assembled into ids.
 * The decompressors and parseCSV measure their output against the size the caller states, not one
 * the data claims. A failure returns false with the reason in error, and out is then not to be
 * used.
 */
#include "tilemap/TMXLayerData.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <array>
#include <cstring>
#include <limits>

#include "core/Log.h"

namespace kb::tmx {

namespace {

// Maps each byte value to its 6-bit base64 value, or -1 for bytes outside the alphabet. It runs at
// compile time, so a lookup is a single array read.
constexpr std::array<int8_t, 256> makeBase64Table() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kBase64 = makeBase64Table();

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

/// Whether the eight bytes at p are "0,0,0,0,".
bool fourEmptyTiles(const char* p) {
    // Both sides are copied into integers, so the comparison works at any alignment and in either
    // byte order. The caller must make sure eight bytes can be read at p.
    static constexpr char kRun[8] = {'0', ',', '0', ',', '0', ',', '0', ','};
    uint64_t bytes, run;
    std::memcpy(&bytes, p, 8);
    std::memcpy(&run, kRun, 8);
    return bytes == run;
}

}  // namespace

// Collects 6 bits per symbol and emits a byte whenever 8 are held, so at most 6 bits stay over
// between symbols. For "QQ==" both symbols are 16: the buffer is 1040 with 12 bits, 1040 >> 4
// gives the byte 65, and the last 4 bits are dropped.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t buffer = 0;
    int bits = 0;
    int symbols = 0;  // alphabet characters, to check the padding
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // The cast keeps a char above 127 from becoming a negative index where char is signed.
        int8_t v = kBase64[static_cast<unsigned char>(c)];
        if (v < 0 || padding > 0) {
            error = v < 0 ? formatString("base64 data holds the character 0x%02x", static_cast<unsigned char>(c))
                          : "base64 data goes on after its padding";
            return false;
        }
        ++symbols;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    // A lone trailing symbol cannot carry a byte; padding may be present or not, but not more
    // than the final group needs.
    int rest = symbols % 4;
    // With 2 symbols left over, two '=' or none pass; with 3, one or none; after complete groups
    // any '=' is an error.
    if (rest == 1 || padding > 2 || (padding > 0 && (rest + padding) % 4 != 0)) {
        error = "base64 data has a bad length or padding";
        return false;
    }
    return true;
}

bool inflateExactly(const std::vector<uint8_t>& in, size_t expected, bool gzip, std::vector<uint8_t>& out,
                    std::string& error) {
    const char* kind = gzip ? "gzip" : "zlib";
    // zlib counts its input and output in uInt, so a larger size would be cut short by the casts
    // below.
    if (in.size() > std::numeric_limits<uInt>::max() || expected > std::numeric_limits<uInt>::max()) {
        error = formatString("%s data is too large", kind);
        return false;
    }
    out.assign(expected, 0);
    z_stream stream{};
    // 15 selects the largest window, which can read streams made with any smaller one; adding 16
    // makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        error = formatString("%s decoder could not start", kind);
        return false;
    }
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(expected);
    int rc = Z_OK;
    while (rc == Z_OK && stream.avail_out > 0) rc = inflate(&stream, Z_NO_FLUSH);
    // Taken before the probe below, which reuses avail_out for its own single byte.
    size_t produced = expected - stream.avail_out;
    bool extra = false;
    // inflate may fill the buffer and still return Z_OK, with the end of the stream and its
    // checksum unread. One more call with a single byte of room settles it: a byte written means
    // too much data, Z_STREAM_END means an exact fit.
    if (rc == Z_OK && stream.avail_out == 0) {
        // The buffer is full; the stream must end here and not hold any more bytes.
        uint8_t probe = 0;
        stream.next_out = &probe;
        stream.avail_out = 1;
        rc = inflate(&stream, Z_FINISH);
        extra = stream.avail_out == 0;
    }
    const char* message = stream.msg;
    inflateEnd(&stream);
    if (extra) {
        error = formatString("%s data holds more than the %zu bytes of the layer", kind, expected);
        return false;
    }
    if (rc != Z_STREAM_END) {
        // Z_BUF_ERROR means inflate could make no progress, which here happens when the input has
        // run out.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && stream.avail_in == 0))
            error = formatString("%s data is truncated", kind);
        else error = formatString("%s data is corrupt (%s)", kind, message ? message : "bad stream");
        return false;
    }
    // Surplus data has been reported above, so this catches a valid stream that ends too early.
    if (produced != expected) {
        error = formatString("%s data holds %zu bytes, the layer needs %zu", kind, produced, expected);
        return false;
    }
    return true;
}

bool zstdDecompressExactly(const std::vector<uint8_t>& in, size_t expected, std::vector<uint8_t>& out,
                           std::string& error) {
    // One extra byte of room tells "exactly right" from "more than the layer holds".
    out.assign(expected + 1, 0);
    size_t produced = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(produced)) {
        // For 400 expected bytes the buffer has 401: data of 401 bytes fits and is caught by the
        // size comparison below, while 402 or more ends here.
        if (ZSTD_getErrorCode(produced) == ZSTD_error_dstSize_tooSmall)
            error = formatString("zstd data holds more than the %zu bytes of the layer", expected);
        else error = formatString("zstd data is corrupt (%s)", ZSTD_getErrorName(produced));
        return false;
    }
    if (produced != expected) {
        error = formatString(produced > expected ? "zstd data holds more than the %zu bytes of the layer"
                                                 : "zstd data holds fewer than the %zu bytes of the layer",
                             expected);
        return false;
    }
    // Drops the extra byte, so the caller sees exactly the expected size.
    out.resize(expected);
    return true;
}

// Each turn of the main loop starts at an id or at whitespace before one, stores that id and steps
// over the comma after it. Ids are written through dst, which must never pass last.
bool parseCSV(std::string_view text, size_t count, std::vector<uint32_t>& out, std::string& error) {
    // Written straight into the sized vector: a level's layers are tens of thousands of ids.
    out.resize(count);
    uint32_t* const first = out.data();
    uint32_t* dst = first;
    uint32_t* const last = first + count;
    const char* const begin = text.data();
    const char* p = begin;
    const char* const end = begin + text.size();
    // Every failure goes through here, so a half-filled vector never leaves the function.
    auto fault = [&](std::string message) {
        error = std::move(message);
        out.clear();
        return false;
    };
    auto unexpected = [&] {
        return fault(formatString("CSV data has an unexpected character at offset %td", p - begin));
    };
    while (p != end && isSpace(*p)) ++p;
    while (p != end) {
        // Most of a level is empty tiles: a run of "0," is taken eight bytes, four ids, at a time.
        while (last - dst >= 4 && end - p >= 8 && fourEmptyTiles(p)) {
            // The loop condition has checked room for four ids and eight readable bytes. In
            // "0,0,0,0,0" the first eight characters are taken here and the last 0 by the general
            // path below.
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
            dst += 4;
            p += 8;
        }
        while (p != end && isSpace(*p)) ++p;  // the run may end a line
        if (p == end) break;
        // Unsigned arithmetic needs only one comparison: ',' lies below '0', so the difference
        // wraps to a huge number and fails the test just as a letter does.
        unsigned digit = static_cast<unsigned>(*p - '0');
        if (digit > 9) return unexpected();
        uint64_t value = 0;
        do {
            value = value * 10 + digit;
            // Checked after each digit, so value is at most 32 bits wide before the next
            // multiplication and the 64-bit sum cannot overflow, however long the number.
            if (value > 0xFFFFFFFFull) return fault("CSV data holds a tile id above 32 bits");
            ++p;
        } while (p != end && (digit = static_cast<unsigned>(*p - '0')) <= 9);
        // Tested before the write, so an id too many is reported and not stored past the end.
        if (dst == last) return fault(formatString("CSV data holds more than the %zu tiles of the layer", count));
        *dst++ = static_cast<uint32_t>(value);
        if (p + 1 < end && *p == ',' && static_cast<unsigned>(p[1] - '0') <= 9) {
            ++p;  // the common case: the next id follows at once
            continue;
        }
        while (p != end && isSpace(*p)) ++p;
        if (p == end) break;
        if (*p != ',') return unexpected();
        ++p;
        while (p != end && isSpace(*p)) ++p;
        // a trailing comma is harmless
    }
    // Too few ids also covers empty text, unless count is 0.
    if (dst != last) {
        const size_t read = static_cast<size_t>(dst - first);
        return fault(formatString("CSV data holds %zu tiles, the layer needs %zu", read, count));
    }
    return true;
}

bool decodeLayerData(std::string_view encoding, std::string_view compression, std::string_view text, size_t count,
                     std::vector<uint32_t>& out, std::string& error) {
    if (encoding == "csv") {
        if (!compression.empty()) {
            error = formatString("CSV data cannot be compressed (\"%.*s\")", static_cast<int>(compression.size()),
                                 compression.data());
            return false;
        }
        return parseCSV(text, count, out, error);
    }
    if (encoding != "base64") {
        error = formatString("unknown data encoding \"%.*s\"", static_cast<int>(encoding.size()), encoding.data());
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!decodeBase64(text, bytes, error)) return false;
    // Four bytes per id; the decompressors use this as a hard limit on their output.
    const size_t expected = count * 4;
    if (compression == "zlib" || compression == "gzip") {
        std::vector<uint8_t> raw;
        if (!inflateExactly(bytes, expected, compression == "gzip", raw, error)) return false;
        bytes.swap(raw);
    } else if (compression == "zstd") {
        std::vector<uint8_t> raw;
        if (!zstdDecompressExactly(bytes, expected, raw, error)) return false;
        bytes.swap(raw);
    } else if (!compression.empty()) {
        error =
            formatString("unknown data compression \"%.*s\"", static_cast<int>(compression.size()), compression.data());
        return false;
    } else if (bytes.size() != expected) {
        // Uncompressed bytes have had no size check yet, and the loop below reads count * 4 of
        // them.
        error = formatString("base64 data holds %zu bytes, the layer needs %zu", bytes.size(), expected);
        return false;
    }
    out.resize(count);
    // The file stores each id as four little-endian bytes, whatever the machine.
    for (size_t t = 0; t < count; ++t) {
        const uint8_t* b = bytes.data() + t * 4;
        // The bytes 01 00 00 80 become 0x80000001, which is tile 1 with the horizontal flip bit
        // set.
        out[t] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                 static_cast<uint32_t>(b[3]) << 24;
    }
    return true;
}

}  // namespace kb::tmx
