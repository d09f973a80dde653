#pragma once

struct SDL_SysWMmsg;
struct SDL_Window;

namespace platform::sdl {

// Another X client may destroy the program's window (`xdotool windowclose`,
// a session tool). SDL knows nothing of it and would go on drawing into a
// window that is no more; the window is closed instead, as by its close box,
// once, whichever tells of its end first: the server's event, or an error
// about a request that still named it.

// Learns, from a new window's display, the codes by which the GLX extension
// tells of a drawable that is gone; called once a window is made.
void LearnErrorsOfLostWindows(SDL_Window* window);
// Takes a window-system event that SDL passed on: the end of one of the
// program's windows closes it.
void TakeDestroyEvent(const SDL_SysWMmsg& message);
// Whether an X error is about a window of the program that is gone: one
// that the error shows destroyed (BadWindow or BadDrawable naming it, or
// the GLX extension's codes for the same),
// which is closed then, or one already known to be gone. Such an error
// tells nothing new and is not reported. Called by the X error handler.
bool TakeErrorOfLostWindow(unsigned long resource, unsigned char errorCode);
// Whether the window is one of the program's that another client destroyed.
bool WasLost(SDL_Window* window);
// Forgets the lost windows once the window system is closed.
void ForgetLostWindows();

}  // namespace platform::sdl
