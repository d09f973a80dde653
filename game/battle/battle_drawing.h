#pragma once
// Drawing one battle frame: the 3-D stage through a perspective camera, then
// the fighters, objects and overlays through the orthographic battle camera.
#include <cstdint>

void DrawBattle();
// The stage camera: a fixed eye whose field of view widens with the zoom.
void SetBattleView();
// The parts of a battle's picture that DrawBattlePartUnseen draws.
enum UnseenBattlePart : int32_t {
    UNSEEN_STAGE,  // the stage as the battle's frame draws it
    UNSEEN_RIM,    // the arena's rim: lines added over the stage
    UNSEEN_FIGHTER_0,
    UNSEEN_FIGHTER_1,  // each side's first frame plane
    UNSEEN_BATTLE_PARTS
};
// Rehearses one part of a battle's picture on `stage` with the states the
// battle's frame draws it with (RehearseDrawing): nothing is drawn, but the
// states it uses are noted for PrepareRehearsedState to make ready ahead of
// the battle's first frame. Its clears land in the back buffer just shown,
// which the next picture clears; the render states and the scenery's
// animation are put back as they were.
void DrawBattlePartUnseen(int32_t stage, int32_t part);
// Zooms and follows the fighters (frozen while paused) and applies the
// orthographic camera that maps the world onto the screen like the sprites.
void UpdateBattleCamera();

// The side whose after-image is laid over this frame (side 0 first), or -1
// when neither side's invulnerableTimer is negative.
int32_t AfterImageSide();
// The overlay's alpha for a negative invulnerableTimer: 200 below -10, then
// 20 per frame left.
int32_t AfterImageAlpha(int32_t invulnerableTimer);
