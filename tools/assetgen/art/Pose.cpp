/*
 * Turns a skeleton and an optional moment of an animation into a flat list of regions with
 * finished transforms, then measures or draws that list. Bones are resolved first, from parent to
 * child, and slots are then matched to attachments and regions on top of them. Transforms map
 * region points around the centre, y up, to skeleton space. The bounds use the setup pose, and the
 * drawing code flips images to suit the y-up space.
 */
#include "Pose.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace artgen {

namespace {

// In a product the right-hand transform is applied to a point first, so parent * child takes child
// space to the parent's outer space.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx; y' = c x + d y + ty
    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
                c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
};

// Scales first, then rotates, then moves. With a rotation of 90 and sx = 2, the point (1, 0) lands
// at (x, y + 2).
Affine local(double x, double y, double rotation, double sx, double sy) {
    double r = rotation * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, -sn * sy, sn * sx, cs * sy, x, y};
}

// Brings an angle difference into -180..180 so rotation takes the short way: from 170 to -170 the
// raw -340 becomes +20.
double wrap(double d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

// Linear sampling (curves only shape the motion between keys; good enough for a still).
bool sample(const std::vector<SkKey>& keys, double t, bool angle, double& a, double& b) {
    // The outputs stay unset here, so callers must test the result before using them.
    if (keys.empty()) return false;
    if (t <= keys.front().time) {
        a = keys.front().a;
        b = keys.front().b;
        return true;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        // The first later key ends the search, so keys must be sorted by time; t then lies between
        // p and n.
        if (t < keys[i].time) {
            const SkKey& p = keys[i - 1];
            const SkKey& n = keys[i];
            // A stepped key holds its value until the next one. Otherwise f is the fraction of the
            // way: keys at 1 and 3 with t = 1.5 give 0.25. The floor keeps the divisor above zero.
            double f = p.curve == "stepped" ? 0 : (t - p.time) / std::max(1e-9, n.time - p.time);
            a = angle ? p.a + wrap(n.a - p.a) * f : p.a + (n.a - p.a) * f;
            b = p.b + (n.b - p.b) * f;
            return true;
        }
    }
    a = keys.back().a;
    b = keys.back().b;
    return true;
}

}  // namespace

std::vector<PlacedRegion> poseRegions(const Skeleton& sk, const SkAnimation* an, double time, const std::string& skin) {
    std::map<std::string, Affine> world;
    // Parents must come before their children in sk.bones: a bone whose parent is not in the map
    // yet is treated as a root.
    for (const SkBone& bone : sk.bones) {
        double x = bone.x, y = bone.y, rot = bone.rotation, sx = bone.scaleX, sy = bone.scaleY;
        if (an) {
            auto it = an->bones.find(bone.name);
            if (it != an->bones.end()) {
                double a, b;
                // Animated rotation and translation are added to the setup values, while scale
                // multiplies them, so neutral keys are 0, 0 and 1.
                if (sample(it->second.rotate, time, true, a, b)) rot += a;
                if (sample(it->second.translate, time, false, a, b)) x += a, y += b;
                if (sample(it->second.scale, time, false, a, b)) sx *= a, sy *= b;
            }
        }
        Affine l = local(x, y, rot, sx, sy);
        auto p = world.find(bone.parent);
        world[bone.name] = p == world.end() ? l : p->second * l;
    }
    auto findAttachment = [&](const std::string& slot, const std::string& name) -> const SkAttachment* {
        for (const SkSkin& s : sk.skins) {
            // The requested skin is tried first and the default skin fills what it lacks. An empty
            // skin name skips straight to the default.
            if (s.name != skin || skin.empty()) continue;
            for (const SkAttachment& a : s.attachments)
                if (a.slot == slot && a.name == name) return &a;
        }
        for (const SkSkin& s : sk.skins) {
            if (s.name != "default") continue;
            for (const SkAttachment& a : s.attachments)
                if (a.slot == slot && a.name == name) return &a;
        }
        return nullptr;
    };
    std::vector<PlacedRegion> out;
    for (const SkSlot& slot : sk.slots) {
        std::string attachment = slot.attachment;
        std::string color = slot.color;
        if (an) {
            auto it = an->slots.find(slot.name);
            if (it != an->slots.end()) {
                // The last key not later than the time wins, so these keys must be in time order
                // too. The small tolerance lets a key at the same time count despite rounding.
                for (const auto& k : it->second.attachment)
                    if (k.first <= time + 1e-9) attachment = k.second;
                for (const auto& k : it->second.color)
                    if (k.first <= time + 1e-9) color = k.second;
            }
        }
        // An empty name, from the setup pose or from a key, hides the slot.
        if (attachment.empty()) continue;
        const SkAttachment* a = findAttachment(slot.name, attachment);
        if (!a) continue;
        const SkRegion* r = sk.findRegion(a->path);
        if (!r) continue;
        // The attachment is placed within its bone, so its transform goes on the right. Indexing
        // an unknown bone yields the identity transform.
        Affine m = world[slot.bone] * local(a->x, a->y, a->rotation, a->scaleX, a->scaleY);
        // The entry holds a pointer obtained from the skeleton, so the skeleton must outlive the
        // list.
        out.push_back({r, m.a, m.b, m.c, m.d, m.tx, m.ty, color});
    }
    return out;
}

// Measures with the second skin if there is one, so attachments found outside the default skin
// count as well. With nothing visible, the four bounds are 0.
void setupBounds(const Skeleton& sk, double& minX, double& minY, double& maxX, double& maxY) {
    bool any = false;
    for (const PlacedRegion& p : poseRegions(sk, nullptr, 0, sk.skins.size() > 1 ? sk.skins[1].name : "")) {
        double hw = p.region->w / 2.0, hh = p.region->h / 2.0;
        // Rotation can make any of the four corners the extreme one, so they are all transformed.
        for (double sx : {-hw, hw})
            for (double sy : {-hh, hh}) {
                double x = p.a * sx + p.b * sy + p.tx, y = p.c * sx + p.d * sy + p.ty;
                // The first corner seeds the bounds; starting from 0 would wrongly include the
                // origin.
                if (!any) minX = maxX = x, minY = maxY = y, any = true;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    }
    if (!any) minX = minY = maxX = maxY = 0;
}

void drawRegions(cairo_t* cr, const std::vector<PlacedRegion>& placed, bool hd) {
    for (const PlacedRegion& p : placed) {
        const Image& img = hd ? p.region->hd : p.region->sd;
        if (img.width == 0) continue;
        // The surface uses the image's pixels in place, so the image must stay alive until the
        // surface is destroyed below. The stride is width * 4 because rows have no padding.
        cairo_surface_t* s = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(img.pixels.data())), CAIRO_FORMAT_ARGB32, img.width,
            img.height, img.width * 4);
        cairo_save(cr);
        // Region space is y up with the centre at the origin; the image is y down.
        cairo_matrix_t m;
        // cairo takes the matrix column by column, so c comes before b.
        cairo_matrix_init(&m, p.a, p.c, p.b, p.d, p.tx, p.ty);
        cairo_transform(cr, &m);
        // Later calls act on image points first: centre the image, then convert pixels to points
        // and flip y. A 40-pixel image of a 20-point region is scaled by 0.5.
        cairo_scale(cr, double(p.region->w) / img.width, -double(p.region->h) / img.height);
        cairo_translate(cr, -img.width / 2.0, -img.height / 2.0);
        cairo_set_source_surface(cr, s, 0, 0);
        unsigned alpha = 255;
        // Only the alpha pair of rrggbbaa is applied: "ffffff80" paints at 128 / 255. A string of
        // another length paints opaque.
        if (p.color.size() == 8) alpha = unsigned(std::stoul(p.color.substr(6, 2), nullptr, 16));
        cairo_paint_with_alpha(cr, alpha / 255.0);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
}

}  // namespace artgen
