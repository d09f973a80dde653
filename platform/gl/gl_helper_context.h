#pragma once
// A GL 3.3 core context for a thread of its own, on an EGL display of its
// own (Mesa's surfaceless platform), so that it shares no object of the
// driver's with the game's context. Mesa writes the machine code it compiles
// into its shader cache on a low-priority thread of the display's, some time
// after the draw: ending the display waits for that thread, so once End
// returns another context finds everything this one compiled on disk.
#include <EGL/egl.h>

namespace gpu {

class GLHelperContext {
public:
    GLHelperContext() = default;
    ~GLHelperContext() { End(); }
    GLHelperContext(const GLHelperContext&) = delete;
    GLHelperContext& operator=(const GLHelperContext&) = delete;

    // Opens the display and makes the context current on the calling
    // thread; false when there is none to have (no surfaceless platform, or
    // no 3.3 core context on it).
    bool Begin();
    // Releases the context and ends its display, once what it compiled is
    // in the shader cache. Does nothing when not begun.
    void End();

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace gpu
