/*
 * Makes freshly written files count as settled at once: it waits until the file system stamps new
 * writes later than those files, then swaps the platform's real-time call for one that runs ahead.
 * The constructor installs the replacement and the destructor puts back the call it saved.
 */
#include "tests/support/settled_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "platform/safe_file.h"

namespace test {

namespace {

platform::RealTimeCall realTime = nullptr;

// The offset is larger than the settling time, so every file looks old enough.
int64_t TimeAhead() { return realTime() + 3'000'000'000; }

int64_t LastTimeOf(const std::string& path) {
    platform::FileVersion version;
    EXPECT_TRUE(platform::VersionOfPath(path, &version)) << path;
    // The later of the two stamps, since a change to either one means the file was touched.
    return std::max(version.modifiedNs, version.changedNs);
}

// Returns once a file written now gets a later time than `last`: the file
// system's clock runs in coarse ticks.
void WaitForTheFileClockPast(const std::string& folder, int64_t last) {
    const std::string probe = (std::filesystem::path(folder) / ".clock_probe").string();
    for (;;) {
        // Each pass rewrites the probe so its stamp is taken now.
        std::fclose(std::fopen(probe.c_str(), "wb"));
        if (LastTimeOf(probe) > last) break;
        std::this_thread::yield();
    }
    std::filesystem::remove(probe);
}

}  // namespace

SettledFiles::SettledFiles(const std::vector<std::string>& written) {
    int64_t last = 0;
    for (const std::string& path : written) last = std::max(last, LastTimeOf(path));
    if (!written.empty()) WaitForTheFileClockPast(std::filesystem::path(written.front()).parent_path(), last);
    realTime = platform::realTimeCall;
    platform::realTimeCall = TimeAhead;
}

SettledFiles::~SettledFiles() { platform::realTimeCall = realTime; }

}  // namespace test
