/*
 * Builds four full-screen pictures up front and shows one at a time while a next button steps
 * through them. init makes the pages and the button, and layoutPages places them, then and after
 * each change of the screen size. nextBtnCallback uses currentPage as the index of the picture on
 * show: it fades that one out and the following one in, or replaces the scene with the main menu
 * once the last is up.
 */
#include "dialogs/EndChapterDialog.h"

#include <algorithm>

#include "actions/Actions.h"
#include "app/GameNavigation.h"
#include "core/Director.h"
#include "core/Log.h"
#include "menus/SimpleMenuItem.h"
#include "menus/TransitionScene.h"
#include "menus/TransitionsManager.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "render/TextureCache.h"
#include "ui/Menu.h"

namespace kobrisk {

TheEndDialog* TheEndDialog::create() { return kb::createAutoreleased<TheEndDialog>(); }

bool TheEndDialog::init() {
    if (!BaseDialog::init()) return false;
    visibleSize = kb::Director::getInstance()->getVisibleSize();
    for (int n = 1; n <= kPageCount; ++n) {
        const std::string file = "the_end_" + std::to_string(n) + ".png";
        kb::Node* page = kb::Sprite::create(file);
        if (!page) {
            // A missing picture still takes its turn, so the fourth press always leads home.
            KB_LOGW("TheEndDialog", "%s is missing", file.c_str());
            page = kb::Node::create();
        }
        // The list holds a reference to each page, so pages not yet shown and pages already taken
        // off stay valid for getPage and layoutPages.
        pages.emplace_back(page);
    }
    kb::Node* first = pages[0].get();
    addChild(first);
    currentPage = 0;

    kb::Menu* menu = kb::Menu::create();
    menu->setPosition(kb::Vec2::ZERO);
    // Order 10 keeps the button above pages that are added later.
    addChild(menu, 10);
    nextButton = SimpleMenuItem::create("dialog_btn_next.png", "dialog_btn_next.png",
                                        [this](kb::Ref* sender) { nextBtnCallback(sender); });
    if (nextButton) menu->addChild(nextButton);
    else KB_LOGW("TheEndDialog", "dialog_btn_next.png is not in the frame cache");
    layoutPages();
    return true;
}

void TheEndDialog::layoutPages() {
    const float w = visibleSize.width, h = visibleSize.height;
    float firstWidth = 0;
    for (const kb::RefPtr<kb::Node>& page : pages) {
        const kb::Size s = page->getContentSize();
        // Only shrinks: a 1200 x 600 picture on a 960 x 640 screen gives min(1, 0.8, 1.07) = 0.8.
        // The placeholder for a missing picture may have no size, and the check avoids dividing by
        // zero.
        const float fit = s.width > 0 && s.height > 0 ? std::min({1.0f, w / s.width, h / s.height}) : 1.0f;
        page->setScale(fit);
        page->setPosition(w * 0.5f, h * 0.5f);
        if (page == pages.front()) firstWidth = s.width * fit;
    }
    if (!nextButton) return;
    // At x = the first page's width (over its right-hand part), but never hanging off the screen.
    const kb::Size b = nextButton->getContentSize();
    // Without a measured first page the screen width stands in, and the second limit then decides.
    const float x = std::min(firstWidth > 0 ? firstWidth : w, w - b.width * 0.5f - kScreenMargin);
    nextButton->setPosition(x, h * 0.5f);
}

void TheEndDialog::onVisibleSizeChanged(const kb::Size& from, const kb::Size& to) {
    BaseDialog::onVisibleSizeChanged(from, to);
    visibleSize = to;
    layoutPages();
}

kb::Node* TheEndDialog::getPage(int index) const {
    return index >= 0 && index < static_cast<int>(pages.size()) ? pages[static_cast<size_t>(index)].get() : nullptr;
}

void TheEndDialog::nextBtnCallback(kb::Ref*) {
    if (currentPage > 2) {
        // The fade takes half a second, and further presses in that time must not start a second
        // scene change. The flag is set only once the menu exists, so a failed build can be tried
        // again.
        if (leaving) return;
        kb::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        kb::TextureCache::getInstance()->removeUnusedTextures();
        kb::Scene* menu = createMainMenuScene();
        if (!menu) {
            KB_LOGE("TheEndDialog", "the main menu could not be built");
            return;
        }
        leaving = true;
        kb::Director::getInstance()->replaceScene(TransitionScene::create(TRANSITION_FADE_BLACK, 0.5f, menu));
        return;
    }
    kb::Node* old = pages[static_cast<size_t>(currentPage)].get();
    // On a quick second press the page may still be fading in, and two fades would fight over its
    // opacity.
    old->stopAllActions();
    old->runAction(kb::Sequence::create(kb::FadeOut::create(kFadeTime), kb::RemoveSelf::create(true)));
    ++currentPage;
    kb::Node* page = pages[static_cast<size_t>(currentPage)].get();
    page->setOpacity(0);
    page->runAction(kb::FadeIn::create(kFadeTime));
    addChild(page);
}

}  // namespace kobrisk
