/*
 * Tells when a run has stopped making progress: each call to Stuck samples the reading, such as
 * the sizes of files, and reports stuck once it has stayed unchanged for longer than the limit.
 */
#include "tests/support/progress_watch.h"

#include <filesystem>

namespace test {

ProgressWatch::ProgressWatch(Reading read, std::chrono::seconds limit)
    : read_(std::move(read)), last_(read_()), limit_(limit), lastMove_(std::chrono::steady_clock::now()) {}

bool ProgressWatch::Stuck() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<int64_t> reading = read_();
    if (reading != last_) {
        last_ = std::move(reading);
        lastMove_ = now;
    }
    return now - lastMove_ > limit_;
}

ProgressWatch::Reading FileSizes(std::vector<std::string> files) {
    return [files = std::move(files)] {
        std::vector<int64_t> sizes;
        for (const std::string& file : files) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(file, error);
            // A missing file reads as -1, so its later appearance counts as progress.
            sizes.push_back(error ? -1 : static_cast<int64_t>(size));
        }
        return sizes;
    };
}

}  // namespace test
