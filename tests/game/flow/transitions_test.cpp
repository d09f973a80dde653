// Screen transitions: their lengths in frames, their tiles and what a frame draws.
#include "game/flow/transitions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/math.h"
#include "engine/graphics/device.h"
#include "engine/graphics/texture.h"
#include "tests/support/recording_graphics.h"

namespace {

// DrawTransition calls until the transition ends, at most `limit`.
int FramesUntilDone(int limit = 1000) {
    // The limit keeps a transition that never ends from hanging the test; the count then equals
    // limit.
    int frames = 0;
    while (transitionRunning && frames < limit) {
        DrawTransition();
        ++frames;
    }
    return frames;
}

class TransitionTest : public ::testing::Test {
protected:
    // The math tables are filled before any transition starts. The sprite and running flag are
    // cleared so no test inherits another's state.
    void SetUp() override {
        InitializeMathTables();
        transitionSprite = nullptr;
        transitionRunning = 0;
    }
};

// Counts include the last call, the one that clears transitionRunning: the fades 1020 and 1021
// take 41 calls and kind 1000 takes 281.
TEST_F(TransitionTest, EachKindLastsItsNumberOfFrames) {
    const struct { int kind, frames; } cases[] = {
        {10, 81}, {11, 81}, {12, 81}, {13, 73}, {14, 56}, {100, 131},
        {122, 81}, {124, 56}, {1000, 281}, {1020, 41}, {1021, 41},
    };
    for (const auto& c : cases) {
        StartTransition(c.kind);
        EXPECT_EQ(FramesUntilDone(), c.frames) << "kind " << c.kind;
        EXPECT_EQ(transitionRunning, 0) << "kind " << c.kind;
    }
}

// Kinds 13 and 14 are stored as 10, and 122, 124 and 1000 as 100. The 10 family starts its tiles
// at scale 1 with a negative speed, and the 100 family starts them at 0.
TEST_F(TransitionTest, KindsShareTheirDrawingModes) {
    const struct { int kind, stored; float scale, speed; } cases[] = {
        {10, 10, 1.0f, -0.02f}, {13, 10, 1.0f, -0.02f}, {14, 10, 1.0f, -0.025f},  {100, 100, 0.0f, 0.01f},
        {122, 100, 0.0f, 0.02f}, {124, 100, 0.0f, 0.025f}, {1000, 100, 0.0f, 0.02f},
    };
    for (const auto& c : cases) {
        StartTransition(c.kind);
        EXPECT_EQ(transitionKind, c.stored) << c.kind;
        EXPECT_EQ(transitionSpeed, c.speed) << c.kind;
        EXPECT_EQ(transitionTiles[7][5].scale, c.scale) << c.kind;
    }
}

// Tiles are indexed [column][row] over 16 columns and 12 rows; a negative delay holds a tile back
// that many frames.
TEST_F(TransitionTest, TileDelaysFollowTheKindsPattern) {
    StartTransition(12);  // even rows left to right, odd rows right to left
    EXPECT_EQ(transitionTiles[0][0].delay, 0);
    EXPECT_EQ(transitionTiles[15][0].delay, -30);
    EXPECT_EQ(transitionTiles[0][1].delay, -30);
    EXPECT_EQ(transitionTiles[15][1].delay, 0);
    StartTransition(13);  // columns alternate
    EXPECT_EQ(transitionTiles[0][11].delay, -22);
    EXPECT_EQ(transitionTiles[1][11].delay, 0);
    // Row 0 and row 1 sweep in opposite directions 30 frames apart, as in kind 12, but every delay
    // is lower by 200.
    StartTransition(1000);  // waits out the banner
    EXPECT_EQ(transitionTiles[0][0].delay, -200);
    EXPECT_EQ(transitionTiles[15][1].delay, -200);
    EXPECT_EQ(transitionTiles[0][1].delay, -230);
}

TEST_F(TransitionTest, KnockOutCoveringStaysInvisibleForTwoHundredFrames) {
    StartTransition(1000);
    // The first 200 frames draw every tile at scale 0; the first tiles of
    // both sweeps start growing on frame 200.
    for (int i = 0; i < 199; ++i) DrawTransition();
    for (int c = 0; c < kTransitionColumns; ++c)
        for (int r = 0; r < kTransitionRows; ++r) EXPECT_EQ(transitionTiles[c][r].scale, 0.0f);
    // The 200th call is the first to grow the tiles whose delay was -200; those at -230 still
    // wait.
    DrawTransition();
    EXPECT_GT(transitionTiles[0][0].scale, 0.0f);
    EXPECT_GT(transitionTiles[15][1].scale, 0.0f);
    EXPECT_EQ(transitionTiles[15][0].scale, 0.0f);
    EXPECT_EQ(transitionTiles[0][1].scale, 0.0f);
}

TEST_F(TransitionTest, StartingAnotherReplacesTheRunningOneAndFadesKeepTheTiles) {
    StartTransition(100);
    for (int i = 0; i < 50; ++i) DrawTransition();
    const TransitionTile before = transitionTiles[3][4];
    // A fade takes over a running tile transition and resets only the alpha, not the tiles.
    StartTransition(1021);
    EXPECT_EQ(transitionTiles[3][4].scale, before.scale);
    EXPECT_EQ(transitionAlpha, 0.0f);
    // A tile kind rebuilds every tile, back to scale 1.
    StartTransition(14);
    EXPECT_EQ(transitionTiles[3][4].scale, 1.0f);
    EXPECT_EQ(transitionTiles[3][4].delay, -3);  // even row: one frame a column
}

TEST_F(TransitionTest, UnknownKindOnlyMarksRunningAndTheOldStateEndsIt) {
    StartTransition(1020);
    EXPECT_EQ(FramesUntilDone(), 41);
    // Kind 5 is no known kind, so only the running flag is set and the finished fade's state
    // stays.
    StartTransition(5);
    EXPECT_EQ(transitionRunning, 1);
    // The fade left its alpha below 0, so the next frame ends it.
    EXPECT_EQ(FramesUntilDone(), 1);
}

// With the sprite on the recording device: what one frame draws.
class TransitionDrawTest : public TransitionTest {
protected:
    void SetUp() override {
        TransitionTest::SetUp();
        // Draws go to the recording device so each call's vertices can be read back. A 64 by 16
        // texture serves as transitionSprite, which gives the u values over 64 below.
        ASSERT_EQ(InitializeDirectXGraphics(), 1);
        InitTextureList();
        transitionSprite = CreateTexture(64, 16, 1, nullptr);
        ASSERT_EQ(transitionSprite->IsReady(), 1);
        // Drops the setup's own device calls so that Quads sees only the transition's.
        graphics.device()->ClearCalls();
    }
    void TearDown() override {
        transitionSprite = nullptr;
        DestroyTextureList();
    }
    std::vector<TexturedVertex2D> Quads() {
        std::vector<TexturedVertex2D> out;
        for (const auto& call : graphics.device()->CallsNamed("DrawPrimitiveUP")) {
            // Each DrawPrimitiveUP call's raw vertex bytes are cut into whole TexturedVertex2D
            // records and appended in call order.
            const size_t n = call.vertices.size() / sizeof(TexturedVertex2D);
            const size_t at = out.size();
            out.resize(at + n);
            std::memcpy(&out[at], call.vertices.data(), n * sizeof(TexturedVertex2D));
        }
        return out;
    }
    test::RecordingGraphics graphics;
};

TEST_F(TransitionDrawTest, FirstRevealingFrameCoversTheScreenWithOpaqueTiles) {
    StartTransition(12);
    DrawTransition();
    const auto v = Quads();
    // Sixteen columns by 12 rows make 192 tiles, with four vertices each.
    ASSERT_EQ(v.size(), 4u * 192);
    // Tile (0, 0) at full size, turned half a turn: its corners swap places.
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // A 40-pixel tile spans 0.5 to 40.5 after the half-pixel shift, and the half turn puts the far
    // corner first.
    EXPECT_NEAR(v[0].x, 40.5f, 0.01);
    EXPECT_NEAR(v[0].y, 40.5f, 0.01);
    EXPECT_NEAR(v[2].x, 0.5f, 0.01);
    // Source (0, 0, 10, 10) of a 64-pixel-wide sprite.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f / 64);
    EXPECT_FLOAT_EQ(v[2].u, 9.5f / 64);
}

TEST_F(TransitionDrawTest, FadeDrawsTheWholeScreenFromItsOwnSourceCell) {
    StartTransition(1021);
    DrawTransition();
    DrawTransition();
    const auto v = Quads();
    // Two frames draw one full-screen quad each. The first has alpha 0 and the second 0.025 * 255
    // = 6.375, cut to 6, in the top byte.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].colour, 0x00FFFFFFu);
    EXPECT_EQ(v[4].colour, (static_cast<uint32_t>(0.025f * 255) << 24) | 0xFFFFFF);
    // The quad covers 640 by 480 shifted half a pixel: -0.5 to 639.5 across and down to 479.5.
    EXPECT_EQ(v[4].x, -0.5f);
    EXPECT_EQ(v[6].x, 639.5f);
    EXPECT_EQ(v[6].y, 479.5f);
    // u runs from 32.5 to 41.5 over 64, the fade's own cell from 32 to 42 inset by half a texel.
    EXPECT_FLOAT_EQ(v[4].u, 32.5f / 64);
    EXPECT_FLOAT_EQ(v[6].u, 41.5f / 64);
}

}  // namespace
