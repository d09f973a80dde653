#include "game/flow/run_state.h"

#include "engine/core/application.h"
#include "engine/core/fresh_state.h"
#include "engine/devices/network.h"
#include "game/flow/sound_tables.h"

RunGlobals runGlobals;

void ChangeScene(int32_t scene) {
    sceneNumber = scene;
    sceneInitPending = 1;
}

void ResetTitleOpening() { runGlobals.titleOpening = {}; }

void ResetRunState() { MakeFresh(runGlobals); }

void QuitGame() {
    // The sound table goes before the music and the socket before the engine
    // quits, so nothing plays or stays bound on the way out.
    ReleaseSeTable();
    StopBgm();
    NetClose();
    RequestExit();
}
