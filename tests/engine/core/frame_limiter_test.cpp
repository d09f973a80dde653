/*
 * Tests WaitFrame's frame limiting and per-second statistics against the fixture's FakeClock,
 * whose Sleep moves the time on and records each length. The tests write lastFrameTime and
 * clock.now directly to place the limiter at a chosen moment. They then read the recorded sleeps
 * and the engine globals that WaitFrame updates.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "tests/engine/core/application_fixture.h"

namespace {

class FrameLimiterTest : public test::ApplicationTest {
protected:
    // One frame that took `elapsed` ms since the end of the previous one.
    std::vector<uint32_t> FrameSleeps(int fps, uint32_t elapsed) {
        SetFrameRate(fps);
        clock.now = 5000;
        // The previous frame is placed `elapsed` ms in the past, so WaitFrame sees a frame of
        // exactly that length.
        lastFrameTime = clock.now - elapsed;
        clock.sleeps.clear();
        WaitFrame();
        // After any wait the limiter measures the next frame from now.
        EXPECT_EQ(lastFrameTime, clock.now);
        return clock.sleeps;
    }
};

TEST_F(FrameLimiterTest, SleepsTheRestOfTheFrame) {
    struct Case {
        int fps;
        uint32_t elapsed;
        std::vector<uint32_t> sleeps;
    };
    // At 60 fps the budget is 16 ms, so 10 ms elapsed sleeps 6 and 16 or more sleeps nothing. At
    // 30 fps the budget is 33 ms, and 0 fps never sleeps.
    const Case cases[] = {
        {60, 0, {16}},  {60, 10, {6}},  {60, 15, {1}}, {60, 16, {}}, {60, 40, {}},
        {30, 0, {33}},  {0, 0, {}},     {0, 5, {}},
        // Eleven hours without a frame: the product would overflow 32 bits.
        {60, 40000000, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameSleeps(c.fps, c.elapsed), c.sleeps) << c.fps << " fps, " << c.elapsed << " ms";
    }
}

TEST_F(FrameLimiterTest, ElapsedTimeSurvivesTheClockWrapping) {
    SetFrameRate(60);
    // The unsigned subtraction 5 - 0xFFFFFFFB gives 10 ms, the same as the plain 10 ms case at 60
    // fps.
    lastFrameTime = 0xFFFFFFFBu;  // 5 ms before the wrap
    clock.now = 5;                // 10 ms later
    WaitFrame();
    EXPECT_EQ(clock.sleeps, std::vector<uint32_t>{6});
}

TEST_F(FrameLimiterTest, StatisticsTurnOverOnceASecondAndTheFramesRunCountOn) {
    for (int fps : {60, 0}) {
        // Calling SetUp again resets the engine state and the clock between the two frame rates.
        SetUp();
        SetFrameRate(fps);
        clock.now = 1000;
        lastFrameTime = clock.now;
        WaitFrame();  // the first frame starts the second
        uint32_t start = lastSecondTime;
        AddPresentedFrames(1);
        AddPresentedFrames(1);
        AddPrimitiveCount(30);
        // 999 ms into the second, nothing has turned over yet.
        clock.now = start + 999;
        WaitFrame();
        EXPECT_EQ(framesPerSecond, 0) << fps;
        // At exactly 1000 ms the running counts move into the per-second figures and restart at
        // zero.
        clock.now = start + 1000;
        WaitFrame();
        EXPECT_EQ(framesPerSecond, 2) << fps;
        EXPECT_EQ(primitivesPerSecond, 30) << fps;
        EXPECT_EQ(presentedFrames, 0) << fps;
        EXPECT_EQ(primitiveCount, 0) << fps;
        EXPECT_EQ(lastSecondTime, clock.now) << fps;
        // The count of frames run goes on through the turn-over.
        EXPECT_EQ(frameTimingGlobals.framesRun, 3) << fps;
    }
}

TEST_F(FrameLimiterTest, TitleShowsPrimitivesPerFrame) {
    struct Case {
        int fps, pps;
        const char* title;
    };
    SetAppName("Game");
    // PPF is 600 / 60 = 10. At 0 fps no division happens and PPF shows the whole 600.
    for (const Case& c : {Case{60, 600, "Game  FPS[60] PPS[600] PPF[10]"}, Case{0, 600, "Game  FPS[0] PPS[600] PPF[600]"}}) {
        framesPerSecond = c.fps;
        primitivesPerSecond = c.pps;
        char title[128];
        FormatFrameStatistics(title, sizeof title);
        EXPECT_STREQ(title, c.title);
    }
}

}  // namespace
