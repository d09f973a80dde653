/*
 * Creates a DirectPlay peer on its own thread and keeps it there until shutdown.
 * InitializeDirectPlay starts the thread and blocks until the thread sets directPlayReady.
 * DestroyDirectPlay clears directPlayRunning, which lets the thread release the peer and end. Both
 * flags are changed and checked under directPlayLock with directPlayChanged.
 */
#include "engine/devices/media_directplay.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/devices/media_common.h"

DirectPlayGlobals directPlayGlobals;

namespace {

constexpr unsigned MB_OK = 0;

std::thread directPlayThread;
std::mutex directPlayLock;
std::condition_variable directPlayChanged;
auto& directPlayReady = directPlayGlobals.directPlayReady;
auto& directPlayRunning = directPlayGlobals.directPlayRunning;

void CreateDirectPlayPeer() {
    directPlayPeer = platform::GetMediaSystem().CreateDirectPlayPeer();
    if (!directPlayPeer) {
        ReportMissingClass("  Error Can't Create DirectPlayPeer Object\n", MB_OK);
        return;
    }
    WriteLog("  \x81\xa1 Create DirectPlayPeer Object\n");
    if (directPlayPeer->Initialize()) {
        WriteLog("  \x81\xa1 Initialize DirectPlayPeer Object\n");
    } else {
        WriteLog("  Error Can't Initialize DirectPlayPeer Object\n");
    }
}

void DirectPlayThreadMain() {
    CreateDirectPlayPeer();
    // The peer is created before the lock is taken, so the creator, which holds the lock until its
    // wait, does not hold up creation.
    std::unique_lock lock(directPlayLock);
    directPlayReady = true;
    directPlayChanged.notify_all();
    // The wait predicate covers spurious wake-ups, and also a stop that was requested before this
    // wait began.
    directPlayChanged.wait(lock, [] { return !directPlayRunning; });
    if (directPlayPeer) directPlayPeer->Release();
    directPlayPeer = nullptr;
}

}  // namespace

int InitializeDirectPlay() {
    WriteLog("\n============================================== Initialize DirectPlay\n");
    // A running thread is reused. After DestroyDirectPlay has joined it, the thread is no longer
    // joinable and a new start is possible.
    if (directPlayThread.joinable()) return 1;
    std::unique_lock lock(directPlayLock);
    directPlayReady = false;
    // Running is set before the thread exists, so the thread's wait cannot see a stale false and
    // end at once.
    directPlayRunning = true;
    directPlayThread = std::thread(DirectPlayThreadMain);
    directPlayChanged.wait(lock, [] { return directPlayReady; });
    return 1;
}

void DestroyDirectPlay() {
    WriteLog("\n============================================== Destroy DirectPlay\n");
    if (!directPlayThread.joinable()) return;
    {
        std::lock_guard lock(directPlayLock);
        // The flag is cleared under the lock so the thread's predicate check cannot miss it; the
        // notify and join follow outside the lock.
        directPlayRunning = false;
    }
    directPlayChanged.notify_all();
    directPlayThread.join();
}
