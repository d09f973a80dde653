#pragma once
// The in-battle pause menu: opened with T, it stops the fight and offers
// three ways out (back to the select screen, retry, back to the title) or a
// cancel that goes back to the fight with the buttons as they were.
#include <cstdint>
#include <vector>

#include "game/shots/screen_flashes.h"

enum BattleMenuState : int32_t {
    BATTLE_MENU_OPENING = 10,
    BATTLE_MENU_CHOOSING = 20,
    BATTLE_MENU_CHOSEN = 80,  // waiting for the leaving transition
    BATTLE_MENU_CLOSING = 90,
};

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct BattleMenuGlobals {
    int32_t battleMenuState = BATTLE_MENU_OPENING;
    float battleMenuAlpha = 0.0f;       // 0..1.0
    float battleMenuFadeSpeed = 0.05f;  // alpha change per frame
    int32_t battleMenuCursor = 0;       // 0..2, top to bottom
};
extern BattleMenuGlobals battleMenuGlobals;
inline int32_t& battleMenuState = battleMenuGlobals.battleMenuState;
inline float& battleMenuAlpha = battleMenuGlobals.battleMenuAlpha;
inline float& battleMenuFadeSpeed = battleMenuGlobals.battleMenuFadeSpeed;
inline int32_t& battleMenuCursor = battleMenuGlobals.battleMenuCursor;
// Puts the menu back as it is at program start.
void ResetBattleMenuState();

// Pauses the battle with the menu fading in; nothing once the battle is over.
void OpenBattleMenu();
// One frame of the open menu.
void UpdateBattleMenu();
// The quads of the open menu (none while the battle runs).
std::vector<OverlayQuad> BattleMenuQuads();
void DrawBattleMenu();
