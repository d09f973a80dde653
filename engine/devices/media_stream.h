#pragma once
#include "engine/core/resource.h"
#include "platform/media_stubs.h"

// MediaStream: the DirectDraw object that media streams draw through, and
// the list of the layer's objects (none made by this engine).

// The module's state in one struct, so that the engine's reset
// (ResetEngineState), which makes a fresh one in its place, puts every field
// back as at program start; the code names the fields by the references below.
struct MediaStreamGlobals {
    platform::DirectDraw* mediaStreamDirectDraw = nullptr;
    ResourceList mediaStreamList = {};
};
extern MediaStreamGlobals mediaStreamGlobals;
inline auto& mediaStreamDirectDraw = mediaStreamGlobals.mediaStreamDirectDraw;
inline ResourceList& mediaStreamList = mediaStreamGlobals.mediaStreamList;

// Logs its banner and creates, initialises (emulation only) and sets up the
// DirectDraw object; 1 on success, 0 when a step fails (logged).
int InitializeMediaStream();
// Logs its banner, releases the DirectDraw object and every listed object.
void DestroyMediaStream();
