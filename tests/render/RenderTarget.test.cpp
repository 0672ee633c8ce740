// Render targets: a frame drawn into an off-screen picture, then drawn from it in pieces.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "core/Director.h"
#include "core/Scene.h"
#include "render/Texture2D.h"

using namespace kb;
using kbtest::colorNear;
using kbtest::kBlack;
using kbtest::kBlue;
using kbtest::kRed;

namespace {

class RenderTargetTest : public kbtest::RenderFixture {};

TEST_F(RenderTargetTest, WhatIsDrawnIntoATargetCanBeDrawnBackInPieces) {
    RefPtr<Texture2D> target = _renderer->createRenderTarget();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isRenderTarget());
    EXPECT_EQ(target->getPixelsWide(), W);
    EXPECT_EQ(target->getPixelsHigh(), H);

    _renderer->beginFrame(kBlack);
    DrawContext context;
    // Into the picture: red left half, blue right half (y up, one point per pixel).
    ASSERT_TRUE(_renderer->setRenderTarget(target.get(), kBlack));
    _renderer->drawSolidRect(context, Rect(0, 0, W / 2, H), kRed);
    _renderer->drawSolidRect(context, Rect(W / 2, 0, W / 2, H), kBlue);
    ASSERT_TRUE(_renderer->setRenderTarget(nullptr, kBlack));
    // The frame itself was left alone.
    EXPECT_TRUE(colorNear(_renderer->readPixels().at(10, 10), kBlack));

    // The picture's right half drawn over the frame's left half: coordinates (0, 0) are the
    // top-left of the picture.
    const Color4B white(255, 255, 255, 255);
    const Vertex quad[4] = {{{0, 0}, {0.5f, 1}, white},
                            {{W / 2.0f, 0}, {1, 1}, white},
                            {{W / 2.0f, static_cast<float>(H)}, {1, 0}, white},
                            {{0, static_cast<float>(H)}, {0.5f, 0}, white}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    _renderer->drawTriangles(target.get(), quad, 4, indices, 6, BlendMode::NORMAL);
    Image frame = _renderer->readPixels();
    EXPECT_TRUE(colorNear(frame.at(10, 10), kBlue, 4));
    EXPECT_TRUE(colorNear(frame.at(W - 10, 10), kBlack));
}

TEST_F(RenderTargetTest, ATextureThatIsNoTargetIsRefused) {
    const uint8_t pixel[4] = {255, 255, 255, 255};
    Texture2D* plain = Texture2D::createWithRGBA(pixel, 1, 1);
    _renderer->beginFrame(kBlack);
    EXPECT_FALSE(_renderer->setRenderTarget(plain, kBlack));
    EXPECT_FALSE(Texture2D::createRenderTarget(nullptr, 4, 4));
    EXPECT_FALSE(Texture2D::createRenderTarget(_renderer->getSDLRenderer(), 0, 4));
}

TEST_F(RenderTargetTest, AFrameEndedWhileDrawingIntoATargetGoesBackToTheScreen) {
    RefPtr<Texture2D> target = _renderer->createRenderTarget();
    _renderer->beginFrame(kBlack);
    ASSERT_TRUE(_renderer->setRenderTarget(target.get(), kBlack));
    _renderer->drawSolidRect(DrawContext(), Rect(0, 0, W, H), kRed);
    // Reading back finds the frame, not the picture.
    EXPECT_TRUE(colorNear(_renderer->readPixels().at(5, 5), kBlack));
    _renderer->drawSolidRect(DrawContext(), Rect(0, 0, W, H), kBlue);
    EXPECT_TRUE(colorNear(_renderer->readPixels().at(5, 5), kBlue));
}

TEST_F(RenderTargetTest, AtARenderScaleTheFrameIsDrawnSmallAndStretchedOverTheTarget) {
    for (float asked : {0.0f, 2.0f, std::nanf("")}) {
        _renderer->setRenderScale(asked);
        EXPECT_GE(_renderer->getRenderScale(), 0.25f);
        EXPECT_LE(_renderer->getRenderScale(), 1.0f);
    }
    _renderer->setRenderScale(0.5f);
    EXPECT_EQ(_renderer->getOutputWidth(), W);  // the target keeps its size
    EXPECT_EQ(_renderer->getDrawWidth(), W / 2);
    EXPECT_EQ(_renderer->getDrawHeight(), H / 2);
    // A transition's picture is the size of what is drawn.
    RefPtr<Texture2D> target = _renderer->createRenderTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->getPixelsWide(), W / 2);

    // The same points land in the same place: red over the left half, in half the pixels.
    _renderer->beginFrame(kBlack);
    const Size visible = Director::getInstance()->getVisibleSize();
    _renderer->drawSolidRect(DrawContext(), Rect(0, 0, visible.width / 2, visible.height), kRed);
    Image drawn = _renderer->readPixels();
    ASSERT_EQ(drawn.width, W / 2);
    EXPECT_TRUE(colorNear(drawn.at(W / 4 - 2, H / 4), kRed));
    EXPECT_TRUE(colorNear(drawn.at(W / 4 + 2, H / 4), kBlack));
    _renderer->endFrame();
    // Shown: stretched over the whole target.
    SDL_Renderer* sdl = _renderer->getSDLRenderer();
    SDL_SetRenderTarget(sdl, nullptr);
    std::vector<uint8_t> shown(static_cast<size_t>(W) * H * 4);
    ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), W * 4), 0) << SDL_GetError();
    auto at = [&](int x, int y) {
        const uint8_t* p = &shown[(static_cast<size_t>(y) * W + x) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(colorNear(at(W / 2 - 4, H / 2), kRed));
    EXPECT_TRUE(colorNear(at(W / 2 + 4, H / 2), kBlack));
    EXPECT_TRUE(colorNear(at(2, H - 2), kRed));

    // Back at full scale nothing is stretched.
    _renderer->setRenderScale(1);
    EXPECT_EQ(_renderer->getDrawWidth(), W);
    EXPECT_EQ(renderFrame().width, W);
}

}  // namespace
