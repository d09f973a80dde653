// The resets put every global of the game and of the engine back as it is at
// program start, so that a run in the same process (a test, a traced battle)
// starts as a fresh program does: the program-start bytes of every writable
// variable that those layers define are kept before the first test
// (program_start_state.h); the program's own start, its title menus, a
// battle and the result screen are played; and after the resets every
// variable holds them again, but for the short list that persists by design.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/startup/engine_state.h"
#include "game/arena/battle_state.h"
#include "game/flow/run_state.h"
#include "tests/support/battle_run.h"
#include "tests/support/program_start_state.h"
#include "tests/support/scene_harness.h"

namespace {

TEST(StateReset, EveryGlobalIsAsAtProgramStartAfterScenesAndTheResets) {
    {
        // The logos, the title and a walk through its menus.
        test::SceneHarness harness(test::OnTheDataSet());
        ASSERT_TRUE(harness.hasDataSet());
        ASSERT_GT(harness.RunUntilScene(SCENE_TITLE, 1000), 0);
        for (int press = 0; press < 6; ++press) {
            harness.Tap('Z');
            harness.RunFrames(60);
        }
    }
    {
        // A battle to its end, then the result screen.
        test::BattleRun run{test::OnTheDataSet()};
        ASSERT_TRUE(run.scene().hasDataSet());
        run.SetScript(test::ChaseAndSlash);
        test::BattleSetup setup;
        setup.characters[1] = 3;
        run.Start(setup);
        EXPECT_GT(run.RunToEnd(20000), test::kFirstFreeBattleFrame);
        EXPECT_TRUE(run.ended());
        run.scene().RunFrames(300);
        EXPECT_EQ(sceneNumber, SCENE_RESULT);
    }
    // The harnesses reset the game as they end; the engine's reset follows
    // its layers' stops.
    ResetEngineState();
    EXPECT_THAT(test::GlobalsNotAsAtProgramStart(), testing::IsEmpty());
}

}  // namespace
