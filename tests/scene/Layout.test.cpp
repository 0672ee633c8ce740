// Where the characters stand and what is drawn in front of what, on a level laid out like the
// game's (its floor's walkable top 9.85 points below the cell top): the training dummies, the
// finish's ninjas and mentor, the mentor who kicks an idle hero, and the finish banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "core/Director.h"
#include "map/SimpleMap.h"
#include "model/GameObject.h"
#include "objects/BaseTerrain.h"
#include "player/Player.h"
#include "render/Sprite.h"
#include "scene/GameScene.h"
#include "skeleton/SkeletonAnimation.h"

namespace {

using namespace kobrisk;
using kbtest::SceneTest;

constexpr float kTolerance = 2;  // points

class LayoutTest : public SceneTest {
protected:
    SimpleMap* map() const { return game()->getMap(); }
    /// A node's origin in the map's space (a skeleton's origin is its feet).
    kb::Vec2 inMap(const kb::Node* node) const {
        return map()->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    }
    /// The highest walkable top of the platforms under x.
    float surfaceUnder(float x) const {
        float top = -1000;
        for (const PLATFORM_REGION* r : map()->getPlatformRegions())
            if (r->fixtureType == 2 && r->bounds.getMinX() <= x && x <= r->bounds.getMaxX())
                top = std::max(top, r->bounds.getMaxY());
        return top;
    }
    void expectOnTheFloor(const kb::Node* node, const std::string& what) const {
        ASSERT_NE(node, nullptr) << what;
        const kb::Vec2 feet = inMap(node);
        EXPECT_NEAR(feet.y, surfaceUnder(feet.x), kTolerance) << what << " at x " << feet.x;
    }
    /// Position in the frame's draw order (later is in front), or −1.
    static int drawIndex(const kb::Node* node) {
        const auto& commands = kb::Director::getInstance()->buildDrawQueue().commands();
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i].node == node) return static_cast<int>(i);
        return -1;
    }
    std::vector<kb::SkeletonAnimation*> clappingNinjas() const {
        std::vector<kb::SkeletonAnimation*> out;
        for (kb::Node* child : map()->getChildren())
            if (auto* s = dynamic_cast<kb::SkeletonAnimation*>(child); s && s != map()->getMentorNode())
                if (s->getCurrent(0) && s->getCurrent(0)->getAnimationName() == "clap") out.push_back(s);
        return out;
    }
    template <typename T> T* firstChild() const {
        for (kb::Node* child : map()->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    Player* hero() const { return map()->getPlayer(); }
    /// Runs past the tutorial sign (a tap closes its dialog).
    void runPastTheSign() {
        ASSERT_LT(stepUntil([&] { return dialog() == "TutorialDialog"; }, 200), 200);
        input.tap();
        ASSERT_LT(stepUntil([&] { return !game()->getIsPopUpShown(); }, 60), 60);
    }
};

TEST_F(LayoutTest, DummiesAndTheFinishPartyStandOnTheFloor) {
    ASSERT_NE(startLevel("stage.tmx"), nullptr);
    int dummies = 0;
    for (GameObject* enemy : map()->getMovingEnemies())
        if (enemy->getObjectType() == TYPE_DUMMY_PANDA) {
            expectOnTheFloor(enemy->getSkeleton(), "a training dummy");
            // Its box, which kunai and stomps hit, keeps its place: the frame's bottom on the
            // cell's (the levels' solutions are timed against it).
            EXPECT_FLOAT_EQ(enemy->getPositionY() - enemy->getContentSize().height * 0.5f, 32);
            ++dummies;
        }
    EXPECT_EQ(dummies, 2);
    const auto ninjas = clappingNinjas();
    ASSERT_EQ(ninjas.size(), 3u);
    for (kb::SkeletonAnimation* ninja : ninjas) expectOnTheFloor(ninja, "a clapping ninja");
    expectOnTheFloor(map()->getMentorNode(), "the mentor at the finish");
}

TEST_F(LayoutTest, TheFinishLineHasABannerAndTheHeroStopsInFrontOfTheNinjas) {
    ASSERT_NE(startLevel("stage.tmx"), nullptr);
    startPlaying(1);
    runPastTheSign();
    ASSERT_LT(stepUntil([&] { return firstChild<CompleteLine>() != nullptr; }, 600), 600);
    CompleteLine* line = firstChild<CompleteLine>();
    kb::Sprite* banner = line->getBanner();
    ASSERT_NE(banner, nullptr) << "the world's sheet has the finish banner";
    EXPECT_TRUE(banner->isVisible());
    EXPECT_GT(banner->getContentSize().height, 32) << "taller than a cell: seen from afar";
    // Its post stands on the floor, centred on the line.
    const kb::Vec2 foot =
        map()->convertToNodeSpace(banner->convertToWorldSpace(kb::Vec2(banner->getContentSize().width * 0.5f, 0)));
    EXPECT_NEAR(foot.x, line->getPositionX(), 0.5f);
    EXPECT_NEAR(foot.y, surfaceUnder(foot.x), kTolerance);
    EXPECT_GT(drawIndex(banner), drawIndex(firstChild<Rock>())) << "in front of the terrain";

    ASSERT_LT(stepUntil([&] { return map()->getIsLevelOver(); }, 600), 600);
    step(30);
    expectOnTheFloor(hero()->getSkeleton(), "the hero at the finish");
    const int heroAt = drawIndex(hero()->getSkeleton());
    for (kb::SkeletonAnimation* ninja : clappingNinjas()) EXPECT_GT(heroAt, drawIndex(ninja));
    EXPECT_GT(heroAt, drawIndex(map()->getMentorNode()));
}

TEST_F(LayoutTest, TheKickingMentorStandsOnTheFloorBehindTheSign) {
    ASSERT_NE(startLevel("stage.tmx"), nullptr);
    startPlaying(1);
    runPastTheSign();
    // Stopped just past the sign, so the mentor appears where it stands.
    ASSERT_LT(stepUntil([&] { return hero()->getPositionX() > 250; }, 120), 120);
    input.stopPress(game());
    ASSERT_LT(stepUntil([&] { return map()->getKickMentorNode() != nullptr; }, 400), 400);
    kb::SkeletonAnimation* mentor = map()->getKickMentorNode();
    expectOnTheFloor(mentor, "the kicking mentor");
    TutorialTile* sign = firstChild<TutorialTile>();
    ASSERT_NE(sign, nullptr);
    EXPECT_LT(std::abs(inMap(mentor).x - sign->getPositionX()), 40) << "the two overlap";
    EXPECT_LT(drawIndex(mentor), drawIndex(sign)) << "the sign is drawn over him";
    EXPECT_GT(drawIndex(mentor), drawIndex(firstChild<Rock>())) << "he is drawn over the ground";
}

}  // namespace
