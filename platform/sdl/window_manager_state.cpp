/*
 * Sets and clears the X11 full-screen state hint on an SDL window, calling Xlib through pointers
 * looked up once with dlopen, so nothing links against libX11. Each public call first needs the
 * loaded function table and the window's display and X id from SDL's window-manager info, and does
 * nothing without either. Marking writes _NET_WM_STATE directly; leaving deletes it from an
 * unmapped window, or asks the window manager to remove it from a shown one.
 */
#include "platform/sdl/window_manager_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace platform::sdl {

namespace {

// Xlib is reached by name, as SDL reaches it: a machine without X11 runs
// the game on another driver, and these calls are then never made.
struct Xlib {
    decltype(&XInternAtom) internAtom = nullptr;
    decltype(&XChangeProperty) changeProperty = nullptr;
    decltype(&XDeleteProperty) deleteProperty = nullptr;
    decltype(&XSendEvent) sendEvent = nullptr;
    decltype(&XFlush) flush = nullptr;

    // A partly found table counts as no Xlib at all.
    bool complete() const { return internAtom && changeProperty && deleteProperty && sendEvent && flush; }
};

const Xlib* LoadedXlib() {
    // The lambda runs once, on the first call, so a failed dlopen is never retried; the handle is
    // never closed, which keeps the pointers valid.
    static const Xlib xlib = [] {
        Xlib found;
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (!library) return found;
        found.internAtom = reinterpret_cast<decltype(found.internAtom)>(dlsym(library, "XInternAtom"));
        found.changeProperty = reinterpret_cast<decltype(found.changeProperty)>(dlsym(library, "XChangeProperty"));
        found.deleteProperty = reinterpret_cast<decltype(found.deleteProperty)>(dlsym(library, "XDeleteProperty"));
        found.sendEvent = reinterpret_cast<decltype(found.sendEvent)>(dlsym(library, "XSendEvent"));
        found.flush = reinterpret_cast<decltype(found.flush)>(dlsym(library, "XFlush"));
        return found;
    }();
    return xlib.complete() ? &xlib : nullptr;
}

struct XWindow {
    Display* display = nullptr;
    Window window = 0;
};

bool FindXWindow(SDL_Window* window, XWindow* found) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version field set to the SDL version compiled against.
    SDL_VERSION(&info.version);
    // Any subsystem other than X11 fails here, so the Xlib pointers are only used on X11 windows.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *found = {info.info.x11.display, info.info.x11.window};
    return found->display != nullptr;
}

}  // namespace

unsigned long XWindowId(SDL_Window* window) {
    XWindow found;
    return FindXWindow(window, &found) ? found.window : 0;
}

bool MarkFullScreenBeforeMap(SDL_Window* window) {
    const Xlib* x = LoadedXlib();
    XWindow target;
    if (!x || !FindXWindow(window, &target)) return false;
    Atom fullScreen = x->internAtom(target.display, "_NET_WM_STATE_FULLSCREEN", False);
    // Format 32 with one element replaces the whole state list with this single atom, dropping any
    // other state already on the window.
    x->changeProperty(target.display, target.window, x->internAtom(target.display, "_NET_WM_STATE", False), XA_ATOM,
                      32, PropModeReplace, reinterpret_cast<unsigned char*>(&fullScreen), 1);
    // Xlib buffers requests; flushing sends the property before the window is mapped.
    x->flush(target.display);
    return true;
}

void LeaveMarkedFullScreen(SDL_Window* window) {
    const Xlib* x = LoadedXlib();
    XWindow target;
    if (!x || !FindXWindow(window, &target)) return;
    const Atom state = x->internAtom(target.display, "_NET_WM_STATE", False);
    // Before the first map the property is only data that the map will read, so deleting it is
    // enough.
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) {
        x->deleteProperty(target.display, target.window, state);
    } else {
        // A mapped window's state is the window manager's: it is asked.
        XEvent request;
        // Zeroing leaves data.l[2], the second property of the request, as none.
        std::memset(&request, 0, sizeof request);
        request.xclient.type = ClientMessage;
        request.xclient.window = target.window;
        request.xclient.message_type = state;
        request.xclient.format = 32;
        request.xclient.data.l[0] = 0;  // remove
        request.xclient.data.l[1] = static_cast<long>(x->internAtom(target.display, "_NET_WM_STATE_FULLSCREEN", False));
        request.xclient.data.l[3] = 1;  // asked by an application
        // The request goes to the root window with both substructure masks, where the window
        // manager receives state requests.
        x->sendEvent(target.display, DefaultRootWindow(target.display), False,
                     SubstructureNotifyMask | SubstructureRedirectMask, &request);
    }
    x->flush(target.display);
}

}  // namespace platform::sdl
