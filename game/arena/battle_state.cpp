/*
 * Holds the one shared battle-state instance and puts it back to its program-start values on
 * reset.
 */
#include "game/arena/battle_state.h"

#include "engine/core/fresh_state.h"

BattleGlobals battleGlobals;

void ResetBattleState() { MakeFresh(battleGlobals); }
