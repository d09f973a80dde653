/*
 * Keeps the application's settings and window state in applicationGlobals, with setters and
 * getters over them. PumpMessages is the per-frame step: in thread mode it dispatches messages
 * until GetMessage returns false, then returns 0; otherwise it shows the data file box, drains the
 * queued messages, stops at WM_QUIT, waits for the frame and returns whether to keep running.
 */
#include "engine/core/application.h"

#include <cstring>

#include "engine/core/cp932_text.h"
#include "engine/core/data_files.h"
#include "engine/core/log.h"
#include "platform/system.h"

ApplicationGlobals applicationGlobals;

namespace {

// GetAppFolder refreshes this copy from appFolder on every call, so callers never hold appFolder
// itself.
auto& appFolderCopy = applicationGlobals.appFolderCopy;

void DispatchPending() {
    platform::TranslateMessage(lastMessage);
    platform::DispatchMessage(lastMessage);
}

}  // namespace

void SetAppName(const char* name) { CopyCp932Text(appName, sizeof appName, name); }

void SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
}

void SetWindowed(int windowedMode) { windowed = windowedMode; }
void SetCursorVisible(int visible) { cursorVisible = visible; }
void SetFrameRate(int fps) { targetFrameRate = fps; }
// The graphics flag is always added, whatever the caller passes.
void SetInitFlags(unsigned flags) { engineInitFlags = flags | ENGINE_INIT_GRAPHICS; }
void SetStartupConsole(int enable) { startupConsoleEnabled = enable; }

void GetScreenSize(int* width, int* height) {
    if (width) *width = screenWidth;
    if (height) *height = screenHeight;
}

int IsPaintDrivenMode() { return paintDrivenMode; }
int IsWindowed() { return windowed; }
platform::WindowHandle GetWindowHandle() { return windowHandle; }
int IsThreadMode() { return (engineInitFlags & ENGINE_THREAD_MODE) ? 1 : 0; }

const char* GetAppFolder() {
    std::memcpy(appFolderCopy, appFolder, sizeof appFolder);
    return appFolderCopy;
}

// Before the window exists nothing can receive WM_CLOSE: the flag alone ends
// the start-up.
void RequestExit() {
    exitRequested = 1;
    if (windowHandle) platform::PostMessage(windowHandle, platform::WM_CLOSE, 0, 0);
}

void SetCurrentFolderToApp() {
    CopyCp932Text(appFolder, sizeof appFolder, platform::ProgramFolder().c_str());
    platform::SetCurrentFolder(appFolder);
}

platform::WindowStyle CurrentWindowStyle() {
    platform::WindowStyle style;
    style.title = appName;
    style.width = screenWidth;
    style.height = screenHeight;
    style.fullScreen = !windowed;
    style.captioned = captionedWindow != 0;
    // Only a windowed paint-driven window may be resized; full screen never is.
    style.resizable = paintDrivenMode && windowed;
    return style;
}

void ApplyWindowStyle() {
    platform::WindowStyle style = CurrentWindowStyle();
    // Unlike CurrentWindowStyle, this forces a caption whatever captionedWindow holds.
    style.captioned = true;
    platform::SetWindowStyle(windowHandle, style);
}

int AddMessageHook(unsigned message, MessageHookCallback callback) {
    // With the table full the hook is dropped and 0 returned.
    if (messageHookCount >= kMaxMessageHooks) return 0;
    messageHooks[messageHookCount++] = {message, callback};
    return 1;
}

int PumpMessages() {
    // GetMessage blocks here, so this returns 0 only when it reports no more messages.
    if (IsThreadMode()) {
        while (platform::GetMessage(&lastMessage)) DispatchPending();
        return 0;
    }
    ShowDataFileBox();
    while (platform::PeekMessage(&lastMessage)) {
        // WM_QUIT is not dispatched; the cleared flag is returned after the frame wait.
        if (lastMessage.message == platform::WM_QUIT) {
            keepRunning = 0;
            break;
        }
        DispatchPending();
    }
    WaitFrame();
    return keepRunning;
}
