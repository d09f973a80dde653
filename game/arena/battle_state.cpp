#include "game/arena/battle_state.h"

BattleGlobals battleGlobals;

void ResetBattleState() { battleGlobals = {}; }
