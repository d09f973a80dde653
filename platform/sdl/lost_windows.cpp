#include "platform/sdl/lost_windows.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "platform/sdl/window_manager_state.h"
#include "platform/sdl/window_registry.h"
#include "platform/window.h"

namespace platform::sdl {

namespace {

// The X ids of the program's windows that are gone. Read and written on the
// main thread, also inside the X error handler, which runs within whatever
// X call met the error.
std::vector<unsigned long>& LostIds() {
    static std::vector<unsigned long> ids;
    return ids;
}

bool KnownLost(unsigned long id) {
    const std::vector<unsigned long>& ids = LostIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The GLX extension's own codes for a drawable or window that is no more,
// on the program's display: a buffer swap that still names a destroyed
// window fails with these, not with the core BadDrawable. Offsets from the
// extension's first error code, fixed by the GLX protocol.
constexpr int kGlxBadDrawable = 2, kGlxBadWindow = 12;
struct GlxErrorCodes {
    int badDrawable = -1, badWindow = -1;
};
GlxErrorCodes& GlxErrors() {
    static GlxErrorCodes codes;
    return codes;
}

bool TellsOfAGoneWindow(unsigned char errorCode) {
    const GlxErrorCodes& glx = GlxErrors();
    return errorCode == BadWindow || errorCode == BadDrawable || errorCode == glx.badDrawable ||
           errorCode == glx.badWindow;
}

// Closes the live window of the program whose X id is `id`, once; false
// when no window of the program has that id.
bool Lose(unsigned long id) {
    if (id == 0) return false;
    for (WindowRecord& record : Windows()) {
        if (record.destroyed || XWindowId(record.window) != id) continue;
        LostIds().push_back(id);
        PostMessage(record.window, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

}  // namespace

void LearnErrorsOfLostWindows(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Xlib is loaded by SDL at run time, so it is reached by name here too.
    using Query = Bool (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "XQueryExtension"));
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!query || !query(info.info.x11.display, "GLX", &opcode, &firstEvent, &firstError)) return;
    GlxErrors() = {firstError + kGlxBadDrawable, firstError + kGlxBadWindow};
}

void TakeDestroyEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return;
    const unsigned long id = message.msg.x11.event.xdestroywindow.window;
    if (!KnownLost(id)) Lose(id);
}

bool TakeErrorOfLostWindow(unsigned long resource, unsigned char errorCode) {
    if (KnownLost(resource)) return true;
    return TellsOfAGoneWindow(errorCode) && Lose(resource);
}

bool WasLost(SDL_Window* window) { return KnownLost(XWindowId(window)); }

void ForgetLostWindows() { LostIds().clear(); }

}  // namespace platform::sdl
