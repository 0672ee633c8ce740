/*
 * Turns a terrain tile into a skeleton of four loose pieces and animates them shaking, dropping or
 * flying apart. tilePieces must run before the animations matter, as it creates the bones and
 * slots piece_1 to piece_4 that they address by name. Moving the root shakes the tile as a whole,
 * while moving the pieces breaks it. When the tile picture is not found, the skeleton is returned
 * without pieces or animations.
 */
#include "RigKit.h"
#include "Rigs.h"

namespace artgen::rigs {

// --- breakable terrain --------------------------------------------------------------------

// A tile cut into four pieces (2 x 2) that rebuild the tile exactly in the setup pose. The
// origin is at (ox, oy) in the tile's own (y-down) points.
static void tilePieces(Rig& r, const ArtItem& tile, int tileW, int tileH, double ox, double oy) {
    r.bone("root", "", 0, 0);
    // Whole-number halves, so the tile size must be even: 32 x 64 gives pieces of 16 x 32.
    int pw = tileW / 2, ph = tileH / 2;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            std::string name = "piece_" + std::to_string(j * 2 + i + 1);
            SkRegion& reg = r.sk.region(name, tile.svg, tile.scope);
            reg.cut = true;
            reg.cutX = i * pw;
            reg.cutY = j * ph;
            reg.cutW = pw;
            reg.cutH = ph;
            // Piece centre relative to the origin, with y flipped to point up. For a 32 x 64 tile
            // with origin (16, 32), piece 1 lands at (-8, 16) and piece 4 at (8, -16).
            double cx = i * pw + pw / 2.0 - ox, cy = oy - (j * ph + ph / 2.0);
            r.bone(name, "root", cx, cy);
            r.sk.slot(name, name, name, 0, 0);
        }
}

static void breakApart(SkAnimation& a, double duration) {
    const double dx[4] = {-10, 10, -14, 14}, up[4] = {14, 16, 4, 6}, spin[4] = {80, -90, 120, -110};
    for (int p = 0; p < 4; ++p) {
        std::string bone = "piece_" + std::to_string(p + 1);
        // Offsets from the piece's place in the tile. With a duration of 0.5, piece 1 peaks at
        // (-6, 14) after 0.15 s and ends at (-10, -40).
        move(a, bone, {{0, 0, 0}, {duration * 0.3, dx[p] * 0.6, up[p]}, {duration, dx[p], -40}}, "");
        rot(a, bone, {{0, 0}, {duration, spin[p]}}, "");
        scale(a, bone, {{0, 1, 1}, {duration, 0.6, 0.6}}, "");
        color(a, bone, {{0, "ffffffff"}, {duration * 0.6, "ffffffff"}, {duration, "ffffff00"}});
    }
}

Skeleton weakRock(const ArtList& art, int w, int v) {
    Rig r("spine/da_mem/damem_" + std::to_string(w) + std::to_string(v), "", "world" + std::to_string(w));
    // A variant outside 1 to 4 borrows the picture of variant 1, while the output path above keeps
    // the number asked for.
    const ArtItem* tile = terrainFrame(art, w, "weakrock_" + std::to_string(v < 1 || v > 4 ? 1 : v) + ".png");
    if (!tile) return r.sk;
    tilePieces(r, *tile, 32, 64, 16, 32);
    breakApart(r.anim("vo"), 0.5);
    return r.sk;
}

Skeleton ground(const ArtList& art, int w, int v) {
    Rig r("spine/dat_mem/datmem_" + std::to_string(w) + std::to_string(v), "", "world" + std::to_string(w));
    const ArtItem* tile = terrainFrame(art, w, "ground_" + std::to_string(v < 1 || v > 4 ? 1 : v) + ".png");
    if (!tile) return r.sk;
    tilePieces(r, *tile, 32, 64, 16, 12);
    {
        SkAnimation& a = r.anim("rung");  // shaking under the hero
        move(a, "root", {{0, 0, 0}, {0.05, 0.8, -0.3}, {0.1, 0, 0}, {0.15, -0.8, -0.3}, {0.2, 0, 0}}, "");
        rot(a, "root", {{0, 0}, {0.05, 1.2}, {0.1, 0}, {0.15, -1.2}, {0.2, 0}}, "");
    }
    {
        SkAnimation& a = r.anim("roi");  // crumbles and drops
        const double delay[4] = {0, 0.06, 0.03, 0.09}, spin[4] = {-25, 30, -15, 20};
        for (int p = 0; p < 4; ++p) {
            std::string bone = "piece_" + std::to_string(p + 1);
            // Each piece sags by 2 until its own delay has passed, then falls. All land at 0.6 s,
            // so a later start means a faster drop.
            move(a, bone, {{0, 0, 0}, {delay[p] + 0.1, 0, -2}, {0.6, 0, -48}}, "");
            rot(a, bone, {{0, 0}, {delay[p] + 0.1, 0}, {0.6, spin[p]}}, "");
            color(a, bone, {{0, "ffffffff"}, {0.35, "ffffffff"}, {0.6, "ffffff00"}});
        }
        move(a, "root", {{0, 0.8, 0}, {0.05, -0.8, 0}, {0.1, 0, 0}}, "");
        rot(a, "root", {{0, 0}});
    }
    breakApart(r.anim("vo"), 0.5);
    return r.sk;
}

}  // namespace artgen::rigs
