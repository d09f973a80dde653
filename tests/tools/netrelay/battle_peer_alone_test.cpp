// A battle peer on its own: one whose other side never started, and one
// that plays a replay back. It must end and say why it failed, so that a
// two-process test that lost a side, or a user who named a file it cannot
// use, is told so instead of a bare status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/flow/replay_header.h"
#include "game/flow/run_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_session.h"
#include "tests/tools/netrelay/child_process.h"

namespace {

using testing::HasSubstr;

TEST(BattlePeerAlone, SaysThatNoPeerAnsweredAndWhatItWaitedFor) {
    const std::vector<std::string> ports = FreePorts();
    ASSERT_EQ(ports.size(), 2u);
    test::TempDir dir;
    // About half a second of looking instead of the usual half minute.
    ::setenv("BATTLE_PEER_CONNECT_TRIES", "30", 1);
    Child peer = Spawn({BATTLE_PEER_PATH, "1", ports[0], ports[1], "0", dir.file("hashes.txt"), dir.file("side1.rpl")},
                       dir.file("out.txt"), dir.file("errors.txt"));
    ::unsetenv("BATTLE_PEER_CONNECT_TRIES");
    ASSERT_GT(peer.pid, 0);

    EXPECT_EQ(Wait(peer, std::chrono::steady_clock::now() + test::kHangWatch), 4);
    const std::string errors = ReadText(dir.file("errors.txt"));
    EXPECT_THAT(errors, HasSubstr("battle_peer side 1: no peer answered: sent 30 connect packets over "));
    EXPECT_THAT(errors, HasSubstr(" from UDP port " + ports[0] + " to 127.0.0.1:" + ports[1] +
                                  " and received no connect or start packet"));
}

// A replay of a whole battle in which nobody pressed anything: its time runs
// out.
void WriteIdleReplay(const std::string& path) {
    ReplayHeader header;
    header.formatId = REPLAY_FORMAT_ID;
    header.p1CharacterId = header.p2CharacterId = 1;
    header.p2Colour = 1;
    header.stageNumber = 1;
    header.gameMode = MODE_1P_VS_2P;
    header.difficulty = DIFFICULTY_NORMAL;
    uint8_t bytes[REPLAY_HEADER_SIZE];
    WriteReplayHeader(header, bytes);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// The playback takes its files relative to the folder it is started in,
// though it plays in a program folder of its own, and names a file it cannot
// use with the cause.
TEST(BattlePeerAlone, PlaysAReplayNamedRelativeToItsFolderAndNamesAFileItCannotUse) {
    test::TempDir dir;
    WriteIdleReplay(dir.file("idle.rpl"));
    std::ofstream(dir.file("short.rpl")) << "not a replay";
    const struct {
        const char* replay;
        const char* hashes;
        int status;
        std::string said;
    } cases[] = {
        {"idle.rpl", "hashes.txt", 0, ""},
        {"missing.rpl", "hashes.txt", 3,
         "battle_peer: cannot play the replay " + dir.file("missing.rpl") + ": No such file or directory\n"},
        {"short.rpl", "hashes.txt", 3,
         "battle_peer: cannot play the replay " + dir.file("short.rpl") + ": it holds no playable battle"},
        {"idle.rpl", "gone/hashes.txt", 6,
         "battle_peer: cannot write the hashes to " + dir.file("gone/hashes.txt") + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.replay) + " " + c.hashes);
        std::filesystem::remove(dir.file("hashes.txt"));
        const Child peer = Spawn({BATTLE_PEER_PATH, "--playback", c.replay, c.hashes}, dir.file("out.txt"),
                                 dir.file("errors.txt"), dir.path().string());
        ASSERT_GT(peer.pid, 0);
        ProgressWatch playing({dir.file("errors.txt")});
        EXPECT_EQ(Wait(peer, playing), c.status);
        const std::string errors = ReadText(dir.file("errors.txt"));
        if (c.status != 0) {
            EXPECT_THAT(errors, HasSubstr(c.said));
            continue;
        }
        // Every frame of the battle, to the end of its time.
        const std::string hashes = ReadText(dir.file("hashes.txt"));
        EXPECT_GT(std::count(hashes.begin(), hashes.end(), '\n'), 99 * 80) << errors;
    }
}

}  // namespace
