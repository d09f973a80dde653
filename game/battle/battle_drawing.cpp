/*
 * Draws each battle frame as two scenes. The first scene is the stage, drawn through a perspective
 * camera with depth and fog on. The second, with depth off, holds the rim, the fighters, the
 * objects and the overlays, drawn through an orthographic camera that UpdateBattleCamera zooms and
 * moves to keep both fighters in view. While a side's invulnerableTimer is negative, the back
 * buffer is copied into battleRenderTarget before the stage clears it, and the copy is laid back
 * over the scene with a fading alpha. DrawBattlePartUnseen draws single parts under
 * RehearseDrawing and puts the render states and the stage animation back afterwards.
 */
#include "game/battle/battle_drawing.h"

#include <cmath>

#include "engine/devices/network.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/primitives2d.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/models/model.h"
#include "game/arena/battle_assets.h"
#include "game/arena/battle_state.h"
#include "game/arena/hud_sheets.h"
#include "game/arena/particles.h"
#include "game/arena/player_record.h"
#include "game/arena/screen_mapping.h"
#include "game/battle/battle_hud.h"
#include "game/battle/battle_menu.h"
#include "game/battle/battle_scene.h"
#include "game/battle/stage_drawing.h"
#include "game/characters/player_drawing.h"
#include "game/flow/run_state.h"
#include "game/flow/transitions.h"
#include "game/shots/attack_areas.h"
#include "game/shots/effects.h"
#include "game/shots/player_objects.h"
#include "game/shots/screen_flashes.h"
#include "game/shots/shot_drawing.h"

namespace {

// In world units. The rim's pixel radius is 375 at viewWidth 640 and 187.5 at viewWidth 1280.
constexpr float ARENA_RADIUS = 375.0f;
constexpr int32_t RIM_SEGMENTS = 72;
constexpr uint32_t BATTLE_CLEAR_COLOUR = 0xff111111u;

// One axis of the follow: a step toward the target, or onto it when it is
// within a step. Taken in double, the view centre rounded once.
float Follow(float camera, double target, double step) {
    // Example: camera 0, target 100, step 8 gives 8; with target 5 it lands on 5.
    if (target + step < camera) return static_cast<float>(camera - step);
    if (target - step > camera) return static_cast<float>(camera + step);
    return static_cast<float>(target);
}

// Moves the view centre just far enough for a fighter to stay inside.
float HoldInside(float camera, double half, float position) {
    // Example: camera 0, half 160, fighter at 200 gives camera 40, so the fighter sits on the
    // right edge.
    if (camera + half < position) camera = static_cast<float>(position - half);
    if (camera - half > position) camera = static_cast<float>(position + half);
    return camera;
}

void ApplyOrthographicCamera() {
    if (!gameCamera) return;
    // The eye stands 100 units in front of (cameraX, cameraY), so the view is centred there and is
    // viewWidth by viewHeight world units.
    const Vector3 eye{cameraX, cameraY, -100.0f}, target{cameraX, cameraY, 0.0f};
    gameCamera->SetOrthographic(viewWidth, viewHeight, 1.0f, 2000.0f);
    gameCamera->ResetAxes();
    gameCamera->LookAt(&eye, &target, nullptr);
    gameCamera->UpdateView();
    gameCamera->Apply();
}

void DrawArenaRim() {
    Begin2D(BLEND_ALPHA_ADD);
    const ScreenPoint centre = WorldToScreen(0.0f, 0.0f);
    const float x = static_cast<float>(centre.x), y = static_cast<float>(centre.y);
    // World-to-pixel scale on the 640-wide screen: at viewWidth 750 the radius is 320 pixels.
    const double r = ARENA_RADIUS * 640.0 / viewWidth;
    // Three circles one pixel apart, blue, white, blue, added onto the stage.
    DrawCircle(x, y, static_cast<float>(r), 0.0f, RIM_SEGMENTS, 0xff1155ffu);
    DrawCircle(x, y, static_cast<float>(r - 1.0), 0.0f, RIM_SEGMENTS, 0xffddddffu);
    DrawCircle(x, y, static_cast<float>(r - 2.0), 0.0f, RIM_SEGMENTS, 0xff1155ffu);
    End2D();
}

void CopyLastPicture() {
    // Copies the 640x480 picture at the origin. Nothing happens while the target is null.
    if (battleRenderTarget) battleRenderTarget->CopyFromBackBuffer(0, 0, 0, 0, 640, 480);
}

void DrawAfterImage() {
    const int32_t side = AfterImageSide();
    if (side < 0 || !battleRenderTarget) return;
    const gpu::RECT screen{0, 0, 640, 480};
    // The whole saved screen, tinted white with the timer's alpha, is laid over the world layers.
    battleRenderTarget->DrawRotated(&screen, 0.0f, &screen, 0,
                                    WhiteWithAlpha(AfterImageAlpha(players[side].invulnerableTimer)), BLEND_ALPHA);
}

// Across the middle of the screen; while the pause menu is shown, above its
// entries, so that it covers none of them.
void DrawDisconnectionNotice() {
    if (gameMode != MODE_VS_NETWORK || netConnected || !battleSystemTexture) return;
    const hud_sheets::Cell c = hud_sheets::kDisconnected;
    // The notice's top is at 225 normally and 110 while paused.
    const int32_t top = battlePaused ? 110 : 225;
    const gpu::RECT destination{200, top, 440, top + 30}, source{c.left, c.top, c.right, c.bottom};
    battleSystemTexture->Draw(&destination, 0.0f, &source, 0xffffffffu, BLEND_ALPHA);
}

// The stage's part of the picture, as the battle's frame draws it.
void DrawStageOnly(int32_t stage) {
    // The dark grey clear and the depth reset to 1.0 come before the stage, so nothing from the
    // previous frame shows through.
    ClearTarget(BATTLE_CLEAR_COLOUR);
    ClearDepth(1.0f);
    SetBattleView();
    SetRenderState(gpu::D3DRS_ZENABLE, 1);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 1);
    SetRenderState(gpu::D3DRS_FOGENABLE, 1);
    DrawStage(stage);
}

void DrawStageScene() {
    // The copy must precede DrawStageOnly's clear, while the back buffer still holds the last
    // picture.
    if (AfterImageSide() >= 0) CopyLastPicture();
    DrawStageOnly(stageNumber);
}

void DrawBattleScene() {
    // The camera is set before any orthographic layer. Later calls draw over earlier ones, so the
    // after-image covers the world but not the HUD, menu, notice or transition.
    UpdateBattleCamera();
    DrawArenaRim();
    DrawScreenFlashes();
    DrawPlayer(0);
    DrawPlayer(1);
    DrawPlayerObjects(0);
    DrawPlayerObjects(1);
    DrawEffects();
    DrawParticles();
    DrawShots();
    DrawHeavyShots();
    DrawAttackAreas();
    DrawAfterImage();
    DrawBattleHud();
    DrawBanner();
    DrawBattleMenu();
    DrawDisconnectionNotice();
    DrawTransition();
}

}  // namespace

int32_t AfterImageSide() {
    // Side 0 is checked first, so when both timers are negative side 0 wins.
    if (players[0].invulnerableTimer < 0) return 0;
    if (players[1].invulnerableTimer < 0) return 1;
    return -1;
}

int32_t AfterImageAlpha(int32_t invulnerableTimer) {
    // Examples: -5 gives 100, -10 gives 200, -30 gives 200.
    return invulnerableTimer < -10 ? 200 : -20 * invulnerableTimer;
}

void DrawBattle() {
    SetBlendMode(BLEND_ALPHA);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 1);
    SetRenderState(gpu::D3DRS_FOGENABLE, 0);
    // The stage scene starts with depth writes on and fog off; DrawStageOnly then turns depth and
    // fog on.
    if (BeginScene()) {
        DrawStageScene();
        EndScene();
    }
    // With depth off, the second scene's layers stack purely in call order.
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
    SetRenderState(gpu::D3DRS_ZENABLE, 0);
    if (BeginScene()) {
        DrawBattleScene();
        EndScene();
    } else {
        // The battle's end waits for the closing transition, which must run
        // out on the same frame whether or not this machine could draw.
        AdvanceTransition();
    }
    PresentFrame();
}

void DrawBattlePartUnseen(int32_t stage, int32_t part) {
    const SentRenderStates states = TakeSentRenderStates();
    const StageDrawingGlobals animation = stageDrawingGlobals;
    SetBlendMode(BLEND_ALPHA);
    // These states match what each part meets in DrawBattle: the stage scene starts with fog off
    // and depth writes on, and the later parts meet the fog the stage left on with depth off.
    SetRenderState(gpu::D3DRS_FOGENABLE, part == UNSEEN_STAGE ? 0 : 1);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, part == UNSEEN_STAGE ? 1 : 0);
    SetRenderState(gpu::D3DRS_ZENABLE, 0);
    RehearseDrawing(1);
    if (BeginScene()) {
        if (part == UNSEEN_STAGE) DrawStageOnly(stage);
        if (part == UNSEEN_RIM) {
            Begin2D(BLEND_ALPHA_ADD);
            // Drawn at a fixed screen centre with radius 100; no camera is involved.
            DrawCircle(320.0f, 240.0f, 100.0f, 0.0f, RIM_SEGMENTS, 0xff1155ffu);
            End2D();
        }
        // The fighter parts give sides 0 and 1. Every other part gives a value that is skipped.
        const int32_t side = part - UNSEEN_FIGHTER_0;
        if ((side == 0 || side == 1) && !characterFrameModels[side].empty() && characterFrameModels[side][0]) {
            Model* frame = characterFrameModels[side][0];
            // Reset and updated by 0 so the plane is drawn in its rest pose.
            frame->ResetTransform();
            frame->Update(0.0f);
            frame->Draw();
        }
        EndScene();
    }
    RehearseDrawing(0);
    // Restored so the rehearsal does not advance the scenery's animation.
    stageDrawingGlobals = animation;
    RestoreSentRenderStates(states);
}

void SetBattleView() {
    if (!gameCamera) return;
    const Vector3 eye{0.0f, 0.0f, -10.0f}, target{0.0f, 0.0f, 0.0f};
    // viewWidth * 0.003125 is viewWidth / 320. The first argument is 20 at viewWidth 640 and 15 at
    // 320.
    gameCamera->SetPerspective(static_cast<float>(viewWidth * 0.003125 * 5.0 + 10.0), 1.0f, 1200.0f, 0.0f);
    gameCamera->ResetAxes();
    gameCamera->LookAt(&eye, &target, nullptr);
    gameCamera->UpdateView();
    gameCamera->Apply();
}

// The view's arithmetic is taken in double (the distance with the double
// sqrt) and each view value rounded once where it is stored; the factor 1/170
// is the single-precision value the rule gives, widened.
void UpdateBattleCamera() {
    constexpr double ONE_170TH = 0.005882353f;
    const PlayerRecord& p0 = players[0];
    const PlayerRecord& p1 = players[1];
    const double midX = (static_cast<double>(p0.x) + p1.x) * 0.5, midY = (static_cast<double>(p0.y) + p1.y) * 0.5;
    const double dx = static_cast<double>(p1.x) - p0.x, dy = static_cast<double>(p1.y) - p0.y;
    // Example: fighters 340 apart want a width of 500. The width is never below 320 before the
    // zoom factor.
    double wanted = std::sqrt(dx * dx + dy * dy) * 250.0 * ONE_170TH;
    if (wanted < 320.0) wanted = 320.0;
    wanted *= battleFadeLevel;
    if (!battlePaused) {
        // The width widens at once but narrows by at most 5 per frame. Example: viewWidth 500 with
        // wanted 400 gives 495.
        viewWidth = static_cast<float>(wanted + 5.0 >= viewWidth ? wanted : viewWidth - 5.0);
        // 4:3 aspect ratio.
        viewHeight = static_cast<float>(viewWidth * 3.0 * 0.25);
        // The follow step is viewWidth / 80, which is 8 at viewWidth 640.
        const double step = viewWidth * 0.003125 * 4.0;
        const double halfWidth = viewWidth * 0.5, halfHeight = viewHeight * 0.5;
        // The view follows the midpoint first and then keeps each fighter inside. p1 is applied
        // last, so it stays in view if both cannot.
        cameraX = HoldInside(HoldInside(Follow(cameraX, midX, step), halfWidth, p0.x), halfWidth, p1.x);
        cameraY = HoldInside(HoldInside(Follow(cameraY, midY, step), halfHeight, p0.y), halfHeight, p1.y);
    }
    // Applied while paused too, so the frozen view is set again each frame.
    ApplyOrthographicCamera();
}
