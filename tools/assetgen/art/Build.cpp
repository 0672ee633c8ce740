/*
 * Runs one whole art build in two phases. runBuild first reads the palette and the art list and
 * queues each SVG document, keeping the tickets in vectors that run parallel to the sheets, images
 * and skeleton regions. After a single render pass each ticket gives an sd and an hd image, which
 * the write helpers pack into pages and save with their plist, atlas, font or JSON text. Errors up
 * to the end of rendering return at once, while failed writes only clear a flag, so the remaining
 * files are still attempted.
 */
#include "Build.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "ArtList.h"
#include "ContactSheet.h"
#include "Formats.h"
#include "Output.h"
#include "Packer.h"
#include "Palette.h"
#include "RenderQueue.h"
#include "Rigs.h"
#include "Svg.h"

namespace artgen {

namespace {

constexpr int kPadding = 2;  // points between packed frames; 1 pt of it is the extruded edge

// Keeps the trailing slash so the result can go straight before a file name:
// "parallax/parallax1_1.plist" gives "parallax/", and a bare "World1.plist" gives an empty string.
std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// One packed page at both densities: the hd page is the sd layout doubled.
struct Page {
    int w = 0, h = 0;  // points
    std::vector<PackRect> rects;
    Image sd, hd;
};

// Packs the sd sizes only and doubles the coordinates for hd, so each hd image has to be exactly
// twice its sd partner. A 30 x 20 image placed at (10, 4) lands on the hd page at (20, 8) in a 60
// x 40 slot. Both vectors must run in the same order, and rects[i] is taken as the place of image
// i after packing.
Page packImages(const std::vector<const Image*>& sd, const std::vector<const Image*>& hd) {
    Page page;
    for (const Image* img : sd) page.rects.push_back({img->width, img->height, 0, 0});
    pack(page.rects, kPadding, page.w, page.h);
    page.sd = Image(page.w, page.h);
    page.hd = Image(page.w * 2, page.h * 2);
    for (size_t i = 0; i < sd.size(); ++i) {
        const PackRect& r = page.rects[i];
        page.sd.blit(*sd[i], r.x, r.y);
        // The edge is repeated outwards by one point, 1 pixel here and 2 on the hd page, so
        // filtered sampling at a frame's border finds its own colour and not the empty gap.
        page.sd.extrude(r.x, r.y, r.w, r.h, 1);
        page.hd.blit(*hd[i], r.x * 2, r.y * 2);
        page.hd.extrude(r.x * 2, r.y * 2, r.w * 2, r.h * 2, 2);
    }
    return page;
}

Page packTickets(const RenderQueue& queue, const std::vector<int>& tickets) {
    std::vector<const Image*> sd, hd;
    for (int t : tickets) sd.push_back(&queue.sd(t)), hd.push_back(&queue.hd(t));
    return packImages(sd, hd);
}

// Pairs names with rectangles by index, so names must follow the order in which the images went to
// packImages and may not outnumber them. Coordinates stay in points; the text writers get the
// density as a separate factor.
std::vector<Placed> placed(const Page& page, const std::vector<std::string>& names) {
    std::vector<Placed> out;
    for (size_t i = 0; i < names.size(); ++i)
        out.push_back({names[i], page.rects[i].x, page.rects[i].y, page.rects[i].w, page.rects[i].h});
    return out;
}

bool writeSheet(Output& out, const SheetDef& sheet, const Page& page) {
    std::vector<std::string> names;
    for (const ArtItem& f : sheet.frames) names.push_back(f.name);
    std::vector<Placed> frames = placed(page, names);
    std::string dir = dirOf(sheet.plist);
    // Both plists get the same point layout and differ in the factor 1 or 2. Using &= and not &&
    // means that a failed write doesn't stop the later ones.
    bool ok = out.write("sd/" + sheet.plist, plistText(frames, 1, sheet.texture, page.w, page.h));
    ok &= out.write("hd/" + sheet.plist, plistText(frames, 2, sheet.texture, page.w, page.h));
    ok &= out.writePng("sd/" + dir + sheet.texture, page.sd);
    ok &= out.writePng("hd/" + dir + sheet.texture, page.hd);
    return ok;
}

// Fills the skeleton's region images from their renders (cutting the pieces of a tile), then
// writes the JSON once at the root and the atlas with its page per density.
bool writeSkeleton(Output& out, Skeleton& sk, const RenderQueue& queue, const std::vector<int>& tickets) {
    // These pointers aim at images inside sk.regions, so that vector must not be resized until the
    // page is packed.
    std::vector<const Image*> sd, hd;
    std::vector<std::string> names;
    for (size_t r = 0; r < sk.regions.size(); ++r) {
        SkRegion& reg = sk.regions[r];
        int t = tickets[r];
        if (reg.cut) {
            // The cut rectangle is in points, so the hd crop doubles all four numbers: a 16 x 16
            // piece at (16, 0) is read from (32, 0) as 32 x 32.
            reg.sd = queue.sd(t).crop(reg.cutX, reg.cutY, reg.cutW, reg.cutH);
            reg.hd = queue.hd(t).crop(reg.cutX * 2, reg.cutY * 2, reg.cutW * 2, reg.cutH * 2);
        } else {
            reg.sd = queue.sd(t);
            reg.hd = queue.hd(t);
        }
        reg.w = reg.sd.width;
        reg.h = reg.sd.height;
        sd.push_back(&reg.sd);
        hd.push_back(&reg.hd);
        names.push_back(reg.name);
    }
    Page page = packImages(sd, hd);
    std::vector<Placed> regions = placed(page, names);
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole path
    // becomes the base name.
    std::string base = sk.path.substr(sk.path.find_last_of('/') + 1);
    bool ok = out.write(sk.path + ".json", skeletonJson(sk));
    ok &= out.write("sd/" + sk.path + ".atlas", atlasText(base + ".png", page.w, page.h, regions, 1));
    ok &= out.write("hd/" + sk.path + ".atlas", atlasText(base + ".png", page.w, page.h, regions, 2));
    ok &= out.writePng("sd/" + sk.path + ".png", page.sd);
    ok &= out.writePng("hd/" + sk.path + ".png", page.hd);
    return ok;
}

bool writeDigitFont(Output& out, const RenderQueue& queue, const std::vector<int>& tickets) {
    Page page = packTickets(queue, tickets);
    std::vector<std::string> names;
    // A glyph's name is its position, so the tickets have to arrive in the order 0 to 9.
    for (size_t d = 0; d < tickets.size(); ++d) names.push_back(std::to_string(d));
    std::vector<Placed> glyphs = placed(page, names);
    const std::string png = "select_level_number.png";
    bool ok = out.write("sd/fonts/select_level_number.fnt", digitFontText(png, page.w, page.h, glyphs, 1));
    ok &= out.write("hd/fonts/select_level_number.fnt", digitFontText(png, page.w, page.h, glyphs, 2));
    ok &= out.writePng("sd/fonts/" + png, page.sd);
    ok &= out.writePng("hd/fonts/" + png, page.hd);
    return ok;
}

}  // namespace

int runBuild(const BuildOptions& options) {
    auto started = std::chrono::steady_clock::now();
    std::string error;
    Palette palette;
    ArtList art;
    if (!palette.load(options.artDir + "/palettes.txt", error) || !art.load(options.artDir + "/art.txt", error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    SvgLibrary library(options.artDir, palette);
    RenderQueue queue(library);
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "artgen: %s\n", what.c_str());
        return 1;
    };

    // Queue every document.
    std::vector<std::vector<int>> sheetTickets;
    std::map<std::string, std::pair<std::string, int>> frameOwner;
    for (const SheetDef& sheet : art.sheets) {
        std::vector<int> tickets;
        for (const ArtItem& f : sheet.frames) {
            // emplace leaves an existing entry alone, so the recorded owner stays the first sheet
            // that used the name. A repeat passes when the groups match, as for ground_1.png in
            // the World1 and World2 sheets of one worlds= line, and ends the build otherwise.
            auto [it, fresh] = frameOwner.emplace(f.name, std::make_pair(sheet.plist, sheet.group));
            if (!fresh && it->second.second != sheet.group)
                return fail("frame " + f.name + " is in both " + it->second.first + " and " + sheet.plist);
            int t = queue.add(f.svg, f.scope, error);
            if (t < 0) return fail(sheet.plist + " / " + f.name + ": " + error);
            tickets.push_back(t);
        }
        sheetTickets.push_back(tickets);
    }
    std::vector<int> imageTickets;
    for (const ArtItem& img : art.images) {
        int t = queue.add(img.svg, img.scope, error);
        if (t < 0) return fail(img.name + ": " + error);
        imageTickets.push_back(t);
    }
    std::vector<Skeleton> skeletons = buildRigs(art);
    std::vector<std::vector<int>> regionTickets;
    for (const Skeleton& sk : skeletons) {
        if (sk.bones.empty() || sk.regions.empty())
            return fail(sk.path +
                        ": the rig found nothing to show (a breakable tile needs its frame in World<w>.plist)");
        std::vector<int> tickets;
        for (const SkRegion& r : sk.regions) {
            int t = queue.add(r.svg, r.scope, error);
            if (t < 0) return fail(sk.path + " / " + r.name + ": " + error);
            tickets.push_back(t);
        }
        regionTickets.push_back(tickets);
    }
    std::vector<int> digitTickets;
    for (int d = 0; d <= 9; ++d) {
        Scope s{{{"d", std::to_string(d)}}, {"common"}};
        int t = queue.add("font/digit.svg", s, error);
        if (t < 0) return fail("font digit: " + error);
        digitTickets.push_back(t);
    }
    int confettiTicket = queue.add("particle/confetti.svg", Scope{{}, {"common"}}, error);
    if (confettiTicket < 0) return fail("confetti: " + error);

    // All reads of queue.sd and queue.hd must stay below this call. Output is created after it
    // too, so a render error ends the run before any file is written.
    if (!queue.run(options.threads, error)) return fail(error);

    Output out(options.outDir);
    bool ok = true;

    for (size_t i = 0; i < art.sheets.size(); ++i)
        ok &= writeSheet(out, art.sheets[i], packTickets(queue, sheetTickets[i]));
    for (size_t i = 0; i < art.images.size(); ++i) {
        ok &= out.writePng("sd/" + art.images[i].name, queue.sd(imageTickets[i]));
        ok &= out.writePng("hd/" + art.images[i].name, queue.hd(imageTickets[i]));
    }
    // writeSkeleton also fills the region images and sizes in place, and the contact sheet below
    // is handed the same skeletons, so this has to come first.
    for (size_t k = 0; k < skeletons.size(); ++k) ok &= writeSkeleton(out, skeletons[k], queue, regionTickets[k]);
    ok &= writeDigitFont(out, queue, digitTickets);
    // Confetti: the plist at the root with its texture embedded, and named by its path along the
    // search paths (so the sd or hd copy is found).
    ok &= out.writePng("sd/particle/confetti_1.png", queue.sd(confettiTicket));
    ok &= out.writePng("hd/particle/confetti_1.png", queue.hd(confettiTicket));
    ok &= out.write("particle/confetti_1.plist",
                    particleText("particle/confetti_1.png", encodePng(queue.hd(confettiTicket))));

    if (!options.contactSheet.empty()) {
        ContactInput input{art, queue, sheetTickets, imageTickets, skeletons};
        ok &= writeContactSheet(input, options.contactSheet);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("artgen: %zu files, %.1f MB, %.1f s\n", out.fileCount(), out.byteCount() / 1048576.0, seconds);
    // A failed contact sheet counts like any other failed write and makes the exit code 1.
    return ok ? 0 : 1;
}

}  // namespace artgen
