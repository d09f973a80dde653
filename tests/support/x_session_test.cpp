#include "tests/support/x_session.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// A wait that finds the process ended keeps its status for every later
// wait: a test that saw the end while it waited for something else still
// reads how the process ended.
TEST(ChildProcess, AnEndedProcessKeepsItsStatusForEveryLaterWait) {
    test::TempDir dir;
    test::ChildProcess child({"/bin/sh", "-c", "exit 3"}, {}, dir.file("errors.txt"));
    ASSERT_TRUE(child.started());
    for (int wait = 0; wait < 2; ++wait) {
        int status = 0;
        ASSERT_TRUE(child.WaitForExit(test::kHangWatch, &status)) << "wait " << wait;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait " << wait;
    }
}

}  // namespace
