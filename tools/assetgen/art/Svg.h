#pragma once
// SVG templates: {{key}} placeholders filled from a Scope, then rendered with librsvg at a
// scale (1 = one pixel per point, the "sd" set; 2 = "hd").

#include <map>
#include <mutex>
#include <string>

#include "Image.h"
#include "Palette.h"

namespace artgen {

class SvgLibrary {
public:
    SvgLibrary(std::string root, const Palette& colors) : rootDir(std::move(root)), palette(colors) {}

    /// The template text with every placeholder replaced; false with `error` on an unknown key
    /// or an unreadable file.
    bool expand(const std::string& file, const Scope& scope, std::string& svg, std::string& error);
    /// Renders an expanded document at `scale` pixels per point. Its size comes from the root's
    /// width and height, which must be whole points.
    bool render(const std::string& svg, double scale, Image& out, std::string& error) const;
    /// The size in points of an expanded document.
    bool size(const std::string& svg, int& w, int& h, std::string& error) const;

    const std::string& root() const { return rootDir; }

private:
    const std::string* source(const std::string& file, std::string& error);

    std::string rootDir;
    const Palette& palette;
    std::mutex mutex;
    std::map<std::string, std::string> files;
};

}  // namespace artgen
