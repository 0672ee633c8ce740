#pragma once
// Decoding the <data> of a tile layer: CSV, base64, and base64 compressed with zlib, gzip or
// zstd. Every decoder writes at most the expected number of ids, whatever the input claims, so
// a hostile file cannot make it allocate more than the layer's size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kb::tmx {

/// Decodes base64 text, skipping whitespace. False (with the reason in error) on any other
/// character outside the alphabet, or on bad padding.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out, std::string& error);

/// Decompresses a zlib (gzip false) or gzip (gzip true) stream that must hold exactly
/// `expected` bytes.
bool inflateExactly(const std::vector<uint8_t>& in, size_t expected, bool gzip, std::vector<uint8_t>& out,
                    std::string& error);
/// Decompresses zstd frames that must hold exactly `expected` bytes.
bool zstdDecompressExactly(const std::vector<uint8_t>& in, size_t expected, std::vector<uint8_t>& out,
                           std::string& error);

/// Reads exactly `count` comma-separated unsigned 32-bit ids (whitespace anywhere between).
bool parseCSV(std::string_view text, size_t count, std::vector<uint32_t>& out, std::string& error);

/// Decodes a layer's data text. encoding is "csv" or "base64"; compression "", "zlib", "gzip"
/// or "zstd" (base64 only). Exactly `count` ids are required.
bool decodeLayerData(std::string_view encoding, std::string_view compression, std::string_view text, size_t count,
                     std::vector<uint32_t>& out, std::string& error);

}  // namespace kb::tmx
