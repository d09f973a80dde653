#pragma once
// Tells a slow program from a stuck one by what it shows of its progress: a
// count it keeps, the files it writes. Stuck once none of the readings moved
// for the limit: a program that waits without end and one that spins without
// moving on (a livelock, which keeps its processor busy) both show nothing
// new, while one that is merely slow on a loaded machine moves on, however
// late.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace test {

class ProgressWatch {
public:
    // What the program shows of its progress; any change of it is progress.
    using Reading = std::function<std::vector<int64_t>()>;
    ProgressWatch(Reading read, std::chrono::seconds limit);
    bool Stuck();

private:
    Reading read_;
    std::vector<int64_t> last_;
    std::chrono::seconds limit_;
    std::chrono::steady_clock::time_point lastMove_;
};

// The sizes of the files (-1 for one that cannot be read): the reading of a
// program that writes a line whenever it moves on.
ProgressWatch::Reading FileSizes(std::vector<std::string> files);

}  // namespace test
