#pragma once
// The battle's globals that its parts share (main thread only).
#include <cstdint>

constexpr float START_FADE_LEVEL = 3.0f;

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct BattleGlobals {
    int32_t battleFrame = 0;     // frames since the battle started, +1 per unpaused frame
    int32_t startCountdown = 0;  // 200 at start; input is masked while above 0
    int32_t battlePaused = 0;    // 1 while the in-battle menu is open
    int32_t stageNumber = 0;     // stage 0..8 of the match
    int32_t arcadeStage = 0;     // step of the arcade ladder
    int32_t arcadeScore = 0;

    // The battle view: world units across the screen and its centre.
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float cameraX = 0.0f;
    float cameraY = 0.0f;

    int32_t battleTimer = 99;  // the HUD's timer; 100 means no limit
    uint8_t battleOver = 0;    // set on a knock-out, at time up, or by the menu
    // Zoom factor of the battle view: START_FADE_LEVEL at the start, brought
    // to 1.0 by 0.02 a frame; a move may hold it lower.
    float battleFadeLevel = START_FADE_LEVEL;
};
extern BattleGlobals battleGlobals;
inline int32_t& battleFrame = battleGlobals.battleFrame;
inline int32_t& startCountdown = battleGlobals.startCountdown;
inline int32_t& battlePaused = battleGlobals.battlePaused;
inline int32_t& stageNumber = battleGlobals.stageNumber;
inline int32_t& arcadeStage = battleGlobals.arcadeStage;
inline int32_t& arcadeScore = battleGlobals.arcadeScore;
inline float& viewWidth = battleGlobals.viewWidth;
inline float& viewHeight = battleGlobals.viewHeight;
inline float& cameraX = battleGlobals.cameraX;
inline float& cameraY = battleGlobals.cameraY;
inline int32_t& battleTimer = battleGlobals.battleTimer;
inline uint8_t& battleOver = battleGlobals.battleOver;
inline float& battleFadeLevel = battleGlobals.battleFadeLevel;

// Puts every value above back as it is at program start.
void ResetBattleState();
