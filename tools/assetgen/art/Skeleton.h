#pragma once
// A skeleton as the rigs build it: bones, slots, region attachments per skin and keyed
// animations, all in game points (the JSON is written at 4x, the scale the game reads it at).
// Regions are rendered from SVG templates, or cut from another render (the breakable tiles).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Image.h"
#include "Palette.h"

namespace artgen {

struct SkBone {
    std::string name, parent;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

struct SkSlot {
    std::string name, bone, color = "ffffffff", attachment;
};

struct SkAttachment {
    std::string slot, name, path;  ///< path = region name in the atlas
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkSkin {
    std::string name;
    std::vector<SkAttachment> attachments;
};

/// One key. rotate: a = degrees; translate: (a, b) points; scale: (a, b) factors.
struct SkKey {
    double time = 0, a = 0, b = 0;
    std::string curve;  ///< "", "stepped", or "ease" (a gentle bezier)
};

struct SkBoneTimeline {
    std::vector<SkKey> rotate, translate, scale;
};

struct SkSlotTimeline {
    std::vector<std::pair<double, std::string>> attachment;  ///< empty name = none
    std::vector<std::pair<double, std::string>> color;       ///< rrggbbaa
};

struct SkAnimation {
    std::string name;
    std::map<std::string, SkBoneTimeline> bones;
    std::map<std::string, SkSlotTimeline> slots;
    double duration() const;
};

/// A region to render: an SVG template in a scope, or pixels cut from a rendered image.
struct SkRegion {
    std::string name;
    std::string svg;
    Scope scope;
    // Cut regions: the source template and the rectangle in points.
    bool cut = false;
    int cutX = 0, cutY = 0, cutW = 0, cutH = 0;
    // Filled when rendered.
    int w = 0, h = 0;  ///< points
    Image sd, hd;
};

struct Skeleton {
    std::string path;  ///< e.g. "spine/crazy_dog/crazy_dog" (no extension)
    std::vector<SkBone> bones;
    std::vector<SkSlot> slots;
    std::vector<SkSkin> skins;  ///< the first is "default"
    std::vector<SkAnimation> animations;
    std::vector<SkRegion> regions;

    // Building helpers for the rigs.
    SkBone& bone(const std::string& name, const std::string& parent, double x, double y, double rotation = 0);
    /// Adds a slot on bone showing `region` (an attachment of the same name in the default skin).
    SkAttachment& slot(const std::string& name, const std::string& boneName, const std::string& region, double x,
                       double y, double rotation = 0);
    SkRegion& region(const std::string& name, const std::string& svg, const Scope& scope);
    SkAnimation& animation(const std::string& name);
    SkSkin& skin(const std::string& name);
    const SkRegion* findRegion(const std::string& name) const;
    const SkBone* findBone(const std::string& name) const;
};

/// The JSON skeleton text, at 4x (one game point = 4 skeleton units).
std::string skeletonJson(const Skeleton& skeleton);

}  // namespace artgen
