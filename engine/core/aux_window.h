#pragma once
#include "platform/window.h"

// The module's state in one struct, so that the engine's reset
// (ResetEngineState), which makes a fresh one in its place, puts every field
// back as at program start; the code names the fields by the references below.
struct AuxWindowGlobals {
    // A second window the engine can own beside the game window (never opened by
    // this game).
    platform::WindowHandle auxWindowHandle = nullptr;
};
extern AuxWindowGlobals auxWindowGlobals;
inline auto& auxWindowHandle = auxWindowGlobals.auxWindowHandle;

// Sends WM_CLOSE to the auxiliary window when one is set, and forgets it.
void CloseAuxWindow();
