#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace test {

// A fake clock moves only when a machine waits. Code that loops without
// waiting (a wait of no time, asked for again and again) would hold a test
// for ever: each socket call counts as a step, and too many steps at one
// instant of the fake clock end the run with this.
struct StuckAtOneInstant : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class InstantSteps {
public:
    // Far more than any real burst: reading a full socket and answering it.
    static constexpr uint32_t kMost = 100000;

    void Step(uint64_t nowMs) {
        if (nowMs != atMs_) {
            atMs_ = nowMs;
            steps_ = 0;
        }
        if (++steps_ > kMost) {
            throw StuckAtOneInstant("more than " + std::to_string(kMost) + " socket calls at " +
                                    std::to_string(nowMs) + " ms of the fake clock: a wait that never lets it move");
        }
    }

private:
    uint64_t atMs_ = UINT64_MAX;
    uint32_t steps_ = 0;
};

}  // namespace test
