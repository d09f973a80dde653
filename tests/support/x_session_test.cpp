#include "tests/support/x_session.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/temp_dir.h"

namespace {

// A wait that finds the process ended keeps its status for every later
// wait: a test that saw the end while it waited for something else still
// reads how the process ended.
TEST(ChildProcess, AnEndedProcessKeepsItsStatusForEveryLaterWait) {
    test::TempDir dir;
    test::ChildProcess child({"/bin/sh", "-c", "exit 3"}, {}, dir.file("errors.txt"));
    ASSERT_TRUE(child.started());
    // The first wait sees the end; a later one, as a poll does, at once.
    const std::chrono::milliseconds limits[] = {test::kHangWatch, std::chrono::milliseconds(0)};
    for (const std::chrono::milliseconds limit : limits) {
        int status = 0;
        ASSERT_TRUE(child.WaitForExit(limit, &status)) << limit.count() << " ms";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << limit.count() << " ms";
    }
}

}  // namespace
