// What every character's drawing routine shares, row by row over the eight
// characters of the roster: the pictures it picks exist, the knock-out's
// blast ends its drawing, and the pause menu freezes it on its idle cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/core/math.h"
#include "game/arena/battle_state.h"
#include "game/arena/roster.h"
#include "game/characters/character_routines.h"
#include "tests/support/pose_table.h"

namespace {

using test::CharacterDrawingFixture;

class EveryCharacterDrawing : public CharacterDrawingFixture<1> {
protected:
    // A fresh battle whose side 0 is `characterId`, and that character's routine.
    test::ModelDraws Begin(int32_t characterId) {
        SetUp();
        players[0].characterId = characterId;
        return FindCharacterRoutines(characterId)->modelDraws;
    }
};

// Every body pose and action frame that any state, timer and counter picks
// is one of the pictures the roster counts for the character.
TEST_F(EveryCharacterDrawing, EveryPictureChosenIsOneTheRosterCounts) {
    for (int32_t id = 1; id <= CHARACTER_COUNT; ++id) {
        const test::ModelDraws draws = Begin(id);
        const CharacterFrameSet& pictures = FindRosterEntry(id)->pictures;
        for (int32_t state = 0; state <= 90; ++state) {
            for (int32_t t = 0; t <= 210; ++t) {
                players[0].state = state;
                players[0].stateTimer = t;
                players[0].counter = t * 7;
                for (const CharacterModelDraw& d : draws(0)) {
                    const bool frame = d.kind == CharacterModelKind::Frame;
                    EXPECT_GE(d.index, 0) << FindRosterEntry(id)->name << " state " << state << " t " << t;
                    EXPECT_LT(d.index, frame ? pictures.frames : pictures.actions)
                        << FindRosterEntry(id)->name << (frame ? " pose" : " action frame") << ", state " << state
                        << " t " << t;
                }
            }
        }
    }
}

TEST_F(EveryCharacterDrawing, NothingIsDrawnFromTheKnockOutBlastOn) {
    for (int32_t id = 1; id <= CHARACTER_COUNT; ++id) {
        const test::ModelDraws draws = Begin(id);
        players[0].state = PLAYER_KNOCKED_OUT;
        for (const int32_t t : {180, 181, 400}) {
            players[0].stateTimer = t;
            EXPECT_TRUE(draws(0).empty()) << FindRosterEntry(id)->name << " t " << t;
        }
    }
}

// Paused, a character shows the step of its idle cycle that its counter
// reaches, although an arrow is held; drawing draws no random number and
// leaves the record as it was.
TEST_F(EveryCharacterDrawing, ThePauseMenuShowsTheIdleCycleAndNothingIsDrawnRandomly) {
    struct Row {
        int32_t characterId;
        int32_t counter;
        int32_t pose;
    };
    const Row rows[] = {
        {1, 16, 2}, {2, 25, 5}, {3, 10, 2}, {4, 10, 2}, {5, 30, 6}, {6, 15, 2}, {7, 12, 2}, {8, 10, 2},
    };
    static_assert(std::size(rows) == CHARACTER_COUNT);
    for (const Row& row : rows) {
        const test::ModelDraws draws = Begin(row.characterId);
        Place(PLAYER_FREE, 0, row.counter, -100.0f, 100.0f, 0.0f, INPUT_RIGHT);
        battlePaused = 1;
        const uint32_t before = GetRandomState();
        const PlayerRecord record = players[0];
        const std::vector<CharacterModelDraw> drawn = draws(0);
        const char* name = FindRosterEntry(row.characterId)->name;
        ASSERT_EQ(drawn.size(), 1u) << name;
        EXPECT_EQ(drawn[0].kind, CharacterModelKind::Frame) << name;
        EXPECT_EQ(drawn[0].index, row.pose) << name;
        EXPECT_EQ(GetRandomState(), before) << name;
        EXPECT_EQ(players[0].state, record.state) << name;
        EXPECT_EQ(players[0].stateTimer, record.stateTimer) << name;
        EXPECT_EQ(players[0].counter, record.counter) << name;
    }
}

}  // namespace
