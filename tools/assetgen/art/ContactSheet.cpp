/*
 * Draws one PNG that shows the built art at a glance: a mock play screen per world, the frames of
 * each sheet, the loose images and the skeletons' poses. writeContactSheet collects tiles, each a
 * size, a label and a drawing function, and layoutAndWrite then places them in rows and calls
 * those functions. The functions hold references to the input and to local lookups, so they must
 * run before writeContactSheet returns. The queue has to be rendered beforehand, since the drawing
 * reads its images by ticket.
 */
#include "ContactSheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "Pose.h"

namespace artgen {

namespace {

constexpr int kPageWidth = 2000;
constexpr int kGap = 16;
constexpr int kLabel = 18;

struct Tile {
    int w, h;
    std::string label;
    std::function<void(cairo_t*)> draw;  // draws in a w x h box at the origin
};

// Wraps the pixels without copying them, so img has to outlive the surface. Cairo asks for a
// writable pointer, hence the const_cast; the surface serves only as a source to paint from.
// ARGB32 takes 4 bytes per pixel, which makes width * 4 a valid stride.
cairo_surface_t* surfaceOf(const Image& img) {
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img.pixels.data())), CAIRO_FORMAT_ARGB32, img.width,
        img.height, img.width * 4);
}

void drawImage(cairo_t* cr, const Image& img, double x, double y, double scale = 1.0) {
    cairo_surface_t* s = surfaceOf(img);
    cairo_save(cr);
    // Moving before scaling keeps x and y in the caller's units; scale then acts about the image's
    // own top left corner.
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// Squares step by 16 and may reach past the box, so the clip trims the last row and column. (x +
// y) / 16 counts steps from the corner: 1 at (16, 0) is dark, 2 at (16, 16) is light.
void checker(cairo_t* cr, int w, int h) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    for (int y = 0; y < h; y += 16)
        for (int x = 0; x < w; x += 16) {
            bool dark = ((x + y) / 16) % 2;
            cairo_set_source_rgb(cr, dark ? 0.80 : 0.88, dark ? 0.80 : 0.88, dark ? 0.84 : 0.92);
            cairo_rectangle(cr, x, y, 16, 16);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

}  // namespace

// Places tiles left to right and starts a new row when the next one would pass the right margin at
// 1984. Three tiles of 640 x 360 sit at x = 16, 672 and 1328, the last ending at 1968; a fourth
// would start at 1984, so it moves down to y = 16 + 360 + 18 + 16 = 410. Positions are worked out
// before any drawing because the page height depends on them.
static bool layoutAndWrite(const std::vector<Tile>& tiles, const std::string& path) {
    // Flow layout.
    struct At {
        int x, y;
    };
    std::vector<At> at;
    int x = kGap, y = kGap, rowH = 0;
    for (const Tile& t : tiles) {
        // A tile wider than the usable 1968 counts as 1968 here, and the x > kGap test keeps it
        // from wrapping out of a row that is still empty.
        int tw = std::min(t.w, kPageWidth - 2 * kGap);
        if (x + tw > kPageWidth - kGap && x > kGap) {
            y += rowH + kGap;
            x = kGap;
            rowH = 0;
        }
        at.push_back({x, y});
        x += tw + kGap;
        rowH = std::max(rowH, t.h + kLabel);
    }
    int height = y + rowH + kGap;
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPageWidth, height);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.2, 0.22, 0.26);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (size_t i = 0; i < tiles.size(); ++i) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        cairo_move_to(cr, at[i].x, at[i].y + 13);
        cairo_show_text(cr, tiles[i].label.c_str());
        cairo_translate(cr, at[i].x, at[i].y + kLabel);
        // The clip confines a drawing to its box, so a pose that swings beyond its tile can't
        // cover the neighbours. The restore below undoes both the clip and the shift.
        cairo_rectangle(cr, 0, 0, tiles[i].w, tiles[i].h);
        cairo_clip(cr);
        tiles[i].draw(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Cairo may still hold pending drawing, so it has to be flushed before the bytes are read.
    cairo_surface_flush(page);
    Image img(kPageWidth, height);
    const unsigned char* data = cairo_image_surface_get_data(page);
    // Rows are copied one by one because cairo picks its own stride. Both sides hold the same
    // 4-byte pixels, so nothing is converted, and the copy has to finish before the surface is
    // destroyed.
    for (int row = 0; row < height; ++row)
        std::memcpy(&img.at(0, row), data + size_t(cairo_image_surface_get_stride(page)) * row, size_t(kPageWidth) * 4);
    cairo_surface_destroy(page);
    return writePng(img, path);
}

bool writeContactSheet(const ContactInput& in, const std::string& path) {
    const RenderQueue& q = in.queue;
    std::map<std::string, int> frame;  // frame name -> ticket (first world wins for shared names)
    for (size_t s = 0; s < in.art.sheets.size(); ++s)
        for (size_t i = 0; i < in.art.sheets[s].frames.size(); ++i)
            frame.emplace(in.art.sheets[s].frames[i].name, in.sheetTickets[s][i]);
    std::map<std::string, int> image;
    for (size_t i = 0; i < in.art.images.size(); ++i) image[in.art.images[i].name] = in.imageTickets[i];
    auto skeleton = [&](const std::string& p) -> const Skeleton* {
        for (const Skeleton& s : in.skeletons)
            if (s.path == p) return &s;
        return nullptr;
    };

    std::vector<Tile> tiles;

    // A mock play screen per world (640 x 360 pt, composed from the hd art and shown at half
    // size), HUD included.
    for (int w = 1; w <= 3; ++w) {
        std::string ws = std::to_string(w);
        // w and ws are captured by value since they end with each loop pass, while the lookups are
        // shared by reference. The scale of 0.5 lets the body work in hd pixels, 1280 x 720,
        // inside a 640 x 360 tile.
        tiles.push_back({640, 360, "play screen, world " + ws, [&, w, ws](cairo_t* cr) {
                             cairo_scale(cr, 0.5, 0.5);
                             const double H = 360;
                             auto hd = [&](int t) -> const Image& { return q.hd(t); };
                             // Takes a position in points, with y counted up from the bottom, and
                             // turns it into hd pixels from the top. ax and ay pick the spot of
                             // the image that lands there, ay = 1 being its top edge: the score
                             // icon at (320, 360) with (0.5, 1) gets its top at (360 - 360) * 2 =
                             // 0 and is centred on pixel 640. An unknown name draws nothing.
                             auto put = [&](const std::string& name, double x, double y, double ax, double ay) {
                                 auto it = frame.find(name);
                                 if (it == frame.end()) return;
                                 const Image& img = hd(it->second);
                                 drawImage(cr, img, x * 2 - img.width * ax, (H - y) * 2 - img.height * (1 - ay));
                             };
                             // The frame map holds one ticket per name, so shared names such as
                             // ground_1.png would look the same on each screen. This searches just
                             // the sheet of the world being drawn and returns -1 when the frame is
                             // absent.
                             auto worldFrame = [&](const std::string& name) -> int {
                                 for (size_t s = 0; s < in.art.sheets.size(); ++s) {
                                     if (in.art.sheets[s].plist != "World" + ws + ".plist") continue;
                                     for (size_t i = 0; i < in.art.sheets[s].frames.size(); ++i)
                                         if (in.art.sheets[s].frames[i].name == name) return in.sheetTickets[s][i];
                                 }
                                 return -1;
                             };
                             auto parallax = [&](const std::string& name) -> int {
                                 for (size_t s = 0; s < in.art.sheets.size(); ++s)
                                     for (size_t i = 0; i < in.art.sheets[s].frames.size(); ++i)
                                         if (in.art.sheets[s].frames[i].name == name) return in.sheetTickets[s][i];
                                 return -1;
                             };
                             cairo_save(cr);
                             cairo_rectangle(cr, 0, 0, 1280, 720);
                             cairo_clip(cr);
                             const Image& far = q.hd(image["far_bg_" + ws + ".png"]);
                             drawImage(cr, far, 0, 0);
                             int p2 = parallax("parallax" + ws + "_21.png"), p1 = parallax("parallax" + ws + "_11.png");
                             if (p2 >= 0) drawImage(cr, q.hd(p2), -200, 720 - q.hd(p2).height);
                             if (p1 >= 0) {
                                 double base = w == 1 ? 360 : 720;
                                 drawImage(cr, q.hd(p1), -100, base - q.hd(p1).height);
                             }
                             // A floor of ground and weak rock, rocks below, with objects on it.
                             for (int c = 0; c < 20; ++c) {
                                 // Columns 3, 10 and 17 become weak rock, and 1 + c % 4 cycles
                                 // through four variants, so column 10 uses weakrock_3.png. Twenty
                                 // columns of 64 pixels span the 1280-pixel width.
                                 std::string n = c % 7 == 3 ? "weakrock_" + std::to_string(1 + c % 4) + ".png"
                                                            : "ground_" + std::to_string(1 + c % 4) + ".png";
                                 int t = worldFrame(n);
                                 // The top lies at 720 - 192 - 64 = 464, which is 256 pixels or
                                 // 128 points above the bottom, the figure floorY starts from.
                                 if (t >= 0) drawImage(cr, q.hd(t), c * 64, 720 - 3 * 64 - 64);
                                 int rk = worldFrame("rock_" + std::to_string(1 + (c % 4)) + ".png");
                                 if (rk >= 0) drawImage(cr, q.hd(rk), c * 64, 720 - 64);
                             }
                             // Skeleton poses on the floor (floor top = 96 + 22.4 pt above the bottom... drawn at 112).
                             auto pose = [&](const std::string& p, const char* anim, double x, double y,
                                             const std::string& skin = "", double flip = 1) {
                                 const Skeleton* sk = skeleton(p);
                                 if (!sk) return;
                                 const SkAnimation* an = nullptr;
                                 for (const SkAnimation& a : sk->animations)
                                     if (a.name == anim) an = &a;
                                 cairo_save(cr);
                                 cairo_translate(cr, x * 2, (H - y) * 2);
                                 // Skeleton coordinates have y pointing up, so the negative factor
                                 // turns them over, and the 2 brings points to hd pixels. A flip
                                 // of -1 mirrors the figure.
                                 cairo_scale(cr, 2 * flip, -2);
                                 drawRegions(cr, poseRegions(*sk, an, 0.1, skin), true);
                                 cairo_restore(cr);
                             };
                             const double floorY = 128 - 9.6;  // the tiles' walkable top: their top edge is 128 pt up
                             pose("jack/tavrino", "run", 120, floorY, "skin_1");
                             pose("spine/dummy_panda/dummy_panda", "idle", 230, floorY);
                             pose("spine/crazy_dog/crazy_dog", "run", 330, floorY);
                             pose("spine/chong/chong", "uping", 400, floorY);
                             pose("spine/start_flame/start_flame", "start", 450, floorY);
                             pose("spine/flame/flame", "flying", 450, floorY + 40);
                             pose("spine/flies_poison/flies_poison", "flying", 530, 200);
                             pose("spine/dragon_spike/dragon_spike", "flying", 600, 230);
                             pose("spine/pizza/pizza", "nomal", 190, 190);
                             pose("spine/mutagen/mutagen", "nomal", 280, 200);
                             put("kunai.png", 170, floorY + 22, 0.5, 0.5);
                             // HUD.
                             auto heart = frame.find("_icon_heath.png");
                             int hw = heart != frame.end() ? q.width(heart->second) : 16;
                             auto mc = frame.find("_icon_mc.png");
                             if (mc != frame.end()) {
                                 const Image& portrait = q.hd(mc->second);
                                 drawImage(cr, portrait, 30, 10);
                                 // The portrait is drawn at hd pixel (30, 10), which is point (15,
                                 // 5), so cy is its middle measured from the top and x0 starts 10
                                 // points past its right edge. put measures from the bottom, hence
                                 // H - cy.
                                 double cy = 5 + q.height(mc->second) / 2.0;
                                 double x0 = 15 + q.width(mc->second) + 10;
                                 for (int i = 0; i < 5; ++i)
                                     put(i < 3 ? "_icon_heath.png" : "_icon_heath_empty.png", x0 + i * hw, H - cy, 0.5,
                                         0.5);
                                 put("_icon_pumpa.png", 640 - 150, H - cy, 0.5, 0.5);
                             }
                             put("_icon_score.png", 320, H, 0.5, 1);
                             // With a centre anchor, subtracting the full width leaves half an
                             // icon of margin: a 40-point icon is centred at 600 and ends at 620.
                             auto pause = frame.find("_icon_pause.png");
                             if (pause != frame.end())
                                 put("_icon_pause.png", 640 - q.width(pause->second), H - 30, 0.5, 0.5);
                             put("_btn_run.png", 55.5, 47.75, 0.5, 0.5);
                             put("_btn_shoot.png", 640 - 45, H * 0.267, 0.5, 0.5);
                             put("touch_to_start_1.png", 320, 180, 0.5, 0.5);
                             cairo_restore(cr);
                         }});
    }
    // Sheet pages at sd.
    for (size_t s = 0; s < in.art.sheets.size(); ++s) {
        const SheetDef& sheet = in.art.sheets[s];
        // Re-pack is not needed: show the frames in order, wrapped.
        int w = 0, h = 0, x = 0, rowH = 0;
        const int maxW = kPageWidth - 2 * kGap;
        std::vector<std::pair<int, int>> at;
        for (int t : in.sheetTickets[s]) {
            int fw = q.width(t), fh = q.height(t);
            // The x > 0 test stops an oversized first frame from leaving an empty row above it.
            // During the loop h is the top of the current row, so the last row's height is added
            // afterwards.
            if (x + fw > maxW && x > 0) {
                h += rowH + 4;
                x = 0;
                rowH = 0;
            }
            at.push_back({x, h});
            x += fw + 4;
            w = std::max(w, x);
            rowH = std::max(rowH, fh);
        }
        h += rowH;
        // s and at end with this loop pass, so the function keeps its own copies for when it is
        // called later.
        tiles.push_back({w, h, sheet.plist, [&, s, at](cairo_t* cr) {
                             for (size_t i = 0; i < at.size(); ++i) {
                                 int t = in.sheetTickets[s][i];
                                 cairo_save(cr);
                                 cairo_translate(cr, at[i].first, at[i].second);
                                 checker(cr, q.width(t), q.height(t));
                                 cairo_restore(cr);
                                 drawImage(cr, q.sd(t), at[i].first, at[i].second);
                             }
                         }});
    }
    for (size_t i = 0; i < in.art.images.size(); ++i) {
        int t = in.imageTickets[i];
        // Images over 400 points wide are shown at half size, and the tile is cut to whole pixels:
        // a width of 641 gives 320.
        double scale = q.width(t) > 400 ? 0.5 : 1.0;
        int w = int(q.width(t) * scale), h = int(q.height(t) * scale);
        tiles.push_back({w, h, in.art.images[i].name, [&, t, scale, w, h](cairo_t* cr) {
                             checker(cr, w, h);
                             drawImage(cr, q.sd(t), 0, 0, scale);
                         }});
    }
    // Skeleton poses: the first frame of every animation, and every skin of the hero.
    size_t firstPose = tiles.size();
    // Tiles pushed from here on must all be poses, because poses.png is made from everything after
    // firstPose.
    for (const Skeleton& sk : in.skeletons) {
        std::vector<std::string> skins;
        for (const SkSkin& s : sk.skins)
            if (s.name != "default") skins.push_back(s.name);
        // When there is no skin besides "default", one empty name keeps the loop below running
        // once.
        if (skins.empty()) skins.push_back("");
        bool terrain = sk.path.find("_mem/") != std::string::npos;
        for (const std::string& skin : skins) {
            for (const SkAnimation& an : sk.animations) {
                // Of the terrain skeletons, just those whose path ends in 1 or 0 are shown.
                // Testing terrain first also ensures that the path isn't empty when back() is
                // called.
                if (terrain && sk.path.back() != '1' && sk.path.back() != '0') continue;
                double minX, minY, maxX, maxY;
                setupBounds(sk, minX, minY, maxX, maxY);
                double scale = 2.0;
                // The box comes from the setup pose at 2 pixels per point, plus 40 for margins.
                // With minY = -10 and maxY = 50, h is 60 * 2 + 40 = 160.
                int w = std::max(150, int((maxX - minX) * scale) + 40), h = int((maxY - minY) * scale) + 40;
                std::string label =
                    sk.path.substr(sk.path.find_last_of('/') + 1) + " " + an.name + (skin.empty() ? "" : " " + skin);
                const SkAnimation* anim = &an;
                // The sheet shows the first frame; KOBRISK_CONTACT_TILES also samples the motion.
                std::vector<double> times = {0.0};
                if (std::getenv("KOBRISK_CONTACT_TILES") && !terrain && skin != "skin_2" && skin != "skin_3")
                    times = {0.0, an.duration() / 3, an.duration() * 2 / 3, an.duration()};
                for (double t : times) {
                    // to_string gives six decimals, so four characters keep two of them: 0.333333
                    // is shown as @0.33.
                    std::string l = times.size() > 1 ? label + " @" + std::to_string(t).substr(0, 4) : label;
                    tiles.push_back({w, h, l, [&sk, anim, skin, maxY, w, scale, t](cairo_t* cr) {
                                         cairo_set_source_rgb(cr, 0.93, 0.95, 0.97);
                                         cairo_paint(cr);
                                         // Puts the origin where the highest setup point ends up
                                         // 20 pixels below the tile's top: with maxY = 50 the
                                         // origin is at 120 and the top at 120 - 100 = 20. Across,
                                         // the origin is centred, not the bounds. The cross marks
                                         // that origin and is drawn before the scaling, so it
                                         // stays 12 pixels long.
                                         cairo_translate(cr, w / 2.0, 20 + maxY * scale);
                                         cairo_set_source_rgb(cr, 0.8, 0.3, 0.3);
                                         cairo_rectangle(cr, -6, -0.5, 12, 1);
                                         cairo_rectangle(cr, -0.5, -6, 1, 12);
                                         cairo_fill(cr);
                                         cairo_scale(cr, scale, -scale);
                                         drawRegions(cr, poseRegions(sk, anim, t, skin), true);
                                     }});
                }
            }
        }
    }

    // The play screens on their own as well, for a closer look (KOBRISK_CONTACT_TILES=<folder>).
    if (const char* dir = std::getenv("KOBRISK_CONTACT_TILES")) {
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i].label.rfind("play screen", 0) != 0) continue;
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tiles[i].w, tiles[i].h);
            cairo_t* c = cairo_create(s);
            // The same function runs again for the full page, so a drawing must not use up or
            // alter anything it captured.
            tiles[i].draw(c);
            cairo_destroy(c);
            cairo_surface_flush(s);
            Image img(tiles[i].w, tiles[i].h);
            for (int row = 0; row < tiles[i].h; ++row)
                std::memcpy(&img.at(0, row),
                            cairo_image_surface_get_data(s) + size_t(cairo_image_surface_get_stride(s)) * row,
                            size_t(tiles[i].w) * 4);
            cairo_surface_destroy(s);
            std::string name = tiles[i].label;
            for (char& ch : name)
                if (ch == '/' || ch == ' ' || ch == ',') ch = '_';
            // The index keeps the names unique, and the label's spaces and commas have become
            // underscores, as in 0_play_screen__world_1.png.
            writePng(img, std::string(dir) + "/" + std::to_string(i) + "_" + name + ".png");
        }
    }

    if (const char* dir = std::getenv("KOBRISK_CONTACT_TILES")) {
        std::vector<Tile> poses(tiles.begin() + long(firstPose), tiles.end());
        layoutAndWrite(poses, std::string(dir) + "/poses.png");
    }
    // The return value reflects this page alone; the extra files written above when the variable
    // is set don't affect it.
    return layoutAndWrite(tiles, path);
}


}  // namespace artgen
