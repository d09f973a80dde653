/*
 * Paces the frame loop and keeps its statistics. WaitFrame sleeps out the rest of each frame's
 * time, and once a second it turns the counts gathered by AddPresentedFrames and AddPrimitiveCount
 * into per-second figures, which can also be shown in the window title. AddPresentedFrames also
 * restarts the clock that PictureDueAgain uses to present a picture again during a wait.
 * InitMultimediaTimer sets the first frame's start time, so it must run before the first
 * WaitFrame.
 */
#include <cinttypes>
#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/frame_trace.h"
#include "engine/core/log.h"
#include "platform/system.h"

FrameTimingGlobals frameTimingGlobals;

namespace {

constexpr uint32_t kStatisticsPeriodMs = 1000;

void UpdateFrameStatistics(uint32_t now) {
    if (!frameStatisticsStarted) {
        frameStatisticsStarted = 1;
        lastSecondTime = platform::TimeGetTime();
    }
    // The subtraction is unsigned, so a wrap of the millisecond clock still gives the true
    // interval.
    if (now - lastSecondTime < kStatisticsPeriodMs) return;
    lastSecondTime = now;
    framesPerSecond = presentedFrames;
    primitivesPerSecond = primitiveCount;
    presentedFrames = 0;
    primitiveCount = 0;
    if (showFpsInTitle) {
        char title[384];
        FormatFrameStatistics(title, sizeof title);
        platform::SetWindowTitle(windowHandle, title);
    }
}

}  // namespace

// The wait is computed in 64 bits: a stall of hours would overflow the
// product in 32 bits; every result that fits is the same.
void WaitFrame() {
    uint32_t now = platform::TimeGetTime();
    if (targetFrameRate != 0) {
        int64_t elapsed = static_cast<uint32_t>(now - lastFrameTime);
        // Example at 60 fps: 10 ms elapsed gives (1000 - 600) / 60 = 6 ms of sleep, while 17 ms
        // elapsed gives a negative wait and no sleep.
        int64_t wait = (1000 - int64_t{targetFrameRate} * elapsed) / targetFrameRate;
        if (wait > 0) platform::Sleep(static_cast<uint32_t>(wait));
        now = platform::TimeGetTime();
    }
    lastFrameTime = now;
    ++frameTimingGlobals.framesRun;
    UpdateFrameStatistics(now);
}

void FormatFrameStatistics(char* out, unsigned size) {
    // Example: 120000 primitives in 60 frames gives 2000 a frame; with no frames, the whole count
    // stands as the figure.
    int perFrame = framesPerSecond != 0 ? primitivesPerSecond / framesPerSecond : primitivesPerSecond;
    std::snprintf(out, size, "%s  FPS[%d] PPS[%d] PPF[%d]", appName, framesPerSecond, primitivesPerSecond, perFrame);
}

void AddPresentedFrames(int n) {
    presentedFrames += n;
    TraceFrame();
    frameTimingGlobals.lastPictureTime = platform::TimeGetTime();
    frameTimingGlobals.picturesAgain = 0;
}

bool PictureDueAgain() {
    // At 60 fps a frame is 16 ms; a zero or negative rate gives 0, so every call is then due.
    const uint32_t frameMs = targetFrameRate > 0 ? 1000u / static_cast<uint32_t>(targetFrameRate) : 0u;
    const uint32_t now = platform::TimeGetTime();
    if (now - frameTimingGlobals.lastPictureTime < frameMs) return false;
    frameTimingGlobals.lastPictureTime = now;
    ++frameTimingGlobals.picturesAgain;
    return true;
}

void AddPrimitiveCount(int n) { primitiveCount += n; }

// The monotonic clock is always there, so the performance-counter branch is
// the one taken.
int InitMultimediaTimer() {
    WriteLog("\n============================================== Initialize MultiMediaTimer\n");
    timerFrequency = platform::PerformanceFrequency();
    perfCounterAvailable = 1;
    WriteLog("  \x81\xa1 Performance Counter : %" PRId64 "/s\n", timerFrequency);
    lastFrameTime = platform::TimeGetTime();
    return 1;
}
