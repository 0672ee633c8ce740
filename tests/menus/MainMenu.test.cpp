// The main menu's buttons, the share text and the double-press Back exit.

#include "MenuFixture.h"
#include "TestEnvironment.h"
#include "audio/SimpleAudioEngine.h"
#include "core/Director.h"
#include "core/UserDefault.h"
#include "data/ConfigInfo.h"
#include "data/DatabaseQuery.h"
#include "events/EventDispatcher.h"
#include "menus/LevelLayer.h"
#include "menus/MainScene.h"
#include "menus/SimpleMenuItem.h"
#include "menus/TransitionScene.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "services/AchievementManager.h"
#include "services/BackKeyExit.h"
#include "services/GameSharingManager.h"
#include "ui/Menu.h"

namespace kbtest {
namespace {

using kobrisk::ConfigInfo;
using kobrisk::MainScene;
using Kind = kb::AudioCall::Kind;

// Opens the main menu on the shared director and reads its effects from recorded audio calls,
// recorded platform calls and the stored config row.
class MainMenuTest : public MenuTest {
protected:
    MainScene* open() {
        kb::Director::getInstance()->runWithScene(MainScene::createScene());
        // The menu is looked up after one step, as a node within the running scene.
        step();
        return find<MainScene>(kb::Director::getInstance()->getRunningScene());
    }
    static bool soundImageIs(MainScene* menu, const std::string& frame) {
        // The cast gives null when the button's image is not a sprite, and the answer is then
        // false.
        auto* image = dynamic_cast<kb::Sprite*>(menu->getSoundItem()->getNormalImage());
        return image && image->isFrameDisplayed(kb::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    /// The stored config row, read back from the database.
    static ConfigInfo* storedConfig() {
        // Dropping the instance forces the next getInstance() to load the row again, so a change
        // that was set but not stored would show.
        ConfigInfo::destroyInstance();
        return ConfigInfo::getInstance();
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        // Both at() and get() throw when a toast was sent without a text as its first argument.
        for (const RecordedCall& call : bridge->callsOf("showToast"))
            out.push_back(std::get<std::string>(call.args.at(0)));
        return out;
    }
};

TEST_F(MainMenuTest, WithSoundOffTheMenuIsSilentUntilTheSoundButton) {
    ConfigInfo::getInstance()->setTurnOnSound(false);
    // Stored before the menu opens, because the menu picks its button image and music as it opens.
    ConfigInfo::getInstance()->updateConfigInfo();
    MainScene* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(soundImageIs(menu, "mainmenu_btn_sound_off.png"));
    EXPECT_EQ(audio->count(Kind::PLAY_MUSIC), 0u);
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 0.0f);

    menu->sound(menu->getSoundItem());
    EXPECT_EQ(audio->getCurrentMusic().find("main_menu.mp3") != std::string::npos, true);
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 1.0f);
    // Switching on makes no click and switching off makes one, which is why the count is 0 here
    // and 1 below.
    EXPECT_EQ(audio->countEffectPlays("button.mp3"), 0u);
    EXPECT_TRUE(soundImageIs(menu, "mainmenu_btn_sound_on.png"));
    EXPECT_TRUE(storedConfig()->getTurnOnSound());

    // And off again: a click, the music stops, the switch is stored off.
    menu->sound(menu->getSoundItem());
    EXPECT_EQ(audio->countEffectPlays("button.mp3"), 1u);
    EXPECT_FALSE(kb::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(soundImageIs(menu, "mainmenu_btn_sound_off.png"));
    EXPECT_FALSE(storedConfig()->getTurnOnSound());
}

TEST_F(MainMenuTest, WithSoundOnTheMenuMusicLoops) {
    open();
    ASSERT_EQ(audio->count(Kind::PLAY_MUSIC, "main_menu.mp3"), 1u);
    // Looks at the last recorded call, so starting the music has to be the final audio call of
    // opening the menu.
    EXPECT_TRUE(audio->getCalls().back().loop);
    EXPECT_FLOAT_EQ(audio->getMusicVolume(), 1.0f);
}

TEST_F(MainMenuTest, PlayOpensTheSelectionOnceAndClearsTheFirstRunFlagOnce) {
    ASSERT_TRUE(ConfigInfo::getInstance()->getIsFirstTime());
    MainScene* menu = open();
    // The button is found by the same point that is tapped below.
    auto* playButton =
        dynamic_cast<kobrisk::SimpleMenuItem*>(find<kb::Menu>(menu)->getItemForLocation(kb::Vec2(320, 150)));
    ASSERT_NE(playButton, nullptr);
    tap(kb::Vec2(320, 150));
    tap(kb::Vec2(320, 150));  // the second tap finds the button disabled
    EXPECT_FALSE(playButton->isEnabled());
    EXPECT_EQ(audio->countEffectPlays("button.mp3"), 1u);
    EXPECT_FALSE(storedConfig()->getIsFirstTime());
    // The selection does not appear at once, so up to 40 steps are allowed; the check after it
    // fails if they run out.
    stepUntil([] { return find<kobrisk::LevelLayer>(kb::Director::getInstance()->getRunningScene()) != nullptr; }, 40);
    EXPECT_NE(find<kobrisk::LevelLayer>(kb::Director::getInstance()->getRunningScene()), nullptr);

    // A later menu finds the flag cleared and stores nothing for it.
    kb::Director::getInstance()->reset();
    MainScene* again = open();
    again->play(nullptr);
    EXPECT_FALSE(storedConfig()->getIsFirstTime());
}

TEST_F(MainMenuTest, ShareAlwaysSharesZeroAndAsksForFamousPersonOnce) {
    MainScene* menu = open();
    // Makes the platform accept the unlock; the answer must be in place before the first share
    // asks.
    bridge->provide("com/velmora/kobrisk/MGoogleGameServiceHelper", "unlockAchievement", "(Ljava/lang/String;)Z",
                    kb::PlatformValue(true));
    menu->share(nullptr);
    menu->share(nullptr);
    const auto shares = bridge->callsOf("showShareDialog");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(std::get<std::string>(shares[0].args.at(0)),
              std::string("I got 0 scores! Try to beat me at ") + MainScene::getShareStoreUrl());
    EXPECT_EQ(std::get<std::string>(shares[0].args.at(1)), "");
    EXPECT_TRUE(kobrisk::AchievementManager::getInstance()->isAchievementUnlocked("Famous Person"));
    // Once accepted, the title is not sent again.
    EXPECT_EQ(bridge->callsOf("unlockAchievement").size(), 1u);
}

TEST_F(MainMenuTest, ShareTextFormatsTheScore) {
    kobrisk::GameSharingManager* sharing = kobrisk::GameSharingManager::getInstance();
    sharing->setShareLink("");
    // A negative score is printed as it is, and an empty link leaves the text ending in a space.
    sharing->requestShare(-42);
    sharing->setShareLink("https://example.org/game");
    sharing->requestShare(1234);
    const auto shares = bridge->callsOf("showShareDialog");
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(std::get<std::string>(shares[0].args.at(0)), "I got -42 scores! Try to beat me at ");
    EXPECT_EQ(std::get<std::string>(shares[1].args.at(0)),
              "I got 1234 scores! Try to beat me at https://example.org/game");
    EXPECT_EQ(sharing->getScore(), 1234);
}

TEST_F(MainMenuTest, BackTwiceWithinTwoSecondsQuits) {
    MainScene* menu = open();
    ASSERT_TRUE(menu->getBackKeyExit()->getEnabled());
    // The clock is set by hand, so the gaps between presses are exact.
    clock().setNow(1000.0);
    pressBack();
    EXPECT_EQ(toasts(), std::vector<std::string>{"Press Back again to exit"});
    EXPECT_FALSE(kb::Director::getInstance()->isEnded());
    // 3 s later: the toast again and a fresh wait.
    clock().setNow(1003.0);
    pressBack();
    EXPECT_EQ(toasts().size(), 2u);
    EXPECT_FALSE(kb::Director::getInstance()->isEnded());
    clock().setNow(1004.0);
    // Measured from the second press at 1003, not the first at 1000, so the gap is 1 second and
    // within the limit.
    pressBack();
    EXPECT_TRUE(kb::Director::getInstance()->isEnded());
}

TEST_F(MainMenuTest, BackCountsWholeSeconds) {
    struct Case {
        double first, second;
        bool quits;
    };
    // 2.9 s can count as 2 (quits); 2.1 s can count as 3 (toast again).
    for (const Case& c : {Case{1000.05, 1002.95, true}, Case{1000.9, 1003.0, false}}) {
        SCOPED_TRACE(c.second - c.first);
        MainScene* menu = open();
        ASSERT_NE(menu, nullptr);
        clock().setNow(c.first);
        pressBack();
        clock().setNow(c.second);
        pressBack();
        // Each time is cut to whole seconds first: 1002 - 1000 = 2 quits, although 2.9 s passed,
        // while 1003 - 1000 = 3 does not, although only 2.1 s passed.
        EXPECT_EQ(kb::Director::getInstance()->isEnded(), c.quits);
        // Clears the ended state, so the next case starts with a running director.
        kb::Director::getInstance()->reset();
        bridge->clearCalls();
    }
}

TEST_F(MainMenuTest, BackIsIgnoredWhenDisabledAndOtherKeysAlways) {
    MainScene* menu = open();
    menu->getBackKeyExit()->setEnabled(false);
    pressBack();
    pressBack();
    EXPECT_TRUE(toasts().empty());
    menu->getBackKeyExit()->setEnabled(true);
    kb::Director::getInstance()->getEventDispatcher()->keyReleased(kb::EventKeyboard::KeyCode::KEY_A);
    EXPECT_TRUE(toasts().empty());
    menu->getBackKeyExit()->setMessage("Again to leave");
    pressBack();
    EXPECT_EQ(toasts(), std::vector<std::string>{"Again to leave"});
    // One toast and no exit also show that the two presses made while disabled were not counted as
    // a first press.
    EXPECT_FALSE(kb::Director::getInstance()->isEnded());
}

TEST_F(MainMenuTest, LeavingTheMenuUnregistersTheBackKey) {
    open();
    kb::Director::getInstance()->replaceScene(kb::Scene::create());
    // The new scene takes over in this step, so the key must not be pressed before it.
    step();
    // Two presses, since with the menu still listening they would show the toast and then quit.
    pressBack();
    pressBack();
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(kb::Director::getInstance()->isEnded());
}

}  // namespace
}  // namespace kbtest
