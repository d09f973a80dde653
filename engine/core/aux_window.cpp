/*
 * Closes the auxiliary window with a WM_CLOSE message and forgets its handle.
 */
#include "engine/core/aux_window.h"

AuxWindowGlobals auxWindowGlobals;

void CloseAuxWindow() {
    if (!auxWindowHandle) return;
    platform::SendMessage(auxWindowHandle, platform::WM_CLOSE, 0, 0);
    auxWindowHandle = nullptr;
}
