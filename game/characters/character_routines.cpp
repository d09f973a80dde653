/*
 * Each roster characterId is tied to its four routines (update, draw, model draws, computer input)
 * through a table that a compile-time check keeps in roster order. FindCharacterRoutines asks the
 * roster whether the id exists and then indexes the table by id minus one. InitCharacterParams
 * copies every roster entry's params into characterParams. It also installs the two per-side
 * dispatchers, which look the routines up by the side's characterId on each call.
 */
#include "game/characters/character_routines.h"

#include "game/arena/player_record.h"
#include "game/arena/roster.h"
#include "game/characters/bemo.h"
#include "game/characters/bemo_drawing.h"
#include "game/characters/computer_player.h"
#include "game/characters/kirune.h"
#include "game/characters/kirune_drawing.h"
#include "game/characters/nebu.h"
#include "game/characters/nebu_drawing.h"
#include "game/characters/oza.h"
#include "game/characters/oza_drawing.h"
#include "game/characters/perila.h"
#include "game/characters/perila_drawing.h"
#include "game/characters/ruo.h"
#include "game/characters/ruo_drawing.h"
#include "game/characters/torvi.h"
#include "game/characters/torvi_drawing.h"
#include "game/characters/welo.h"
#include "game/characters/welo_drawing.h"

namespace {

// The routines of each character, named as in the roster and in its order.
struct NamedRoutines {
    const char* name;
    CharacterRoutines routines;
};

// Indexed by characterId - 1, so the static_assert below is what keeps each id pointing at its own
// character's routines.
constexpr NamedRoutines ROUTINES[] = {
    {"kirune", {UpdateKirune, DrawKirune, KiruneModelDraws, GenerateCpuInputKirune}},
    {"bemo", {UpdateBemo, DrawBemo, BemoModelDraws, GenerateCpuInputBemo}},
    {"oza", {UpdateOza, DrawOza, OzaModelDraws, GenerateCpuInputOza}},
    {"perila", {UpdatePerila, DrawPerila, PerilaModelDraws, GenerateCpuInputPerila}},
    {"ruo", {UpdateRuo, DrawRuo, RuoModelDraws, GenerateCpuInputRuo}},
    {"torvi", {UpdateTorvi, DrawTorvi, TorviModelDraws, GenerateCpuInputTorvi}},
    {"nebu", {UpdateNebu, DrawNebu, NebuModelDraws, GenerateCpuInputNebu}},
    {"welo", {UpdateWelo, DrawWelo, WeloModelDraws, GenerateCpuInputWelo}},
};
static_assert(InRosterOrder(ROUTINES, [](const NamedRoutines& r) { return r.name; }),
              "ROUTINES must hold one entry per character of the roster, in roster order (game/arena/roster.h)");

void UpdateCharacter(int32_t side) {
    // A side whose characterId has no roster entry is simply not updated that frame.
    if (const CharacterRoutines* routines = FindCharacterRoutines(players[side].characterId)) routines->update(side);
}

}  // namespace

const CharacterRoutines* FindCharacterRoutines(int32_t characterId) {
    // The roster lookup guards the index: characterId 3 reads ROUTINES[2], the third entry in
    // roster order, and an unknown id gives null instead of reading out of bounds.
    return FindRosterEntry(characterId) ? &ROUTINES[characterId - 1].routines : nullptr;
}

void InitCharacterParams() {
    // Each id in 1..CHARACTER_COUNT is dereferenced without a null check, so the roster must hold
    // every one of them; slot 0 of characterParams is left untouched.
    for (int32_t id = 1; id <= CHARACTER_COUNT; ++id) characterParams[id] = FindRosterEntry(id)->params;
    characterCalls = {UpdateCharacter, GenerateCpuInput};
}
