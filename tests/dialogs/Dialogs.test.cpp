// The dialogs on a plain running scene: modality, opening and closing moves, the pause and
// game-over buttons, and the level-complete count-up, stars and button gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "audio/AudioRecorder.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "dialogs/GameCompleteDialogv2.h"
#include "dialogs/GameOverDialog.h"
#include "dialogs/PauseDialog.h"
#include "dialogs/TutorialDialog.h"
#include "events/EventDispatcher.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "ui/MenuItem.h"

namespace {

using namespace kobrisk;

/// A layer under the dialogs that counts the touches reaching it.
struct Behind : kb::Layer {
    int touches = 0;
    bool init() override {
        if (!kb::Layer::init()) return false;
        setTouchMode(kb::TouchMode::ONE_BY_ONE);
        // Touches pass on through this layer, so it observes input without taking it from others.
        setSwallowsTouches(false);
        return true;
    }
    void onEnter() override {
        kb::Layer::onEnter();
        setTouchEnabled(true);
    }
    bool onTouchBegan(kb::Touch*, kb::Event*) override {
        ++touches;
        return true;
    }
};

// Runs a scene holding one Behind layer, so a test can count the touches that get past a dialog.
// Actions reported through show() are kept in arrival order.
class DialogTest : public kbtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = kb::Scene::create();
        behind = kb::createAutoreleased<Behind>();
        scene->addChild(behind.get());
        kb::Director::getInstance()->runWithScene(scene.get());
        // One pass with no elapsed time lets the scene enter before a dialog is added, so the
        // frame counts in the tests start from zero.
        kb::Director::getInstance()->mainLoop(0);
    }
    // Registers the action callback before the dialog joins the scene, so a report made during
    // opening would be recorded too. EXPECT with a plain return is used because gtest's ASSERT
    // macros cannot appear in a function that returns a value.
    template <typename D> D* show(D* dialog) {
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->setDialogCallBack([this](DialogAction a) { actions.push_back(a); });
        scene->addChild(dialog);
        dialog->showDialog(scene.get());
        return dialog;
    }
    // Taps the middle of the item by converting that point from the item's own space to the world,
    // so the press follows the panel wherever it is at that moment. A failed ASSERT leaves this
    // helper alone; the calling test carries on.
    void press(kb::MenuItem* item) {
        ASSERT_NE(item, nullptr);
        const kb::Size s = item->getContentSize();
        input.tapAt(item->convertToWorldSpace(kb::Vec2(s.width / 2, s.height / 2)), 9);
    }
    void tapNowhere() { input.tapAt(kb::Vec2(5, 5), 8); }
    int plays(const char* file) const {
        kb::AudioRecorder* r = kb::SimpleAudioEngine::getInstance()->getRecorder();
        int n = 0;
        for (const auto& call : r->getCalls())
            if (call.kind == kb::AudioCall::Kind::PLAY_EFFECT && call.file == file) ++n;
        return n;
    }

    kb::RefPtr<kb::Scene> scene;
    kb::RefPtr<Behind> behind;
    std::vector<DialogAction> actions;
};

/// Every label text under a node.
void collectTexts(kb::Node* node, std::vector<std::string>& out) {
    if (auto* label = dynamic_cast<kb::Label*>(node)) out.push_back(label->getString());
    for (kb::Node* child : node->getChildren()) collectTexts(child, out);
}

TEST_F(DialogTest, StarCaptionsAreSpelledRightInAllThreeDialogs) {
    for (BaseDialog* dialog :
         std::vector<BaseDialog*>{PauseDialog::create(), GameOverDialog::create(), GameCompleteDialogv2::create()}) {
        ASSERT_NE(dialog, nullptr);
        std::vector<std::string> texts;
        collectTexts(dialog, texts);
        SCOPED_TRACE(dialog->getDialogName());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Finished\nLesson"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Killed All\nDummy Pandas"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Full HP"), texts.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Finished\nLession"), texts.end());
    }
}

TEST_F(DialogTest, AnOpenDialogSwallowsEveryTouchUntilItCloses) {
    tapNowhere();
    EXPECT_EQ(behind->touches, 1);
    PauseDialog* dialog = show(PauseDialog::create());
    ASSERT_NE(dialog, nullptr);
    tapNowhere();
    EXPECT_EQ(behind->touches, 1);
    EXPECT_TRUE(dialog->isModal());
    dialog->closeDialog();
    // No frame is stepped between closing and this tap, so the dialog has to stop being modal in
    // closeDialog() itself and not when the fly-out ends.
    tapNowhere();
    EXPECT_EQ(behind->touches, 2) << "touches pass while the dialog flies out";
}

TEST_F(DialogTest, ThePanelDropsToTheCentreAndFliesOutAtLeastItsHeight) {
    int closed = 0;
    PauseDialog* dialog = show(PauseDialog::create());
    ASSERT_NE(dialog->getPanel(), nullptr);
    const float h = kb::Director::getInstance()->getVisibleSize().height;
    const float b = dialog->getPanel()->getBoundingBox().size.height;
    // The panel starts a full screen height above half its own height: with h = 360 and b = 200 it
    // sits at 460, so its lower edge is at 360, just above the visible area.
    EXPECT_FLOAT_EQ(dialog->getPanel()->getPositionY(), b * 0.5f + h);
    step(75);  // 0.15 s + 1 s
    EXPECT_NEAR(dialog->getPanel()->getPositionY(), h * 0.5f, 0.5f);
    dialog->setCloseCallBack([&] { ++closed; });
    dialog->closeDialog();
    // The callback belongs to the end of the fly-out: it must still be silent after 17 frames and
    // have run by frame 20.
    step(17);
    EXPECT_EQ(closed, 0);
    step(3);
    EXPECT_EQ(closed, 1);
    // The larger of the two heights is the distance travelled, so a panel taller than the screen
    // still leaves it: h = 360 and b = 500 end at 680, with the lower edge at 430.
    EXPECT_NEAR(dialog->getPanel()->getPositionY(), h * 0.5f + std::max(h, b), 0.5f);
}

TEST_F(DialogTest, PauseButtonsReportOnceEachAndTheDialogStays) {
    PauseDialog* dialog = show(PauseDialog::create());
    step(75);
    press(dialog->getButtonForAction(ACTION_RESUME));
    press(dialog->getButtonForAction(ACTION_RETRY));
    press(dialog->getButtonForAction(ACTION_HOME));
    EXPECT_EQ(actions, (std::vector<DialogAction>{ACTION_RESUME, ACTION_RETRY, ACTION_HOME}));
    EXPECT_EQ(dialog->getParent(), scene.get());
    EXPECT_EQ(plays("sync_assets/sound/button.mp3"), 3);
}

// No frame is stepped after show(), so the presses come before an opening move could advance;
// these buttons have no gate like the one in the level-complete dialog.
TEST_F(DialogTest, GameOverButtonsAnswerFromTheFirstFrame) {
    GameOverDialog* dialog = show(GameOverDialog::create());
    press(dialog->getButtonForAction(ACTION_RETRY));
    press(dialog->getButtonForAction(ACTION_HOME));
    EXPECT_EQ(actions, (std::vector<DialogAction>{ACTION_RETRY, ACTION_HOME}));
}

TEST_F(DialogTest, AnActionWithoutACallbackIsIgnored) {
    kb::RefPtr<GameOverDialog> dialog = GameOverDialog::create();
    dialog->dialogActionCallBack(ACTION_HOME);  // nothing registered: nothing happens
    SUCCEED();
}

struct CountCase {
    int total;
    std::vector<std::string> labels;  // after each frame
};

class CountUpTest : public DialogTest, public ::testing::WithParamInterface<CountCase> {};

// Each label in the case stands for one frame. The count is capped at the total, so 45 reads 20,
// 40, 45 and not 60, and the first star waits for the frame after the total is shown.
TEST_P(CountUpTest, CountsUpByTwentyAndEndsOnTheExactTotal) {
    const CountCase& c = GetParam();
    auto* dialog = GameCompleteDialogv2::create();
    dialog->setTotalScore(c.total);
    dialog->setNumberStar(1);
    show(dialog);
    for (const std::string& expected : c.labels) {
        step();
        EXPECT_EQ(dialog->getScoreLabel()->getString(), expected);
    }
    EXPECT_FALSE(dialog->getStar(1)->isVisible());
    step();  // the count-up ends: the first star drops
    EXPECT_TRUE(dialog->getStar(1)->isVisible());
}

// The totals cover a last step that is cut short, a count finished in one frame and an exact
// multiple of 20, which must not add a frame. gtest needs distinct alphanumeric names, hence
// total45 and so on.
INSTANTIATE_TEST_SUITE_P(Totals, CountUpTest,
                         ::testing::Values(CountCase{45, {"20", "40", "45"}}, CountCase{20, {"20"}},
                                           CountCase{60, {"20", "40", "60"}}),
                         [](const auto& test) { return "total" + std::to_string(test.param.total); });

TEST_F(DialogTest, AZeroTotalShowsZeroAndDropsTheFirstStarAtOnce) {
    auto* dialog = GameCompleteDialogv2::create();
    dialog->setTotalScore(0);
    dialog->setNumberStar(1);
    show(dialog);
    step();
    EXPECT_EQ(dialog->getScoreLabel()->getString(), "0");
    EXPECT_TRUE(dialog->getStar(1)->isVisible());
}

TEST_F(DialogTest, AThousandTakesFiftyFrames) {
    auto* dialog = GameCompleteDialogv2::create();
    dialog->setTotalScore(1000);
    dialog->setNumberStar(1);
    show(dialog);
    step(49);
    EXPECT_EQ(dialog->getScoreLabel()->getString(), "980");
    step();
    EXPECT_EQ(dialog->getScoreLabel()->getString(), "1000");
}

// At 60 frames a second 0.9 s is 54 frames. Star 1 comes on frame 1; star 2 is still hidden on
// frame 54 and visible by 56, star 3 by 110, and the buttons open by 164, a full interval after
// the last star.
TEST_F(DialogTest, StarsComeEveryPointNineSecondsAndOnlyThenTheButtons) {
    auto* dialog = GameCompleteDialogv2::create();
    dialog->setTotalScore(0);
    dialog->setNumberStar(3);
    show(dialog);
    step();  // star 1 starts
    ASSERT_TRUE(dialog->getStar(1)->isVisible());
    press(dialog->getButtonForAction(ACTION_NEXT));
    EXPECT_TRUE(actions.empty()) << "buttons are inert while stars drop";
    EXPECT_EQ(plays("sync_assets/sound/button.mp3"), 0) << "and make no sound";
    step(53);
    EXPECT_FALSE(dialog->getStar(2)->isVisible());
    step(2);  // 0.9 s after star 1
    EXPECT_TRUE(dialog->getStar(2)->isVisible());
    // Star 2 has just appeared, so the one sound belongs to star 1; a star is heard some time
    // after it becomes visible.
    EXPECT_EQ(plays("sync_assets/sound/star_hit_screen.mp3"), 1);
    step(54);
    EXPECT_TRUE(dialog->getStar(3)->isVisible());
    EXPECT_FALSE(dialog->getButtonsEnabled());
    step(54);
    EXPECT_TRUE(dialog->getButtonsEnabled());
    EXPECT_EQ(plays("sync_assets/sound/star_hit_screen.mp3"), 3);
    press(dialog->getButtonForAction(ACTION_NEXT));
    EXPECT_EQ(actions, (std::vector<DialogAction>{ACTION_NEXT}));
}

TEST_F(DialogTest, OneStarEnablesTheButtonsPointNineSecondsLater) {
    auto* dialog = GameCompleteDialogv2::create();
    dialog->setTotalScore(0);
    dialog->setNumberStar(1);
    show(dialog);
    step();
    step(53);
    EXPECT_FALSE(dialog->getButtonsEnabled());
    step(2);
    EXPECT_TRUE(dialog->getButtonsEnabled());
    EXPECT_FALSE(dialog->getStar(2)->isVisible());
}

TEST_F(DialogTest, ATutorialClosesItselfAfterFiveSeconds) {
    int closed = 0;
    TutorialDialog* dialog = TutorialDialog::create(1);
    ASSERT_NE(dialog, nullptr);
    dialog->setCloseCallBack([&] { ++closed; });
    scene->addChild(dialog);
    dialog->showDialog(scene.get());
    // Five seconds are 300 frames, so one frame short of that the dialog must still be modal;
    // three more take it past the limit and start the closing.
    step(299);
    EXPECT_TRUE(dialog->isModal());
    step(3);
    EXPECT_FALSE(dialog->isModal());
    step(20);
    EXPECT_EQ(closed, 1);
}

TEST_F(DialogTest, ATouchClosesATutorialOnce) {
    int closed = 0;
    TutorialDialog* dialog = TutorialDialog::create(2);
    ASSERT_NE(dialog, nullptr);
    dialog->setCloseCallBack([&] { ++closed; });
    scene->addChild(dialog);
    dialog->showDialog(scene.get());
    step(10);
    tapNowhere();
    // The touch that closes the tutorial is swallowed by it and does not reach the layer below.
    EXPECT_EQ(behind->touches, 0);
    // Runs well past the five-second timer, which must not close the dialog a second time.
    step(400);
    EXPECT_EQ(closed, 1);
}

TEST(TutorialDialog, NoPictureNoDialog) {
    EXPECT_EQ(TutorialDialog::create(999), nullptr);
    // A plain TEST has no fixture running frames, so the pool is emptied by hand.
    kb::AutoreleasePool::getInstance().clear();  // the half-built dialog's parts
}

}  // namespace
