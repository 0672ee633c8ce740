/*
 * Checks how input and notifications find their listeners. Touches are fed straight into the
 * director's dispatcher, which offers them to listeners attached to nodes of the running scene,
 * topmost node first; a listener claims a touch by returning true from its began handler, and
 * swallowing keeps a claimed touch from the rest. Other tests cover several fingers, pausing and
 * removing nodes, the back key and a layer's touch switch. The last one uses the notification
 * center alone, without a scene.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/Scene.h"
#include "events/EventDispatcher.h"
#include "events/EventListener.h"
#include "events/NotificationCenter.h"
#include "events/Touch.h"

namespace {

using kbtest::CoreFixture;

class EventsTest : public CoreFixture {
protected:
    kb::EventDispatcher* events() { return director->getEventDispatcher(); }
    // Attaches a listener that writes its name to the log. The claim flag is what the began
    // handler returns, and swallow matters only once a touch is claimed. The log is captured by
    // reference, so it has to outlive the touches sent in the test.
    kb::EventListenerTouchOneByOne* listen(kb::Node* node, bool swallow, bool claim, std::vector<std::string>& log,
                                           const std::string& name) {
        auto* l = kb::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [&log, name, claim](kb::Touch*, kb::Event*) {
            log.push_back(name + " began");
            return claim;
        };
        l->onTouchEnded = [&log, name](kb::Touch*, kb::Event*) { log.push_back(name + " ended"); };
        events()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    kb::Node* child(int z = 0) {
        kb::Node* n = kb::Node::create();
        scene->addChild(n, z);
        return n;
    }
};

// The nodes are added in the order 0, 2, 1, so draw order and not insertion order must decide. The
// node at z 2 claims and swallows, which leaves nothing for the other two.
TEST_F(EventsTest, TopMostNodeFirstAndSwallowingStopsTheRest) {
    std::vector<std::string> log;
    listen(child(0), false, true, log, "bottom");
    listen(child(2), true, true, log, "top");
    listen(child(1), false, true, log, "middle");
    events()->touchesBegan({{1, {10, 10}}});
    events()->touchesEnded({{1, {10, 10}}});
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "top ended"}));
}

// The top listener is set to swallow but returns false, so the touch goes on to the bottom one and
// the top gets no end event. The bottom one claims and swallows it, so the all-at-once listener
// receives nothing.
TEST_F(EventsTest, UnclaimedTouchFallsThroughAndEndsOnlyAtClaimers) {
    std::vector<std::string> log;
    listen(child(0), true, true, log, "bottom");
    listen(child(1), true, false, log, "top");
    std::vector<int> multi;
    auto* all = kb::EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<kb::Touch*>& t, kb::Event*) {
        multi.push_back(static_cast<int>(t.size()));
    };
    events()->addEventListenerWithSceneGraphPriority(all, child(-1));
    events()->touchesBegan({{1, {0, 0}}});
    events()->touchesEnded({{1, {0, 0}}});
    EXPECT_EQ(log, (std::vector<std::string>{"top began", "bottom began", "bottom ended"}));
    EXPECT_TRUE(multi.empty()) << "swallowed by bottom";
}

TEST_F(EventsTest, MultiTouchKeepsFingersApart) {
    std::vector<int> began;
    std::vector<kb::Vec2> starts;
    auto* all = kb::EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&](const std::vector<kb::Touch*>& t, kb::Event*) {
        for (auto* touch : t) began.push_back(touch->getID());
    };
    all->onTouchesEnded = [&](const std::vector<kb::Touch*>& t, kb::Event*) {
        for (auto* touch : t) starts.push_back(touch->getStartLocation());
    };
    events()->addEventListenerWithSceneGraphPriority(all, child());
    events()->touchesBegan({{1, {10, 10}}});
    events()->touchesBegan({{2, {300, 40}}});
    // The move must not change where the finger started, so the end event still reports (300, 40).
    // Finger 1 is never lifted and stays the one active id.
    events()->touchesMoved({{2, {300, 0}}});
    events()->touchesEnded({{2, {300, 0}}});
    EXPECT_EQ(began, (std::vector<int>{1, 2}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], kb::Vec2(300, 40));
    EXPECT_EQ(events()->getActiveTouchIds(), std::vector<int>{1});
}

TEST_F(EventsTest, ListenersFollowTheirNode) {
    std::vector<std::string> log;
    kb::Node* n = child();
    listen(n, false, true, log, "n");
    n->pause();
    events()->touchesBegan({{1, {0, 0}}});
    EXPECT_TRUE(log.empty()) << "paused with its node";
    events()->touchesEnded({{1, {0, 0}}});
    n->resume();
    // Removing the node drops its listener with it, so the second finger finds no one and the
    // count falls to zero.
    n->removeFromParent();  // cleaned up: removed
    events()->touchesBegan({{2, {0, 0}}});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(events()->getListenerCount(), 0u);
}

TEST_F(EventsTest, ListenerRemovingItsNodeDuringDispatchIsSafe) {
    kb::Node* n = child();
    auto* l = kb::EventListenerTouchOneByOne::create();
    // The handler removes the node that its own listener is attached to while the dispatcher is
    // still delivering the touch. It then claims the touch, so the end event that follows has a
    // claimer whose node has left the scene.
    l->onTouchBegan = [n](kb::Touch*, kb::Event*) {
        n->removeFromParent();
        return true;
    };
    events()->addEventListenerWithSceneGraphPriority(l, n);
    events()->touchesBegan({{1, {0, 0}}});
    events()->touchesEnded({{1, {0, 0}}});
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(EventsTest, KeyboardBackKeyReachesListeners) {
    std::vector<int> released;
    auto* keys = kb::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](kb::EventKeyboard::KeyCode k, kb::Event*) { released.push_back(static_cast<int>(k)); };
    events()->addEventListenerWithSceneGraphPriority(keys, child());
    events()->keyPressed(kb::EventKeyboard::KeyCode::KEY_BACK);
    events()->keyReleased(kb::EventKeyboard::KeyCode::KEY_BACK);
    // Comparing with 6 fixes the numeric value of KEY_BACK as well as the delivery; the press
    // before it adds nothing to the list.
    EXPECT_EQ(released, std::vector<int>{6});
}

TEST_F(EventsTest, LayerTouchEnableAndDisable) {
    struct TouchLayer : kb::Layer {
        int began = 0;
        void onTouchesBegan(const std::vector<kb::Touch*>& t, kb::Event*) override {
            // Adds the number of fingers and not of calls, so two fingers in one event count as 2.
            // The third finger comes after disabling and must not raise it.
            began += static_cast<int>(t.size());
        }
    };
    auto* layer = kb::createAutoreleased<TouchLayer>();
    scene->addChild(layer);
    layer->setTouchEnabled(true);
    events()->touchesBegan({{1, {0, 0}}, {2, {5, 5}}});
    events()->touchesEnded({{1, {0, 0}}, {2, {5, 5}}});
    layer->setTouchEnabled(false);
    events()->touchesBegan({{3, {0, 0}}});
    EXPECT_EQ(layer->began, 2);
}

TEST(NotificationCenter, ObserversBySenderAndRemovalInsideCallbacks) {
    auto* nc = kb::NotificationCenter::getInstance();
    int a = 0, b = 0, tA = 0, tB = 0;
    struct Obj : kb::Ref {
    } sender, other;
    // This observer names no sender, so the post from other reaches it, while the second one
    // listens for sender alone and is skipped. The callback then removes both, itself included, in
    // the middle of the post, so the post from sender finds nobody: a stays 1 and b stays 0. The
    // addresses of tA and tB serve as the observers' identities.
    nc->addObserver(
        &tA,
        [&](kb::Ref*) {
            ++a;
            nc->removeAllObservers(&tA);
            nc->removeAllObservers(&tB);
        },
        "SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE");
    nc->addObserver(
        &tB, [&](kb::Ref*) { ++b; }, "SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE", &sender);
    nc->postNotification("SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE", &other);
    nc->postNotification("SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE", &sender);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(nc->observerCount("SHOW_CONFIRM_DIALOG_GAME_SCENE_MESSAGE"), 0u);
}

}  // namespace
