/*
 * Builds a white layer that leads on to the splash by itself: init adds the picture with a layout
 * helper that fits it to the screen, then starts one timed sequence whose last step replaces the
 * scene.
 */
#include "menus/IntroScene.h"

#include "actions/Actions.h"
#include "app/GameNavigation.h"
#include "core/Director.h"
#include "core/Log.h"
#include "menus/ScreenLayout.h"
#include "render/Sprite.h"

namespace kobrisk {

namespace {
// When no splash scene can be built nothing is replaced, and the intro scene stays up.
void openSplash() {
    if (kb::Scene* splash = createSplashScene()) kb::Director::getInstance()->replaceScene(splash);
}
}  // namespace

kb::Scene* IntroScene::createScene() {
    IntroScene* layer = create();
    if (!layer) return nullptr;
    kb::Scene* scene = kb::Scene::create();
    scene->addChild(layer);
    return scene;
}

IntroScene* IntroScene::create() { return kb::createAutoreleased<IntroScene>(); }

bool IntroScene::init() {
    const kb::Size size = kb::Director::getInstance()->getVisibleSize();
    if (!initWithColor(kb::Color4B(255, 255, 255, 255), size.width, size.height)) return false;
    kb::Sprite* picture = kb::Sprite::create("intro_image.png");
    kb::Node* timed = picture;
    if (picture) {
        addChild(picture);
        addChild(ScreenLayout::create([picture](const kb::Size& visibleSize) {
            // The whole picture, centred; smaller only where the screen is smaller than it.
            picture->setScale(fitScale(picture->getContentSize(), visibleSize));
            picture->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
        }));
    } else {
        // Without the picture the intro still lasts as long and still leads on.
        KB_LOGW("IntroScene", "intro_image.png is missing");
        timed = kb::Node::create();
        addChild(timed);
    }
    // The splash opens after 1.0 + 0.5 = 1.5 seconds. The sequence runs on the child and not on
    // the layer, so the white background stays while the picture fades.
    timed->runAction(kb::Sequence::create(kb::DelayTime::create(kShowTime), kb::FadeOut::create(kFadeTime),
                                          kb::CallFunc::create(&openSplash)));
    return true;
}

}  // namespace kobrisk
