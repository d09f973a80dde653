#pragma once
// The 3-D scenery behind the battle, one recipe per stage.
#include <cstdint>

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct StageDrawingGlobals {
    // The scenery's animation, shared by every stage and kept for the whole run
    // (a new battle goes on where the last one stopped); frozen while the battle
    // is paused. The angles are radians wrapped into 0..2pi, the scrolls texture
    // offsets wrapped into 0..1.
    float stageSwayAngle = 0.0f;
    float stageTurnAngle = 0.0f;
    float stageScrollA = 0.0f;
    float stageScrollB = 0.0f;
};
extern StageDrawingGlobals stageDrawingGlobals;
inline float& stageSwayAngle = stageDrawingGlobals.stageSwayAngle;
inline float& stageTurnAngle = stageDrawingGlobals.stageTurnAngle;
inline float& stageScrollA = stageDrawingGlobals.stageScrollA;
inline float& stageScrollB = stageDrawingGlobals.stageScrollB;
// Puts the animation back to its program-start 0.
void ResetStageDrawingState();

// Advances the animation (unless paused) and draws the stage's models as
// LoadStageModels made them, through the camera and render states already set;
// stages outside 0..8 draw nothing.
void DrawStage(int32_t stage);
