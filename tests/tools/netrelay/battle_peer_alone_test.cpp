// A battle peer whose other side never started: it must end and say why, so
// that a two-process test that lost a side tells so instead of a bare status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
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

    EXPECT_EQ(Wait(peer, std::chrono::steady_clock::now() + std::chrono::seconds(120)), 4);
    const std::string errors = ReadText(dir.file("errors.txt"));
    EXPECT_THAT(errors, HasSubstr("battle_peer side 1: no peer answered: sent 30 connect packets over "));
    EXPECT_THAT(errors, HasSubstr(" from UDP port " + ports[0] + " to 127.0.0.1:" + ports[1] +
                                  " and received no connect or start packet"));
}

}  // namespace
