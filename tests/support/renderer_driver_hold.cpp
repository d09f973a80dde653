// Mesa's EGL loads its software renderer's driver for an OpenGL window on
// SDL's offscreen driver and unloads it again once the last such window is
// gone. The driver keeps a block from a once-only initialiser that nothing
// frees; unloaded, it leaves that block unreferenced and its own frames
// without a name, so LeakSanitizer reports it and no suppression can match
// it. A test program whose tests make and close such windows one after
// another holds the driver for its whole life, so the block stays reachable.
#include <dlfcn.h>

#include <initializer_list>

namespace {

const bool driverHeld = [] {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so"}) {
        if (dlopen(path, RTLD_NOW | RTLD_LOCAL)) return true;
    }
    return false;  // another renderer: nothing to hold
}();

}  // namespace
