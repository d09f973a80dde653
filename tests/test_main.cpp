// The test programs' entry: what the game's and the engine's globals hold at
// program start is kept before the first test changes any of them, and once
// every test has run, the resets must put every one of them back: whatever
// scene any test played, a global that a reset leaves changed fails the
// program, named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/startup/engine_state.h"
#include "game/start/game_start.h"
#include "tests/support/program_start_state.h"

namespace {

class ResetCheck : public testing::Environment {
public:
    void TearDown() override {
        // Every test's harness has stopped the layers and released what it
        // loaded by now, as the resets require.
        ResetGameState();
        ResetEngineState();
        EXPECT_THAT(test::GlobalsNotAsAtProgramStart(), testing::IsEmpty())
            << "the globals above are not as at program start after the tests and the resets: "
               "put each in its module's state struct, which its reset makes fresh (docs/architecture.md, "
               "How to add)";
    }
};

}  // namespace

int main(int argc, char** argv) {
    test::KeepProgramStartState();
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ResetCheck);
    return RUN_ALL_TESTS();
}
