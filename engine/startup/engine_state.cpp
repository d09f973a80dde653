#include "engine/startup/engine_state.h"

#include <memory>

#include "engine/core/application.h"
#include "engine/core/aux_window.h"
#include "engine/core/text_input.h"
#include "engine/core/worker_threads.h"
#include "engine/devices/input.h"
#include "engine/devices/media_directmusic.h"
#include "engine/devices/media_directplay.h"
#include "engine/devices/media_mci.h"
#include "engine/devices/media_stream.h"
#include "engine/devices/network.h"
#include "engine/devices/sound.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image.h"
#include "engine/graphics/light.h"
#include "engine/graphics/primitives2d.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/models/dormant_managers.h"
#include "engine/models/mesh.h"
#include "engine/models/model.h"
#include "engine/models/primitives.h"
#include "engine/models/vertex_shader.h"
#include "engine/startup/engine_main.h"

namespace {

// A fresh struct made in the place of the old one: several hold members that
// cannot be assigned (resource lists, threads, atomics).
template <class State>
void MakeFresh(State& state) {
    std::destroy_at(&state);
    std::construct_at(&state);
}

// The network layer's globals (network.h) are not in a struct of their own
// yet, so they are put back one by one, the socket closed first.
void ResetNetworkGlobals() {
    NetClose();
    netSocket.reset();
    netLocalAddress = {};
    netPeerAddress = {};
    netConnected = 0;
    netSendInterval = 2;
    netLocalSide = 0;
    netLogFile = nullptr;
}

}  // namespace

void ResetEngineState() {
    MakeFresh(applicationGlobals);
    MakeFresh(frameTimingGlobals);
    MakeFresh(auxWindowGlobals);
    MakeFresh(textInputGlobals);
    MakeFresh(workerThreadGlobals);
    MakeFresh(inputDeviceGlobals);
    MakeFresh(directMusicGlobals);
    MakeFresh(directPlayGlobals);
    MakeFresh(mciGlobals);
    MakeFresh(mediaStreamGlobals);
    MakeFresh(soundLayerGlobals);
    ResetNetworkGlobals();
    MakeFresh(cameraGlobals);
    MakeFresh(fontGlobals);
    MakeFresh(imageGlobals);
    MakeFresh(lightGlobals);
    MakeFresh(renderStateGlobals);
    MakeFresh(primitives2DGlobals);
    MakeFresh(surfaceGlobals);
    MakeFresh(textureGlobals);
    ResetGraphicsDeviceState();
    MakeFresh(dormantManagerGlobals);
    MakeFresh(vertexShaderListGlobals);
    MakeFresh(modelGlobals);
    MakeFresh(modelDrawGlobals);
    ResetPrimitiveNameCounters();
    MakeFresh(engineMainGlobals);
    MakeFresh(startupConsoleGlobals);
}
