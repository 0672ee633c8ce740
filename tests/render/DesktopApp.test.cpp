// The desktop host headless: the off-screen frame loop runs the director and writes the last
// frame as a PNG through the after-draw hook.
#include <gtest/gtest.h>

#include "DesktopApp.h"
#include "TestEnvironment.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "render/Texture2D.h"

using namespace kb;

TEST(DesktopAppTest, HeadlessLoopRunsFramesAndWritesTheFinalScreenshot) {
    Director* d = Director::getInstance();
    d->reset();
    d->setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
    std::string shot = kbtest::makeTempDir("kobrisk-host") + "/last.png";
    {
        DesktopAppConfig config;
        config.headless = true;
        config.width = 320;
        config.height = 180;
        config.maxFrames = 3;
        config.finalScreenshot = shot;
        DesktopApp app;
        ASSERT_TRUE(app.init(config));
        EXPECT_TRUE(app.isHeadless());
        // The design keeps its width; the height follows the 16:9 target.
        EXPECT_EQ(d->getVisibleSize(), Size(640, 360));
        Scene* scene = Scene::create();
        LayerColor* half = LayerColor::create(Color4B(0, 255, 0, 255), 320, 360);  // left half, in points
        scene->addChild(half);
        d->runWithScene(scene);
        unsigned before = d->getTotalFrames();
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.getFrameCount(), 3u);
        EXPECT_EQ(d->getTotalFrames() - before, 3u);
    }
    EXPECT_EQ(d->getRenderer(), nullptr);
    RefPtr<Texture2D> image(Texture2D::createWithImageFile(shot));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixelsWide(), 320);
    EXPECT_EQ(image->getPixel(80, 90), Color4B(0, 255, 0, 255));
    EXPECT_EQ(image->getPixel(240, 90), Color4B(0, 0, 0, 255));
    d->reset();
}
