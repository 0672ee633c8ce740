#pragma once
// Reads skeleton JSON files (the widely used 3.8-style layout) into SkeletonData.
//
// Supported: bones (with "normal" and "onlyTranslation" inheritance), slots, skins in the array
// and the older object form, region attachments, bone rotate/translate/scale timelines, slot
// attachment/colour timelines and the draw-order timeline; linear, stepped and bezier curves.
// Anything else (other attachment types, events, constraints, deform, ...) is skipped, reported
// in one log line per file.

#include <string>

#include "core/Ref.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

namespace kb {

class SkeletonJson {
public:
    /// Attachments find their regions in `atlas` (kept alive by the data read); null leaves them
    /// without regions, so they draw nothing.
    explicit SkeletonJson(Atlas* textureAtlas) : atlas(textureAtlas) {}

    /// Positions, lengths and attachment sizes are multiplied by the scale (the game reads at 0.25).
    void setScale(float factor) { scale = factor; }
    float getScale() const { return scale; }

    /// Reads a file found along the search paths. Autoreleased data, or null with getError() set
    /// and one log line.
    SkeletonData* readSkeletonDataFile(const std::string& path);
    /// Reads JSON text; `nameForLog` names it in messages and becomes the data's name.
    SkeletonData* readSkeletonData(const std::string& json, const std::string& nameForLog = "skeleton");

    /// Why the last read failed ("" after a success).
    const std::string& getError() const { return error; }

private:
    RefPtr<Atlas> atlas;
    float scale = 1;
    std::string error;
};

}  // namespace kb
