#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/startup/engine_main.h"
#include "engine/startup/engine_state.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/temp_dir.h"

namespace test {

// A clock that stands still until a sleep moves it on; it records the sleeps.
class FakeClock final : public platform::Clock {
public:
    uint32_t Now() override { return now; }
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now += milliseconds;
    }
    uint32_t now = 0;
    std::vector<uint32_t> sleeps;
};

// Puts the engine's state back to that of a fresh program around each test,
// with the fake clock in place and the window system closed after.
class ApplicationTest : public testing::Test {
protected:
    ApplicationTest() {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        savedRuntimeDir = runtime ? runtime : "";
        hadRuntimeDir = runtime != nullptr;
    }
    // A test may call SetUp again to start over.
    void SetUp() override {
        ResetEngineState();
        platform::SetClock(&clock);
        // The single-instance lock files go to a folder of the test's own.
        setenv("XDG_RUNTIME_DIR", runtimeDir.path().c_str(), 1);
        SetAppName("test-app");
        windowed = 1;
    }
    void TearDown() override {
        platform::CloseWindowSystem();
        platform::SetClock(nullptr);
        if (hadRuntimeDir) {
            setenv("XDG_RUNTIME_DIR", savedRuntimeDir.c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        // The layer table too, which tests replace entries of.
        ResetEngineState();
    }

    FakeClock clock;
    TempDir runtimeDir;
    std::string savedRuntimeDir;
    bool hadRuntimeDir = false;
};

}  // namespace test
