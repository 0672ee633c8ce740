/*
 * Reads a text list of sheets and images and turns it into entries with their parameters resolved.
 * ArtList::load splits the lines into words and key=value pairs, repeats an entry for each world
 * in its worlds= range with "{w}" replaced, and gives a sheet the indented frame lines below it.
 * Frames start from their sheet's scope and add their own. Loading stops at the first bad line
 * with its number in the error, and entries added before it stay in the lists.
 */
#include "ArtList.h"

#include <fstream>
#include <sstream>

namespace artgen {

namespace {

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the pattern
    // cannot loop. The pattern must not be empty.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

struct Line {
    bool indented = false;
    std::vector<std::string> words;
    std::map<std::string, std::string> params;
};

bool splitLine(const std::string& text, Line& line) {
    line = Line{};
    // Read from the raw text, because the stream extraction below skips leading blanks.
    line.indented = !text.empty() && (text[0] == ' ' || text[0] == '\t');
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        // A "#" starts a comment only at the beginning of a word, so a value such as "fill=#fff"
        // survives.
        if (word[0] == '#') break;
        size_t eq = word.find('=');
        if (eq != std::string::npos) line.params[word.substr(0, eq)] = word.substr(eq + 1);
        else line.words.push_back(word);
    }
    return !line.words.empty() || !line.params.empty();
}

// Expands "a..b" into the list of worlds; a line without worlds= is one pass with w empty.
std::vector<std::string> worldsOf(const Line& line) {
    auto it = line.params.find("worlds");
    if (it == line.params.end()) return {""};
    std::vector<std::string> out;
    // "2..4" gives 2, 3 and 4; a single "3" gives just 3.
    size_t dots = it->second.find("..");
    int a = std::stoi(it->second.substr(0, dots));
    int b = dots == std::string::npos ? a : std::stoi(it->second.substr(dots + 2));
    for (int w = a; w <= b; ++w) out.push_back(std::to_string(w));
    return out;
}

Scope scopeFor(const Line& line, const std::string& w, const Scope* inherited) {
    Scope scope;
    if (inherited) scope = *inherited;
    for (const auto& [k, v] : line.params) {
        if (k == "worlds") continue;
        if (k == "palette") {
            // The newest palette goes to the front: "b" on a frame under a sheet with "a" gives b,
            // a, common.
            scope.sections.insert(scope.sections.begin(), replaceAll(v, "{w}", w));
            continue;
        }
        scope.params[k] = replaceAll(v, "{w}", w);
    }
    if (!w.empty()) scope.params["w"] = w;
    // An inherited scope already ends in "common", so it is not added twice.
    if (scope.sections.empty() || scope.sections.back() != "common") scope.sections.push_back("common");
    return scope;
}

}  // namespace

bool ArtList::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::vector<std::string> lines;
    // All lines are read up front because a sheet has to look ahead for its frames.
    for (std::string s; std::getline(in, s);) lines.push_back(s);

    for (size_t i = 0; i < lines.size(); ++i) {
        Line line;
        if (!splitLine(lines[i], line)) continue;
        auto where = [&] { return path + ":" + std::to_string(i + 1) + ": "; };
        if (line.indented) {
            error = where() + "frame line outside a sheet";
            return false;
        }
        const std::string& kind = line.words[0];
        if (kind == "image") {
            if (line.words.size() != 3) {
                error = where() + "expected: image <png> <svg> [key=value...]";
                return false;
            }
            for (const std::string& w : worldsOf(line))
                images.push_back({replaceAll(line.words[1], "{w}", w), replaceAll(line.words[2], "{w}", w),
                                  scopeFor(line, w, nullptr)});
            continue;
        }
        if (kind != "sheet" || line.words.size() != 2) {
            error = where() + "expected: sheet <plist> [key=value...] or image ...";
            return false;
        }
        // The frames are lines first up to, but not including, last. Blank and comment lines do
        // not end the block.
        size_t first = i + 1, last = first;
        while (last < lines.size()) {
            Line f;
            if (!splitLine(lines[last], f)) {
                ++last;
                continue;
            }
            if (!f.indented) break;
            ++last;
        }
        for (const std::string& w : worldsOf(line)) {
            SheetDef sheet;
            // The sheet line's index, so the sheets made from one line for several worlds share a
            // group.
            sheet.group = int(i);
            sheet.plist = replaceAll(line.words[1], "{w}", w);
            auto t = line.params.find("texture");
            // Without a "/" the npos + 1 wraps to 0 and the whole name is kept. "ui/w2.plist"
            // gives the texture "w2.png".
            std::string base = sheet.plist.substr(sheet.plist.find_last_of('/') + 1);
            sheet.texture =
                t != line.params.end() ? replaceAll(t->second, "{w}", w) : base.substr(0, base.rfind('.')) + ".png";
            Line sheetLine = line;
            // Names the sheet's own file, so frames must not inherit it.
            sheetLine.params.erase("texture");
            Scope sheetScope = scopeFor(sheetLine, w, nullptr);
            for (size_t j = first; j < last; ++j) {
                Line f;
                if (!splitLine(lines[j], f)) continue;
                if (f.words.size() != 2) {
                    error = path + ":" + std::to_string(j + 1) + ": expected: <frame> <svg> [key=value...]";
                    return false;
                }
                sheet.frames.push_back(
                    {replaceAll(f.words[0], "{w}", w), replaceAll(f.words[1], "{w}", w), scopeFor(f, w, &sheetScope)});
            }
            sheets.push_back(std::move(sheet));
        }
        // The loop's ++i then lands on the first line after the block.
        i = last - 1;
    }
    return true;
}

}  // namespace artgen
