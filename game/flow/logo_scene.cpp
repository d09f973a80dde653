/*
 * This scene shows the two start-up logos in turn and then moves to the title scene. Each frame
 * RunLogoScene initialises on demand, draws, polls input and advances a small state machine. Each
 * hold ends on its frame count or on side 0's Z press, and each fade waits for the running
 * transition before moving on. Once the second fade ends, both surfaces are released and the scene
 * is changed.
 */
#include "game/flow/logo_scene.h"

#include "engine/core/fresh_state.h"
#include "engine/core/resource.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "game/flow/input_words.h"
#include "game/flow/run_state.h"
#include "game/flow/transitions.h"

LogoGlobals logoGlobals;

namespace {

auto& logoTimer = logoGlobals.logoTimer;
auto& logoFinished = logoGlobals.logoFinished;

// A logo is held until this count of frames, or until Z.
constexpr int32_t kLogoHoldFrames = 201;

void InitLogoScene() {
    logoFinished = 0;
    logoState = LOGO_FIRST;
    logoTimer = 0;
    // Both surfaces are created on every initialisation and released only in ReleaseLogoScene. A
    // failed load leaves null, which the draw step skips.
    firstLogoSurface = CreateSurfaceFromArchive("gf\\system.dat", "morvel", FORMAT_SCREEN, nullptr);
    secondLogoSurface = CreateSurfaceFromArchive("gf\\system.dat", "quastel", FORMAT_SCREEN, nullptr);
    sceneInitPending = 0;
    StartTransition(TRANSITION_WIPE_14);
}

void DrawLogoScene() {
    SetBlendMode(BLEND_ALPHA);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
    SetRenderState(gpu::D3DRS_FOGENABLE, 0);
    if (BeginScene()) {
        ClearTarget(0xFF000000);
        // The first surface is shown through its hold and its fade; every other state shows the
        // second.
        Surface* logo = logoState == LOGO_FIRST || logoState == LOGO_FIRST_FADE ? firstLogoSurface : secondLogoSurface;
        // The whole 640x480 screen is copied from the logo's origin, and DrawTransition then draws
        // over it.
        if (logo) logo->CopyToRenderTarget(0, 0, 0, 0, 640, 480);
        DrawTransition();
        EndScene();
    }
    PresentFrame();
}

// A hold ends after its frames or on Z, and starts the fade out.
void UpdateLogoHold(int32_t nextState) {
    ++logoTimer;
    // The timer starts at 0 and is incremented before the test, so a hold ends on its 201st
    // update. Only a fresh press of Z counts, not a held Z.
    if (logoTimer >= kLogoHoldFrames || buttonStates[0][BUTTON_Z] == BUTTON_STATE_PRESSED) {
        logoTimer = 0;
        logoState = nextState;
        StartTransition(TRANSITION_FADE_OUT);
    }
}

void UpdateLogoScene() {
    switch (logoState) {
    case LOGO_FIRST: UpdateLogoHold(LOGO_FIRST_FADE); break;
    case LOGO_FIRST_FADE:
        // Waits for the fade-out to finish before showing the second logo and starting its
        // fade-in.
        if (transitionRunning) break;
        logoTimer = 0;
        logoState = LOGO_SECOND;
        StartTransition(TRANSITION_FADE_IN);
        break;
    case LOGO_SECOND: UpdateLogoHold(LOGO_SECOND_FADE); break;
    case LOGO_SECOND_FADE:
        // The flag is set only after the last fade-out has ended, so the scene never cuts off a
        // running transition.
        if (!transitionRunning) logoFinished = 1;
        break;
    default: break;
    }
}

void ReleaseLogoScene() {
    ReleaseResource(firstLogoSurface);
    ReleaseResource(secondLogoSurface);
    // The title scene is requested only after both surfaces have been released.
    ChangeScene(SCENE_TITLE);
}

}  // namespace

void ResetLogoState() { MakeFresh(logoGlobals); }

// The logos play no sound, so this scene neither clears the effect flags
// nor moves the music on.
void RunLogoScene() {
    // Draw comes before the update, so the first frame shows the state set by the initialisation,
    // and a Z read this frame takes effect on the next frame's draw.
    if (sceneInitPending) InitLogoScene();
    DrawLogoScene();
    PollInput();
    UpdateLogoScene();
    if (logoFinished) ReleaseLogoScene();
}
