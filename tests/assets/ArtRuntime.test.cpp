// Every generated skeleton read the way the game reads it: through our skeleton runtime, with
// its sd and hd atlases, at scale 0.25, without a complaint, and with its animations and skins.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "core/Ref.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonJson.h"

namespace fs = std::filesystem;

namespace {

// Takes the skeleton lines of the source tree's art manifest and loads each listed skeleton from
// the build tree twice, once with its sd atlas and once with its hd atlas. Both passes share the
// JSON text, while atlas, reader and parsed data are made anew in each. A log capture opened
// before the atlas is created gathers what the load reports, and the end of the pass searches it
// for complaints.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Empty parts are dropped: "idle,,run," gives idle and run, and an empty string gives an empty
// list.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

struct ListedSkeleton {
    std::string path;
    std::vector<std::string> anims, skins;
};

std::vector<ListedSkeleton> listedSkeletons() {
    std::vector<ListedSkeleton> out;
    std::istringstream in(readFile(kbtest::sourceDir() + "/assets/art/manifest.txt"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, path, word;
        // Blank lines and lines with a single word fail the extraction and are passed over, like
        // entries of another kind.
        if (!(words >> kind >> path) || kind != "skeleton") continue;
        ListedSkeleton s{path, {}, {}};
        while (words >> word) {
            // rfind from position 0 can match only at the start, so this is a prefix test; both
            // prefixes are 6 characters long.
            if (word.rfind("anims=", 0) == 0) s.anims = splitCommas(word.substr(6));
            if (word.rfind("skins=", 0) == 0) s.skins = splitCommas(word.substr(6));
        }
        out.push_back(s);
    }
    return out;
}

std::string assetDir() { return kbtest::buildDir() + "/assets"; }

TEST(ArtRuntime, EverySkeletonLoadsWithItsAtlasesAnimationsAndSkins) {
    std::vector<ListedSkeleton> skeletons = listedSkeletons();
    // An unreadable manifest gives an empty list, and the loop below would then pass without
    // checking a thing.
    ASSERT_GT(skeletons.size(), 40u);
    for (const ListedSkeleton& sk : skeletons) {
        std::string json = readFile(assetDir() + "/" + sk.path + ".json");
        ASSERT_FALSE(json.empty()) << sk.path;
        std::string folder = fs::path(sk.path).parent_path().string();
        for (const char* density : {"sd", "hd"}) {
            SCOPED_TRACE(sk.path + " (" + density + ")");
            std::string atlasText = readFile(assetDir() + "/" + density + "/" + sk.path + ".atlas");
            kbtest::LogCapture log;
            kb::RefPtr<kb::Atlas> atlas =
                kb::Atlas::createWithText(atlasText, assetDir() + "/" + density + "/" + folder, sk.path + ".atlas");
            ASSERT_TRUE(atlas);
            // The reader gets a plain pointer; atlas is declared earlier in the pass, so its
            // reference outlives the reader.
            kb::SkeletonJson reader(atlas.get());
            reader.setScale(0.25f);
            kb::RefPtr<kb::SkeletonData> data = reader.readSkeletonData(json, sk.path);
            ASSERT_TRUE(data) << reader.getError();
            for (const std::string& a : sk.anims) {
                const kb::AnimationClip* clip = data->findAnimation(a);
                // A fatal assert, because the next line dereferences clip.
                ASSERT_NE(clip, nullptr) << "animation " << a;
                EXPECT_GT(clip->getDuration(), 0.f) << "animation " << a;
            }
            for (const std::string& s : sk.skins) {
                const kb::Skin* skin = data->findSkin(s);
                ASSERT_NE(skin, nullptr) << "skin " << s;
                EXPECT_GT(skin->getAttachmentCount(), 0u) << "skin " << s;
            }
            EXPECT_FALSE(log.contains("missing")) << "a region the skeleton names is not in the atlas";
            EXPECT_FALSE(log.contains("skipped")) << "the skeleton uses something the runtime does not draw";
            EXPECT_FALSE(log.contains("not supported"));
        }
    }
}

}  // namespace
