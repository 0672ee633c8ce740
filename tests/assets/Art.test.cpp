// The generated art against the list in assets/art/manifest.txt: every sheet, frame, image,
// skeleton, atlas, bitmap font and particle file is there, at both densities, with textures
// that match their descriptions and the geometry the game code relies on.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <pugixml.hpp>
// A private copy of the PNG decoder, so it cannot clash with the engine's.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes. A path that cannot be opened gives an empty string rather
// than an error, so callers notice a missing file when their own parsing or size check fails.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Empty parts are dropped, so "a,,b" gives a and b, and an empty string gives an empty list.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

// The parsed manifest. Paths are kept as written there, relative to a density directory for
// sheets, images, fonts and atlases, and to the asset root for particle files and skeleton JSON.
struct Manifest {
    struct Skeleton {
        std::string path;
        std::vector<std::string> anims, skins;
    };
    std::map<std::string, std::vector<std::string>> sheets;                            // plist -> frames it must hold
    // Each listed frame has to be in at least one of the sheets of its entry, no matter which.
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> anyOf;  // sheets, frames
    // Sheets named together in one group may hold frames of the same name.
    std::vector<std::vector<std::string>> groups;
    // The words of the line are stored unchanged: the rule kind is at index 0 and the frame it is
    // about at index 1. "tiles" lines and unknown kinds land here too.
    std::vector<std::vector<std::string>> rules;  // size / approx / same / atleast / transparent lines
    std::vector<std::string> images;
    std::vector<Skeleton> skeletons;
    // The font path and the characters it must contain, which may be an empty string.
    std::vector<std::pair<std::string, std::string>> fonts;
    std::vector<std::string> particles;
};

// Parsed on the first call and kept in a function-local static, so the tests share one read-only
// copy and may hold references into it.
const Manifest& manifest() {
    static Manifest cached = [] {
        Manifest m;
        std::istringstream in(readFile(kbtest::sourceDir() + "/assets/art/manifest.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            // The empty check has to come first, because w[0] does not exist for a blank line.
            if (w.empty() || w[0][0] == '#') continue;
            const std::string& kind = w[0];
            // Assignment, not insertion: a second "sheet" line for the same plist replaces the
            // frames of the first.
            if (kind == "sheet") m.sheets[w[1]] = {w.begin() + 2, w.end()};
            else if (kind == "anyof") m.anyOf.push_back({split(w[1], ','), {w.begin() + 2, w.end()}});
            else if (kind == "group") m.groups.push_back({w.begin() + 1, w.end()});
            else if (kind == "image") m.images.push_back(w[1]);
            else if (kind == "font") m.fonts.push_back({w[1], w.size() > 2 ? w[2] : ""});
            else if (kind == "particle") m.particles.push_back(w[1]);
            else if (kind == "skeleton") {
                // Options may come in either order, and each is recognised by its prefix. Both
                // prefixes are 6 characters long, hence substr(6): "anims=idle,run" becomes idle
                // and run.
                Manifest::Skeleton s{w[1], {}, {}};
                for (size_t i = 2; i < w.size(); ++i) {
                    if (w[i].rfind("anims=", 0) == 0) s.anims = split(w[i].substr(6), ',');
                    if (w[i].rfind("skins=", 0) == 0) s.skins = split(w[i].substr(6), ',');
                }
                m.skeletons.push_back(s);
            } else {
                // Anything not recognised above is kept as a rule, so a misspelt kind still
                // reaches the geometry test, which fails on it.
                m.rules.push_back(w);
            }
        }
        return m;
    }();
    return cached;
}

// The generated assets in the build tree. The manifest, by contrast, is read from the source tree.
std::string assetDir() { return kbtest::buildDir() + "/assets"; }

struct PngInfo {
    bool ok = false;
    int w = 0, h = 0;
};

// Takes the size from the PNG header without decoding pixels. The header has an 8-byte signature,
// a 4-byte chunk length, "IHDR" at offset 12, then width at 16 and height at 20, so 24 bytes are
// the least that can be read. A missing or shorter file returns with ok false and a size of 0 x 0.
PngInfo pngSize(const std::string& path) {
    std::string bytes = readFile(path);
    PngInfo info;
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return info;
    // PNG integers are big-endian: bytes 00 00 02 80 give 640. The cast to uint8_t keeps a byte
    // above 127 from being sign-extended into the higher ones.
    auto be = [&](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    info.ok = true;
    info.w = be(16);
    info.h = be(20);
    return info;
}

// A pixel rectangle with its origin at the top left and y growing downwards, matching the row
// order of the decoded images.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// "{{x,y},{w,h}}" or "{w,h}".
std::vector<int> numbers(const std::string& text) {
    std::vector<int> out;
    std::string digits;
    // The added comma ends the last number, which would otherwise stay in digits when the text
    // ends on one. "{{2,4},{30,40}}" gives 2, 4, 30, 40. A decimal point also separates, so this
    // suits whole numbers.
    for (char c : text + ",") {
        if ((c >= '0' && c <= '9') || c == '-') digits += c;
        else if (!digits.empty()) {
            out.push_back(std::atoi(digits.c_str()));
            digits.clear();
        }
    }
    return out;
}

// The fields are to be relied on when ok is true; a failed load can leave some of them filled.
struct Sheet {
    bool ok = false;
    std::string texture;
    int w = 0, h = 0;
    std::map<std::string, Rect> frames;
};

// A plist dict is a flat run of siblings, key then value, so the value is the node right after the
// matching key. An absent key gives a null node, on which pugixml calls can still be chained:
// text() reads as "" and as_int() as 0.
const pugi::xml_node valueFor(const pugi::xml_node& dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string(k.text().get()) == key) return k.next_sibling();
    return {};
}

// Reads a format-2 sheet plist. Each early return leaves ok false, since it is set after the last
// frame has been accepted, so one bad frame rejects the whole sheet.
Sheet loadSheet(const std::string& path) {
    Sheet sheet;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return sheet;
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = valueFor(root, "frames");
    pugi::xml_node meta = valueFor(root, "metadata");
    // A missing format entry reads as 0 and is rejected here along with other versions.
    if (!frames || !meta || valueFor(meta, "format").text().as_int() != 2) return sheet;
    sheet.texture = valueFor(meta, "textureFileName").text().get();
    std::vector<int> size = numbers(valueFor(meta, "size").text().get());
    if (size.size() != 2) return sheet;
    sheet.w = size[0];
    sheet.h = size[1];
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling("dict");
        std::vector<int> r = numbers(valueFor(d, "frame").text().get());
        std::vector<int> src = numbers(valueFor(d, "sourceSize").text().get());
        // A plist boolean is an empty element, <false/>, so its value is the element's name and
        // not its text. The frames are used as plain upright rectangles below, which a rotated one
        // would break.
        if (r.size() != 4 || src.size() != 2 || std::string(valueFor(d, "rotated").name()) != "false") return sheet;
        // For example, frame "{{2,2},{30,40}}" needs sourceSize "{30,40}".
        if (src[0] != r[2] || src[1] != r[3]) return sheet;  // frames are stored untrimmed
        sheet.frames[k.text().get()] = {r[0], r[1], r[2], r[3]};
    }
    sheet.ok = true;
    return sheet;
}

// Keeps the trailing slash and returns "" for a bare name, so the result can be put straight in
// front of a file name: "ui/menu.plist" gives "ui/".
std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Every frame of every listed sheet, in points (the sd set is one pixel per point).
std::map<std::string, std::pair<std::string, Rect>> framesByName() {
    std::map<std::string, std::pair<std::string, Rect>> out;
    for (const auto& [plist, listed] : manifest().sheets) {
        Sheet s = loadSheet(assetDir() + "/sd/" + plist);
        // emplace keeps the first entry, so a name found in several sheets of a group stands for
        // the one whose plist path sorts first.
        for (const auto& [name, rect] : s.frames) out.emplace(name, std::make_pair(plist, rect));
    }
    return out;
}

// Starts from the sd sheet: it must hold the listed frames, and then all its frames, listed or
// not, must reappear doubled in hd.
TEST(Art, EverySheetHoldsItsFramesAtBothDensities) {
    for (const auto& [plist, listed] : manifest().sheets) {
        Sheet sd = loadSheet(assetDir() + "/sd/" + plist);
        Sheet hd = loadSheet(assetDir() + "/hd/" + plist);
        ASSERT_TRUE(sd.ok) << "sd/" << plist << " is missing or not a format-2 sheet";
        ASSERT_TRUE(hd.ok) << "hd/" << plist << " is missing or not a format-2 sheet";
        for (const std::string& f : listed) EXPECT_TRUE(sd.frames.count(f)) << plist << " lacks " << f;
        EXPECT_EQ(hd.w, sd.w * 2) << plist;
        EXPECT_EQ(hd.h, sd.h * 2) << plist;
        for (const auto& [name, r] : sd.frames) {
            // Has to be an ASSERT, because at() below throws for a name that is not there.
            ASSERT_TRUE(hd.frames.count(name)) << "hd/" << plist << " lacks " << name;
            const Rect& h = hd.frames.at(name);
            // Positions double as well as sizes: sd 2,2 30x40 has to be 4,4 60x80 in hd. The two
            // densities therefore share one packing layout.
            EXPECT_TRUE(h.x == r.x * 2 && h.y == r.y * 2 && h.w == r.w * 2 && h.h == r.h * 2)
                << name << " in hd/" << plist << " is not the sd frame doubled";
        }
    }
    for (const auto& [sheets, frames] : manifest().anyOf) {
        // The union of the frames in the alternative sheets, so a frame may move between them
        // without failing the test.
        std::set<std::string> present;
        for (const std::string& plist : sheets)
            for (const auto& [name, r] : loadSheet(assetDir() + "/sd/" + plist).frames) present.insert(name);
        for (const std::string& f : frames) EXPECT_TRUE(present.count(f)) << f << " is in none of its sheets";
    }
}

TEST(Art, SheetTexturesMatchTheirPlists) {
    for (const char* density : {"sd/", "hd/"}) {
        for (const auto& [plist, listed] : manifest().sheets) {
            Sheet s = loadSheet(assetDir() + "/" + density + plist);
            ASSERT_TRUE(s.ok) << density << plist;
            // The texture name in a plist is relative to the plist's own directory.
            PngInfo png = pngSize(assetDir() + "/" + density + dirOf(plist) + s.texture);
            ASSERT_TRUE(png.ok) << density << plist << " names a missing texture " << s.texture;
            // Compares the size the plist claims with the one in the PNG header. The frame bounds
            // below are then checked against the real image.
            EXPECT_EQ(png.w, s.w) << density << plist;
            EXPECT_EQ(png.h, s.h) << density << plist;
            for (const auto& [name, r] : s.frames)
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= png.w && r.y + r.h <= png.h)
                    << name << " lies outside " << density << dirOf(plist) << s.texture;
        }
    }
}

TEST(Art, FrameNamesAreUniqueAcrossSheets) {
    // True when a single group line names both sheets. Being in two different groups does not
    // count.
    auto sameGroup = [](const std::string& a, const std::string& b) {
        for (const auto& g : manifest().groups) {
            bool hasA = false, hasB = false;
            // Comparison binds tighter than |=, so each flag is set once any member of the group
            // matches and stays set.
            for (const std::string& p : g) hasA |= p == a, hasB |= p == b;
            if (hasA && hasB) return true;
        }
        return false;
    };
    std::map<std::string, std::string> owner;
    for (const auto& [plist, listed] : manifest().sheets) {
        for (const auto& [name, r] : loadSheet(assetDir() + "/sd/" + plist).frames) {
            // If the name is taken, emplace changes nothing and returns the existing entry.
            // it->second is then the first sheet that had the name, and later sheets are compared
            // with that one.
            auto [it, fresh] = owner.emplace(name, plist);
            EXPECT_TRUE(fresh || sameGroup(it->second, plist)) << name << " is in " << it->second << " and " << plist;
        }
    }
}

TEST(Art, FramesHaveTheGeometryTheGameRelies) {
    auto frames = framesByName();
    // The pointer leads into the frames map, which is not changed after this, so it stays valid
    // for the whole test.
    auto frame = [&](const std::string& name) -> const Rect* {
        auto it = frames.find(name);
        return it == frames.end() ? nullptr : &it->second.second;
    };
    for (const std::vector<std::string>& rule : manifest().rules) {
        const std::string& kind = rule[0];
        const Rect* r = rule.size() > 1 ? frame(rule[1]) : nullptr;
        // Rules of every kind need their first frame to exist. This ends the test at the first one
        // that does not, which lets the branches below use r freely.
        ASSERT_NE(r, nullptr) << "no frame " << (rule.size() > 1 ? rule[1] : "") << " for rule " << kind;
        if (kind == "size") {
            EXPECT_EQ(r->w, std::stoi(rule[2])) << rule[1];
            EXPECT_EQ(r->h, std::stoi(rule[3])) << rule[1];
        } else if (kind == "approx") {
            // The tolerance applies to width and height separately and includes its limits: 100 50
            // with tolerance 4 accepts widths 96 to 104 and heights 46 to 54.
            int tol = std::stoi(rule[4]);
            EXPECT_LE(std::abs(r->w - std::stoi(rule[2])), tol) << rule[1];
            EXPECT_LE(std::abs(r->h - std::stoi(rule[3])), tol) << rule[1];
        } else if (kind == "atleast") {
            EXPECT_GE(r->w, std::stoi(rule[2])) << rule[1];
            EXPECT_GE(r->h, std::stoi(rule[3])) << rule[1];
        } else if (kind == "same") {
            // Each further frame is compared with the first, which is enough to make them all
            // equal in size.
            for (size_t i = 2; i < rule.size(); ++i) {
                const Rect* o = frame(rule[i]);
                ASSERT_NE(o, nullptr) << rule[i];
                EXPECT_TRUE(o->w == r->w && o->h == r->h) << rule[1] << " and " << rule[i] << " differ in size";
            }
        } else if (kind == "transparent") {
            const auto& [plist, rect] = frames.at(rule[1]);
            for (const char* density : {"sd/", "hd/"}) {
                Sheet s = loadSheet(assetDir() + "/" + density + plist);
                // The rectangle comes from the sheet of this density; the one in frames is in sd
                // pixels and would cover the wrong area of the hd texture.
                const Rect& fr = s.frames.at(rule[1]);
                int w = 0, h = 0, n = 0;
                std::string path = assetDir() + "/" + density + dirOf(plist) + s.texture;
                // Asking for 4 channels gives RGBA whatever the file stores, so alpha is at offset
                // 3 of every pixel.
                unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
                ASSERT_NE(px, nullptr) << path;
                // Counts pixels with any alpha at all; even a value of 1 fails the rule.
                int opaque = 0;
                for (int y = fr.y; y < fr.y + fr.h; ++y)
                    for (int x = fr.x; x < fr.x + fr.w; ++x) opaque += px[(size_t(y) * w + x) * 4 + 3] != 0;
                stbi_image_free(px);
                EXPECT_EQ(opaque, 0) << rule[1] << " has visible pixels in " << density << plist;
            }
        } else if (kind == "tiles") {
            // Two frames that are laid side by side in turn, so their touching edges must look
            // alike.
            const Rect* b = frame(rule.at(2));
            ASSERT_NE(b, nullptr) << rule[2];
            EXPECT_EQ(r->h, b->h) << rule[1] << " and " << rule[2] << " differ in height";
            // seam() walks the rows of one frame and reads the same rows of the other. With
            // different heights it would run past the shorter frame, so the rule ends here,
            // already reported as failed.
            if (r->h != b->h) continue;
            for (const char* density : {"sd/", "hd/"}) {
                const std::string& plist = frames.at(rule[1]).first;
                // Both frames are read from the one texture loaded below, so they have to share a
                // sheet.
                EXPECT_EQ(plist, frames.at(rule[2]).first)
                    << rule[1] << " and " << rule[2] << " are in different sheets";
                Sheet s = loadSheet(assetDir() + "/" + density + plist);
                int w = 0, h = 0, n = 0;
                std::string path = assetDir() + "/" + density + dirOf(plist) + s.texture;
                unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
                ASSERT_NE(px, nullptr) << path;
                // The worst difference of premultiplied colour or alpha between two edge columns.
                auto seam = [&](const Rect& left, const Rect& right) {
                    int worst = 0;
                    for (int y = 0; y < left.h; ++y) {
                        // p is on the last column of the left frame and q on the first column of
                        // the right one, at the same row within each frame.
                        const unsigned char* p = px + (size_t(left.y + y) * w + left.x + left.w - 1) * 4;
                        const unsigned char* q = px + (size_t(right.y + y) * w + right.x) * 4;
                        for (int c = 0; c < 4; ++c) {
                            // Colour is weighted by alpha so that hidden colour does not count:
                            // 200 at alpha 128 becomes 100, and any colour at alpha 0 becomes 0.
                            // Alpha itself is compared as it is.
                            int u = c == 3 ? p[3] : p[c] * p[3] / 255, v = c == 3 ? q[3] : q[c] * q[3] / 255;
                            worst = std::max(worst, std::abs(u - v));
                        }
                    }
                    return worst;
                };
                const Rect& fa = s.frames.at(rule[1]);
                const Rect& fb = s.frames.at(rule[2]);
                // Both orders are checked because a repeating row a, b, a, b has two kinds of
                // joint. The largest step allowed in any channel is 48 out of 255.
                EXPECT_LE(seam(fa, fb), 48) << rule[1] << " | " << rule[2] << " in " << density;
                EXPECT_LE(seam(fb, fa), 48) << rule[2] << " | " << rule[1] << " in " << density;
                // The pixels can be released no earlier, as seam() reads them through its captured
                // pointer.
                stbi_image_free(px);
            }
        } else {
            // Fails the test instead of skipping the line, so a typing error in the manifest
            // cannot silently switch a check off.
            ADD_FAILURE() << "unknown manifest rule " << kind;
        }
    }
}

TEST(Art, ImagesExistAtBothDensities) {
    for (const std::string& image : manifest().images) {
        PngInfo sd = pngSize(assetDir() + "/sd/" + image);
        PngInfo hd = pngSize(assetDir() + "/hd/" + image);
        ASSERT_TRUE(sd.ok) << "sd/" << image;
        ASSERT_TRUE(hd.ok) << "hd/" << image;
        EXPECT_TRUE(hd.w == sd.w * 2 && hd.h == sd.h * 2) << image << " hd is not sd doubled";
    }
    // Full-screen pictures cover the tallest visible height (4:3); pages leave room for "next".
    for (const char* full : {"shadow_tile.png", "far_bg_1.png", "far_bg_2.png", "far_bg_3.png"}) {
        PngInfo sd = pngSize(assetDir() + "/sd/" + full);
        // A missing picture has size 0 x 0 and so fails here too, without a separate ok check.
        EXPECT_TRUE(sd.w >= 640 && sd.h >= 480) << full;
    }
    for (int n = 1; n <= 4; ++n) {
        PngInfo page = pngSize(assetDir() + "/sd/the_end_" + std::to_string(n) + ".png");
        // The lower limit also catches a missing page, whose width reads as 0.
        EXPECT_TRUE(page.w < 640 && page.w >= 480) << "the_end_" << n;
    }
}

struct Atlas {
    bool ok = false;
    std::string page;
    int w = 0, h = 0;
    std::map<std::string, Rect> regions;
};

// Reads a text atlas with one page: the page's file name, its unindented properties, then region
// names at the start of a line, each followed by indented properties. ok says that a page and its
// size were found; the regions are left for the caller to check.
Atlas loadAtlas(const std::string& path) {
    Atlas a;
    std::istringstream in(readFile(path));
    std::string line, current;
    bool sawPage = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (!sawPage) {
            a.page = line;
            sawPage = true;
            continue;
        }
        // The page size comes before the first region, when current is still empty. A region's own
        // size line is indented and does not match this prefix.
        if (line.rfind("size: ", 0) == 0 && current.empty()) {
            std::vector<int> n = numbers(line);
            if (n.size() == 2) a.w = n[0], a.h = n[1];
            continue;
        }
        if (line.rfind("format:", 0) == 0 || line.rfind("filter:", 0) == 0 || line.rfind("repeat:", 0) == 0) continue;
        // An unindented line that is no page property starts a new region, which is recorded even
        // if no properties follow.
        if (line[0] != ' ') {
            current = line;
            a.regions[current] = {};
            continue;
        }
        // Used for the two properties of interest: "  xy: 2, 4" gives 2 and 4. Other indented
        // lines match neither test below and are ignored.
        std::vector<int> n = numbers(line);
        if (line.find("xy:") != std::string::npos && n.size() == 2)
            a.regions[current].x = n[0], a.regions[current].y = n[1];
        if (line.find("size:") != std::string::npos && n.size() == 2)
            a.regions[current].w = n[0], a.regions[current].h = n[1];
    }
    a.ok = sawPage && a.w > 0 && a.h > 0;
    return a;
}

TEST(Art, SkeletonsHaveTheirAnimationsSkinsAndRegions) {
    for (const Manifest::Skeleton& sk : manifest().skeletons) {
        SCOPED_TRACE(sk.path);
        std::string text = readFile(assetDir() + "/" + sk.path + ".json");
        rapidjson::Document doc;
        // A missing file arrives here as empty text, which is a parse error, so the next check
        // covers both cases.
        doc.Parse(text.c_str());
        ASSERT_FALSE(doc.HasParseError()) << sk.path << ".json is missing or not JSON";
        // The members must be known to exist before doc[...] is used, since RapidJSON asserts on a
        // name that is absent.
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("bones") && doc.HasMember("slots") && doc.HasMember("skins") &&
                    doc.HasMember("animations"));
        for (const std::string& a : sk.anims) EXPECT_TRUE(doc["animations"].HasMember(a.c_str())) << "animation " << a;
        std::set<std::string> skins;
        for (const auto& s : doc["skins"].GetArray()) skins.insert(s["name"].GetString());
        EXPECT_TRUE(skins.count("default"));
        for (const std::string& s : sk.skins) EXPECT_TRUE(skins.count(s)) << "skin " << s;

        // Filled while walking the array, so a parent counts only if it was listed before its
        // child. A reader can then link bones in a single pass.
        std::set<std::string> bones;
        for (const auto& b : doc["bones"].GetArray()) {
            if (b.HasMember("parent")) {
                EXPECT_TRUE(bones.count(b["parent"].GetString())) << "parent after child";
            }
            bones.insert(b["name"].GetString());
        }
        for (const auto& s : doc["slots"].GetArray()) EXPECT_TRUE(bones.count(s["bone"].GetString()));

        // The skeleton's JSON is shared, while each density has an atlas and page of its own.
        Atlas sd = loadAtlas(assetDir() + "/sd/" + sk.path + ".atlas");
        Atlas hd = loadAtlas(assetDir() + "/hd/" + sk.path + ".atlas");
        ASSERT_TRUE(sd.ok && hd.ok) << "atlas missing or malformed";
        for (const auto* atlas : {&sd, &hd}) {
            const char* density = atlas == &sd ? "/sd/" : "/hd/";
            PngInfo page = pngSize(assetDir() + density + dirOf(sk.path) + atlas->page);
            ASSERT_TRUE(page.ok) << density << " page " << atlas->page;
            EXPECT_TRUE(page.w == atlas->w && page.h == atlas->h) << density << " page size";
        }
        EXPECT_TRUE(hd.w == sd.w * 2 && hd.h == sd.h * 2);
        // Goes through skin, slot and attachment, the nesting of the JSON, and ties each
        // attachment to the region that draws it.
        for (const auto& skin : doc["skins"].GetArray())
            for (const auto& slot : skin["attachments"].GetObject())
                for (const auto& att : slot.value.GetObject()) {
                    // The region name is taken from "path" if given, else from "name", else from
                    // the attachment's key. An attachment with key "head" and path "blue/head"
                    // uses region "blue/head".
                    std::string region = att.value.HasMember("path")   ? att.value["path"].GetString()
                                         : att.value.HasMember("name") ? att.value["name"].GetString()
                                                                       : att.name.GetString();
                    ASSERT_TRUE(sd.regions.count(region)) << "region " << region;
                    const Rect& r = sd.regions.at(region);
                    EXPECT_TRUE(r.x + r.w <= sd.w && r.y + r.h <= sd.h) << region << " outside its page";
                    // Skeletons are authored at 4x points: an attachment is 4x its sd region.
                    EXPECT_NEAR(att.value["width"].GetDouble(), r.w * 4.0, 0.01) << region;
                    // A region 30 pixels high in sd belongs to an attachment of height 120.
                    EXPECT_NEAR(att.value["height"].GetDouble(), r.h * 4.0, 0.01) << region;
                    // operator[] adds a 0 x 0 entry when hd lacks the region, and the doubling
                    // check then fails for any sd region that is not empty.
                    const Rect& h = hd.regions[region];
                    EXPECT_TRUE(h.w == r.w * 2 && h.h == r.h * 2) << region << " hd is not sd doubled";
                }
    }
}

TEST(Art, BitmapFontHasItsCharactersOnItsPage) {
    for (const auto& [fnt, chars] : manifest().fonts) {
        for (const char* density : {"/sd/", "/hd/"}) {
            std::string text = readFile(assetDir() + density + fnt);
            ASSERT_FALSE(text.empty()) << density << fnt;
            // The font is checked as text. The searched piece is 16 characters long, which is
            // where the +16 below comes from; the page name runs from there to the closing quote.
            size_t file = text.find("page id=0 file=\"");
            ASSERT_NE(file, std::string::npos);
            std::string page = text.substr(file + 16, text.find('"', file + 16) - file - 16);
            PngInfo png = pngSize(assetDir() + density + dirOf(fnt) + page);
            ASSERT_TRUE(png.ok) << density << page;
            // Expects scaleW and scaleH next to each other in this order, with the page's real
            // pixel size.
            EXPECT_NE(text.find("scaleW=" + std::to_string(png.w) + " scaleH=" + std::to_string(png.h)),
                      std::string::npos);
            // Characters are looked up by code, 'A' as "char id=65 ". The closing space stops a
            // shorter code from matching the start of a longer one, such as 5 in 53.
            for (char c : chars)
                EXPECT_NE(text.find("char id=" + std::to_string(int(c)) + " "), std::string::npos) << c;
        }
    }
}

TEST(Art, ConfettiEndsByItself) {
    for (const std::string& p : manifest().particles) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((assetDir() + "/" + p).c_str())) << p;
        pugi::xml_node d = doc.child("plist").child("dict");
        // A missing duration reads as -1 and fails the check below instead of passing as some
        // default.
        double duration = valueFor(d, "duration").text().as_double(-1);
        EXPECT_TRUE(duration > 0 && std::isfinite(duration)) << "a finite duration, so the system removes itself";
        EXPECT_GT(valueFor(d, "maxParticles").text().as_int(), 0);
        // The particle file is shared by both densities, so the texture it names must exist under
        // each of them.
        std::string texture = valueFor(d, "textureFileName").text().get();
        // Named along the search paths (sd/ or hd/), and embedded as a fallback.
        EXPECT_TRUE(pngSize(assetDir() + "/sd/" + texture).ok && pngSize(assetDir() + "/hd/" + texture).ok) << texture;
        EXPECT_FALSE(std::string(valueFor(d, "textureImageData").text().get()).empty());
    }
}

std::string generator() { return kbtest::buildDir() + "/tools/assetgen/art/kobrisk-artgen"; }

TEST(Art, GeneratorOutputIsByteIdenticalAcrossRuns) {
    std::string out = kbtest::makeTempDir("kobrisk-art");
    // The generator gets the source art directory and an output directory. Its log goes into that
    // output directory too, so the comparison has to leave log.txt out.
    std::string cmd = generator() + " " + kbtest::sourceDir() + "/assets/art " + out + " > " + out + "/log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(out + "/log.txt");
    size_t compared = 0;
    // Walks the fresh output and not the build's assets, so files that other tools put there play
    // no part.
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file() || entry.path().filename() == "log.txt") continue;
        std::string rel = fs::relative(entry.path(), out).string();
        ++compared;
        // Comparing inside EXPECT_TRUE keeps the contents of binary files out of the failure
        // message.
        EXPECT_TRUE(readFile(entry.path().string()) == readFile(assetDir() + "/" + rel))
            << rel << " differs between runs";
    }
    // Without a lower limit, a generator that wrote nothing would pass, as there would be nothing
    // to compare.
    EXPECT_GT(compared, 300u);
}

TEST(Art, GeneratorNamesTheTemplateThatCannotBeFilled) {
    std::string dir = kbtest::makeTempDir("kobrisk-art-bad");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the generator starts.
    std::ofstream(dir + "/palettes.txt") << "[common]\nink = #000000\n";
    std::ofstream(dir + "/art.txt") << "sheet broken.plist\n  thing.png bad.svg\n";
    // The palette defines just "ink", so {{nope}} has no value to be filled with.
    std::ofstream(dir + "/bad.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                                       "<rect width=\"8\" height=\"8\" fill=\"{{nope}}\"/></svg>";
    std::string cmd = generator() + " " + dir + " " + dir + "/out > " + dir + "/log.txt 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::string log = readFile(dir + "/log.txt");
    // The message has to name both the frame and the placeholder, so that an artist can find the
    // spot.
    EXPECT_NE(log.find("thing.png"), std::string::npos) << log;
    EXPECT_NE(log.find("{{nope}}"), std::string::npos) << log;
    // A failed sheet must not leave a plist behind that a later step could take for a finished
    // one.
    EXPECT_FALSE(fs::exists(dir + "/out/sd/broken.plist"));
}

}  // namespace
