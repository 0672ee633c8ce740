/*
 * Checks the decoders that turn a tile layer's text into 32-bit ids: base64, three compressed
 * forms and CSV. Compressed inputs are packed at run time from known bytes, so a test can pair a
 * stream with a declared size that does not match it. Rejections are judged by the returned false
 * and, in places, by part of the message. The error string is cleared or new before a call that
 * should fail, so text from an earlier failure cannot satisfy a later check.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <zstd.h>

#include "tilemap/TMXLayerData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lays the ids out low byte first whatever the host's byte order: 258 becomes 02 01 00 00.
Bytes ids(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values)
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    return out;
}

// Window bits of 15 make zlib write its own header and trailer; adding 16 makes it write a gzip
// wrapper instead.
Bytes deflateBytes(const Bytes& raw, bool gzip) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single deflate() call with Z_FINISH complete the stream;
    // total_out then trims the buffer to what was written.
    Bytes out(deflateBound(&stream, raw.size()) + 32);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes zstdBytes(const Bytes& raw) {
    Bytes out(ZSTD_compressBound(raw.size()));
    // The compression runs before resize() does, so it sees the full bound as its capacity and the
    // buffer is then cut to the returned size.
    out.resize(ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3));
    return out;
}

enum class Codec { Zlib, Gzip, Zstd };

// Packs raw with the codec and unpacks it again against a separately given size. The unpacked
// bytes are dropped: callers get the verdict and the message.
bool decompress(Codec codec, const Bytes& raw, size_t expected, std::string& error) {
    Bytes out;
    switch (codec) {
        case Codec::Zlib: return kb::tmx::inflateExactly(deflateBytes(raw, false), expected, false, out, error);
        case Codec::Gzip: return kb::tmx::inflateExactly(deflateBytes(raw, true), expected, true, out, error);
        case Codec::Zstd: return kb::tmx::zstdDecompressExactly(zstdBytes(raw), expected, out, error);
    }
    return false;
}

class CompressedLayerTest : public ::testing::TestWithParam<Codec> {};

TEST_P(CompressedLayerTest, OnlyAStreamOfExactlyTheLayersSizeIsAccepted) {
    const Codec codec = GetParam();
    std::string error;
    Bytes four = ids({1, 2, 0x80000003u, 4});
    Bytes out;
    EXPECT_TRUE(decompress(codec, four, 16, error)) << error;

    error.clear();
    // Three ids are 12 bytes, 4 short of the layer, and the message has to mention the expected
    // 16.
    EXPECT_FALSE(decompress(codec, ids({1, 2, 3}), 16, error));
    EXPECT_NE(error.find("16"), std::string::npos) << error;

    error.clear();
    // Five ids are 20 bytes. Output past the sixteenth byte must be an error, not silently cut
    // off.
    EXPECT_FALSE(decompress(codec, ids({1, 2, 3, 4, 5}), 16, error));
    EXPECT_NE(error.find("more than the 16 bytes"), std::string::npos) << error;

    // A few kilobytes that would inflate to 32 MiB: refused after the layer's 16 bytes.
    error.clear();
    EXPECT_FALSE(decompress(codec, Bytes(32u << 20, 0), 16, error));
    EXPECT_NE(error.find("more than the 16 bytes"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Codecs, CompressedLayerTest, ::testing::Values(Codec::Zlib, Codec::Gzip, Codec::Zstd));

TEST(TMXLayerDataTest, CutStreamsAreTruncatedOrCorruptNeverShort) {
    Bytes zlib = deflateBytes(ids({1, 2, 3, 4}), false);
    // A zlib stream ends in a 4-byte checksum, so taking 6 bytes off removes that and the last 2
    // bytes of the deflate data.
    zlib.resize(zlib.size() - 6);
    Bytes out;
    std::string error;
    EXPECT_FALSE(kb::tmx::inflateExactly(zlib, 16, false, out, error));
    EXPECT_NE(error.find("zlib data is truncated"), std::string::npos) << error;

    Bytes zstd = zstdBytes(ids({1, 2, 3, 4}));
    // ZSTD_compress adds no checksum by default, so this cut goes into the block data itself.
    zstd.resize(zstd.size() - 3);
    error.clear();
    EXPECT_FALSE(kb::tmx::zstdDecompressExactly(zstd, 16, out, error));
    EXPECT_NE(error.find("zstd data is corrupt"), std::string::npos) << error;

    error.clear();
    // Empty input has to fail with some message; its wording is left open.
    EXPECT_FALSE(kb::tmx::inflateExactly({}, 16, true, out, error));
    EXPECT_FALSE(error.empty());
}

TEST(TMXLayerDataTest, Base64ToleratesLayoutButNotStrayCharacters) {
    Bytes out;
    std::string error;
    // "AQAAAAIAAAA=" is the ids 1 and 2 plus one pad byte short of a group; the editor wraps
    // the text in newlines and indentation.
    ASSERT_TRUE(kb::tmx::decodeBase64("\n   AQAAAAIA\r\n\tAAA=\n  ", out, error)) << error;
    EXPECT_EQ(out, Bytes({1, 0, 0, 0, 2, 0, 0, 0}));
    // Eleven characters are two full groups and three more: 3 + 3 + 2 = 8 bytes. The vector still
    // holds 8 bytes from the call before, so this size also shows that decoding replaces the
    // contents instead of appending.
    ASSERT_TRUE(kb::tmx::decodeBase64("AQAAAAIAAAA", out, error)) << error;  // padding left out
    EXPECT_EQ(out.size(), 8u);
    // In turn: a character outside the alphabet, data after padding, a lone character whose 6 bits
    // cannot fill a byte, and five data characters, which leave one over after a full group.
    for (const char* bad : {"AQAA AA-A", "AQ==AAAA", "A", "AQAAA=="}) {
        error.clear();
        EXPECT_FALSE(kb::tmx::decodeBase64(bad, out, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(TMXLayerDataTest, CSVReadsTheEditorsLinesAndRejectsGaps) {
    std::vector<uint32_t> out;
    std::string error;
    // Line breaks may stand before the first id, after a comma and at the end. 4294967295 is the
    // largest 32-bit value, so parsing through a signed int would lose it.
    ASSERT_TRUE(kb::tmx::parseCSV("\n1,2,\n3,4294967295\n", 4, out, error)) << error;
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3, 4294967295u}));
    // Spaces around ids and one comma after the last are accepted.
    ASSERT_TRUE(kb::tmx::parseCSV(" 1 , 2 ,3,4,", 4, out, error)) << error;
    // An empty entry at the start or in the middle is not read as 0, a minus sign is refused, and
    // a space does not separate two ids.
    for (const char* bad : {",1,2,3,4", "1,,2,3,4", "1,2,3,-4", "1 2,3,4"}) {
        error.clear();
        EXPECT_FALSE(kb::tmx::parseCSV(bad, 4, out, error)) << bad;
    }
}

// Runs of empty tiles, which are read four at a time, end anywhere: at a longer id, a line's
// end, the text's end, or past the layer's size.
TEST(TMXLayerDataTest, CSVRunsOfEmptyTilesEndAnywhere) {
    struct Case {
        const char* text;
        size_t count;
        std::vector<uint32_t> ids;  // empty: rejected
    };
    // The second row breaks a run with 00 and 07, which start like an empty tile but are longer.
    // The rejected rows hold nine ids for a layer of six, where the second group of four crosses
    // the limit, eight ids for ten, and a stray letter where the ninth id belongs.
    const Case cases[] = {
        {"0,0,0,0,0,0,0,0,0,0,0,0", 12, std::vector<uint32_t>(12, 0)},
        {"0,0,0,0,00,0,0,0,07,0", 10, {0, 0, 0, 0, 0, 0, 0, 0, 7, 0}},
        {"0,0,0,0,\n0,0,0,0,\n0,0,0,10", 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}},
        {"0,0,0,0,0,0,0,0,0,", 9, std::vector<uint32_t>(9, 0)},
        {"0,0,0,0,0,0,0,0,0,", 6, {}},
        {"0,0,0,0,0,0,0,0,", 10, {}},
        {"0,0,0,0,0,0,0,0,x", 9, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        std::string error;
        // The expected verdict is derived from the id list, so a row that should be accepted needs
        // at least one id.
        EXPECT_EQ(kb::tmx::parseCSV(c.text, c.count, out, error), !c.ids.empty()) << c.text << ": " << error;
        if (!c.ids.empty()) {
            EXPECT_EQ(out, c.ids) << c.text;
        }
    }
}

TEST(TMXLayerDataTest, IdsAreLittleEndianWithFlipBitsKept) {
    std::vector<uint32_t> out;
    std::string error;
    // 0x80000003 little-endian: 03 00 00 80.
    ASSERT_TRUE(kb::tmx::decodeLayerData("base64", "", "AwAAgA==", 1, out, error)) << error;
    // The top bit stays in the id here; this step must not mask it away.
    EXPECT_EQ(out, std::vector<uint32_t>{0x80000003u});
}

}  // namespace
