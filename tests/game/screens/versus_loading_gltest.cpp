// The versus screen loads the coming battle a few pictures and models a
// frame while it shows, and once all is loaded rehearses the parts of the
// battle's picture, so that the renderer makes its programs early. What
// it shows must not change for that: every picture of the screen, and the
// battle's first pictures after it, are the same, pixel for pixel, as when
// the whole load is left to the screen's last frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/device.h"
#include "game/arena/battle_state.h"
#include "game/arena/player_record.h"
#include "game/battle/battle_scene.h"
#include "game/flow/run_state.h"
#include "game/screens/versus_screen.h"
#include "tests/support/back_buffer_pixels.h"
#include "tests/support/scene_harness.h"
#include "tools/datagen/model_set.h"
#include "tools/datagen/picture_set.h"

namespace {

using Pixels = std::vector<uint32_t>;

void WriteGameData(const std::string& folder) {
    ASSERT_TRUE(datagen::WritePictureSet(folder));
    ASSERT_TRUE(datagen::WriteModelSet(folder));
}

struct Shown {
    std::vector<Pixels> versus, battle;  // a picture a frame
    int loadedAt = -1;                   // the versus frame after which all was loaded
    int drawnAt = -1;                    // and the battle's picture rehearsed
    // A rehearsed state that was ready to prepare when the battle started
    // (one the renderer's helper thread still made is not the screen's).
    bool stateLeft = false;
};

Shown Play(int32_t stage, int64_t budgetUs) {
    test::SceneHarness harness(test::OnOpenGL{WriteGameData});
    players[0].characterId = 2;
    players[0].colour = 0;
    players[1].characterId = 8;
    players[1].colour = 1;
    stageNumber = stage;
    gameMode = MODE_1P_VS_2P;
    versusScreenGlobals.loadBudgetUs = budgetUs;
    sceneNumber = SCENE_VERSUS;
    sceneInitPending = 1;
    Shown shown;
    const PreparedBattleAssets& prepared = battleSceneGlobals.preparedAssets;
    for (int frame = 0; frame < 1000 && sceneNumber == SCENE_VERSUS; ++frame) {
        harness.RunFrames(1);
        shown.versus.push_back(test::ReadEngineBackBuffer());
        if (shown.loadedAt < 0 && prepared.loaded) shown.loadedAt = frame;
        if (shown.drawnAt < 0 && prepared.partsDrawn == UNSEEN_BATTLE_PARTS) shown.drawnAt = frame;
    }
    shown.stateLeft = PrepareRehearsedState() == gpu::RehearsedState::Prepared;
    for (int frame = 0; frame < 30; ++frame) {
        harness.RunFrames(1);
        shown.battle.push_back(test::ReadEngineBackBuffer());
    }
    return shown;
}

TEST(VersusLoading, ShowsThePicturesItShowsWhenTheLoadIsLeftToItsLastFrame) {
    // 5: the island's X model under its own light; 7: the additive stars.
    for (const int32_t stage : {5, 7}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const Shown atOnce = Play(stage, 0);
        const Shown paced = Play(stage, VERSUS_LOAD_BUDGET_US);
        // The load was spread: done, and the picture drawn, while the screen
        // still showed; left to the end it was not.
        EXPECT_GT(paced.loadedAt, 0);
        EXPECT_GT(paced.drawnAt, paced.loadedAt);
        EXPECT_LT(paced.drawnAt, static_cast<int>(paced.versus.size()) - 1);
        EXPECT_EQ(atOnce.drawnAt, -1);
        // What the rehearsal noted was made ready while the screen showed.
        EXPECT_FALSE(paced.stateLeft);
        ASSERT_EQ(atOnce.versus.size(), paced.versus.size());
        for (size_t i = 0; i < paced.versus.size(); ++i) {
            ASSERT_EQ(atOnce.versus[i], paced.versus[i]) << "versus frame " << i;
        }
        for (size_t i = 0; i < paced.battle.size(); ++i) {
            ASSERT_EQ(atOnce.battle[i], paced.battle[i]) << "battle frame " << i;
        }
    }
}

}  // namespace
