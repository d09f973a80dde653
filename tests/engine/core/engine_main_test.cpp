/*
 * Checks EngineMain's order of startup and shutdown by swapping entries 0 to 7 of the engine's
 * layer table for recording functions. It also drives EngineMain with a configure callback and a
 * main loop that quits at once. The layer functions and the tests share the namespace globals
 * below, and the fixture's SetUp clears them once the base fixture has restored the engine state.
 * Each test first sets init flags or failure switches and then calls EngineMain. It then compares
 * the recorded trace, console lines, log text, standard error or working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/startup/engine_main.h"
#include "platform/instance_lock.h"
#include "tests/engine/core/application_fixture.h"
#include "tests/engine/core/log_capture.h"

namespace {

// Configure, every layer start and stop, and the main loop each append one entry, in call order;
// the tests compare the whole vector.
std::vector<std::string> trace;
std::vector<std::string> lastLineAtStart;  // the newest console line when a layer starts
unsigned flagsToSet = 0;
bool exitDuringConfiguration = false;
bool graphicsFails = false;

// There is one instantiation per index, so each table entry gets its own function with the index
// built in. Only index 0 fails, by returning 0, and only when graphicsFails is set.
template <int Index>
int StartLayer() {
    trace.push_back("start " + std::to_string(Index));
    // The console buffer is read before the layer's work, so a line the engine pushed before
    // calling start is seen here; an empty buffer records "".
    lastLineAtStart.push_back(startupLineCount > 0 ? startupLines[startupLineCount - 1] : "");
    return (Index == 0 && graphicsFails) ? 0 : 1;
}
template <int Index>
void StopLayer() {
    trace.push_back("stop " + std::to_string(Index));
}

// This runs as EngineMain's configure callback. The flags set here choose the optional layers, and
// an exit requested here is seen before any layer starts.
void Configure() {
    trace.push_back("configure");
    SetInitFlags(flagsToSet);
    if (exitDuringConfiguration) RequestExit();
}

// The game's main loop: quits at once, through the window as the escape key does.
void RunQuitting() {
    // This records whether the window exists by the time the game loop begins.
    trace.push_back(windowHandle ? "run with window" : "run without window");
    RequestExit();
    while (PumpMessages()) {
    }
}

class EngineMainTest : public test::ApplicationTest {
protected:
    // The base SetUp runs first because it resets the layer table, which would undo the entries
    // set below.
    void SetUp() override {
        test::ApplicationTest::SetUp();
        trace.clear();
        lastLineAtStart.clear();
        flagsToSet = 0;
        exitDuringConfiguration = false;
        graphicsFails = false;
        SetRecordingLayer<0>();
        SetRecordingLayer<1>();
        SetRecordingLayer<2>();
        SetRecordingLayer<3>();
        SetRecordingLayer<4>();
        SetRecordingLayer<5>();
        SetRecordingLayer<6>();
        SetRecordingLayer<7>();
    }
    template <int Index>
    void SetRecordingLayer() {
        engineLayers[Index].start = StartLayer<Index>;
        engineLayers[Index].stop = StopLayer<Index>;
    }
    std::vector<std::string> Trace(std::initializer_list<const char*> steps) { return {steps.begin(), steps.end()}; }
};

TEST_F(EngineMainTest, StartsTheFlaggedLayersAndStopsThemInReverse) {
    // Layer 0 starts with no flag, and these three flags add layers 1, 2 and 7. The stops run in
    // the reverse order of the starts.
    flagsToSet = ENGINE_INIT_INPUT | ENGINE_INIT_SOUND | ENGINE_INIT_MCI;
    EXPECT_EQ(EngineMain(Configure, RunQuitting), 0);
    EXPECT_EQ(trace, Trace({"configure", "start 0", "start 1", "start 2", "start 7", "run with window", "stop 7",
                            "stop 2", "stop 1", "stop 0"}));
}

// Graphics and input show their console line before they start, sound after.
TEST_F(EngineMainTest, ConsoleLinesFrameTheLayerStarts) {
    flagsToSet = ENGINE_INIT_INPUT | ENGINE_INIT_SOUND;
    EngineMain(Configure, RunQuitting);
    // The starts of layers 0 and 1 find the graphics and input lines already pushed. Layer 2's
    // start still sees the input line, so its own line is pushed only after it returns.
    EXPECT_EQ(lastLineAtStart, Trace({" -> Initialize DirectXGraphics...", " -> Initialize Directinput...",
                                      " -> Initialize Directinput..."}));
    ASSERT_GT(startupLineCount, 0);
    EXPECT_STREQ(startupLines[startupLineCount - 1], " -> Initialize DirectSound...");
    // The first console line is a fixed banner, compared byte for byte.
    EXPECT_STREQ(startupLines[0], "\x81\xa1 Karo3rd Phase 10.22... 2005.02.20");
}

TEST_F(EngineMainTest, AFailedGraphicsDeviceSkipsTheGameButStopsEveryFlaggedLayer) {
    flagsToSet = ENGINE_INIT_INPUT;
    // Layer 0 fails, so layer 1 never starts and the game never runs, yet the stops of layers 1
    // and 0 still run and the result stays 0.
    graphicsFails = true;
    EXPECT_EQ(EngineMain(Configure, RunQuitting), 0);
    EXPECT_EQ(trace, Trace({"configure", "start 0", "stop 1", "stop 0"}));
}

TEST_F(EngineMainTest, ExitDuringConfigurationEndsAtOnce) {
    // Sound is flagged but the exit asked for during configure ends EngineMain before any start or
    // stop.
    flagsToSet = ENGINE_INIT_SOUND;
    exitDuringConfiguration = true;
    EXPECT_EQ(EngineMain(Configure, RunQuitting), 0);
    EXPECT_EQ(trace, Trace({"configure"}));
}

TEST_F(EngineMainTest, ASecondCopyShowsTheErrorAndStillRunsTheShutdown) {
    // This copy takes the lock in the fixture's own runtime folder under the same app name, so
    // EngineMain's attempt finds it held.
    platform::InstanceLock firstCopy;
    ASSERT_TRUE(firstCopy.Acquire(appName));
    flagsToSet = ENGINE_INIT_SOUND;
    testing::internal::CaptureStderr();
    EXPECT_EQ(EngineMain(Configure, RunQuitting), 0);
    std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("Error: 2\xE9\x87\x8D\xE8\xB5\xB7\xE5\x8B\x95\xE3\x81\xAF\xE5\x87\xBA\xE6\x9D\xA5\xE3\x81\xBE"
                         "\xE3\x81\x9B\xE3\x82\x93"),  // "2重起動は出来ません"
              std::string::npos)
        << error;
    // After the error no layer starts, but the shutdown still stops the sound layer (2) and layer
    // 0; layer 1 was not flagged.
    EXPECT_EQ(trace, Trace({"configure", "stop 2", "stop 0"}));
}

TEST_F(EngineMainTest, TheWorkingFolderIsTheProgramFolder) {
    EngineMain(Configure, RunQuitting);
    EXPECT_STREQ(GetAppFolder(), platform::ProgramFolder().c_str());
    // EngineMain also moves the process's working folder to the program folder.
    EXPECT_EQ(std::string(std::filesystem::current_path()), platform::ProgramFolder());
}

TEST_F(EngineMainTest, TheLogFramesTheRunWithTheSystemInformation) {
    std::string written;
    {
        test::LogCapture log;
        EngineMain(Configure, RunQuitting);
        written = log.Take();
    }
    // Each search starts where the previous step was found, so the steps must come in this order,
    // with any text between them.
    size_t at = 0;
    for (std::string step : {std::string("============================================== SystemInfomarion\n"),
                             "  \x81\xa1 Directory  : " + platform::ProgramFolder() + "\n",
                             std::string("  \x81\xa1 RAM        : Total "), std::string("  \x81\xa1 OS         : Linux / "),
                             std::string("Initialize MultiMediaTimer\n"), std::string(">> Start Application <<"),
                             std::string(">> Exit Application <<")}) {
        size_t found = written.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\nin:\n" << written;
        at = found;
    }
}

}  // namespace
