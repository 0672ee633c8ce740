// The tutorial picture and the end-of-chapter pages.

#include "MenuFixture.h"
#include "core/Director.h"
#include "dialogs/EndChapterDialog.h"
#include "dialogs/TutorialDialog.h"
#include "events/EventDispatcher.h"
#include "menus/MainScene.h"
#include "menus/SimpleMenuItem.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"

namespace kbtest {
namespace {

// Each test gets an empty running scene, `host`, to attach a dialog to, so whatever it finds in
// the scene graph later was put there by the test itself.
class MenuDialogsTest : public MenuTest {
protected:
    // The base set-up may skip the test. In that case this returns early and `host` stays null,
    // which is harmless because a skipped test's body does not run. The sprite frames are loaded
    // before any dialog is created.
    void SetUp() override {
        MenuTest::SetUp();
        if (IsSkipped()) return;
        kb::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("dialog_reuse.plist");
        host = kb::Scene::create();
        kb::Director::getInstance()->runWithScene(host.get());
        step();
    }
    kb::RefPtr<kb::Scene> host;
};

TEST_F(MenuDialogsTest, TutorialShowsItsOwnPictureGrowingToFullSize) {
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        kobrisk::TutorialDialog* dialog = kobrisk::TutorialDialog::create(id);
        ASSERT_NE(dialog, nullptr);
        auto* picture = dynamic_cast<kb::Sprite*>(dialog->getPanel());
        ASSERT_NE(picture, nullptr);
        const std::string file = "tut/tut" + std::to_string(id) + ".png";
        EXPECT_EQ(picture->getTexture(), kb::TextureCache::getInstance()->addImage(file));
        // The small scale is already there straight after `create`; it is `showDialog` below that
        // starts the growth, which must be over within 12 steps.
        EXPECT_FLOAT_EQ(picture->getScale(), 0.1f);
        EXPECT_EQ(picture->getPosition(), kb::Vec2(320, 180));
        host->addChild(dialog);
        dialog->showDialog(host.get());
        step(12);
        EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);
        dialog->removeFromParent();
    }
    EXPECT_EQ(kobrisk::TutorialDialog::create(99), nullptr);
}

TEST_F(MenuDialogsTest, TutorialClosesAfterFiveSecondsOrOnATouch) {
    int closed = 0;
    kobrisk::TutorialDialog* untouched = kobrisk::TutorialDialog::create(1);
    untouched->setCloseCallBack([&] { ++closed; });
    host->addChild(untouched);
    untouched->showDialog(host.get());
    // Two steps short of the 301st, so the countdown has not run out and the dialog must still be
    // modal.
    step(299);
    EXPECT_TRUE(untouched->isModal());
    // Below zero on the 301st frame; the 0.3 s fly-out ends with the close callback.
    stepUntil([&] { return closed > 0; }, 60);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(untouched->isModal());

    kobrisk::TutorialDialog* touched = kobrisk::TutorialDialog::create(2);
    touched->setCloseCallBack([&] { ++closed; });
    host->addChild(touched);
    touched->showDialog(host.get());
    step(30);
    // The point is near a corner, far from the picture's centre at (320, 180), so a touch need not
    // land on the middle of the picture to close the dialog.
    tap(kb::Vec2(10, 10));
    step(30);
    EXPECT_EQ(closed, 2);
    // 400 steps go past the 301-frame countdown even if it were counted afresh from here, so a
    // second close would show up in `closed`.
    step(400);  // the countdown does not close it a second time
    EXPECT_EQ(closed, 2);
}

TEST_F(MenuDialogsTest, EndDialogTurnsThreePagesThenGoesHome) {
    kobrisk::TheEndDialog* dialog = kobrisk::TheEndDialog::create();
    ASSERT_NE(dialog, nullptr);
    host->addChild(dialog);
    dialog->showDialog(host.get());
    ASSERT_NE(dialog->getNextButton(), nullptr);
    EXPECT_FLOAT_EQ(dialog->getNextButton()->getPositionX(), dialog->getPage(0)->getContentSize().width);
    EXPECT_FLOAT_EQ(dialog->getNextButton()->getPositionY(), 180);
    // The page index equals the number of presses, because the dialog opens on page 0. The page
    // just left is detached from the dialog but must still be reachable through `getPage`, as its
    // parent is read after the turn.
    for (int press = 1; press <= 3; ++press) {
        dialog->nextBtnCallback(nullptr);
        EXPECT_EQ(dialog->getCurrentPage(), press);
        step(31);
        EXPECT_EQ(dialog->getPage(press)->getParent(), dialog);
        EXPECT_EQ(dialog->getPage(press)->getOpacity(), 255);
        EXPECT_EQ(dialog->getPage(press - 1)->getParent(), nullptr);
        // Even after the third press the dialog is still in the running scene; only the fourth
        // press leaves for the main scene.
        EXPECT_NE(find<kobrisk::TheEndDialog>(kb::Director::getInstance()->getRunningScene()), nullptr);
    }
    dialog->nextBtnCallback(nullptr);
    dialog->nextBtnCallback(nullptr);  // a second press during the fade changes nothing more
    // `stepUntil` gives back the number of steps taken, so this measures how long the change of
    // scene lasts, with one frame of tolerance either way.
    const int frames =
        stepUntil([] { return find<kobrisk::MainScene>(kb::Director::getInstance()->getRunningScene()) != nullptr; });
    EXPECT_NEAR(frames, 31, 1);
}

}  // namespace
}  // namespace kbtest
