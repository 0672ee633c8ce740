/*
 * Funnels text, images and raw bytes into one byte-level write below the root folder. That write
 * reads the present file first and opens it for output only if the contents differ. The running
 * totals are kept there too, so the other overloads must go through it to be counted.
 */
#include "Output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace artgen {

bool Output::write(const std::string& relative, const std::vector<uint8_t>& content) {
    namespace fs = std::filesystem;
    fs::path path = fs::path(rootDir) / relative;
    // With an error code the call does not throw; a folder that could not be made shows up when
    // the file is opened.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Counted before the comparison, so unchanged files are part of the totals.
    ++count;
    bytes += content.size();
    {
        // The enclosing block closes this reader before the same path is truncated for writing.
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::vector<uint8_t> existing((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (existing == content) return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    if (!out) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool Output::write(const std::string& relative, const std::string& content) {
    return write(relative, std::vector<uint8_t>(content.begin(), content.end()));
}

bool Output::writePng(const std::string& relative, const Image& image) { return write(relative, encodePng(image)); }

std::string rectText(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," + std::to_string(h) +
           "}}";
}

std::string pairText(int a, int b) { return "{" + std::to_string(a) + "," + std::to_string(b) + "}"; }

}  // namespace artgen
