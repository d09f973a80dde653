#pragma once
#include <cstdint>

#include "platform/window.h"

// The engine's small services that every layer may call: the settings the
// game makes before start-up, the program folder, the screen size, the window
// handle and style, the message hooks and the per-frame message pump with its
// frame limiter and statistics, the exit request and the message box. The run
// function that starts the layers is engine/startup/engine_main.h.

// EngineInitFlags: the layers that start-up starts and shut-down stops.
enum EngineInitFlags : unsigned {
    ENGINE_INIT_GRAPHICS = 0x1,  // always set
    ENGINE_INIT_INPUT = 0x2,
    ENGINE_INIT_SOUND = 0x4,
    ENGINE_INIT_MUSIC = 0x8,
    ENGINE_INIT_DIRECTSHOW = 0x10,
    ENGINE_INIT_DIRECTPLAY = 0x20,
    ENGINE_INIT_MEDIASTREAM = 0x40,
    ENGINE_INIT_MCI = 0x80,
    ENGINE_THREAD_MODE = 0x100,  // worker-thread table and a blocking message loop
};

using MessageHookCallback = void (*)(platform::WPARAM wParam, platform::LPARAM lParam);
struct MessageHook {
    uint32_t message;
    MessageHookCallback callback;
};
constexpr int kMaxMessageHooks = 64;

constexpr unsigned MB_ICONHAND = 0x10;  // message box type of every engine error

// The engine core's state in two structs, so that the engine's reset
// (ResetEngineState), which makes fresh ones in their place, puts every field
// back as at program start; the code names the fields by the references below.
struct ApplicationGlobals {
    // Settings (the setters write them before start-up).
    char appName[256] = "Karo";
    int screenWidth = 640, screenHeight = 480;
    int startupConsoleEnabled = 1;
    int captionedWindow = 1;
    int targetFrameRate = 60;
    int keepRunning = 1;
    int windowed = 0;
    int cursorVisible = 0;
    unsigned engineInitFlags = 0;
    int paintDrivenMode = 0;
    int showFpsInTitle = 0;

    // Run-time state.
    platform::WindowHandle windowHandle = nullptr;
    int exitRequested = 0;
    platform::Message lastMessage = {};
    char appFolder[4096] = "";
    MessageHook messageHooks[kMaxMessageHooks] = {};
    int messageHookCount = 0;
    char appFolderCopy[4096] = "";  // GetAppFolder's copy for its callers
};
extern ApplicationGlobals applicationGlobals;
inline auto& appName = applicationGlobals.appName;
inline int& screenWidth = applicationGlobals.screenWidth;
inline int& screenHeight = applicationGlobals.screenHeight;
inline int& startupConsoleEnabled = applicationGlobals.startupConsoleEnabled;
inline int& captionedWindow = applicationGlobals.captionedWindow;
inline int& targetFrameRate = applicationGlobals.targetFrameRate;
inline int& keepRunning = applicationGlobals.keepRunning;
inline int& windowed = applicationGlobals.windowed;
inline int& cursorVisible = applicationGlobals.cursorVisible;
inline unsigned& engineInitFlags = applicationGlobals.engineInitFlags;
inline int& paintDrivenMode = applicationGlobals.paintDrivenMode;
inline int& showFpsInTitle = applicationGlobals.showFpsInTitle;
inline platform::WindowHandle& windowHandle = applicationGlobals.windowHandle;
inline int& exitRequested = applicationGlobals.exitRequested;
inline platform::Message& lastMessage = applicationGlobals.lastMessage;
inline auto& appFolder = applicationGlobals.appFolder;
inline auto& messageHooks = applicationGlobals.messageHooks;
inline int& messageHookCount = applicationGlobals.messageHookCount;

// Frame timing and statistics (frame_limiter.cpp).
struct FrameTimingGlobals {
    int64_t timerFrequency = 0;
    int perfCounterAvailable = 0;
    uint32_t lastFrameTime = 0;
    int framesPerSecond = 0, presentedFrames = 0;
    int primitivesPerSecond = 0, primitiveCount = 0;
    uint32_t lastSecondTime = 0;
    int frameStatisticsStarted = 0;  // lastSecondTime is set on the first frame
    // When the window was last given a picture, drawn or presented again.
    uint32_t lastPictureTime = 0;
    // Pictures presented again since the last frame was drawn: it counts up
    // only while a wait inside a frame holds the game (see PictureDueAgain),
    // and is what tells a watcher that the game waits.
    int picturesAgain = 0;
    // Frames run since the start, each counted once by the frame limiter: the
    // game's own clock, by which a watcher tells a slow game from a stuck one
    // (a wait inside a frame does not move it).
    int framesRun = 0;
};
extern FrameTimingGlobals frameTimingGlobals;
inline int64_t& timerFrequency = frameTimingGlobals.timerFrequency;
inline int& perfCounterAvailable = frameTimingGlobals.perfCounterAvailable;
inline uint32_t& lastFrameTime = frameTimingGlobals.lastFrameTime;
inline int& framesPerSecond = frameTimingGlobals.framesPerSecond;
inline int& presentedFrames = frameTimingGlobals.presentedFrames;
inline int& primitivesPerSecond = frameTimingGlobals.primitivesPerSecond;
inline int& primitiveCount = frameTimingGlobals.primitiveCount;
inline uint32_t& lastSecondTime = frameTimingGlobals.lastSecondTime;
inline int& frameStatisticsStarted = frameTimingGlobals.frameStatisticsStarted;

// Setters.
void SetAppName(const char* name);
void SetScreenSize(int width, int height);
void SetWindowed(int windowedMode);
void SetCursorVisible(int visible);
void SetFrameRate(int fps);
void SetInitFlags(unsigned flags);
void SetStartupConsole(int enable);
int AddMessageHook(unsigned message, MessageHookCallback callback);

// Getters and small services.
void GetScreenSize(int* width, int* height);
int IsPaintDrivenMode();
int IsWindowed();
platform::WindowHandle GetWindowHandle();
int IsThreadMode();
const char* GetAppFolder();
void RequestExit();
void AddPresentedFrames(int n);
// True, and counted as a picture presented again, once a frame's time has
// passed without a picture: a wait inside a frame then presents the last one
// again, so that the window keeps it whatever passes over it.
bool PictureDueAgain();
void AddPrimitiveCount(int n);
void SetCurrentFolderToApp();
// The window's style from the settings (title, size, full screen, caption).
platform::WindowStyle CurrentWindowStyle();
void ApplyWindowStyle();

// Per frame: drains the message queue, waits for the frame's time; 0 when the
// program is to end.
int PumpMessages();
void WaitFrame();
// The window title of the frame statistics: "%s  FPS[%d] PPS[%d] PPF[%d]".
void FormatFrameStatistics(char* out, unsigned size);
int InitMultimediaTimer();

// Log and messages.
int ShowMessageBox(unsigned type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void LogSystemInfo();
