// The program may be ended by exit() at any point of its run (a library that
// calls it, a fatal path of our own): the static destructors then run, in an
// order no code chooses, over every layer as the run left it. The child must
// end with the status it asked for; a crash, or a sanitizer's report of a
// freed object used or of a leak, gives another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/devices/sound.h"
#include "engine/models/model.h"
#include "tests/support/battle_run.h"

namespace {

// A battle of the data set as the program plays it, its sound on, some frames
// into the fight, then exit(). The child is a fresh run of this test program
// (a clean process that loads everything itself); it ends with 2, leaving the
// static destructors out, when the battle is not running with its models
// and sounds.
TEST(ProgramExit, InTheMiddleOfABattleWithTheSoundOnEndsWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(300);
            test::AsTheProgram program = test::OnTheDataSet();
            program.sound = true;
            test::BattleRun run{program};
            run.SetScript(test::ChaseAndSlash);
            run.Start(test::BattleSetup{});
            for (int frame = 0; frame < test::kFirstFreeBattleFrame + 60; ++frame) run.RunFrame();
            const bool running = run.scene().hasDataSet() && sceneNumber == SCENE_BATTLE && !run.ended() &&
                                 modelList.GetCount() > 0 && soundList.GetCount() > 0;
            if (!running) std::_Exit(2);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
