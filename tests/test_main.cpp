// The test programs' entry: what the game's and the engine's globals hold at
// program start is kept before the first test changes any of them.
#include <gtest/gtest.h>

#include "tests/support/program_start_state.h"

int main(int argc, char** argv) {
    test::KeepProgramStartState();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
