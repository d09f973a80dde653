#include "engine/startup/engine_state.h"

#include "engine/core/application.h"
#include "engine/core/aux_window.h"
#include "engine/core/fresh_state.h"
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

// The network layer's socket is closed before its state is made afresh.
void ResetNetworkLayer() {
    NetClose();
    MakeFresh(networkGlobals);
}

// A list releases nothing when it is made fresh (resource.h), so what a run
// left listed goes first, holders before what they hold, in the order of the
// layers' stops (a model's meshes before the shaders they use).
void ReleaseListedResources() {
    ResourceList* const lists[] = {
        &perticleList,   &primitiveList, &primitiveList2, &sheetList,        &fontFxList,  &fontSpriteList,
        &fontList,       &listSpriteList, &spriteList,    &sceneList,        &modelList,   &vertexShaderList,
        &surfaceList,    &textureList,   &cameraList,     &mediaStreamList,  &soundList};
    for (ResourceList* list : lists) list->ReleaseAll();
}

}  // namespace

void ResetEngineState() {
    ReleaseListedResources();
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
    ResetNetworkLayer();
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
