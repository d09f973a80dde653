#pragma once
#include "platform/media_stubs.h"

// DirectPlay: a thread that creates and initialises a DirectPlay 8 peer and
// then idles until the layer ends.

// The module's state in one struct, so that the engine's reset
// (ResetEngineState), which makes a fresh one in its place, puts every field
// back as at program start; the code names the fields by the references below.
struct DirectPlayGlobals {
    platform::DirectPlayPeer* directPlayPeer = nullptr;

    // The module's own, named in its .cpp alone.
    bool directPlayReady = false;
    bool directPlayRunning = false;  // the run flag, read under the lock at every check
};
extern DirectPlayGlobals directPlayGlobals;
inline auto& directPlayPeer = directPlayGlobals.directPlayPeer;

// Logs its banner and starts the thread, returning once the peer was made
// (or its creation failed, logged and shown in the "Error" box); returns 1.
int InitializeDirectPlay();
// Logs its banner and ends the thread, which releases the peer.
void DestroyDirectPlay();
