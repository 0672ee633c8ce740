/*
 * Holds the building helpers for a skeleton and the writer that turns the finished one into Spine
 * JSON. Rigs add bones, slots, regions and animations through the helpers, which append to plain
 * vectors and look things up by name. skeletonJson then walks those vectors in order, scaling
 * lengths and positions from points to skeleton units. It reads region sizes that are filled in by
 * rendering, so it has to run after that.
 */
#include "Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Pose.h"

namespace artgen {

// The latest key time over all timelines, whatever order the keys are in. An animation without
// keys, or with keys only at time 0, lasts 0.
double SkAnimation::duration() const {
    double d = 0;
    for (const auto& [bone, t] : bones)
        for (const auto* keys : {&t.rotate, &t.translate, &t.scale})
            for (const SkKey& k : *keys) d = std::max(d, k.time);
    for (const auto& [slot, t] : slots) {
        for (const auto& k : t.attachment) d = std::max(d, k.first);
        for (const auto& k : t.color) d = std::max(d, k.first);
    }
    return d;
}

// Names are not checked for duplicates, and findBone returns the first match. The reference points
// into the vector, so adding another bone may invalidate it; set length or scale right away.
SkBone& Skeleton::bone(const std::string& name, const std::string& parent, double x, double y, double rotation) {
    SkBone b;
    b.name = name;
    b.parent = parent;
    b.x = x;
    b.y = y;
    b.rotation = rotation;
    bones.push_back(b);
    return bones.back();
}

// Finds or creates, so repeated calls with one name share a skin. A new skin may move the others
// and invalidate earlier references.
SkSkin& Skeleton::skin(const std::string& name) {
    for (SkSkin& s : skins)
        if (s.name == name) return s;
    skins.push_back({name, {}});
    return skins.back();
}

// One region name serves as the slot's setup attachment, the attachment's name and its atlas path.
// The region itself is not created here; it needs its own region() call. The returned reference
// lasts only until the default skin gets another attachment.
SkAttachment& Skeleton::slot(const std::string& name, const std::string& boneName, const std::string& region, double x,
                             double y, double rotation) {
    SkSlot s;
    s.name = name;
    s.bone = boneName;
    s.attachment = region;
    slots.push_back(s);
    SkAttachment a;
    a.slot = name;
    a.name = region;
    a.path = region;
    a.x = x;
    a.y = y;
    a.rotation = rotation;
    // The default skin is created by the first slot, so it stays first in the list as long as no
    // rig asks for another skin earlier.
    SkSkin& def = skin("default");
    def.attachments.push_back(a);
    return def.attachments.back();
}

// The first definition of a name wins: a later call returns the existing region and ignores its
// svg and scope. This lets several slots share one region.
SkRegion& Skeleton::region(const std::string& name, const std::string& svg, const Scope& scope) {
    for (SkRegion& r : regions)
        if (r.name == name) return r;
    SkRegion r;
    r.name = name;
    r.svg = svg;
    r.scope = scope;
    regions.push_back(std::move(r));
    return regions.back();
}

// Finds or creates, so a rig can add keys to one animation in several steps.
SkAnimation& Skeleton::animation(const std::string& name) {
    for (SkAnimation& a : animations)
        if (a.name == name) return a;
    animations.push_back({name, {}, {}});
    return animations.back();
}

const SkRegion* Skeleton::findRegion(const std::string& name) const {
    for (const SkRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

const SkBone* Skeleton::findBone(const std::string& name) const {
    for (const SkBone& b : bones)
        if (b.name == name) return &b;
    return nullptr;
}

namespace {

// Shortest text with at most four decimals: 12.5 becomes "12.5000", then "12.5".
std::string num(double v) {
    // Catches tiny negatives too, which would otherwise print as "-0.0000" and end up as "-0".
    if (std::fabs(v) < 5e-5) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    // Four decimals are printed for whole numbers as well, so stripping zeros stops at the point:
    // 100 goes from "100.0000" to "100." to "100".
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Escapes only quotes and backslashes, so names must not contain control characters such as line
// breaks.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

constexpr double kUnits = 4.0;  // skeleton units per game point

// An empty curve, or any other name, writes nothing, which Spine reads as linear. The ease values
// are the bezier control points (0.25, 0) and (0.75, 1).
void curveText(std::string& out, const std::string& curve) {
    if (curve == "stepped") out += ",\"curve\":\"stepped\"";
    else if (curve == "ease") out += ",\"curve\":0.25,\"c2\":0,\"c3\":0.75,\"c4\":1";
}

}  // namespace

std::string skeletonJson(const Skeleton& sk) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    setupBounds(sk, minX, minY, maxX, maxY);
    // Keeps the part after the last slash. Without a slash, npos + 1 wraps to 0 and the whole path
    // is the name.
    std::string name = sk.path.substr(sk.path.find_last_of('/') + 1);
    std::string o;
    o += "{\n\"skeleton\":{\"hash\":" + quote(name) + ",\"spine\":\"3.8.99\",\"x\":" + num(minX * kUnits) +
         ",\"y\":" + num(minY * kUnits) + ",\"width\":" + num((maxX - minX) * kUnits) +
         ",\"height\":" + num((maxY - minY) * kUnits) + ",\"images\":\"\",\"audio\":\"\"},\n";
    o += "\"bones\":[\n";
    // Bones go out in the order they were added. Spine's reader looks a parent up among the bones
    // already read, so a rig must add parents before children.
    for (size_t i = 0; i < sk.bones.size(); ++i) {
        const SkBone& b = sk.bones[i];
        o += "{\"name\":" + quote(b.name);
        // A root bone has no parent field at all.
        if (!b.parent.empty()) o += ",\"parent\":" + quote(b.parent);
        // Only lengths and positions are multiplied by kUnits; rotation is in degrees and scale is
        // a factor, so both are written unchanged.
        o += ",\"length\":" + num(b.length * kUnits) + ",\"x\":" + num(b.x * kUnits) + ",\"y\":" + num(b.y * kUnits) +
             ",\"rotation\":" + num(b.rotation) + ",\"scaleX\":" + num(b.scaleX) + ",\"scaleY\":" + num(b.scaleY) +
             ",\"shearX\":0,\"shearY\":0}";
        o += i + 1 < sk.bones.size() ? ",\n" : "\n";
    }
    o += "],\n\"slots\":[\n";
    for (size_t i = 0; i < sk.slots.size(); ++i) {
        const SkSlot& s = sk.slots[i];
        o += "{\"name\":" + quote(s.name) + ",\"bone\":" + quote(s.bone) + ",\"color\":" + quote(s.color);
        if (!s.attachment.empty()) o += ",\"attachment\":" + quote(s.attachment);
        o += "}";
        o += i + 1 < sk.slots.size() ? ",\n" : "\n";
    }
    o += "],\n\"skins\":[\n";
    for (size_t si = 0; si < sk.skins.size(); ++si) {
        const SkSkin& skin = sk.skins[si];
        o += "{\"name\":" + quote(skin.name) + ",\"attachments\":{";
        // Group by slot, in slot order.
        bool firstSlot = true;
        // The outer loop over slots gathers attachments that may lie scattered in the skin. An
        // attachment whose slot name is not in the skeleton is left out.
        for (const SkSlot& slot : sk.slots) {
            bool any = false;
            for (const SkAttachment& a : skin.attachments) {
                if (a.slot != slot.name) continue;
                // The slot's object is opened at its first attachment, so a slot with none in this
                // skin does not appear.
                if (!any) {
                    o += firstSlot ? "\n " : ",\n ";
                    o += quote(slot.name) + ":{";
                    firstSlot = false;
                } else {
                    o += ",";
                }
                any = true;
                // The size comes from the rendered region, in points. A path with no region gets
                // width and height 0.
                const SkRegion* r = sk.findRegion(a.path);
                double w = r ? r->w : 0, h = r ? r->h : 0;
                o += quote(a.name) + ":{";
                // Readers take the attachment name as the path when none is given, so it is
                // written only when the two differ.
                if (a.path != a.name) o += "\"path\":" + quote(a.path) + ",";
                o += "\"x\":" + num(a.x * kUnits) + ",\"y\":" + num(a.y * kUnits) + ",\"rotation\":" + num(a.rotation) +
                     ",\"scaleX\":" + num(a.scaleX) + ",\"scaleY\":" + num(a.scaleY) + ",\"width\":" + num(w * kUnits) +
                     ",\"height\":" + num(h * kUnits) + "}";
            }
            if (any) o += "}";
        }
        o += "}}";
        o += si + 1 < sk.skins.size() ? ",\n" : "\n";
    }
    o += "],\n\"animations\":{\n";
    for (size_t ai = 0; ai < sk.animations.size(); ++ai) {
        const SkAnimation& an = sk.animations[ai];
        o += quote(an.name) + ":{";
        bool firstGroup = true;
        if (!an.slots.empty()) {
            o += "\"slots\":{";
            bool first = true;
            // Timelines sit in a std::map, so they come out sorted by name and the text is the
            // same on each run.
            for (const auto& [slot, t] : an.slots) {
                o += first ? "" : ",";
                first = false;
                o += "\n  " + quote(slot) + ":{";
                bool firstT = true;
                if (!t.attachment.empty()) {
                    o += "\"attachment\":[";
                    // A null name makes the slot show nothing from that time on.
                    for (size_t k = 0; k < t.attachment.size(); ++k) {
                        o += k ? "," : "";
                        o += "{\"time\":" + num(t.attachment[k].first) + ",\"name\":" +
                             (t.attachment[k].second.empty() ? std::string("null") : quote(t.attachment[k].second)) +
                             "}";
                    }
                    o += "]";
                    firstT = false;
                }
                if (!t.color.empty()) {
                    // The comma is needed only when an attachment timeline was written before this
                    // one.
                    o += firstT ? "" : ",";
                    o += "\"color\":[";
                    for (size_t k = 0; k < t.color.size(); ++k) {
                        o += k ? "," : "";
                        o += "{\"time\":" + num(t.color[k].first) + ",\"color\":" + quote(t.color[k].second) + "}";
                    }
                    o += "]";
                }
                o += "}";
            }
            o += "}";
            firstGroup = false;
        }
        if (!an.bones.empty()) {
            o += firstGroup ? "" : ",";
            o += "\"bones\":{";
            bool first = true;
            for (const auto& [bone, t] : an.bones) {
                o += first ? "" : ",";
                first = false;
                o += "\n  " + quote(bone) + ":{";
                bool firstT = true;
                // Writes one timeline and skips an empty one; firstT is shared between the three
                // calls below to place the commas. kind is 0 for rotate, 1 for translate and 2 for
                // scale.
                auto list = [&](const char* timeline, const std::vector<SkKey>& keys, int kind) {
                    if (keys.empty()) return;
                    o += firstT ? "" : ",";
                    firstT = false;
                    o += std::string("\"") + timeline + "\":[";
                    for (size_t k = 0; k < keys.size(); ++k) {
                        const SkKey& key = keys[k];
                        o += k ? "," : "";
                        o += "{\"time\":" + num(key.time);
                        // Only translate keys are lengths and get scaled: (2.5, -1) points is
                        // written as 10, -4, while a scale key of (2.5, 1) stays as it is.
                        if (kind == 0) o += ",\"angle\":" + num(key.a);
                        else if (kind == 1) o += ",\"x\":" + num(key.a * kUnits) + ",\"y\":" + num(key.b * kUnits);
                        else o += ",\"x\":" + num(key.a) + ",\"y\":" + num(key.b);
                        curveText(o, key.curve);
                        o += "}";
                    }
                    o += "]";
                };
                list("rotate", t.rotate, 0);
                list("translate", t.translate, 1);
                list("scale", t.scale, 2);
                o += "}";
            }
            o += "}";
        }
        o += "}";
        o += ai + 1 < sk.animations.size() ? ",\n" : "\n";
    }
    o += "}\n}\n";
    return o;
}

}  // namespace artgen
