#pragma once
// Writing into the asset folder: parent folders are made on demand and a file whose bytes are
// unchanged is left alone, so a rerun does not touch timestamps downstream.

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"

namespace artgen {

class Output {
public:
    explicit Output(std::string root) : rootDir(std::move(root)) {}

    bool write(const std::string& relative, const std::string& bytes);
    bool write(const std::string& relative, const std::vector<uint8_t>& bytes);
    bool writePng(const std::string& relative, const Image& image);

    const std::string& root() const { return rootDir; }
    /// Files written (or found unchanged) so far.
    size_t fileCount() const { return count; }
    uint64_t byteCount() const { return bytes; }

private:
    std::string rootDir;
    size_t count = 0;
    uint64_t bytes = 0;
};

/// "{{x,y},{w,h}}" and friends, in the property-list sheet notation.
std::string rectText(int x, int y, int w, int h);
std::string pairText(int a, int b);

}  // namespace artgen
