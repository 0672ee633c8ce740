/*
 * Loads the kunai counts into a map on first use and answers lookups from it. Each array element
 * passes through the parser, whose range checks keep the combined keys distinct and within int,
 * and a lookup that finds no entry gets a default.
 */
#include "data/WorldConfigInfo.h"

#include <climits>

#include "core/Log.h"

namespace kobrisk {

namespace {

const char* const kConfigFile = "sync_assets/world.json";
constexpr int kDefaultKunai = 10;
// Keys are world × 1000 + level: levels past 999 would land on the next world's keys, and worlds
// this far out would overflow the key.
constexpr int kMaxLevel = 999;
// With a 32-bit int this is 2147482, whose largest key, 2147482999, still fits below INT_MAX.
constexpr int kMaxWorld = INT_MAX / 1000 - 1;

WorldConfigInfo* instance = nullptr;

}  // namespace

std::unique_ptr<WorldConfigInfo::WorldParameter> WorldConfigInfo::WorldConfigInfoParser::parse(
    const rapidjson::Value& value) {
    if (!value.IsObject()) return nullptr;
    auto world = value.FindMember("world");
    auto level = value.FindMember("level");
    if (world == value.MemberEnd() || level == value.MemberEnd()) return nullptr;
    // Checked before GetInt, which asserts on other types; 1.0 and "1" both count as not an
    // integer here.
    if (!world->value.IsInt() || !level->value.IsInt()) {
        KB_LOGW("json", "world.json: an entry whose \"world\" or \"level\" is not an integer is skipped");
        return nullptr;
    }
    int w = world->value.GetInt();
    int l = level->value.GetInt();
    if (w < -kMaxWorld || w > kMaxWorld || l < 0 || l > kMaxLevel) {
        KB_LOGW("json", "world.json: entry for world %d level %d is out of range and skipped", w, l);
        return nullptr;
    }

    auto parameter = std::make_unique<WorldParameter>();
    parameter->world = w;
    parameter->level = l;
    auto kunai = value.FindMember("kunainumber");
    if (kunai != value.MemberEnd()) {
        if (kunai->value.IsInt()) parameter->kunainumber = kunai->value.GetInt();
        else KB_LOGW("json", "world.json: \"kunainumber\" of world %d level %d is not an integer; 0 kunai", w, l);
    }
    return parameter;
}

WorldConfigInfo* WorldConfigInfo::getInstance() {
    if (!instance) {
        instance = new WorldConfigInfo();
        instance->loadConfig();
    }
    return instance;
}

void WorldConfigInfo::destroyInstance() {
    if (instance) instance->release();
    instance = nullptr;
}

void WorldConfigInfo::loadConfig() {
    WorldConfigInfoParser parser;
    auto entries = JsonUtil::read(kConfigFile, parser);
    // try_emplace leaves an existing key alone, so a duplicate cannot replace the earlier entry.
    // The map keeps copies, and the parsed objects go away with the list.
    for (auto& entry : entries) worldParameters.try_emplace(getKey(entry->world, entry->level), *entry);
}

int WorldConfigInfo::getKunaiNumberForLevel(int world, int level) const {
    auto found = worldParameters.find(getKey(world, level));
    // The default covers only a missing entry, as when the file could not be read; an entry
    // without a usable count gives 0.
    return found == worldParameters.end() ? kDefaultKunai : found->second.kunainumber;
}

}  // namespace kobrisk
