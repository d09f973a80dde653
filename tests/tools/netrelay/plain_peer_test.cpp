// Whole matches between the game (battle_peer --select, side 0) and a peer
// that speaks only the plain packet format (plain_peer, side 1), through a
// relay that loses, duplicates, holds back, delays and damages (any byte) the
// battle's datagrams; one match for each rule of the copy field of the plain
// peer's commands. The plain select exchange has no way to tell a lost, repeated
// or damaged select word from the next one, so the relay only delays the
// select screen's packets; and the plain format checks a data packet's word
// by its copy but nothing checks its frame field, so damage spares that field
// (a packet damaged there is a sound packet of another frame to both sides).
// Both machines must choose the same match and compute the same battle, frame
// by frame, to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/netrelay/child_process.h"

namespace {

struct PlainMatch {
    Child relay, game, plain;
    std::string gameHashes, plainHashes, gameLog, plainLog;
    // Each peer's exit status, read once, when the match is finished.
    int gameStatus = -1, plainStatus = -1;
};

// The relay's faults: a lossy line, unless `relayFaults` names others.
PlainMatch StartPlainMatch(const test::TempDir& dir, const std::string& name, const std::string& seed,
                           const std::string& slowLine, const std::string& copyRule,
                           const std::vector<std::string>& relayFaults = {"--loss", "0.01", "--duplicate", "0.05",
                                                                          "--reorder", "0.05", "--corrupt", "0.02"}) {
    PlainMatch match;
    std::vector<std::string> relayArgs = {NETRELAY_PATH, "--seed", seed, "--delay-ms", "10", "--jitter-ms", "5",
                                          "--spare-select", "1", "--spare-frame-field", "1", "--idle-ms", "15000",
                                          "--max-ms", "400000"};
    relayArgs.insert(relayArgs.end(), relayFaults.begin(), relayFaults.end());
    match.relay = Spawn(relayArgs, dir.file(name + "_relay.txt"));
    std::string portA, portB;
    if (!WaitForRelayPorts(match.relay, std::chrono::steady_clock::now() + std::chrono::seconds(30), &portA, &portB)) {
        return match;
    }
    match.gameHashes = dir.file(name + "_game_hashes.txt");
    match.plainHashes = dir.file(name + "_plain_hashes.txt");
    match.gameLog = dir.file(name + "_game_log.txt");
    match.plainLog = dir.file(name + "_plain_log.txt");
    match.game = Spawn({BATTLE_PEER_PATH, "--select", "0", "0", portA, slowLine, match.gameHashes,
                        dir.file(name + "_game.rpl")},
                       dir.file(name + "_game.txt"), match.gameLog);
    match.plain = Spawn({PLAIN_PEER_PATH, portB, slowLine, match.plainHashes, copyRule}, dir.file(name + "_plain.txt"),
                        match.plainLog);
    return match;
}

// Waits for both peers and the relay to end, as long as the peers keep
// writing their progress (each ends by its own frame and time-out limits),
// and keeps the peers' exit statuses.
void FinishPlainMatch(PlainMatch& match) {
    ProgressWatch watch({match.game.output, match.gameLog, match.plain.output, match.plainLog});
    match.plainStatus = Wait(match.plain, watch);
    match.gameStatus = Wait(match.game, watch);
    Wait(match.relay, watch);
}

TEST(PlainPeer, PlaysWholeMatchesFromTheSelectScreenWithTheGameThroughALossyRelay) {
    test::TempDir dir;
    const struct {
        const char* name;
        const char* seed;
        const char* slowLine;
        const char* copyRule;
    } cases[] = {{"plain31", "31", "0", "zero"},
                 {"plain32", "32", "1", "ffff"},
                 {"plain33", "33", "0", "constant"},
                 {"plain34", "34", "1", "random"}};
    constexpr int kMatches = 4;
    PlainMatch matches[kMatches];
    // Two matches at a time.
    for (int i = 0; i < kMatches; ++i) {
        if (i >= 2) FinishPlainMatch(matches[i - 2]);
        matches[i] = StartPlainMatch(dir, cases[i].name, cases[i].seed, cases[i].slowLine, cases[i].copyRule);
    }
    for (int i = kMatches - 2; i < kMatches; ++i) FinishPlainMatch(matches[i]);
    for (int i = 0; i < kMatches; ++i) {
        SCOPED_TRACE(cases[i].name);
        PlainMatch& m = matches[i];
        ASSERT_GT(m.game.pid, 0);
        ASSERT_GT(m.plain.pid, 0);
        EXPECT_EQ(m.plainStatus, 0) << ReadText(m.plain.output);
        EXPECT_EQ(m.gameStatus, 0) << ReadText(m.game.output);
        const std::string game = ReadText(m.game.output), plain = ReadText(m.plain.output);
        std::printf("%s: game: %splain: %srelay: %s", cases[i].name, game.c_str(), plain.c_str(),
                    ReadText(m.relay.output).c_str());
        // The match both chose: kirune twice, side 1 in the other colour, stage 2.
        EXPECT_NE(game.find("characters 1 1 colours 0 1 stage 2"), std::string::npos) << game;
        EXPECT_NE(plain.find("outcome battle 1 1 0 1 stage 2"), std::string::npos) << plain;
        EXPECT_EQ(game.rfind("ended 1 ", 0), 0u) << game;
        EXPECT_NE(game.find("peer lost 0"), std::string::npos) << game;
        const std::string hashes = ReadText(m.gameHashes);
        EXPECT_GT(hashes.size(), 17u * 200);
        EXPECT_TRUE(hashes == ReadText(m.plainHashes)) << "the battles differ";
    }
}

// The plain peer's start packets are all lost but the first (which tells the
// game's decided select screen that it has left), and so is its first
// sample: it is in its battle, waiting for the game's first sample, before
// the game's handshake has heard anything of it. The game's start packets pause,
// the plain peer's wait runs out and it asks, its request ends the game's
// handshake, and both play the same battle to its end, connected.
TEST(PlainPeer, StartPacketsAndFirstSampleLostEndInAConnectedBattle) {
    test::TempDir dir;
    for (const char* slowLine : {"0", "1"}) {
        SCOPED_TRACE(slowLine);
        const std::string name = std::string("startlost") + slowLine;
        PlainMatch m = StartPlainMatch(dir, name, "41", slowLine, "random", {"--drop-from-b", "-13:0:1", "--drop-from-b", "0:1"});
        ASSERT_GT(m.game.pid, 0);
        ASSERT_GT(m.plain.pid, 0);
        ProgressWatch watch({dir.file(name + "_game_log.txt"), m.game.output});
        EXPECT_EQ(Wait(m.game, watch), 0) << ReadText(m.game.output);
        EXPECT_EQ(Wait(m.plain, watch), 0) << ReadText(m.plain.output);
        const int relayStatus = Terminate(m.relay, std::chrono::steady_clock::now() + std::chrono::seconds(30));
        EXPECT_EQ(relayStatus, 0);
        const std::string game = ReadText(m.game.output), plain = ReadText(m.plain.output);
        const std::string gameLog = ReadText(dir.file(name + "_game_log.txt"));
        std::smatch handshake;
        EXPECT_TRUE(std::regex_search(gameLog, handshake, std::regex("handshake ended after [0-9]+ ms connected 1")))
            << gameLog;
        std::printf("%s: game: %s%s\nplain: %srelay: %s", name.c_str(), game.c_str(), handshake.str().c_str(),
                    plain.c_str(), ReadText(m.relay.output).c_str());
        EXPECT_GE(ReadRelayCounts(m.relay)["dropped"], 2) << "its start packets and first sample were lost";
        EXPECT_EQ(game.rfind("ended 1 ", 0), 0u) << game;
        EXPECT_NE(game.find("peer lost 0"), std::string::npos) << game;
        EXPECT_NE(plain.find("outcome battle"), std::string::npos) << plain;
        EXPECT_NE(plain.find(" lost 0 "), std::string::npos) << plain;
        const std::string hashes = ReadText(m.gameHashes);
        EXPECT_GT(hashes.size(), 17u * 200);
        EXPECT_TRUE(hashes == ReadText(m.plainHashes)) << "the battles differ";
    }
}

}  // namespace
