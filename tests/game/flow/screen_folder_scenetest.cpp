// The screen folder at the game's start: what screenshot saves killed part
// way left there goes, with the guards of the replay folder's tidy-up (only
// the temporaries of names the game gives screenshots, the user's own
// regular files, none a running save holds); everything else stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/safe_file.h"
#include "tests/support/hostile_files.h"
#include "tests/support/scene_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Saves `name` in `folder` from a child killed just before the rename, as a
// kill during a screenshot's save leaves it.
void KillDuringSave(const fs::path& folder, const std::string& name) {
    const pid_t child = ::fork();
    if (child == 0) {
        platform::syncCall = [](int) -> int {
            ::raise(SIGKILL);
            return -1;
        };
        const std::vector<uint8_t> bytes(4096, 7);
        platform::SaveFile((folder / name).string(), bytes);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ScreenFolderAtStart, TheLeftoversOfKilledScreenshotSavesGoAndNothingElse) {
    const bool root = ::geteuid() == 0;
    int held = -1;
    std::vector<std::string> kept;
    const test::SceneHarness harness(test::AsTheProgram{[&](const std::string& programFolder) {
        const fs::path screen = fs::path(programFolder) / "screen";
        fs::create_directory(screen);
        KillDuringSave(screen, "screen00.bmp");
        KillDuringSave(screen, "screen12.bmp");
        ASSERT_TRUE(fs::exists(screen / ".screen00.bmp.tmp0"));
        // Names the game never gives a screenshot, and a user's own files.
        for (const char* name : {".screen3.bmp.tmp0", ".screen010.bmp.tmp0", ".screen-1.bmp.tmp0",
                                 ".screen00.BMP.tmp0", ".notes.bmp.tmp0", ".screen05.bmp.swp", "screen05.bmp"}) {
            test::PutText(screen / name, "abc");
            kept.push_back(name);
        }
        test::PutText(screen / ".screen07.bmp.tmp1", "abc");  // a save still running
        held = ::open((screen / ".screen07.bmp.tmp1").c_str(), O_RDONLY);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        kept.push_back(".screen07.bmp.tmp1");
        fs::create_directory(screen / ".screen08.bmp.tmp0");
        kept.push_back(".screen08.bmp.tmp0");
        fs::create_symlink("screen05.bmp", screen / ".screen09.bmp.tmp0");
        kept.push_back(".screen09.bmp.tmp0");
        if (root) {
            test::PutText(screen / ".screen11.bmp.tmp0", "abc");  // another user's
            ASSERT_EQ(::chown((screen / ".screen11.bmp.tmp0").c_str(), 65534, 65534), 0);
            kept.push_back(".screen11.bmp.tmp0");
        }
    }});
    ::close(held);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Names(harness.folder().path() / "screen"), kept);
}

}  // namespace
