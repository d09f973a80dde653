/*
 * Opens a surfaceless EGL display with a 3.3 core context current on the calling thread, and takes
 * both down again. Begin sends any failure through End, which undoes whatever part succeeded and
 * leaves the object unbegun. End acts on the calling thread's EGL state, so it belongs on the
 * thread that called Begin.
 */
#include "platform/gl/gl_helper_context.h"

#include <EGL/eglext.h>

namespace gpu {

bool GLHelperContext::Begin() {
    display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) return false;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    if (eglInitialize(display_, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_API)) {
        // No config is needed, since the context never draws to an EGL surface.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    }
    if (context_ != EGL_NO_CONTEXT && eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return true;
    End();
    return false;
}

void GLHelperContext::End() {
    // Returns when unbegun, so End after End, as in the destructor, does nothing.
    if (display_ == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
    // The display's last reference: Mesa destroys its screen, whose shader
    // cache finishes its queued writes first.
    eglTerminate(display_);
    eglReleaseThread();
    display_ = EGL_NO_DISPLAY;
    context_ = EGL_NO_CONTEXT;
}

}  // namespace gpu
