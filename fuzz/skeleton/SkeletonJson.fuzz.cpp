// Any bytes as a skeleton: the reader must refuse them with a reason or hand back data that every
// animation can be played, posed and drawn from without leaving its arrays.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Log.h"
#include "core/Ref.h"
#include "core/Renderer.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Atlas.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonJson.h"

namespace {

// Used when the input carries no atlas text. Region a is trimmed, 20 by 10 out of an original 24
// by 12, and region b is rotated, so both layouts can be reached from JSON alone.
const char* kDefaultAtlas =
    "\npage.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "a\n  rotate: false\n  xy: 0, 0\n  size: 20, 10\n  orig: 24, 12\n  offset: 2, 1\n  index: -1\n"
    "b\n  rotate: true\n  xy: 20, 0\n  size: 8, 16\n  orig: 8, 16\n  offset: 0, 0\n  index: -1\n";

class NullRenderer : public kb::Renderer {
public:
    void drawSolidRect(const kb::DrawContext&, const kb::Rect&, const kb::Color4B&) override {}
    void drawTriangles(kb::Texture2D*, const kb::Vertex* v, size_t n, const uint16_t* idx, size_t ni,
                       kb::BlendMode) override {
        // Valid indices run from 0 to n - 1: with four vertices, index 4 traps, and with none the
        // first index does.
        for (size_t i = 0; i < ni; ++i)
            if (idx[i] >= n) __builtin_trap();
        if (n) (void)v[n - 1];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kb::setLogLevel(kb::LogLevel::Silent);
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first NUL byte splits the input into JSON and atlas text. Without one, the whole input
    // is JSON and the default atlas applies; a NUL as the last byte gives an empty atlas text
    // instead.
    size_t nul = input.find('\0');
    std::string json = input.substr(0, nul);
    std::string atlasText = nul == std::string::npos ? kDefaultAtlas : input.substr(nul + 1);
    {
        kb::RefPtr<kb::Atlas> atlas = kb::Atlas::createWithText(atlasText, "/fuzz", "fuzz.atlas");
        kb::SkeletonJson reader(atlas.get());
        reader.setScale(0.25f);
        kb::RefPtr<kb::SkeletonData> skeleton = reader.readSkeletonData(json, "fuzz.json");
        if (!skeleton) {
            if (reader.getError().empty()) __builtin_trap();  // a refusal always says why
        } else {
            kb::RefPtr<kb::SkeletonAnimation> node = kb::SkeletonAnimation::createWithData(skeleton.get());
            for (const auto& skin : skeleton->getSkins()) node->setSkin(skin->getName());
            NullRenderer renderer;
            int track = 0;
            for (const auto& animation : skeleton->getAnimations()) {
                // Animations rotate over tracks 0 to 2, so the fourth lands on track 0 again,
                // where the first was set. Even-numbered ones loop and odd ones do not.
                node->setAnimation(track % 3, animation->getName(), track % 2 == 0);
                node->addAnimation(track % 3, animation->getName(), false, -0.1f);
                // Four steps of 0.3 advance 1.2 per animation, with a draw after each.
                for (int i = 0; i < 4; ++i) {
                    node->update(0.3f);
                    node->draw(&renderer, kb::DrawContext{});
                }
                ++track;
            }
            node->clearTracks();
        }
    }
    // The block above has dropped its own references by now, so clearing the pool keeps
    // autoreleased objects from piling up over the many inputs of one process.
    kb::AutoreleasePool::getInstance().clear();
    return 0;
}
