/*
 * Parses the sectioned text into maps once, then answers lookups from them. Loading is line by
 * line, with the current section carried from one header to the next, and stops at the first bad
 * line. Lookups walk from a section to its parents by name, so a parent may be defined later in
 * the file than its heir.
 */
#include "Palette.h"

#include <fstream>
#include <sstream>

namespace artgen {

namespace {
// Stripping \r as well lets files with CRLF line ends parse alike.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}
}  // namespace

bool Palette::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::string line, current;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (!line.empty() && line[0] == '#') continue;  // whole-line comments only: colours start with '#'
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A lone "[" fails this test too, so the line has at least two characters when the
            // brackets are cut off below.
            if (line.back() != ']') {
                error = path + ":" + std::to_string(number) + ": unterminated section";
                return false;
            }
            std::string body = line.substr(1, line.size() - 2);
            size_t colon = body.find(':');
            // Without a colon, find returns npos and substr takes the whole body as the name.
            current = trim(body.substr(0, colon));
            // Indexing creates the section even if it stays empty, so hasSection sees it. A
            // repeated header reopens the section and adds to it.
            Section& s = sections[current];
            if (colon != std::string::npos) {
                std::istringstream parents(body.substr(colon + 1));
                std::string p;
                while (parents >> p) s.parents.push_back(p);
            }
            continue;
        }
        // The first '=' splits the line, so a value may itself contain one.
        size_t eq = line.find('=');
        if (eq == std::string::npos || current.empty()) {
            error = path + ":" + std::to_string(number) + ": expected key = value inside a section";
            return false;
        }
        // A key repeated in the same section takes the later value.
        sections[current].values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return true;
}

const std::string* Palette::find(const std::string& section, const std::string& key) const {
    return findIn(section, key, 0);
}

const std::string* Palette::findIn(const std::string& section, const std::string& key, int depth) const {
    // Bounds the recursion, so sections that inherit from each other in a circle end in null
    // instead of looping.
    if (depth > 16) return nullptr;
    auto it = sections.find(section);
    if (it == sections.end()) return nullptr;
    auto v = it->second.values.find(key);
    if (v != it->second.values.end()) return &v->second;
    // Parents are searched depth first in the order listed: the first parent's own ancestors come
    // before the second parent.
    for (const std::string& p : it->second.parents)
        if (const std::string* found = findIn(p, key, depth + 1)) return found;
    return nullptr;
}

}  // namespace artgen
