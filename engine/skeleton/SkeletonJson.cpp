/*
 * Converts skeleton JSON into SkeletonData: the text is checked for nesting depth, parsed, and
 * handed to a Reader that fills the data object. The Reader goes through bones, slots, skins and
 * animations in that order, because each stage turns names into indexes recorded by an earlier
 * one. Structural faults in bones or slots stop the read with an error, while unsupported features
 * and unknown names further on are noted and left out. The notes are kept in sets and logged
 * together once the read has succeeded.
 */
#include "skeleton/SkeletonJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <optional>
#include <set>

#include "core/FileUtils.h"
#include "core/JsonDepth.h"
#include "core/Log.h"

namespace kb {

namespace {

constexpr const char* kTag = "SkeletonJson";

using Value = rapidjson::Value;

// The value must already be known to be an object, since FindMember requires one. A member of the
// wrong type counts as absent, so "x": "5" gives the fallback.
float getFloat(const Value& obj, const char* key, float fallback) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : fallback;
}

std::string getString(const Value& obj, const char* key, const std::string& fallback = std::string()) {
    auto it = obj.FindMember(key);
    return it != obj.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString()) : fallback;
}

// Unlike getFloat and getString this accepts a non-object, giving null. The pointer refers into
// the parsed document and lasts no longer than it.
const Value* getMember(const Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb"); anything else gives the fallback.
Color4F parseColor(const std::string& text, const Color4F& fallback) {
    if (text.size() != 8 && text.size() != 6) return fallback;
    // Six-digit text fills three channels, which leaves alpha at 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = hexDigit(text[i * 2]), lo = hexDigit(text[i * 2 + 1]);
        if (hi < 0 || lo < 0) return fallback;
        // Two hex digits make one channel: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return {c[0], c[1], c[2], c[3]};
}

// Accepts three spellings of a curve: the string "stepped", a number with "c2" to "c4" beside it
// in the key, or an array of four numbers. Any other value leaves the curve's default type.
TimelineCurve parseCurve(const Value& key) {
    TimelineCurve curve;
    const Value* c = getMember(key, "curve");
    if (!c) return curve;
    if (c->IsString()) {
        if (std::string(c->GetString()) == "stepped") curve.type = TimelineCurve::STEPPED;
    } else if (c->IsNumber()) {
        // The number is cx1 itself and the rest come from the key, with defaults for those left
        // out: "curve": 0.25 alone gives control points (0.25, 0) and (1, 1).
        curve.type = TimelineCurve::BEZIER;
        curve.cx1 = c->GetFloat();
        curve.cy1 = getFloat(key, "c2", 0);
        curve.cx2 = getFloat(key, "c3", 1);
        curve.cy2 = getFloat(key, "c4", 1);
    } else if (c->IsArray() && c->Size() >= 4 && (*c)[0].IsNumber() && (*c)[1].IsNumber() && (*c)[2].IsNumber() &&
               (*c)[3].IsNumber()) {
        curve.type = TimelineCurve::BEZIER;
        curve.cx1 = (*c)[0].GetFloat();
        curve.cy1 = (*c)[1].GetFloat();
        curve.cx2 = (*c)[2].GetFloat();
        curve.cy2 = (*c)[3].GetFloat();
    }
    // Comes last so that it sees the final type and control points.
    curve.prepare();
    return curve;
}

BlendMode parseBlend(const std::string& text) {
    if (text == "additive") return BlendMode::ADDITIVE;
    if (text == "multiply") return BlendMode::MULTIPLY;
    if (text == "screen") return BlendMode::SCREEN;
    return BlendMode::NORMAL;
}

// One read: the data being built, what was skipped, and the first fatal error.
class Reader {
public:
    Reader(SkeletonData& out, Atlas* textureAtlas, float factor) : data(out), atlas(textureAtlas), scale(factor) {}

    bool read(const Value& root);
    const std::string& error() const { return firstError; }
    const std::set<std::string>& skipped() const { return skippedNames; }
    const std::set<std::string>& missingRegions() const { return missingRegionNames; }

private:
    // Returns false so that callers can write "return fail(...)". The first message is kept, as it
    // is the one nearest the cause.
    bool fail(const std::string& message) {
        if (firstError.empty()) firstError = message;
        return false;
    }
    // A set, so a feature met a hundred times is reported once.
    void skip(const std::string& what) { skippedNames.insert(what); }

    bool readBones(const Value& bones);
    bool readSlots(const Value& slots);
    void readSkins(const Value& skins);
    void readSkinAttachments(Skin& skin, const Value& slots);
    void readAnimation(const std::string& name, const Value& map);
    void readBoneTimelines(AnimationClip& animation, const Value& bones, float& duration);
    void readSlotTimelines(AnimationClip& animation, const Value& slots, float& duration);
    void readDrawOrder(AnimationClip& animation, const Value& keys, float& duration);

    SkeletonData& data;
    // May be null; attachments then keep a null region and nothing is recorded as missing.
    Atlas* atlas;
    // Applied to lengths and positions while reading, so the data holds scaled values; angles and
    // scale factors are left as they are.
    float scale;
    std::string firstError;
    std::set<std::string> skippedNames;
    std::set<std::string> missingRegionNames;
};

// Bones come first because slots name bones, skins name slots and animations name both. Returning
// false means the data is only partly filled and must be dropped.
bool Reader::read(const Value& root) {
    if (!root.IsObject()) return fail("the top level is not an object");
    const Value* bones = getMember(root, "bones");
    // Readers below call GetArray, which requires an array, so the type is settled here.
    if (!bones || !bones->IsArray() || bones->Empty()) return fail("no bones");
    if (!readBones(*bones)) return false;
    if (const Value* slots = getMember(root, "slots")) {
        if (!slots->IsArray()) return fail("\"slots\" is not an array");
        if (!readSlots(*slots)) return false;
    }
    if (const Value* skins = getMember(root, "skins")) readSkins(*skins);
    // Empty sections are common in exported files and lose nothing, so only those with content are
    // reported.
    for (const char* feature : {"ik", "transform", "path", "events"}) {
        const Value* v = getMember(root, feature);
        if (v && ((v->IsArray() && !v->Empty()) || (v->IsObject() && v->MemberCount() > 0)))
            skip(std::string(feature) + (std::string(feature) == "events" ? "" : " constraints"));
    }
    if (const Value* animations = getMember(root, "animations"); animations && animations->IsObject()) {
        for (auto it = animations->MemberBegin(); it != animations->MemberEnd(); ++it)
            if (it->value.IsObject()) readAnimation(it->name.GetString(), it->value);
    }
    return true;
}

// Parents must be listed before their children. This keeps a parent's index lower than its
// child's, so one forward pass over the list meets each parent first, and it rules out cycles: a
// bone naming itself or a later bone fails the lookup.
bool Reader::readBones(const Value& bones) {
    for (const Value& b : bones.GetArray()) {
        if (!b.IsObject()) return fail("a bone is not an object");
        BoneData bone;
        bone.name = getString(b, "name");
        if (bone.name.empty()) return fail("a bone has no name");
        std::string parent = getString(b, "parent");
        if (!parent.empty()) {
            bone.parent = data.findBoneIndex(parent);
            if (bone.parent < 0) return fail("bone " + bone.name + ": parent " + parent + " is not defined before it");
        } else if (data.getBones().size() > 0) {
            // Reached when the list already holds a bone, so exactly one root is possible and it
            // has index 0.
            return fail("bone " + bone.name + " has no parent; only the first bone may be the root");
        }
        bone.length = getFloat(b, "length", 0) * scale;
        bone.x = getFloat(b, "x", 0) * scale;
        bone.y = getFloat(b, "y", 0) * scale;
        bone.rotation = getFloat(b, "rotation", 0);
        bone.scaleX = getFloat(b, "scaleX", 1);
        bone.scaleY = getFloat(b, "scaleY", 1);
        bone.shearX = getFloat(b, "shearX", 0);
        bone.shearY = getFloat(b, "shearY", 0);
        // "transform" wins when both keys are present; "inherit" is the second choice and "normal"
        // the last.
        std::string inherit = getString(b, "transform", getString(b, "inherit", "normal"));
        if (inherit == "onlyTranslation") bone.inherit = BoneInherit::ONLY_TRANSLATION;
        else if (inherit != "normal") skip("bone inheritance \"" + inherit + "\" (read as normal)");
        // Has to run before addBone, whose name index keeps the first entry and would leave the
        // second bone unreachable by name.
        if (data.findBoneIndex(bone.name) >= 0) return fail("bone " + bone.name + " is defined twice");
        data.addBone(std::move(bone));
    }
    return true;
}

// The array order becomes the slot index, which is also the setup draw order that readDrawOrder
// counts its offsets from.
bool Reader::readSlots(const Value& slots) {
    for (const Value& s : slots.GetArray()) {
        if (!s.IsObject()) return fail("a slot is not an object");
        SlotData slot;
        slot.name = getString(s, "name");
        if (slot.name.empty()) return fail("a slot has no name");
        std::string bone = getString(s, "bone");
        slot.bone = data.findBoneIndex(bone);
        // A slot without a "bone" member ends up here too: the name is then empty, and readBones
        // admits no bone with an empty name.
        if (slot.bone < 0) return fail("slot " + slot.name + ": bone " + bone + " is not defined");
        slot.color = parseColor(getString(s, "color", "ffffffff"), Color4F());
        slot.attachmentName = getString(s, "attachment");
        slot.blend = parseBlend(getString(s, "blend", "normal"));
        // The second colour is not stored; its presence is merely reported, and the slot is read
        // with its single colour.
        if (getMember(s, "dark")) skip("two-colour tint");
        data.addSlot(std::move(slot));
    }
    return true;
}

// The array form holds objects with "name" and "attachments"; the older object form maps a skin's
// name straight to its attachments. Both lead to readSkinAttachments with the same
// slot-to-attachments shape.
void Reader::readSkins(const Value& skins) {
    if (skins.IsArray()) {
        for (const Value& s : skins.GetArray()) {
            if (!s.IsObject()) continue;
            // An entry without a name joins the "default" skin.
            Skin& skin = data.addSkin(getString(s, "name", "default"));
            if (const Value* attachments = getMember(s, "attachments")) readSkinAttachments(skin, *attachments);
            for (const char* feature : {"bones", "ik", "transform", "path"})
                if (getMember(s, feature)) skip(std::string("skin ") + feature);
        }
    } else if (skins.IsObject()) {
        for (auto it = skins.MemberBegin(); it != skins.MemberEnd(); ++it) {
            Skin& skin = data.addSkin(it->name.GetString());
            readSkinAttachments(skin, it->value);
        }
    }
}

// Walks two levels, slot name and then attachment name. Slots must have been read already, as the
// slot name is resolved to its index here.
void Reader::readSkinAttachments(Skin& skin, const Value& slots) {
    if (!slots.IsObject()) return;
    for (auto slotIt = slots.MemberBegin(); slotIt != slots.MemberEnd(); ++slotIt) {
        int slot = data.findSlotIndex(slotIt->name.GetString());
        if (slot < 0) {
            skip(std::string("attachments of unknown slot ") + slotIt->name.GetString());
            continue;
        }
        if (!slotIt->value.IsObject()) continue;
        for (auto a = slotIt->value.MemberBegin(); a != slotIt->value.MemberEnd(); ++a) {
            const Value& map = a->value;
            if (!map.IsObject()) continue;
            // Region attachments usually omit the type, so a missing one means "region".
            std::string type = getString(map, "type", "region");
            if (type != "region") {
                skip(type + " attachments");
                continue;
            }
            RegionAttachment att;
            att.name = a->name.GetString();
            // The region is looked up by "path", then by "name", then by the attachment's own key.
            // With key "head" and "name": "head-a" but no path, the atlas is asked for "head-a",
            // while the skin still files the attachment under "head".
            att.path = getString(map, "path", getString(map, "name", att.name));
            att.x = getFloat(map, "x", 0) * scale;
            att.y = getFloat(map, "y", 0) * scale;
            att.rotation = getFloat(map, "rotation", 0);
            att.scaleX = getFloat(map, "scaleX", 1);
            att.scaleY = getFloat(map, "scaleY", 1);
            // The default of 32 is scaled as well: at a scale of 0.25 a missing width becomes 8
            // points.
            att.width = getFloat(map, "width", 32) * scale;
            att.height = getFloat(map, "height", 32) * scale;
            att.color = parseColor(getString(map, "color", "ffffffff"), Color4F());
            if (atlas) {
                // The attachment keeps a bare pointer to the region, which stays valid because the
                // data holds a reference to the same atlas.
                att.region = atlas->findRegion(att.path);
                if (att.region) att.texture = atlas->getTexture(att.region->page);
                else missingRegionNames.insert(att.path);
            }
            // Needs the placement, size and region set above; changing one of them afterwards
            // calls for another update.
            att.update();
            // The copy is needed because addAttachment takes the name by reference and the
            // attachment by value: moving att into the parameter would empty att.name while the
            // reference still pointed at it.
            std::string key = att.name;
            skin.addAttachment(slot, key, std::move(att));
        }
    }
}

// The timeline readers share duration by reference and raise it to the latest key time they store,
// so a clip with a last rotate key at 1.2 and a last colour key at 1.5 lasts 1.5. Skipped
// timelines do not lengthen it, and a clip with no keys is still added, with duration 0.
void Reader::readAnimation(const std::string& name, const Value& map) {
    auto animation = std::make_unique<AnimationClip>(name);
    float duration = 0;
    for (auto it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        std::string key = it->name.GetString();
        if (key == "bones") readBoneTimelines(*animation, it->value, duration);
        else if (key == "slots") readSlotTimelines(*animation, it->value, duration);
        else if (key == "drawOrder" || key == "draworder") readDrawOrder(*animation, it->value, duration);
        else skip(key + " timelines");
    }
    animation->setDuration(duration);
    data.addAnimation(std::move(animation));
}

void Reader::readBoneTimelines(AnimationClip& animation, const Value& bones, float& duration) {
    if (!bones.IsObject()) return;
    for (auto b = bones.MemberBegin(); b != bones.MemberEnd(); ++b) {
        int bone = data.findBoneIndex(b->name.GetString());
        if (bone < 0) {
            skip(std::string("timelines of unknown bone ") + b->name.GetString());
            continue;
        }
        if (!b->value.IsObject()) continue;
        // Each supported member becomes a timeline of its own, so a bone with "rotate" and "scale"
        // adds two.
        for (auto t = b->value.MemberBegin(); t != b->value.MemberEnd(); ++t) {
            std::string kind = t->name.GetString();
            BoneTimeline tl;
            tl.bone = bone;
            if (kind == "rotate") tl.kind = BoneTimeline::ROTATE;
            else if (kind == "translate") tl.kind = BoneTimeline::TRANSLATE;
            else if (kind == "scale") tl.kind = BoneTimeline::SCALE;
            else {
                skip("bone " + kind + " timelines");
                continue;
            }
            if (!t->value.IsArray()) continue;
            for (const Value& k : t->value.GetArray()) {
                if (!k.IsObject()) continue;
                float time = getFloat(k, "time", 0);
                Vec2 v;
                switch (tl.kind) {
                    // Both "angle" and "value" are accepted as the rotation key, "angle" first. It
                    // goes into v.x, and v.y is not set from the key.
                    case BoneTimeline::ROTATE: v.x = getFloat(k, "angle", getFloat(k, "value", 0)); break;
                    case BoneTimeline::TRANSLATE:
                        v = Vec2(getFloat(k, "x", 0) * scale, getFloat(k, "y", 0) * scale);
                        break;
                    // Missing factors default to 1, not 0, so that a key naming just one axis
                    // leaves the other at full size. The reader's scale does not apply, as these
                    // are ratios.
                    case BoneTimeline::SCALE: v = Vec2(getFloat(k, "x", 1), getFloat(k, "y", 1)); break;
                }
                // Times, curves and values are parallel arrays: entry i of each belongs to the
                // same key, so they must grow together.
                tl.keys.times.push_back(time);
                tl.keys.curves.push_back(parseCurve(k));
                tl.values.push_back(v);
                duration = std::max(duration, time);
            }
            // A timeline whose keys were all dropped is not stored, so those that are stored hold
            // at least one key.
            if (!tl.values.empty()) animation.boneTimelines.push_back(std::move(tl));
        }
    }
}

void Reader::readSlotTimelines(AnimationClip& animation, const Value& slots, float& duration) {
    if (!slots.IsObject()) return;
    for (auto s = slots.MemberBegin(); s != slots.MemberEnd(); ++s) {
        int slot = data.findSlotIndex(s->name.GetString());
        if (slot < 0) {
            skip(std::string("timelines of unknown slot ") + s->name.GetString());
            continue;
        }
        if (!s->value.IsObject()) continue;
        for (auto t = s->value.MemberBegin(); t != s->value.MemberEnd(); ++t) {
            std::string kind = t->name.GetString();
            if (!t->value.IsArray()) continue;
            if (kind == "attachment") {
                AttachmentTimeline tl;
                tl.slot = slot;
                for (const Value& k : t->value.GetArray()) {
                    if (!k.IsObject()) continue;
                    float time = getFloat(k, "time", 0);
                    tl.times.push_back(time);
                    // A key with no name, or with null in its place, stores an empty string, the
                    // same mark SlotData uses for no attachment.
                    tl.names.push_back(getString(k, "name"));
                    duration = std::max(duration, time);
                }
                if (!tl.times.empty()) animation.attachmentTimelines.push_back(std::move(tl));
            } else if (kind == "color") {
                SlotColorTimeline tl;
                tl.slot = slot;
                for (const Value& k : t->value.GetArray()) {
                    if (!k.IsObject()) continue;
                    float time = getFloat(k, "time", 0);
                    tl.keys.times.push_back(time);
                    // Colour keys blend and so carry a curve; the attachment keys above have none,
                    // because a name cannot be interpolated.
                    tl.keys.curves.push_back(parseCurve(k));
                    tl.colors.push_back(parseColor(getString(k, "color", "ffffffff"), Color4F()));
                    duration = std::max(duration, time);
                }
                if (!tl.colors.empty()) animation.colorTimelines.push_back(std::move(tl));
            } else {
                skip("slot " + kind + " timelines");
            }
        }
    }
}

// Builds a full order for each key, where order[position] is the index of the slot drawn there.
// The setup order has slot i at position i.
void Reader::readDrawOrder(AnimationClip& animation, const Value& keys, float& duration) {
    if (!keys.IsArray()) return;
    const int slotCount = static_cast<int>(data.getSlots().size());
    for (const Value& k : keys.GetArray()) {
        if (!k.IsObject()) continue;
        float time = getFloat(k, "time", 0);
        std::vector<int> order;
        // A key without offsets stores an empty order rather than a written-out setup order, so
        // users of the clip must expect both forms.
        const Value* offsets = getMember(k, "offsets");
        if (offsets && offsets->IsArray() && !offsets->Empty()) {
            // Listed slots move by their offset from their setup position; the others keep their
            // relative order and fill the positions left over.
            order.assign(slotCount, -1);
            std::vector<int> unchanged;
            int original = 0;
            bool bad = false;
            for (const Value& o : offsets->GetArray()) {
                int slot = o.IsObject() ? data.findSlotIndex(getString(o, "slot")) : -1;
                // The target is the setup position plus the offset: slot 1 moved by +2 goes to
                // position 3. An unknown slot is -1 and fails the next test, since original is
                // never negative.
                int target = slot + static_cast<int>(getFloat(o, "offset", 0));
                // Entries must be listed in rising setup order without repeats, as original has
                // already passed the slots handled before. A target must also lie inside the list
                // and still be free.
                if (slot < original || target < 0 || target >= slotCount || order[target] != -1) {
                    bad = true;
                    break;
                }
                while (original != slot) unchanged.push_back(original++);
                // Stepping past the moved slot keeps it out of unchanged, so each slot lands in
                // exactly one of the two lists.
                order[target] = original++;
            }
            if (bad) {
                skip("a draw-order key with bad offsets");
                // The whole key is dropped, and its time does not count towards the duration.
                continue;
            }
            while (original < slotCount) unchanged.push_back(original++);
            // Filling from the back while popping from the back keeps the unmoved slots in order.
            // With four slots and slot 1 moved by +2, unchanged is {0, 2, 3} and order ends as {0,
            // 2, 3, 1}. There are as many gaps as unmoved slots, so back() is not called on an
            // empty vector.
            for (int i = slotCount - 1; i >= 0; --i)
                if (order[i] == -1) {
                    order[i] = unchanged.back();
                    unchanged.pop_back();
                }
        }
        animation.drawOrder.times.push_back(time);
        animation.drawOrder.orders.push_back(std::move(order));
        duration = std::max(duration, time);
    }
}

}  // namespace

SkeletonData* SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::optional<std::string> text = FileUtils::getInstance().getStringFromFile(path);
    if (!text) {
        error = "cannot read " + path;  // FileUtils has logged why
        return nullptr;
    }
    // The path doubles as the data's name and as the prefix of messages.
    return readSkeletonData(*text, path);
}

SkeletonData* SkeletonJson::readSkeletonData(const std::string& json, const std::string& nameForLog) {
    error.clear();
    // Must come before Parse, whose default mode recurses once per nesting level, so very deep
    // input could exhaust the stack.
    if (!jsonNestingWithin(json)) {
        error = formatString("%s: nested deeper than %d levels", nameForLog.c_str(), kMaxJsonDepth);
        KB_LOGE(kTag, "%s", error.c_str());
        return nullptr;
    }
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        error = formatString("%s: JSON error at offset %zu: %s", nameForLog.c_str(), doc.GetErrorOffset(),
                             rapidjson::GetParseError_En(doc.GetParseError()));
        KB_LOGE(kTag, "%s", error.c_str());
        return nullptr;
    }
    // The local reference holds the data during the read. After the return the autorelease alone
    // keeps it, so a caller that wants it for longer must retain it.
    RefPtr<SkeletonData> data = createAutoreleased<SkeletonData>();
    data->setName(nameForLog);
    // Ties the atlas's lifetime to the data, which the region and texture pointers stored by the
    // reader depend on.
    data->setAtlas(atlas.get());
    Reader reader(*data, atlas.get(), scale);
    if (!reader.read(doc)) {
        error = nameForLog + ": " + reader.error();
        KB_LOGE(kTag, "%s", error.c_str());
        return nullptr;
    }
    // Reached after a successful read only; a failed one logs its error and none of the notes.
    if (!reader.skipped().empty()) {
        std::string list;
        for (const std::string& s : reader.skipped()) list += (list.empty() ? "" : ", ") + s;
        KB_LOGW(kTag, "%s: skipped what this runtime does not draw: %s", nameForLog.c_str(), list.c_str());
    }
    if (!reader.missingRegions().empty()) {
        std::string list;
        for (const std::string& s : reader.missingRegions()) list += (list.empty() ? "" : ", ") + s;
        KB_LOGW(kTag, "%s: regions missing from the atlas (drawn as nothing): %s", nameForLog.c_str(), list.c_str());
    }
    return data.get();
}

}  // namespace kb
