#pragma once
// Named colours and values for the SVG templates, read from a text file of sections:
//
//   [world1 : common]      a section may inherit from others (looked up after its own keys)
//   sky_top = #8fd3ff
//
// A template writes {{sky_top}}; see Svg.h. Lines starting with # are comments.

#include <map>
#include <string>
#include <vector>

namespace artgen {

class Palette {
public:
    /// Reads the file; false (with a message in `error`) when it cannot be read or a line is bad.
    bool load(const std::string& path, std::string& error);

    /// The value of key in section (following inheritance), or null.
    const std::string* find(const std::string& section, const std::string& key) const;
    bool hasSection(const std::string& section) const { return sections.count(section) != 0; }

private:
    struct Section {
        std::vector<std::string> parents;
        std::map<std::string, std::string> values;
    };
    const std::string* findIn(const std::string& section, const std::string& key, int depth) const;

    std::map<std::string, Section> sections;
};

/// Lookup chain for one render: explicit parameters first, then the palette sections in order.
struct Scope {
    std::map<std::string, std::string> params;
    std::vector<std::string> sections;
};

}  // namespace artgen
