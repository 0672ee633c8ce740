/*
 * Runs skeleton nodes inside a real director and scene, with a renderer that records draw calls,
 * and checks what is drawn, when notifications arrive and what stays alive. Time moves only
 * through the director's main loop, so the scheduler, actions and drawing take part as they would
 * in a running game. The fixture sets up the director, which is shared by the whole process, and
 * clears it again after each test. The last test leaves the fixture aside and reads back pixels
 * from an offscreen renderer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SkeletonFixtures.h"
#include "TestEnvironment.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Scene.h"
#include "render/SDLRenderer.h"
#include "render/TextureCache.h"
#include "skeleton/SkeletonAnimation.h"

namespace {

using kb::SkeletonAnimation;
using kb::TrackEntry;

constexpr float kStep = 1 / 60.f;

// Gives each test a fresh scene on the shared director and a recording renderer. Nodes are held by
// the scene, so the raw pointers the tests keep are good only while the node is in it, or until
// the pool is cleared after its removal.
class SkeletonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        kb::Director* d = kb::Director::getInstance();
        d->reset();
        d->setRenderer(&renderer);
        scene = kb::Scene::create();
        d->runWithScene(scene);
        // Runs one loop with the empty scene, so a test's first own frame is not the scene's
        // first.
        frame();
    }
    void TearDown() override {
        kb::Director* d = kb::Director::getInstance();
        d->reset();
        // The renderer is a member of the fixture and dies right after this, while the director
        // lives on, so its pointer must not stay behind.
        d->setRenderer(nullptr);
        kb::AutoreleasePool::getInstance().clear();
    }
    // Clears the record before each loop, so after frame(30) it holds the draw calls of the last
    // frame alone.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            renderer.calls.clear();
            kb::Director::getInstance()->mainLoop(kStep);
        }
    }
    // The scene keeps the node; the returned pointer does not own it.
    SkeletonAnimation* addNode(kb::SkeletonData* data) {
        SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
        scene->addChild(node);
        return node;
    }

    sktest::RecordingRenderer renderer;
    kb::Scene* scene = nullptr;
};

TEST_F(SkeletonAnimationTest, DrawsEachAttachmentThroughTheNodeTransform) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setPosition(100, 50);
    frame();
    // One page, one blend: one batch of two quads, body then arm, in slot order.
    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].texture, data->getAtlas()->getTexture(0));
    // Two quads of two triangles each, 2 × 6 indices.
    EXPECT_EQ(renderer.calls[0].indices.size(), 12u);
    auto quads = renderer.quads();
    // For the body, 100 from the node, 10 from the bone and 10 from the attachment put the centre
    // at x 120, so 20 wide it runs from 110 to 130.
    ASSERT_EQ(quads.size(), 2u);
    // body: bone at (10, 0), attachment 20 × 10 centred 10 further along.
    EXPECT_EQ(sktest::bounds(quads[0]), kb::Rect(110, 45, 20, 10));
    // Its corners carry the region's texture coordinates (v down from the image top).
    EXPECT_EQ(quads[0][0].uv, kb::Vec2(0, 10.f / 32));  // bottom left
    EXPECT_EQ(quads[0][2].uv, kb::Vec2(20.f / 64, 0));  // top right
    // arm: turned a quarter at (30, 0), so its 4 × 8 shows as 8 wide, 4 high.
    kb::Rect arm = sktest::bounds(quads[1]);
    // The arm's centre lies on its bone: 100 + 30 = 130.
    EXPECT_NEAR(arm.getMidX(), 130, 1e-3);
    EXPECT_NEAR(arm.size.width, 8, 1e-3);
    EXPECT_NEAR(arm.size.height, 4, 1e-3);
    EXPECT_EQ(quads[1][0].color, kb::Color4B(255, 0, 0, 128));  // the slot's colour
}

TEST_F(SkeletonAnimationTest, MirroringRotationOpacityAndColour) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setPosition(100, 50);
    node->setScaleX(-1);
    node->setOpacity(128);
    node->setColor(kb::Color3B(255, 0, 255));
    frame();
    auto quads = renderer.quads();
    ASSERT_EQ(quads.size(), 2u);
    // The body's centre is 20 to the right of the node, so mirrored it is 20 to the left: 80, and
    // the left edge is at 70.
    EXPECT_EQ(sktest::bounds(quads[0]), kb::Rect(70, 45, 20, 10));
    EXPECT_EQ(quads[0][0].color, kb::Color4B(255, 0, 255, 128));
    // Node and slot multiply by channel: magenta times the slot's red leaves red, and 128 times
    // the slot's half alpha leaves 64.
    EXPECT_EQ(quads[1][0].color, kb::Color4B(255, 0, 0, 64));

    node->setScaleX(1);
    node->setRotation(90);  // clockwise: the body now hangs below the origin
    frame();
    kb::Rect body = sktest::bounds(renderer.quads()[0]);
    // The centre 20 along the x axis turns to 20 straight down: x stays 100, y is 50 - 20 = 30.
    EXPECT_NEAR(body.getMidX(), 100, 1e-3);
    EXPECT_NEAR(body.getMidY(), 30, 1e-3);

    node->setOpacity(0);
    frame();
    // A node with no opacity makes no draw call at all, not one with invisible quads.
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(SkeletonAnimationTest, AdvancesWithTheSchedulerAndPausesWithTheNode) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setAnimation(0, "move", false);
    frame(30);
    EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.5f, 1e-4);
    // Half of the 1 s move, which takes the body from x 10 to 20.
    EXPECT_NEAR(node->findBone("body")->worldX, 15, 1e-3);
    node->pause();
    frame(10);
    EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.5f, 1e-4);
    node->resume();
    node->setTimeScale(2);
    frame(6);
    // Six frames at double speed add 0.2 s to the 0.5 s kept through the pause.
    EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.7f, 1e-4);
}

TEST_F(SkeletonAnimationTest, NewAnimationShowsInTheFrameItIsSet) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setAnimation(0, "move", false);
    frame(60);
    EXPECT_NEAR(node->findBone("body")->worldX, 20, 1e-3);
    // Replaced between frames: drawn at the new animation's start, before any update ran it.
    node->setAnimation(0, "short", false);
    // No frame has run since the switch, so the new pose must come from setAnimation itself.
    // "move" ended with the body turned by 90, so a rotation of 0 also shows that nothing of the
    // old pose is left.
    EXPECT_NEAR(node->findBone("body")->worldX, 10, 1e-3);
    EXPECT_NEAR(node->findBone("body")->rotation, 0, 1e-3);
}

TEST_F(SkeletonAnimationTest, SkinSwitchChangesTheRegionDrawn) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    EXPECT_EQ(node->getSkinName(), "default");
    frame();
    // The first quad is the body. Its region begins at the page's left edge, while the one from
    // skin_2 begins at pixel 20 of 64, so u tells the two apart.
    EXPECT_FLOAT_EQ(renderer.quads()[0][0].uv.x, 0);
    ASSERT_TRUE(node->setSkin("skin_2"));
    EXPECT_EQ(node->getSkinName(), "skin_2");
    frame();
    EXPECT_FLOAT_EQ(renderer.quads()[0][0].uv.x, 20.f / 64);  // body2
    ASSERT_TRUE(node->setSkin("default"));
    frame();
    EXPECT_FLOAT_EQ(renderer.quads()[0][0].uv.x, 0);

    kbtest::LogCapture log;
    // A skin that does not exist is reported with one line, and the current one stays.
    EXPECT_FALSE(node->setSkin("skin_9"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(node->getSkinName(), "default");
}

TEST_F(SkeletonAnimationTest, AttachmentTimelineHidesAndShowsASlot) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setAnimation(0, "blink", true);
    // 0.25 s, before the key at 0.5 s that takes the arm away.
    frame(15);
    EXPECT_EQ(renderer.quads().size(), 2u);
    frame(30);  // 0.75 s: the arm is keyed off
    EXPECT_EQ(renderer.quads().size(), 1u);
    frame(30);  // 1.25 s, second loop before the first key: the setup attachment again
    EXPECT_EQ(renderer.quads().size(), 2u);
}

TEST_F(SkeletonAnimationTest, GlobalZOrderDecidesWhichSkeletonDrawsFirst) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    // Added first, so by the order of adding it would also be drawn first; only the z order puts
    // the other one before it.
    SkeletonAnimation* front = addNode(data.get());
    SkeletonAnimation* back = addNode(data.get());
    front->setGlobalZOrder(-43);
    back->setGlobalZOrder(-44);
    front->setPosition(0, 0);
    back->setPosition(200, 0);
    frame();
    // Both use the same page, yet each skeleton makes its own call, so the calls can be told
    // apart.
    ASSERT_EQ(renderer.calls.size(), 2u);
    EXPECT_GT(sktest::bounds(renderer.calls[0].vertices).getMinX(), 150);  // the one at 200 first
}

TEST_F(SkeletonAnimationTest, EntryListenersRunBeforeNodeListeners) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    std::vector<std::string> calls;
    // A listener set on the node hears of every entry it plays; those set below hear only of their
    // own entry.
    node->setCompleteListener([&](TrackEntry* e) { calls.push_back("node complete " + e->getAnimationName()); });
    node->setEndListener([&](TrackEntry* e) { calls.push_back("node end " + e->getAnimationName()); });
    TrackEntry* entry = node->setAnimation(0, "short", false);
    node->setTrackCompleteListener(entry, [&](TrackEntry*) { calls.push_back("entry complete"); });
    node->setTrackEndListener(entry, [&](TrackEntry*) { calls.push_back("entry end"); });
    // 40 frames are about 0.67 s, enough for "short" to complete and end.
    frame(40);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"entry complete", "node complete short", "entry end", "node end short"}));
}

TEST_F(SkeletonAnimationTest, ListenerMayRemoveItsNodeOrPlayTheNextAnimation) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    // Counted while the data is alive and before the node exists, so an equal count later means
    // that the node and all it created are gone.
    long before = kb::Ref::getLiveCount();
    {
        SkeletonAnimation* node = addNode(data.get());
        bool ended = false;
        TrackEntry* entry = node->setAnimation(0, "short", false);
        // The game's death handler: hide, then remove the node from inside the callback.
        node->setTrackCompleteListener(entry, [node](TrackEntry*) {
            node->setOpacity(0);
            node->removeFromParent();
        });
        // Completion comes before the end, so this listener is called after the node has left its
        // parent.
        node->setTrackEndListener(entry, [&ended](TrackEntry*) { ended = true; });
        frame(40);
        EXPECT_TRUE(ended);  // the rest of the notifications still arrive
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
    // Objects waiting in the pool still count as alive, so it has to be emptied before the
    // comparison.
    kb::AutoreleasePool::getInstance().clear();
    EXPECT_EQ(kb::Ref::getLiveCount(), before);

    // The crazy dog's handler: look at what is current on the completing track, play the next.
    SkeletonAnimation* dog = addNode(data.get());
    std::vector<std::string> seen;
    // While the completion is being reported the finished entry is still current, so the handler
    // can ask which animation it was.
    dog->setCompleteListener([dog, &seen](TrackEntry* e) {
        std::string current = dog->getCurrent(e->getTrackIndex())->getAnimationName();
        seen.push_back(current);
        if (current == "short") dog->setAnimation(0, "idle", true);
    });
    dog->setAnimation(0, "short", false);
    // About 1.67 s: "short" completes at 0.5 s and the first loop of "idle" at 1.5 s, which gives
    // the two entries needed below.
    frame(100);
    EXPECT_EQ(dog->getCurrent()->getAnimationName(), "idle");
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "short");
    EXPECT_EQ(seen[1], "idle");
}

TEST_F(SkeletonAnimationTest, QueuedEntryEndListenerRunsAnActionThatRemovesTheNode) {
    // The dragon's attack: a transform played once, "attack" queued after it; when the queued
    // entry ends, hide the skeleton and remove it through an action, not from the callback.
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setAnimation(0, "short", false);
    // Without a delay given, it follows when "short" completes, so its own 1 s ends at about 1.5
    // s.
    TrackEntry* attack = node->addAnimation(0, "move", false);
    bool ended = false;
    node->setTrackEndListener(attack, [node, &ended](TrackEntry*) {
        ended = true;
        node->setOpacity(0);
        node->runAction(kb::Sequence::create(kb::DelayTime::create(0.1f), kb::RemoveSelf::create()));
    });
    frame(60);  // 1 s: still inside "move" (0.5 s + 1 s)
    EXPECT_FALSE(ended);
    EXPECT_EQ(node->getCurrent()->getAnimationName(), "move");
    // 95 frames are about 1.58 s: the attack has ended at 1.5 s and the node is hidden, but the
    // 0.1 s delay is only now running out.
    frame(35);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(renderer.calls.empty());
    // Gives the delay time to pass, so that the removal can run.
    frame(10);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SkeletonAnimationTest, SetAnimationFromAnEndListenerThatRemovesTheNode) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    TrackEntry* first = node->setAnimation(0, "idle", true);
    // Removing the node from its scene here takes away the parent that held it, while setAnimation
    // is still at work on it.
    node->setTrackEndListener(first, [node](TrackEntry*) { node->removeFromParent(); });
    // The replaced entry's end runs inside setAnimation; the node survives the call.
    TrackEntry* second = node->setAnimation(0, "move", false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getAnimationName(), "move");
    // Frames must still run after the removal. Neither the node nor its entry is touched
    // afterwards, since nothing here holds them any more.
    frame(2);
}

TEST_F(SkeletonAnimationTest, ManyNodesShareOneDataThatOutlivesItsHolders) {
    sktest::makeAtlas();  // the page texture lives in the cache from here on
    // Emptied before counting, so objects due to go anyway do not raise the number to compare
    // with.
    kb::AutoreleasePool::getInstance().clear();
    long before = kb::Ref::getLiveCount();
    std::vector<SkeletonAnimation*> nodes;
    {
        kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
        for (int i = 0; i < 3; ++i) nodes.push_back(addNode(data.get()));
        nodes[0]->setAnimation(0, "move", false);
        nodes[1]->setAnimation(0, "idle", true);
    }
    kb::AutoreleasePool::getInstance().clear();  // only the nodes hold the data now
    frame(30);
    // Three nodes with two quads each.
    EXPECT_EQ(renderer.quads().size(), 6u);
    EXPECT_NEAR(nodes[0]->findBone("body")->worldX, 15, 1e-3);
    // This node was given no animation, so it stays at the setup position, untouched by the node
    // that moves.
    EXPECT_NEAR(nodes[2]->findBone("body")->worldX, 10, 1e-3);  // each node has its own pose
    EXPECT_EQ(nodes[0]->getSkeletonData(), nodes[2]->getSkeletonData());
    // The last node to go takes the data (and its atlas) with it.
    scene->removeAllChildren();
    kb::AutoreleasePool::getInstance().clear();
    // Back to the number from before the data was made, so no node, entry or data object is left
    // over.
    EXPECT_EQ(kb::Ref::getLiveCount(), before);
}

TEST_F(SkeletonAnimationTest, MissingFilesGiveANodeThatDrawsNothing) {
    {
        kbtest::LogCapture log;
        SkeletonAnimation* node =
            SkeletonAnimation::createWithJsonFile("spine/none/none.json", "spine/none/none.atlas", 0.25f);
        // Loading failed, but a node is still returned, so callers can add it and use it without
        // checking for null first.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(log.lines().size(), 2u);  // one per missing file
        EXPECT_EQ(node->getSkeletonData(), nullptr);
        scene->addChild(node);
        // Without data each of these calls must come back with null or false, and the frames below
        // must run without drawing.
        EXPECT_EQ(node->setAnimation(0, "run", true), nullptr);
        EXPECT_FALSE(node->setSkin("skin_1"));
        EXPECT_EQ(node->getCurrent(), nullptr);
        EXPECT_EQ(node->findBone("root"), nullptr);
        node->clearTracks();
        frame(3);
        EXPECT_TRUE(renderer.calls.empty());
    }
    {
        // The skeleton is there but its atlas is not: it animates and reports, drawing nothing.
        std::string dir = kbtest::makeTempDir("kobrisk-skeleton");
        std::ofstream(dir + "/x.json") << sktest::kSkeleton;
        kbtest::LogCapture log;
        SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(dir + "/x.json", dir + "/x.atlas", 0.25f);
        // Only the atlas is missing, so only one line is written; the skeleton file was found by
        // its full path.
        EXPECT_EQ(log.lines().size(), 1u);
        scene->addChild(node);
        int completions = 0;
        node->setCompleteListener([&](TrackEntry*) { ++completions; });
        ASSERT_NE(node->setAnimation(0, "short", false), nullptr);
        frame(40);
        // Animation time and notifications do not depend on images, so code waiting for a
        // completion still gets it.
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(renderer.calls.empty());
    }
    {
        kbtest::LogCapture log;
        SkeletonAnimation* node = SkeletonAnimation::createWithData(nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getSkeletonData(), nullptr);
    }
}

TEST_F(SkeletonAnimationTest, UnknownAnimationKeepsWhatPlays) {
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = addNode(data.get());
    node->setAnimation(0, "idle", true);
    kbtest::LogCapture log;
    EXPECT_EQ(node->setAnimation(0, "dance", true), nullptr);
    EXPECT_EQ(node->addAnimation(0, "dance", true), nullptr);
    // One line for each refused call, and "idle" plays on.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(node->getCurrent()->getAnimationName(), "idle");
}

TEST_F(SkeletonAnimationTest, FilesAlongTheSearchPathsAtTheGameScale) {
    std::string root = kbtest::makeTempDir("kobrisk-skeleton-assets");
    std::filesystem::create_directories(root + "/spine/x");
    std::filesystem::create_directories(root + "/sd/spine/x");
    // The skeleton lies directly under the root and the atlas under the density folder, so one
    // load has to find files in both places.
    std::ofstream(root + "/spine/x/x.json") << sktest::kSkeleton;
    std::ofstream(root + "/sd/spine/x/x.atlas") << sktest::kAtlas;
    kb::FileUtils& files = kb::FileUtils::getInstance();
    std::string oldRoot = files.getAssetRoot();
    files.setAssetRoot(root);
    files.setSearchPaths({"sd"});
    // The page image the atlas names, beside the atlas.
    kb::Texture2D* page = sktest::makePageTexture();
    // Stored under the full path the atlas will ask for, so the cache answers and no image file is
    // needed.
    kb::TextureCache::getInstance()->addTexture(page, root + "/sd/spine/x/page.png");
    SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile("spine/x/x.json", "spine/x/x.atlas", 0.25f);
    // Put back before the assertions, as a failing ASSERT would otherwise leave the temporary root
    // in place for later tests.
    files.setSearchPaths({});
    files.setAssetRoot(oldRoot);
    ASSERT_NE(node->getSkeletonData(), nullptr);
    scene->addChild(node);
    frame();
    auto quads = renderer.quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0][0].uv, kb::Vec2(0, 10.f / 32));
    // The body spans x 10 to 30 and y -5 to 5 in the file; times 0.25 that is 2.5 to 7.5 and -1.25
    // to 1.25.
    EXPECT_EQ(sktest::bounds(quads[0]), kb::Rect(2.5f, -1.25f, 5, 2.5f));  // a quarter of the file's size
}

// Draws one frame offscreen and checks single pixels, which covers the step from recorded quads to
// a real image. It sets up and clears the shared director itself, as it does not use the fixture.
TEST(SkeletonAnimationPixelTest, RendersTheSkeletonThroughTheRealRenderer) {
    kb::Director* d = kb::Director::getInstance();
    d->reset();
    d->setContentScaleFactor(1);
    d->setFrameSize(kb::Size(64, 64));
    // Frame and design size are both 64 × 64, so one unit in the scene is one pixel in the image.
    d->setDesignResolutionSize(64, 64, kb::ResolutionPolicy::FIXED_WIDTH);
    std::unique_ptr<kb::SDLRenderer> renderer = kb::SDLRenderer::createOffscreen(64, 64);
    ASSERT_TRUE(renderer);
    d->setRenderer(renderer.get());
    kb::Scene* scene = kb::Scene::create();
    d->runWithScene(scene);
    kb::RefPtr<kb::SkeletonData> data = sktest::makeData();
    SkeletonAnimation* node = SkeletonAnimation::createWithData(data.get());
    node->setPosition(10, 20);
    scene->addChild(node);
    renderer->beginFrame(kb::Color4B(0, 0, 0, 255));
    d->mainLoop(kStep);
    kb::Image image = renderer->readPixels();
    // Rows in the image count from the top and scene y from the bottom, so y 20 is row 43.
    auto at = [&](int x, int yUp) { return image.at(x, 63 - yUp); };
    // body covers x 20..40, y 15..25 (points up from the bottom) in red.
    EXPECT_EQ(at(30, 20), kb::Color4B(255, 0, 0, 255));
    EXPECT_EQ(at(21, 16), kb::Color4B(255, 0, 0, 255));
    // Two pixels left of the body's edge at 20; the next check lies two above its top at 25. Both
    // must show the black background.
    EXPECT_EQ(at(18, 20), kb::Color4B(0, 0, 0, 255));
    EXPECT_EQ(at(30, 27), kb::Color4B(0, 0, 0, 255));
    // arm at (40, 20), 8 wide and 4 high, blue tinted by its slot's red: black, half covering.
    kb::Color4B arm = at(42, 20);
    // The arm spans x 36 to 44 and the body ends at 40, so at 42 there is only the arm over black.
    // Blue times red leaves no blue; without the tint the value would be far higher.
    EXPECT_LT(arm.b, 10);
    // The director must let go of the scene and the renderer before the renderer is destroyed,
    // since it only holds a plain pointer to it.
    d->reset();
    d->setRenderer(nullptr);
    renderer.reset();
    kb::AutoreleasePool::getInstance().clear();
}

}  // namespace
