// kobrisk-demo: a small scene that exercises the engine's drawing on the desktop host — sprites
// from a generated sprite sheet (one frame stored rotated), transforms, opacity and flips, frame
// animation, TrueType labels, a particle fountain and a menu.
//
//   kobrisk-demo [--frames N] [--screenshot out.png] [--headless] [--software]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "actions/Actions.h"
#include "core/Director.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Scene.h"
#include "host/AppHost.h"
#include "render/Animation.h"
#include "render/Label.h"
#include "render/ParticleSystemQuad.h"
#include "render/Sprite.h"
#include "render/SpriteFrameCache.h"
#include "ui/Menu.h"

using namespace kb;

namespace {

// Named by absolute path and not created by writeAssets, so unlike the sheet and the fountain it
// has to come from the system.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// 32 × 32 cells of a 128 × 64 sheet. "arrow.png" is stored turned 90° clockwise.
void paintSheet(SDL_Surface* s) {
    // Steps by pitch because a surface row may be longer than its pixels. The four bytes match the
    // RGBA32 format chosen in writeAssets, and coordinates are not checked against the sheet.
    auto put = [s](int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    // Clears the whole sheet first, because the loops below write only the pixels inside the coin,
    // button and arrow shapes and the rest has to be transparent.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) put(x, y, 0, 0, 0, 0);
    // One pass over a 32 × 32 cell paints five frames at once, each by adding its cell's offset to
    // x and y.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool border = x < 2 || y < 2 || x > 29 || y > 29;
            put(x, y, border ? 255 : 220, border ? 200 : 40, border ? 200 : 40, 255);       // box_red
            put(32 + x, y, border ? 200 : 40, border ? 220 : 90, border ? 255 : 220, 255);  // box_blue
            // The middle of 32 pixels numbered 0 to 31 lies at 15.5, between two pixels, which
            // keeps the shapes symmetric.
            float dx = x - 15.5f, dy = y - 15.5f;
            float d = std::sqrt(dx * dx + dy * dy);
            // The alpha ramp softens the rim: a distance of 14 gives 120, and from 12.875 inwards
            // the value reaches the cap of 255. Without the cap the cast to Uint8 would overflow.
            if (d < 15) put(64 + x, y, 250, 210, 60, static_cast<Uint8>(std::min(255.0f, (15 - d) * 120)));  // coin
            // button: rounded green pill; button_on: brighter
            bool inside = std::abs(dx) < 15 && std::abs(dy) < 12;
            // Covers x 1 to 30 and y 4 to 27, the same 30 × 24 block in both button cells, so the
            // two states differ only in colour.
            if (inside) {
                put(x, 32 + y, 40, 160, 70, 255);
                put(32 + x, 32 + y, 90, 230, 120, 255);
            }
        }
    // The arrow points up in its upright form: 24 wide, 32 high. Upright (ux, uy) is stored at
    // (h − 1 − uy, ux) in a 32 × 24 region at (64, 32).
    for (int uy = 0; uy < 32; ++uy)
        for (int ux = 0; ux < 24; ++ux) {
            // The head widens by a pixel on each side per row: row 0 is empty, row 1 covers ux 11
            // and 12, and row 11 covers 1 to 22. The shaft below it is 8 pixels wide, ux 8 to 15.
            bool head = uy < 12 && std::abs(ux - 11.5f) < uy;
            bool shaft = uy >= 12 && std::abs(ux - 11.5f) < 4;
            // Upright pixel (11, 1), next to the tip, lands at (94, 43), so the stored arrow
            // points right.
            if (head || shaft) put(64 + (31 - uy), 32 + ux, 255, 255, 255, 255);
        }
}

// The rectangles have to agree with the cells painted by paintSheet, and textureFileName with the
// PNG name in writeAssets. The arrow's size is given upright as 24 × 32 although it fills 32 × 24
// pixels of the sheet, which is what the rotated flag tells the reader.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
 <key>box_red.png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
 <key>box_blue.png</key><dict><key>frame</key><string>{{32,0},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
 <key>coin.png</key><dict><key>frame</key><string>{{64,0},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
 <key>button.png</key><dict><key>frame</key><string>{{0,32},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
 <key>button_on.png</key><dict><key>frame</key><string>{{32,32},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{32,32}</string></dict>
 <key>arrow.png</key><dict><key>frame</key><string>{{64,32},{24,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><true/><key>sourceSize</key><string>{24,32}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>demo_sheet.png</string><key>size</key><string>{128,64}</string></dict>
</dict></plist>)";

// Particles shrink from about 14 to 4 and fade from alpha 1 to 0. A speed of 260 against a gravity
// of -300 is used up after about 0.87 seconds, within the lifespan of 1.2 to 2.0, so a typical
// particle rises and then falls back.
const char* kFountain = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>300</integer><key>duration</key><real>-1</real>
<key>particleLifespan</key><real>1.6</real><key>particleLifespanVariance</key><real>0.4</real>
<key>emitterType</key><integer>0</integer><key>angle</key><real>90</real><key>angleVariance</key><real>25</real>
<key>speed</key><real>260</real><key>speedVariance</key><real>60</real>
<key>gravityx</key><real>0</real><key>gravityy</key><real>-300</real>
<key>sourcePositionVariancex</key><real>6</real><key>sourcePositionVariancey</key><real>0</real>
<key>startParticleSize</key><real>14</real><key>startParticleSizeVariance</key><real>6</real><key>finishParticleSize</key><real>4</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.6</real><key>startColorBlue</key><real>0.2</real><key>startColorAlpha</key><real>1</real>
<key>startColorVarianceRed</key><real>0</real><key>startColorVarianceGreen</key><real>0.3</real><key>startColorVarianceBlue</key><real>0.2</real><key>startColorVarianceAlpha</key><real>0</real>
<key>finishColorRed</key><real>0.9</real><key>finishColorGreen</key><real>0.1</real><key>finishColorBlue</key><real>0.4</real><key>finishColorAlpha</key><real>0</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
</dict></plist>)";

// Puts the sheet image and both plists into dir, replacing those of an earlier run. Returns false
// when the surface cannot be created or the PNG cannot be saved. It has to run before anything
// loads these files by name.
bool writeAssets(const std::string& dir) {
    std::filesystem::create_directories(dir);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 128, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return false;
    paintSheet(sheet);
    // IMG_SavePNG returns 0 on success. The result is kept in ok so that the surface is freed on
    // either outcome.
    bool ok = IMG_SavePNG(sheet, (dir + "/demo_sheet.png").c_str()) == 0;
    SDL_FreeSurface(sheet);
    std::ofstream(dir + "/demo_sheet.plist") << kSheet;
    std::ofstream(dir + "/fountain.plist") << kFountain;
    return ok;
}

// Builds the whole scene from the visible size, so the layout follows the height the window gives.
// The sheet's frames must already be in the SpriteFrameCache and the asset directory on the search
// path, because sprites and the fountain are asked for by bare name.
Scene* buildScene() {
    Size win = Director::getInstance()->getVisibleSize();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(24, 30, 52, 255)));

    // A ground strip of boxes; every other one flipped and dimmed.
    for (int i = 0; i * 32 < win.width + 32; ++i) {
        Sprite* box = Sprite::createWithSpriteFrameName(i % 2 ? "box_blue.png" : "box_red.png");
        // Anchoring at the lower left corner makes i * 32 the left edge, so the boxes join without
        // gaps. At a width of 640 the loop places 21 of them, the last starting at 640.
        box->setAnchorPoint(Vec2::ZERO);
        box->setPosition(i * 32.0f, 0);
        // Boxes 0, 3, 6 and so on are dimmed. As the colours alternate by twos, the combined
        // pattern repeats every six boxes.
        if (i % 3 == 0) box->setOpacity(150);
        scene->addChild(box);
    }
    // Spinning arrow from the rotated frame, and a mirrored, scaled copy.
    Sprite* arrow = Sprite::createWithSpriteFrameName("arrow.png");
    arrow->setPosition(90, win.height * 0.55f);
    // A full turn ends at the angle it began with, so the repeat shows no jump.
    arrow->runAction(RepeatForever::create(RotateBy::create(4, 360)));
    scene->addChild(arrow);
    Sprite* still = Sprite::createWithSpriteFrameName("arrow.png");
    still->setPosition(150, win.height * 0.55f);
    still->setScale(1.5f, -1.5f);  // upside down by negative scale
    still->setColor(Color3B(120, 255, 160));
    scene->addChild(still);
    // Frame animation red ↔ blue.
    Sprite* blinker = Sprite::createWithSpriteFrameName("box_red.png");
    blinker->setPosition(win.width - 90, win.height * 0.55f);
    blinker->setScale(1.5f);
    blinker->runAction(RepeatForever::create(
        Animate::create(Animation::createWithSpriteFrameNames({"box_red.png", "box_blue.png"}, 0.5f))));
    scene->addChild(blinker);
    // Coins bobbing at different z-orders.
    for (int i = 0; i < 5; ++i) {
        Sprite* coin = Sprite::createWithSpriteFrameName("coin.png");
        coin->setPosition(win.width * 0.3f + i * 30, 70);
        coin->setGlobalZOrder(i % 2 ? 1.0f : 0.25f);  // some behind the fountain, some in front
        // The two moves cancel out, so a coin does not drift however often they repeat. Each leg
        // lasts from 0.5 seconds for the first coin to 0.9 for the last, which makes them fall out
        // of step.
        coin->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f + i * 0.1f, Vec2(0, 12)),
                                                               MoveBy::create(0.5f + i * 0.1f, Vec2(0, -12)))));
        scene->addChild(coin);
    }

    Label* title = Label::createWithTTF("Kobrisk engine demo", kFont, 26);
    title->setPosition(win.width / 2, win.height - 26);
    title->setTextColor(Color4B(255, 230, 120, 255));
    scene->addChild(title);
    Label* info = Label::createWithTTF("sprites · sheet frames · labels\nparticles · menus", kFont, 14, Size::ZERO,
                                       TextHAlignment::CENTER);
    info->setPosition(win.width / 2, win.height - 62);
    scene->addChild(info);
    Label* counter = Label::createWithTTF("frame 0", kFont, 12);
    // With the top left corner as anchor, the text grows to the right as the frame number gains
    // digits, and its start stays in place.
    counter->setAnchorPoint(Vec2(0, 1));
    counter->setPosition(6, win.height - 4);
    counter->setOpacity(180);
    scene->addChild(counter);
    // The callback is scheduled on the very label it updates, so it captures that label by plain
    // pointer.
    counter->schedule(
        [counter](float) { counter->setString(formatString("frame %u", Director::getInstance()->getTotalFrames())); },
        0, "counter");

    // A null result is tolerated: the scene is then built without a fountain, and the Burst button
    // checks the same pointer before using it.
    ParticleSystemQuad* fountain = ParticleSystemQuad::create("fountain.plist");
    if (fountain) {
        fountain->setPosition(win.width / 2, 40);
        // Lies between the coins' 0.25 and 1.0, so coins 0, 2 and 4 are ordered behind the
        // particles and coins 1 and 3 in front.
        fountain->setGlobalZOrder(0.5f);
        scene->addChild(fountain);
    }

    auto makeButton = [](const char* text, const ccMenuCallback& cb) {
        MenuItemSprite* item = MenuItemSprite::create(Sprite::createWithSpriteFrameName("button.png"),
                                                      Sprite::createWithSpriteFrameName("button_on.png"), cb);
        item->setScale(2.5f, 1.4f);
        Label* l = Label::createWithTTF(text, kFont, 9);
        // The label is a child of the item and placed in its unscaled coordinates, where (16, 16)
        // is the middle of the 32 × 32 button frame.
        l->setPosition(16, 16);
        // Undoes the item's uneven stretch for the text: 1 / 2.5 × 1.4 is 0.56, which the item's
        // 2.5 turns into 1.4 across, equal to the 1.4 it applies upwards.
        l->setScale(1 / 2.5f * 1.4f, 1);
        item->addChild(l, 1);
        return item;
    };
    MenuItemSprite* burst = makeButton("Burst", [fountain](Ref*) {
        if (fountain) fountain->resetSystem();
    });
    MenuItemSprite* quit = makeButton("Quit", [](Ref*) { Director::getInstance()->end(); });
    Menu* menu = Menu::create(burst, quit);
    menu->alignItemsHorizontally(110);
    menu->setPosition(win.width / 2, win.height * 0.5f);
    scene->addChild(menu);
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    AppHostConfig config;
    config.title = "Kobrisk demo";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // --frames ends in the usage message and status 2. Text that is not a number becomes 0
        // through atoi.
        if (a == "--frames" && i + 1 < argc) config.maxFrames = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (a == "--screenshot" && i + 1 < argc) config.finalScreenshot = argv[++i];
        else if (a == "--headless") config.headless = true;
        else if (a == "--software") config.renderDriver = "software";
        else {
            std::fprintf(stderr, "usage: kobrisk-demo [--frames N] [--screenshot out.png] [--headless] [--software]\n");
            return 2;
        }
    }
    // Gives a headless run without a frame count an end of its own. It comes after the loop so
    // that the order of the options does not matter, and an explicit --frames 0 is treated the
    // same way.
    if (config.headless && config.maxFrames == 0) config.maxFrames = 90;

    Director* director = Director::getInstance();
    director->setDesignResolutionSize(640, 640, ResolutionPolicy::FIXED_WIDTH);
    AppHost app;
    if (!app.init(config)) return 1;

    std::string assets = FileUtils::joinPath(FileUtils::getInstance().getWritablePath(), "demo-assets");
    if (!writeAssets(assets)) {
        KB_LOGE("demo", "cannot write the demo assets to %s", assets.c_str());
        return 1;
    }
    // Has to come before the next two steps, which look up demo_sheet.plist and fountain.plist
    // without a directory.
    FileUtils::getInstance().addSearchPath(assets);
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("demo_sheet.plist")) return 1;
    director->runWithScene(buildScene());
    int rc = app.run();
    // The director is reset while app is still in scope, and the exit status is held in rc until
    // that is done.
    director->reset();
    return rc;
}
