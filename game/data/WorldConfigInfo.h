#pragma once
// Per-level tuning from "sync_assets/world.json": how many kunai the hero starts each level with.

#include <map>
#include <memory>

#include "core/Ref.h"
#include "data/JsonUtil.h"

namespace kobrisk {

class WorldConfigInfo : public kb::Ref {
public:
    /// One element of the file.
    struct WorldParameter {
        int world = 0;
        /// Level id counted across all worlds (1 to 45), below 1000.
        int level = 0;
        int kunainumber = 0;
    };

    /// Skips elements that are not objects or lack an integer "world" or "level"; a missing
    /// "kunainumber" gives 0.
    class WorldConfigInfoParser : public IJsonParser<WorldParameter> {
    public:
        std::unique_ptr<WorldParameter> parse(const rapidjson::Value& value) override;
    };

    /// Created on first call, which reads the file; kept for the process.
    static WorldConfigInfo* getInstance();
    /// Drops the singleton so the next getInstance reads the file again (tests, simulator).
    static void destroyInstance();

    /// Reads the file; the first entry for a world and level wins.
    void loadConfig();
    /// world × 1000 + level.
    static int getKey(int world, int level) { return world * 1000 + level; }
    /// The kunai of the level's entry, or 10 when the file has none.
    int getKunaiNumberForLevel(int world, int level) const;

private:
    WorldConfigInfo() = default;

    std::map<int, WorldParameter> worldParameters;
};

}  // namespace kobrisk
