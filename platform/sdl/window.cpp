#include <dlfcn.h>
#include <langinfo.h>
#include <signal.h>
#include <pthread.h>
#include <spawn.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp932.h"
#include "platform/sdl/lost_windows.h"
#include "platform/sdl/window_manager_state.h"
#include "platform/sdl/window_registry.h"
#include "platform/system.h"
#include "platform/window.h"

namespace platform {
namespace sdl {

std::list<WindowRecord>& Windows() {
    static std::list<WindowRecord> windows;
    return windows;
}

WindowRecord* FindLiveWindow(WindowHandle handle) {
    if (!handle) return nullptr;
    for (WindowRecord& record : Windows()) {
        if (record.window == handle) return record.destroyed ? nullptr : &record;
    }
    return nullptr;
}

void WindowToClient(SDL_Window* window, int* x, int* y) {
    const WindowRecord* record = FindLiveWindow(window);
    if (!record) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    const PictureArea area = FitPicture(width, height, record->clientWidth, record->clientHeight);
    if (area.width <= 0 || area.height <= 0) return;
    *x = static_cast<int>(static_cast<int64_t>(*x - area.x) * record->clientWidth / area.width);
    *y = static_cast<int>(static_cast<int64_t>(*y - area.y) * record->clientHeight / area.height);
}

}  // namespace sdl

PictureArea FitPicture(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
    if (areaWidth <= 0 || areaHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    const double scale = std::min(static_cast<double>(areaWidth) / pictureWidth,
                                  static_cast<double>(areaHeight) / pictureHeight);
    const int width = static_cast<int>(pictureWidth * scale), height = static_cast<int>(pictureHeight * scale);
    return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

namespace {

SDL_Window* AsSdl(WindowHandle window) { return static_cast<SDL_Window*>(window); }

// A box can be shown only with a real display; the offscreen and dummy
// drivers have none, and SDL would otherwise try a helper program.
bool DisplayAvailable() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    if (driver && (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0)) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Xlib's default error handler ends the process with exit(1) on any error
// reply, and SDL's own handler passes the error on to it. An error about a
// window the window manager has just taken down is no reason to end the
// game: it is written to standard error and the program goes on. Xlib is
// reached by name because SDL loads it at run time too; without it (no X11)
// there is nothing to guard.
struct XErrorReport {
    int type;
    void* display;
    unsigned long resource;
    unsigned long serial;
    unsigned char errorCode, requestCode, minorCode;
};

int ReportXError(void*, XErrorReport* error) {
    if (sdl::TakeErrorOfLostWindow(error->resource, error->errorCode)) return 0;
    std::fprintf(stderr, "X error %u (request %u.%u, resource 0x%lx) ignored\n", error->errorCode,
                 error->requestCode, error->minorCode, error->resource);
    return 0;
}

void KeepXErrorsFromEndingTheProcess() {
    static const bool installed = [] {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (!x11) return false;
        using Handler = int (*)(void*, XErrorReport*);
        auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler"));
        if (setHandler) setHandler(ReportXError);
        return setHandler != nullptr;
    }();
    (void)installed;
}

// Xlib calls this once the connection to the display is lost (the server
// ended, the desktop was logged out), and ends the process with exit(1) when
// it returns. Nothing can be shown any more, and exit() would run the static
// destructors, which free the engine's resources in no order of the
// engine's (a mesh would release a shader that its list had freed). So the
// process ends here, with status 1, once what it wrote is out: the files the
// user keeps (settings, replays, screenshots) are written whole as they are
// made, and nothing waits for the end.
int EndOnLostDisplay(void*) {
    std::fprintf(stderr, "The connection to the display was lost; the game ends.\n");
    std::fflush(nullptr);
    ::_exit(1);
}

// A box's process ends as quietly when the display is lost: the game says
// it, and Xlib's own handler would add its "XIO" line and run the static
// destructors.
int EndQuietlyOnLostDisplay(void*) { ::_exit(1); }

using LostDisplayHandler = int (*)(void*);
void OnLostDisplay(LostDisplayHandler handler) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11) return;
    auto setHandler =
        reinterpret_cast<LostDisplayHandler (*)(LostDisplayHandler)>(dlsym(x11, "XSetIOErrorHandler"));
    if (setHandler) setHandler(handler);
}

// The whole first display. A full-screen window is also placed and sized
// so: with no window manager nobody acts on the full-screen request, and the
// window would otherwise stay at its windowed size while SDL takes it for
// the desktop's, so that only part of the picture shows.
SDL_Rect DesktopBounds() {
    SDL_Rect bounds{0, 0, 640, 480};
    SDL_GetDisplayBounds(0, &bounds);
    return bounds;
}

}  // namespace

bool StartWindowSystem(const char** error) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Before SDL starts, so that SDL's handler passes X errors on to ours.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || strcasecmp(driver, "x11") == 0) KeepXErrorsFromEndingTheProcess();
    // Our own handlers turn SIGINT and SIGTERM into WM_CLOSE; closing the
    // window must not also raise SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        // After SDL starts, which may install a handler of its own.
        if (strcasecmp(SDL_GetCurrentVideoDriver(), "x11") == 0) OnLostDisplay(EndOnLostDisplay);
        // The window system's own events, for a window that another client
        // destroys (lost_windows.h).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return true;
    }
    if (error) *error = SDL_GetError();
    return false;
}

WindowHandle CreateWindow(const WindowStyle& style, WindowProcedure procedure, const char** error) {
    if (!StartWindowSystem(error)) return nullptr;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style.fullScreen || !style.captioned) flags |= SDL_WINDOW_BORDERLESS;
    if (style.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const SDL_Rect place = style.fullScreen ? DesktopBounds()
                                            : SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, style.width,
                                                       style.height};
    SDL_Window* window =
        SDL_CreateWindow(Cp932ToUtf8(style.title).c_str(), place.x, place.y, place.w, place.h, flags);
    if (!window) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    sdl::LearnErrorsOfLostWindows(window);
    const bool marked = style.fullScreen && sdl::MarkFullScreenBeforeMap(window);
    if (style.fullScreen && !marked) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    sdl::Windows().push_back({window, procedure, false, false, style.width, style.height, marked});
    SendMessage(window, WM_CREATE, 0, 0);
    return window;
}

void ShowWindow(WindowHandle window) {
    if (sdl::FindLiveWindow(window)) SDL_ShowWindow(AsSdl(window));
}

void SetWindowStyle(WindowHandle window, const WindowStyle& style) {
    sdl::WindowRecord* record = sdl::FindLiveWindow(window);
    if (!record) return;
    record->clientWidth = style.width;
    record->clientHeight = style.height;
    SDL_Window* sdlWindow = AsSdl(window);
    if (style.fullScreen) {
        if (record->markedFullScreen) return;
        const SDL_Rect desktop = DesktopBounds();
        SDL_SetWindowBordered(sdlWindow, SDL_FALSE);
        SDL_SetWindowSize(sdlWindow, desktop.w, desktop.h);
        SDL_SetWindowPosition(sdlWindow, desktop.x, desktop.y);
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (record->markedFullScreen) {
        sdl::LeaveMarkedFullScreen(sdlWindow);
        record->markedFullScreen = false;
    }
    SDL_SetWindowFullscreen(sdlWindow, 0);
    SDL_SetWindowBordered(sdlWindow, style.captioned ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(sdlWindow, style.width, style.height);
    SDL_SetWindowPosition(sdlWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SetWindowTitle(WindowHandle window, const char* cp932Title) {
    if (sdl::FindLiveWindow(window)) SDL_SetWindowTitle(AsSdl(window), Cp932ToUtf8(cp932Title).c_str());
}

void DestroyWindow(WindowHandle window) {
    sdl::WindowRecord* record = sdl::FindLiveWindow(window);
    if (!record) return;
    if (!record->destroySent) SendMessage(window, WM_DESTROY, 0, 0);
    // The window stays mapped until CloseWindowSystem destroys it: hiding it
    // here makes a window manager take its frame down while SDL still asks
    // the server about that frame in the next event poll.
    record->destroyed = true;
}

// A window that another client destroyed is left to SDL as it stands, and
// so is the video subsystem, which would destroy it: SDL's teardown of a
// window it still takes for shown withdraws it and waits for the server's
// word that it is unmapped, reading its map state from a window the server
// no longer has, and that word may never come (the game hung there at exit).
// The process is ending; the server has dropped the window already.
void CloseWindowSystem() {
    bool anyLost = false;
    for (sdl::WindowRecord& record : sdl::Windows()) {
        const bool lost = sdl::WasLost(record.window);
        if (!lost) SDL_DestroyWindow(record.window);
        anyLost |= lost;
    }
    sdl::Windows().clear();
    sdl::ClearMessageQueue();
    if (SDL_WasInit(SDL_INIT_VIDEO) && !anyLost) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl::ForgetLostWindows();
}

void ShowCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

namespace {

// SDL's X11 box draws its text with X core fonts in the character sets of
// the locale the environment names: in a locale that is not UTF-8 the
// Japanese of a UTF-8 text is dropped. The texts are UTF-8, so the box is
// shown in a UTF-8 locale (C.UTF-8 when the environment names none).
void UseUtf8LocaleForTheBox() {
    if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

// A box's process must not outlive the game, however the game ends (SIGKILL
// included): a box left standing would name a fault of a game that is gone.
// The kernel kills it as the thread that started it ends; one that the
// game's end overtook ends at once.
void EndWithTheStarter(pid_t starter) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != starter) ::_exit(1);
}

// SDL starts its box's process itself: the thread that asks SDL for a box
// marks the forks it makes meanwhile as the box's.
thread_local bool startingABox = false;
thread_local pid_t boxStarter = 0;

void MarkBoxProcess() {
    if (startingABox) EndWithTheStarter(boxStarter);
}

// A box owned by a window of the program is that window's modal dialog
// (SDL marks it so): the window manager keeps it over the window and gives
// it the focus when the window is activated (a click, a taskbar), so that a
// key meant for the box cannot go to the blocked program.
void ShowSdlBox(const char* caption, const char* text, SDL_Window* owner) {
    static const bool marking = ::pthread_atfork(nullptr, nullptr, MarkBoxProcess) == 0;
    (void)marking;
    startingABox = true;
    boxStarter = ::getpid();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, owner);
    startingABox = false;
}

// A box stands in a process of its own, started anew from the program's
// file rather than forked from the game: a fork of the game's threads would
// inherit whatever lock another thread held at that moment (the allocator of
// a sanitizer build, a library's), and the box's process, needing it, would
// hang before its box came. The program learns it is a box's process from
// its environment and shows the box before anything of the program runs.
constexpr const char* kBoxCaption = "AERIAL_BOX_CAPTION";
constexpr const char* kBoxText = "AERIAL_BOX_TEXT";
constexpr const char* kBoxStarter = "AERIAL_BOX_STARTER";
constexpr const char* kBoxOwner = "AERIAL_BOX_OWNER";  // the X id of the window it stands over

// Started as /proc/self/exe, the process would show as "exe" in ps and top:
// it takes the name of the program that started it.
void TakeTheStartersName(pid_t starter) {
    char name[16] = {};
    FILE* comm = std::fopen(("/proc/" + std::to_string(starter) + "/comm").c_str(), "r");
    if (!comm) return;
    if (std::fgets(name, sizeof name, comm)) {
        name[std::strcspn(name, "\n")] = '\0';
        ::prctl(PR_SET_NAME, name);
    }
    std::fclose(comm);
}

// The program's window that the box stands over, made known to SDL in the
// box's process (SDL's own signal handlers stay off, so that SIGTERM still
// ends the box); null when there is none or it cannot be reached.
SDL_Window* OwnerInBoxProcess() {
    const char* owner = std::getenv(kBoxOwner);
    const unsigned long id = owner ? std::strtoul(owner, nullptr, 10) : 0;
    if (id == 0) return nullptr;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return SDL_CreateWindowFrom(reinterpret_cast<const void*>(id));
}

[[maybe_unused]] const bool boxProcess = [] {
    const char* text = std::getenv(kBoxText);
    const char* caption = std::getenv(kBoxCaption);
    const char* starter = std::getenv(kBoxStarter);
    if (!text || !caption || !starter) return false;
    const auto starterId = static_cast<pid_t>(std::atoll(starter));
    EndWithTheStarter(starterId);
    TakeTheStartersName(starterId);
    UseUtf8LocaleForTheBox();
    SDL_Window* owner = OwnerInBoxProcess();
    OnLostDisplay(EndQuietlyOnLostDisplay);
    ShowSdlBox(caption, text, owner);
    ::_exit(0);
}();

// The program's shown window, which a box stands over; null when none is
// shown.
SDL_Window* ShownWindow() {
    for (const sdl::WindowRecord& record : sdl::Windows()) {
        if (!record.destroyed && (SDL_GetWindowFlags(record.window) & SDL_WINDOW_SHOWN)) return record.window;
    }
    return nullptr;
}

// Starts the box's process in a process group of its own, with no descriptor
// of the game's beyond the standard ones (its socket, its lock and its
// display connection stay the game's); -1 when it cannot start.
pid_t StartBoxProcess(const std::string& caption, const std::string& text, SDL_Window* owner) {
    std::vector<std::string> settings = {std::string(kBoxCaption) + "=" + caption,
                                         std::string(kBoxText) + "=" + text,
                                         std::string(kBoxStarter) + "=" + std::to_string(::getpid())};
    if (const unsigned long id = owner ? sdl::XWindowId(owner) : 0)
        settings.push_back(std::string(kBoxOwner) + "=" + std::to_string(id));
    std::vector<char*> environment;
    for (char** setting = environ; *setting; ++setting) environment.push_back(*setting);
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    char* arguments[] = {program_invocation_name, nullptr};

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigemptyset(&none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = -1;
    const int error = ::posix_spawn(&child, "/proc/self/exe", &actions, &attributes, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) return child;
    std::fprintf(stderr, "the box's process did not start: %s\n", std::strerror(error));
    return -1;
}

// Shows the box and waits for it. SDL waits for its own box ignoring
// signals; this wait ends on SIGINT or SIGTERM (left pending for the message
// pump), taking the box down with its whole process group.
void ShowBoxUntilQuit(const std::string& caption, const std::string& text) {
    SDL_Window* owner = ShownWindow();
    const pid_t child = StartBoxProcess(caption, text, owner);
    if (child < 0) {
        ShowSdlBox(caption.c_str(), text.c_str(), owner);
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (QuitSignalPending()) {
            ::kill(-child, SIGTERM);
            ::waitpid(child, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int ShowMessageBox(const char* caption, const char* text) {
    std::string utf8Caption = Cp932ToUtf8(caption);
    std::string utf8Text = Cp932ToUtf8(text);
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    ShowUtf8MessageBox(utf8Caption.c_str(), utf8Text.c_str());
    return 1;
}

void ShowUtf8MessageBox(const char* caption, const char* text) {
    if (DisplayAvailable()) ShowBoxUntilQuit(caption, text);
}

}  // namespace platform
