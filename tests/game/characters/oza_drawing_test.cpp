/*
 * Checks oza's drawing routine, OzaModelDraws. Unlike the other characters, oza can draw a part
 * under the body pose and a part over it, such as the gun under the body during volleys, parts 2
 * to 5 around it for fans, and the cannon over it for beams. Each Case row gives the state, timer,
 * counter, arrows, positions and aim, then the expected under part, pose, over part and turn.
 * RunPoseTable checks each row against a lambda that builds the expected models in drawing order.
 */
#include "game/characters/oza_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math.h"
#include "game/arena/battle_state.h"
#include "game/characters/oza.h"
#include "game/flow/numeric_helpers.h"
#include "tests/support/pose_table.h"

namespace {

using OzaDrawing = test::CharacterDrawingFixture<3>;
using namespace test;  // the shared turns of a row

// Marks a missing under or over part; the lambda leaves such a slot out of the expected list
// instead of expecting a part -1.
constexpr int32_t NONE = -1;

// A row type of its own, because oza's expectation has three pictures where the shared
// test::PoseRow has one pose.
struct Case {
    int32_t state, t, c;
    InputWord arrows;
    float x, opponentX, aim;
    // The order of these three fields is the order the lambda pushes them, which is the order the
    // models must come out of OzaModelDraws.
    int32_t before, pose, after;  // the part under the body, the pose, the part over it
    Turn turn;
    const char* what;
};

// Rows whose t and c are both 0 still test facing and turning, since x, opponentX and aim alone
// pick the mirror and the roll.
TEST_F(OzaDrawing, PosePartsAndTurnOfEachState) {
    // Worked from the rows: volley and fan steps count k from t 8 and t 10 in steps of 3. Volley t
    // 20 gives k 4 and pose 20; fan t 19 gives k 3 and pose 26. The beam shows 30 with no part up
    // to t 4, then pose 31 with part 6 from t 5, and from t 20 it shows 36 with part 7 at k 4.
    // Shot t 3 is the last frame of gun part 0, and t 4 switches to part 1 and pose 16. Mines draw
    // no part and are only mirrored: aim -2.0 mirrors, aim HALF_PI does not. State 46 has no row
    // and stands, so counter 20 gives idle pose 0.
    const Case cases[] = {
        // Standing: the idle cycle 0 1 2 1, the steps toward (3 4 5 4) and away (6 7 8 7), by counter / 5.
        {PLAYER_FREE, 0, 0, 0, -100, 100, 0, NONE, 0, NONE, UNTURNED, "idle"},
        {PLAYER_FREE, 0, 10, 0, -100, 100, 0, NONE, 2, NONE, UNTURNED, "idle, third step"},
        {PLAYER_FREE, 0, 15, 0, -100, 100, 0, NONE, 1, NONE, UNTURNED, "idle, fourth step"},
        {PLAYER_FREE, 0, 5, INPUT_RIGHT, -100, 100, 0, NONE, 4, NONE, UNTURNED, "toward"},
        {PLAYER_FREE, 0, 19, INPUT_RIGHT, -100, 100, 0, NONE, 4, NONE, UNTURNED, "toward, fourth step"},
        {PLAYER_FREE, 0, 10, INPUT_LEFT, -100, 100, 0, NONE, 8, NONE, UNTURNED, "away"},
        {PLAYER_FREE, 0, 15, INPUT_UP, -100, 100, 0, NONE, 7, NONE, UNTURNED, "up counts as away"},
        {PLAYER_FREE, 0, 0, INPUT_LEFT, 100, -100, 0, NONE, 3, NONE, MIRRORED, "toward, facing left"},
        {PLAYER_FREE, 0, 0, INPUT_RIGHT, 100, -100, 0, NONE, 6, NONE, MIRRORED, "away, facing left"},
        {PLAYER_FREE, 0, 0, 0, 5, 5, 0.5f, NONE, 0, NONE, MIRRORED, "equal x faces left, aim ignored"},
        {46, 0, 20, 0, -100, 100, 0, NONE, 0, NONE, UNTURNED, "a state without a row stands"},
        // Hit, knocked out (blinking 38 and 39 every two frames), dashes.
        {PLAYER_KNOCKED_BACK, 0, 0, 0, -100, 100, 0, NONE, 38, NONE, ROLL_0, "hit"},
        {PLAYER_BLOWN_AWAY, 20, 0, 0, -100, 100, 2.0f, NONE, 38, NONE, ROLL_LEFT, "blown away"},
        {PLAYER_KNOCKED_OUT, 3, 0, 0, -100, 100, 0, NONE, 39, NONE, ROLL_0, "knocked out, odd"},
        {PLAYER_KNOCKED_OUT, 4, 0, 0, -100, 100, 0, NONE, 38, NONE, ROLL_0, "knocked out, even"},
        {PLAYER_KNOCKED_OUT, 179, 0, 0, -100, 100, 0, NONE, 39, NONE, ROLL_0, "knocked out, last frame shown"},
        {PLAYER_DASH, 0, 2, 0, -100, 100, 0, NONE, 10, NONE, ROLL_0, "dash toward"},
        {PLAYER_DASH, 0, 4, 0, -100, 100, 0, NONE, 11, NONE, ROLL_0, "dash toward, third step"},
        {PLAYER_DASH, 0, 7, 0, -100, 100, 0, NONE, 10, NONE, ROLL_0, "dash toward, fourth step"},
        {PLAYER_DASH, 0, 4, 0, -100, 100, 2.0f, NONE, 14, NONE, ROLL_LEFT, "dash away"},
        {PLAYER_DASH, 0, 0, 0, 100, -100, 2.0f, NONE, 9, NONE, ROLL_LEFT, "dash toward, facing left"},
        {PLAYER_DASH, 0, 0, 0, 100, -100, 0, NONE, 12, NONE, ROLL_0, "dash away, facing left"},
        {PLAYER_DASH, 0, 0, 0, -100, 100, HALF_PI, NONE, 9, NONE, {true, RadianToAngle(HALF_PI), false},
         "straight up counts as toward"},
        {PLAYER_DASH, 0, 0, 0, 100, -100, -HALF_PI, NONE, 9, NONE, {true, RadianToAngle(-HALF_PI), false},
         "straight down, facing left: toward, not mirrored"},
        {PLAYER_BURST, 12, 0, 0, -100, 100, 0, NONE, 17, NONE, ROLL_0, "burst"},
        {PLAYER_SHIELD, 0, 0, 0, -100, 100, 0, NONE, 15, NONE, ROLL_0, "shield"},
        {PLAYER_SHIELD, 30, 0, 0, -100, 100, 0, NONE, 20, NONE, ROLL_0, "shield holds its last pose"},
        // The volleys: the gun (part 0, then 1) under the body.
        {OZA_SHOT, 0, 0, 0, -100, 100, 0, 0, 15, NONE, ROLL_0, "shot"},
        {OZA_SHOT, 3, 0, 0, -100, 100, 0, 0, 15, NONE, ROLL_0, "shot, last frame of part 0"},
        {OZA_SHOT, 4, 0, 0, -100, 100, 0, 1, 16, NONE, ROLL_0, "shot, part 1"},
        {OZA_VOLLEY, 8, 0, 0, -100, 100, 0, 1, 16, NONE, ROLL_0, "volley, k 0"},
        {OZA_VOLLEY, 11, 0, 0, -100, 100, 0, 1, 17, NONE, ROLL_0, "volley, k 1"},
        {OZA_VOLLEY, 20, 0, 0, -100, 100, 0, 1, 20, NONE, ROLL_0, "volley, k 4"},
        {OZA_VOLLEY, 23, 0, 0, -100, 100, 0, 1, 19, NONE, ROLL_0, "volley, k 5 loops"},
        {OZA_MOVING_VOLLEY, 26, 0, 0, -100, 100, 0, 1, 20, NONE, ROLL_0, "moving volley, k 6"},
        {OZA_MOVING_VOLLEY, 29, 0, 0, -100, 100, 2.0f, 1, 18, NONE, ROLL_LEFT, "moving volley, k 7, aiming left"},
        // The mines: no part, mirrored by the aim, never rolled.
        {OZA_MINE, 0, 0, 0, -100, 100, 0, NONE, 27, NONE, UNTURNED, "mine"},
        {OZA_MINE, 13, 0, 0, -100, 100, 2.0f, NONE, 30, NONE, MIRRORED, "mine, aiming left"},
        {OZA_MINE_CROSS, 40, 0, 0, -100, 100, HALF_PI, NONE, 30, NONE, UNTURNED, "straight up: not mirrored"},
        {OZA_MINE_CROSS, 5, 0, 0, -100, 100, -2.0f, NONE, 28, NONE, MIRRORED, "mine cross, down left"},
        // The fans and the large shot: parts 2 and 3 about the body, then 4 and 5.
        {OZA_SPRAY, 0, 0, 0, -100, 100, 0, 2, 21, 3, ROLL_0, "spray"},
        {OZA_SPRAY, 3, 0, 0, -100, 100, 0, 2, 21, 3, ROLL_0, "spray, last frame of parts 2, 3"},
        {OZA_SPRAY, 4, 0, 0, -100, 100, 0, 4, 22, 5, ROLL_0, "spray, parts 4, 5"},
        {OZA_SPRAY, 9, 0, 0, -100, 100, 0, 4, 23, 5, ROLL_0, "spray, at most 23 before 10"},
        {OZA_FAN, 10, 0, 0, -100, 100, 0, 4, 23, 5, ROLL_0, "fan, k 0"},
        {OZA_FAN, 19, 0, 0, -100, 100, 0, 4, 26, 5, ROLL_0, "fan, k 3"},
        {OZA_WIDE_FAN, 22, 0, 0, -100, 100, 0, 4, 24, 5, ROLL_0, "wide fan, k 4 loops"},
        {OZA_LARGE_SHOT, 31, 0, 0, -100, 100, 2.0f, 4, 23, 5, ROLL_LEFT, "large shot, k 7, aiming left"},
        // The beams: the cannon over the body once it is raised.
        {OZA_BEAM, 0, 0, 0, -100, 100, 0, NONE, 30, NONE, ROLL_0, "beam, no part"},
        {OZA_BEAM, 4, 0, 0, -100, 100, 0, NONE, 30, NONE, ROLL_0, "beam, last frame without part"},
        {OZA_BEAM, 5, 0, 0, -100, 100, 0, NONE, 31, 6, ROLL_0, "beam, part 6"},
        {OZA_BEAM, 19, 0, 0, -100, 100, 0, NONE, 31, 6, ROLL_0, "beam, at most 31 before 20"},
        {OZA_BEAM, 20, 0, 0, -100, 100, 0, NONE, 36, 7, ROLL_0, "beam, k counted from 8"},
        {OZA_BEAM, 23, 0, 0, -100, 100, 0, NONE, 37, 7, ROLL_0, "beam, k 5"},
        {OZA_HYPER, 26, 0, 0, -100, 100, 0, NONE, 35, 7, ROLL_0, "hyper, k 6 loops"},
        {OZA_HYPER, 35, 0, 0, -100, 100, 0, NONE, 34, 7, ROLL_0, "hyper, k 9"},
        {OZA_HYPER, 50, 0, 0, -100, 100, -HALF_PI, NONE, 35, 7, {true, RadianToAngle(-HALF_PI), false},
         "straight down: rolled, not mirrored"},
    };
    // The lambda receives a Case, so it can read the before and after fields that the shared row
    // shape lacks.
    RunPoseTable(cases, OzaModelDraws, [](const Case& c) {
        std::vector<test::ExpectedModel> models;
        // The under part must come first, so it is drawn beneath the body pose pushed next.
        if (c.before != NONE) models.push_back(test::Part(c.before));
        models.push_back(test::Pose(c.pose));
        // The over part is pushed last, so it is drawn on top of the body.
        if (c.after != NONE) models.push_back(test::Part(c.after));
        return models;
    });
}

}  // namespace
