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
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/netrelay/child_process.h"

namespace {

// A hang guard only: each peer ends by its own frame and time-out limits.
constexpr auto kHangGuard = std::chrono::seconds(600);

struct PlainMatch {
    Child relay, game, plain;
    std::string gameHashes, plainHashes;
};

// `plainHeld`: the key the plain peer's player holds as the screens connect;
// `gameOptions`: battle_peer --select's options.
PlainMatch StartPlainMatch(const test::TempDir& dir, const std::string& name, const std::string& seed,
                           const std::string& slowLine, const std::string& copyRule,
                           const std::string& plainHeld = "none", const std::vector<std::string>& gameOptions = {}) {
    PlainMatch match;
    match.relay = Spawn({NETRELAY_PATH, "--seed", seed, "--loss", "0.01", "--duplicate", "0.05", "--reorder", "0.05",
                         "--corrupt", "0.02", "--delay-ms", "10", "--jitter-ms", "5", "--spare-select", "1",
                         "--spare-frame-field", "1", "--idle-ms", "15000", "--max-ms", "400000"},
                        dir.file(name + "_relay.txt"));
    std::string portA, portB;
    if (!WaitForRelayPorts(match.relay, std::chrono::steady_clock::now() + std::chrono::seconds(30), &portA, &portB)) {
        return match;
    }
    match.gameHashes = dir.file(name + "_game_hashes.txt");
    match.plainHashes = dir.file(name + "_plain_hashes.txt");
    std::vector<std::string> game = {BATTLE_PEER_PATH, "--select", "0", "0", portA, slowLine, match.gameHashes,
                                     dir.file(name + "_game.rpl")};
    game.insert(game.end(), gameOptions.begin(), gameOptions.end());
    match.game = Spawn(game, dir.file(name + "_game.txt"), dir.file(name + "_game_log.txt"));
    match.plain = Spawn({PLAIN_PEER_PATH, portB, slowLine, match.plainHashes, copyRule, plainHeld},
                        dir.file(name + "_plain.txt"));
    return match;
}

// Both ended well, chose the same match (kirune twice, side 1 in the other
// colour, stage 2) and computed the same battle, frame by frame.
void ExpectTheSameMatch(PlainMatch& m, const char* name, std::chrono::steady_clock::time_point deadline) {
    SCOPED_TRACE(name);
    ASSERT_GT(m.game.pid, 0);
    ASSERT_GT(m.plain.pid, 0);
    EXPECT_EQ(Wait(m.plain, deadline), 0) << ReadText(m.plain.output);
    EXPECT_EQ(Wait(m.game, deadline), 0) << ReadText(m.game.output);
    Wait(m.relay, deadline);
    const std::string game = ReadText(m.game.output), plain = ReadText(m.plain.output);
    std::printf("%s: game: %splain: %srelay: %s", name, game.c_str(), plain.c_str(), ReadText(m.relay.output).c_str());
    EXPECT_NE(game.find("characters 1 1 colours 0 1 stage 2"), std::string::npos) << game;
    EXPECT_NE(plain.find("outcome battle 1 1 0 1 stage 2"), std::string::npos) << plain;
    EXPECT_EQ(game.rfind("ended 1 ", 0), 0u) << game;
    EXPECT_NE(game.find("peer lost 0"), std::string::npos) << game;
    const std::string hashes = ReadText(m.gameHashes);
    EXPECT_GT(hashes.size(), 17u * 200);
    EXPECT_TRUE(hashes == ReadText(m.plainHashes)) << "the battles differ";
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
        if (i >= 2) {
            const auto previousDeadline = std::chrono::steady_clock::now() + kHangGuard;
            Wait(matches[i - 2].plain, previousDeadline);
            Wait(matches[i - 2].game, previousDeadline);
        }
        matches[i] = StartPlainMatch(dir, cases[i].name, cases[i].seed, cases[i].slowLine, cases[i].copyRule);
    }
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    for (int i = 0; i < kMatches; ++i) ExpectTheSameMatch(matches[i], cases[i].name, deadline);
}

// A key held as the screens connect: by the plain peer's player (its onward
// arrow RIGHT, or Z), or by the game's (its onward arrow LEFT). The plain
// peer's screen starts both players' buttons from its own player's keys; the
// game starts them from the keys of the peer's first word. So both count the
// key alike: the plain peer's held key is a press for neither player (it
// neither turns that wheel nor decides there), the game's own a press on
// both. Both choose the same match and play the same battle.
TEST(PlainPeer, AKeyHeldAsTheScreensConnectCountsAlikeOnBothMachines) {
    test::TempDir dir;
    const struct {
        const char* name;
        const char* seed;
        const char* slowLine;
        const char* plainHeld;
        std::vector<std::string> gameOptions;
    } cases[] = {{"plain_holds_right", "35", "0", "right", {}},
                 {"plain_holds_z", "36", "1", "z", {}},
                 {"game_holds_left", "37", "0", "none", {"--hold-at-connect", "left"}}};
    std::vector<PlainMatch> matches;
    for (const auto& c : cases) {
        matches.push_back(StartPlainMatch(dir, c.name, c.seed, c.slowLine, "zero", c.plainHeld, c.gameOptions));
    }
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    for (size_t i = 0; i < matches.size(); ++i) ExpectTheSameMatch(matches[i], cases[i].name, deadline);
}

}  // namespace
