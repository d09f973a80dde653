#pragma once
#include <string>
#include <vector>

namespace test {

// While it lives, the clock that judges whether a file is settled runs ahead
// of the real one by more than the settling time, so the files `written`
// count as settled at once. It is made only once the file system's clock has
// moved past their times, so that a change made after it gives a file other
// times, as it would after a real wait.
class SettledFiles {
public:
    explicit SettledFiles(const std::vector<std::string>& written);
    ~SettledFiles();
    SettledFiles(const SettledFiles&) = delete;
    SettledFiles& operator=(const SettledFiles&) = delete;
};

}  // namespace test
