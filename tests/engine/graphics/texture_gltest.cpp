// Textures and text on OpenGL: an archive picture drawn through a Texture
// lands on the expected screen pixels, a batch of sprites draws what the
// same sprites drawn one by one draw, and smooth Japanese text drawn into a
// canvas has alpha where its glyphs are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/graphics/device.h"
#include "engine/graphics/font.h"
#include "engine/graphics/kag_archive.h"
#include "engine/graphics/primitives2d.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "platform/hidden_window.h"
#include "tests/support/recording_graphics.h"
#include "tests/support/temp_dir.h"

namespace {

// The 32-bit texture switch is set and a hidden 640x480 GL window is handed over through the fake
// host, both before graphics start. Teardown undoes this in reverse order.
class TextureGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeMathTables();
        EnableTexture32Bit();
        window_ = std::make_unique<platform::HiddenGLWindow>(640, 480);
        host_.window = window_->handle();
        SetGraphicsHost(&host_);
        ASSERT_EQ(InitializeDirectXGraphics(), 1);
        InitTextureList();
        InitFontList();
    }
    void TearDown() override {
        DestroyFontList();
        DestroyTextureList();
        DestroyDirectXGraphics();
        SetGraphicsHost(nullptr);
        ResetGraphicsSettings();
    }
    // Screen pixel (x, y) as 0xRRGGBB.
    static uint32_t ScreenPixel(int x, int y) {
        // Each call locks the back buffer on its own. If the lock gives no bits, the expectation
        // fails and the pixel reads as 0. The mask drops the alpha byte.
        void* bits = nullptr;
        int pitch = 0;
        EXPECT_EQ(LockBackBuffer(&bits, &pitch), 1);
        uint32_t p = 0;
        if (bits) std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + 4 * x, 4);
        UnlockBackBuffer();
        return p & 0xFFFFFF;
    }
    // Every screen pixel as 0xRRGGBB, row by row.
    static std::vector<uint32_t> ScreenPixels() {
        // Takes one lock for the whole screen. Rows are stepped by pitch, which may exceed 4 *
        // 640.
        void* bits = nullptr;
        int pitch = 0;
        EXPECT_EQ(LockBackBuffer(&bits, &pitch), 1);
        std::vector<uint32_t> pixels(640 * 480);
        for (int y = 0; bits && y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                std::memcpy(&pixels[y * 640 + x], static_cast<uint8_t*>(bits) + y * pitch + 4 * x, 4);
                pixels[y * 640 + x] &= 0xFFFFFF;
            }
        UnlockBackBuffer();
        return pixels;
    }

    test::FakeGraphicsHost host_;
    std::unique_ptr<platform::HiddenGLWindow> window_;
    test::TempDir dir_;
};

TEST_F(TextureGLTest, ArchivePictureLandsOnTheDestinationPixels) {
    // 16x16: red, green / blue, white quadrants.
    const uint8_t quadrant[4][4] = {{0, 0, 0xFF, 0xFF}, {0, 0xFF, 0, 0xFF}, {0xFF, 0, 0, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}};
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The quadrant index is (y / 8) * 2 + x / 8. For example, x 10, y 3 gives index 1, the
            // green quadrant.
            const uint8_t* q = quadrant[(y / 8) * 2 + x / 8];
            pixels.insert(pixels.end(), q, q + 4);
        }
    KagWriter writer;
    writer.Add("quads", 16, 16, IMAGE_PIXEL_32_LZSS, pixels.data());
    ASSERT_TRUE(writer.WriteFile(dir_.file("gen.dat")));
    // Flag 0 is passed when creating the texture. IsReady shows that the LZSS entry was read and
    // uploaded.
    Texture* t = CreateTextureFromArchive(dir_.file("gen.dat").c_str(), "quads", 0, nullptr);
    ASSERT_EQ(t->IsReady(), 1);

    ClearTarget(0xFF000000);
    ASSERT_EQ(BeginScene(), 1);
    // An opaque preset with a white colour draws the texels unmodulated. The 16x16 source is
    // stretched over 32x32, so the quadrants meet at 116.
    Begin2D(BLEND_OPAQUE);
    const gpu::RECT dest{100, 100, 132, 132}, src{0, 0, 16, 16};
    t->Draw(&dest, 0.0f, &src, 0xFFFFFFFF, BLEND_OPAQUE);
    End2D();
    EndScene();

    // Samples at 103 and 128 sit well inside each quadrant. 99 and 132 lie just outside the
    // destination, while 100 and 131 lie on its inner edges and must be lit.
    EXPECT_EQ(ScreenPixel(103, 103), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(128, 103), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(103, 128), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(128, 128), 0xFFFFFFu);
    EXPECT_EQ(ScreenPixel(99, 100), 0u);
    EXPECT_EQ(ScreenPixel(132, 131), 0u);
    EXPECT_NE(ScreenPixel(100, 100), 0u);
    EXPECT_NE(ScreenPixel(131, 131), 0u);
    t->Release();
}

// Overlapping sprites of every size and turn, faint and strong, some
// mirrored, added on each other: the batch draws the very pixels that the
// sprites drawn one by one draw.
TEST_F(TextureGLTest, ABatchOfRotatedSpritesDrawsWhatTheSpritesDrawnOneByOneDraw) {
    Texture* t = CreateTexture(32, 32, 1, nullptr);
    ASSERT_EQ(t->IsReady(), 1);
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(t->Lock(&bits, &pitch), 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Red grows with x, green with y, and blue follows x ^ y, so nearly every texel
            // differs and any swapped or misplaced texel changes the result.
            const uint32_t argb = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t((x ^ y) * 8);
            std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + 4 * x, &argb, 4);
        }
    t->Unlock();
    t->Update();
    std::vector<RotatedSprite> sprites;
    // Positions step by 37 and 53 modulo the screen, half sizes run 2..24 and alpha 40..255. Every
    // fifth source is {31, 0, 0, 31}, whose left exceeds its right, mirroring it. Each angle is i
    // * 2731 taken as Angle16.
    for (int i = 0; i < 300; ++i) {
        const int x = i * 37 % 600, y = i * 53 % 440, half = 2 + i % 23;
        const gpu::RECT src = i % 5 ? gpu::RECT{i % 9, i % 7, 9 + i % 23, 7 + i % 25} : gpu::RECT{31, 0, 0, 31};
        sprites.push_back({{x - half, y - half / 2, x + half, y + half}, src, static_cast<Angle16>(i * 2731),
                           uint32_t(40 + i * 71 % 216) << 24 | 0xFFFFFFu});
    }
    // Both passes clear to black and use the same blend and depth value. The returned screens must
    // match pixel for pixel.
    const auto draw = [&](bool batched) {
        ClearTarget(0xFF000000);
        EXPECT_EQ(BeginScene(), 1);
        Begin2D(BLEND_ALPHA_ADD);
        if (batched) t->DrawRotatedBatch(sprites, 3.0f, BLEND_ALPHA_ADD);
        else
            for (const RotatedSprite& s : sprites) t->DrawRotated(&s.dest, 3.0f, &s.src, s.angle, s.colour, BLEND_ALPHA_ADD);
        End2D();
        EndScene();
        return ScreenPixels();
    };
    const std::vector<uint32_t> one = draw(false), batch = draw(true);
    // More than 20000 lit pixels shows the sprites really drew, so equal screens are not just two
    // blank ones. The inner_product counts the differing pixels for the message.
    EXPECT_GT(std::count_if(one.begin(), one.end(), [](uint32_t p) { return p != 0; }), 20000);
    EXPECT_TRUE(one == batch) << "the batch differs in "
                              << std::inner_product(one.begin(), one.end(), batch.begin(), 0, std::plus<>(),
                                                    std::not_equal_to<>())
                              << " pixels";
    t->Release();
}

TEST_F(TextureGLTest, SmoothJapaneseTextHasAlphaWhereItsGlyphsAre) {
    // "ＭＳ ゴシック" at 24 pixels, as the game asks for it.
    Font* font = CreateFont(platform::GOTHIC_FACE, 24, 0, 0, nullptr);
    Texture* canvas = CreateTexture(256, 256, 1, nullptr);
    ASSERT_EQ(canvas->IsReady(), 1);
    canvas->Fill(0);
    font->SetTarget(FONT_TARGET_TEXTURE, canvas);
    // When BeginDC fails, the test is skipped rather than failed.
    if (!font->BeginDC()) GTEST_SKIP() << "no Japanese face installed";
    // "あい" (two hiragana) at (10, 20).
    const int width = font->DrawTextSmooth(10, 20, 0xFFFFFF, "%s", "\x82\xa0\x82\xa2");
    font->EndDC();
    canvas->Update();
    EXPECT_GT(width, 24);
    void* bits;
    int pitch;
    ASSERT_EQ(canvas->Lock(&bits, &pitch), 1);
    // The box runs from x 10 to 10 + width and from y 20 to 43. Any alpha outside it fails the
    // test, and values between 1 and 254 show smoothed edges.
    int inside = 0, outside = 0, partial = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint32_t p;
            std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + 4 * x, 4);
            const uint32_t alpha = p >> 24;
            const bool inText = x >= 10 && x < 10 + width && y >= 20 && y < 20 + 24;
            if (alpha && inText) ++inside;
            if (alpha && !inText) ++outside;
            if (alpha && alpha < 255) ++partial;
        }
    }
    canvas->Unlock();
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(partial, 0);  // smooth edges

    // Drawn over black, the text shows as light pixels inside its box only.
    ClearTarget(0xFF000000);
    ASSERT_EQ(BeginScene(), 1);
    Begin2D(BLEND_ALPHA);
    const gpu::RECT dest{0, 0, 256, 256}, src{0, 0, 256, 256};
    canvas->Draw(&dest, 0.0f, &src, 0xFFFFFFFF, BLEND_ALPHA);
    End2D();
    EndScene();
    int lit = 0;
    // Only the text box is scanned for light pixels. (200, 200), far from the text, must stay
    // black.
    for (int y = 20; y < 44; ++y)
        for (int x = 10; x < 10 + width; ++x) lit += ScreenPixel(x, y) != 0;
    EXPECT_GT(lit, 50);
    EXPECT_EQ(ScreenPixel(200, 200), 0u);
    canvas->Release();
}

}  // namespace
