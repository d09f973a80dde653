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
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/x_session.h"
#include "tests/tools/netrelay/child_process.h"

namespace {

struct PlainMatch {
    Child relay, game, plain;
    std::string gameHashes, plainHashes, gameLog, plainLog;
    // Each peer's exit status, read once, when the match is finished.
    int gameStatus = -1, plainStatus = -1;
};

// What a match varies beside its seed, line speed and copy rule: the line's
// delay and jitter, the relay's faults (a lossy line unless others are
// named), the key the plain peer's player holds as the screens connect,
// battle_peer --select's options, and how the two come up: at once, or one
// once the other has told `secondAfter` on standard error; the game on the
// relay's side B (whose drop rules then take the game's datagrams); and the
// relay told the game's port from the start, so that the plain peer's
// datagrams wait in the game's socket before the game has sent anything.
struct MatchSetup {
    std::vector<std::string> line = {"--delay-ms", "10", "--jitter-ms", "5"};
    std::vector<std::string> relayFaults = {"--loss",    "0.01", "--duplicate", "0.05",
                                            "--reorder", "0.05", "--corrupt",   "0.02"};
    std::string plainHeld = "none";
    std::vector<std::string> gameOptions;
    bool plainFirst = false;
    std::string secondAfter;
    bool gameOnB = false;
    bool gamePortKnown = false;
};

PlainMatch StartPlainMatch(const test::TempDir& dir, const std::string& name, const std::string& seed,
                           const std::string& slowLine, const std::string& copyRule, const MatchSetup& setup = {}) {
    PlainMatch match;
    const std::vector<std::string> free = FreePorts();
    const std::string gamePort = setup.gamePortKnown && !free.empty() ? free[0] : "0";
    std::vector<std::string> relayArgs = {NETRELAY_PATH, "--seed", seed, "--spare-select", "1", "--spare-frame-field",
                                          "1", "--idle-ms", "15000", "--max-ms", "400000"};
    relayArgs.insert(relayArgs.end(), setup.line.begin(), setup.line.end());
    relayArgs.insert(relayArgs.end(), setup.relayFaults.begin(), setup.relayFaults.end());
    if (setup.gamePortKnown) relayArgs.insert(relayArgs.end(), {setup.gameOnB ? "--peer-b" : "--peer-a", gamePort});
    match.relay = Spawn(relayArgs, dir.file(name + "_relay.txt"));
    std::string portA, portB;
    if (!WaitForRelayPorts(match.relay, std::chrono::steady_clock::now() + test::kHangWatch, &portA, &portB)) {
        return match;
    }
    if (setup.gameOnB) std::swap(portA, portB);
    match.gameHashes = dir.file(name + "_game_hashes.txt");
    match.plainHashes = dir.file(name + "_plain_hashes.txt");
    match.gameLog = dir.file(name + "_game_log.txt");
    match.plainLog = dir.file(name + "_plain_log.txt");
    std::vector<std::string> game = {BATTLE_PEER_PATH, "--select", "0", gamePort, portA, slowLine, match.gameHashes,
                                     dir.file(name + "_game.rpl")};
    game.insert(game.end(), setup.gameOptions.begin(), setup.gameOptions.end());
    const auto startGame = [&] { match.game = Spawn(game, dir.file(name + "_game.txt"), match.gameLog); };
    const auto startPlain = [&] {
        match.plain = Spawn({PLAIN_PEER_PATH, portB, slowLine, match.plainHashes, copyRule, setup.plainHeld},
                            dir.file(name + "_plain.txt"), match.plainLog);
    };
    if (setup.plainFirst) startPlain();
    else startGame();
    if (!setup.secondAfter.empty()) {
        const Child& first = setup.plainFirst ? match.plain : match.game;
        if (!WaitForLine(first, setup.plainFirst ? match.plainLog : match.gameLog, setup.secondAfter)) return match;
    }
    if (setup.plainFirst) startGame();
    else startPlain();
    return match;
}

// Waits for both peers to end, as long as they keep writing their progress
// (each ends by its own frame and time-out limits), keeps their exit
// statuses, and ends the relay, which then prints its counts.
void FinishPlainMatch(PlainMatch& match) {
    ProgressWatch watch({match.game.output, match.gameLog, match.plain.output, match.plainLog});
    match.plainStatus = Wait(match.plain, watch);
    match.gameStatus = Wait(match.game, watch);
    Terminate(match.relay, std::chrono::steady_clock::now() + test::kHangWatch);
}

// Both ended well, chose the same match (kirune twice, side 1 in the other
// colour, stage 2) and computed the same battle, frame by frame.
void ExpectTheSameMatch(const PlainMatch& m, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_GT(m.game.pid, 0);
    ASSERT_GT(m.plain.pid, 0);
    EXPECT_EQ(m.plainStatus, 0) << ReadText(m.plain.output);
    EXPECT_EQ(m.gameStatus, 0) << ReadText(m.game.output);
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
        if (i >= 2) FinishPlainMatch(matches[i - 2]);
        matches[i] = StartPlainMatch(dir, cases[i].name, cases[i].seed, cases[i].slowLine, cases[i].copyRule);
    }
    for (int i = kMatches - 2; i < kMatches; ++i) FinishPlainMatch(matches[i]);
    for (int i = 0; i < kMatches; ++i) ExpectTheSameMatch(matches[i], cases[i].name);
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
        MatchSetup setup;
        setup.plainHeld = c.plainHeld;
        setup.gameOptions = c.gameOptions;
        matches.push_back(StartPlainMatch(dir, c.name, c.seed, c.slowLine, "zero", setup));
    }
    for (PlainMatch& m : matches) FinishPlainMatch(m);
    for (size_t i = 0; i < matches.size(); ++i) ExpectTheSameMatch(matches[i], cases[i].name);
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
        MatchSetup setup;
        setup.relayFaults = {"--drop-from-b", "-13:0:1", "--drop-from-b", "0:1"};
        PlainMatch m = StartPlainMatch(dir, name, "41", slowLine, "random", setup);
        ASSERT_GT(m.game.pid, 0);
        ASSERT_GT(m.plain.pid, 0);
        ProgressWatch watch({dir.file(name + "_game_log.txt"), m.game.output});
        EXPECT_EQ(Wait(m.game, watch), 0) << ReadText(m.game.output);
        EXPECT_EQ(Wait(m.plain, watch), 0) << ReadText(m.plain.output);
        const int relayStatus = Terminate(m.relay, std::chrono::steady_clock::now() + test::kHangWatch);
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

// How long the plain peer looked for the game before it connected, by its
// own clock ("connected after N connect packets over MS ms"); -1 when it
// never connected.
long ConnectingMs(const PlainMatch& m) {
    const std::string log = ReadText(m.plainLog);
    const size_t at = log.find("connected after ");
    long packets = -1, ms = -1;
    if (at != std::string::npos) {
        std::sscanf(log.c_str() + at, "connected after %ld connect packets over %ld ms", &packets, &ms);
    }
    return ms;
}

// How the two machines meet, on a line that delays every datagram by 3 ms,
// give or take 3, and loses, repeats and damages nothing: a datagram sent
// right after another may overtake it, while those a frame or more apart
// never do, and the game's select screen keeps the game's 60 frames a second
// once connected, so that its select words go a frame apart or more (a
// screen whose frames cost no time sends two at once after any wait, and
// the line may swap those, which no peer of the plain format can tell). A
// peer built to that format drops everything but a connect packet while it
// connects, so a select word of the game's that reaches it before it has
// connected is lost unseen; were the game's words to go on from there, the
// peer would take the game's second word for its first. The game's player
// holds its onward arrow as the screens connect, until its first word has
// gone: a press on both machines only where both take that word for the
// first, so that a shift shows as another character on one of them.
struct PlainConnect {
    const char* name;
    MatchSetup setup;
    long queuedMs;  // how long the plain peer must have looked for the game, at least
};

const std::vector<std::string> kDelayingLine = {"--delay-ms", "3", "--jitter-ms", "3"};
const std::vector<std::string> kHoldsLeftAndPaces = {"--hold-at-connect", "left", "--paced-exchange"};

const PlainConnect kPlainConnects[] = {
    // The game looks for the peer first: the peer's first connect packet
    // connects it, in a frame whose own connect packet is the first to reach
    // the peer, and the frame after it follows at once, as after a connect
    // frame that ran long: the game's next datagram may overtake that
    // connect packet.
    {"Overtaking",
     {.line = kDelayingLine, .relayFaults = {}, .gameOptions = kHoldsLeftAndPaces, .secondAfter = "state 5->9"},
     0},
    // The peer looks for the game first, and the game's first ten connect
    // packets are lost: all it sends before it connects, and the first that
    // answer the peer's. The peer connects later, on another.
    {"ConnectLost",
     {.line = kDelayingLine, .relayFaults = {"--drop-from-b", "-11:10"}, .gameOptions = kHoldsLeftAndPaces,
      .plainFirst = true, .secondAfter = "progress connecting", .gameOnB = true},
     0},
    // The game's screen fades in for 8 s with its socket open, the peer's
    // connect packets waiting there, more than the socket holds: the kernel
    // drops the newest. The game connects on that queue, every frame of its
    // screen at the game's pace (its first word a frame after its connect
    // packet, which it cannot overtake), while the peer's connect packets and
    // first word come on.
    {"Queued",
     {.line = kDelayingLine, .relayFaults = {},
      .gameOptions = {"--hold-at-connect", "left", "--slow-fade-in", "8000", "--paced-select"},
      .secondAfter = "fading in with the socket open", .gamePortKnown = true},
     6000},
};

void PrintTo(const PlainConnect& c, std::ostream* out) { *out << c.name; }

class PlainConnectTest : public ::testing::TestWithParam<PlainConnect> {};

// Twenty matches each, five at a time, on both line speeds: every one the
// same match on both machines, the same battle frame by frame.
TEST_P(PlainConnectTest, TwentyMatchesChooseAlikeOnBothMachines) {
    const PlainConnect& c = GetParam();
    test::TempDir dir;
    constexpr int kMatches = 20, kAtOnce = 5;
    std::vector<PlainMatch> matches(kMatches);
    const auto name = [&c](int i) { return std::string(c.name) + std::to_string(i); };
    for (int first = 0; first < kMatches; first += kAtOnce) {
        for (int i = first; i < first + kAtOnce; ++i) {
            matches[i] = StartPlainMatch(dir, name(i), std::to_string(100 + i), std::to_string(i % 2), "zero", c.setup);
        }
        for (int i = first; i < first + kAtOnce; ++i) FinishPlainMatch(matches[i]);
    }
    for (int i = 0; i < kMatches; ++i) {
        ExpectTheSameMatch(matches[i], name(i).c_str());
        std::printf("%s: the plain peer connected after %ld ms\n", name(i).c_str(), ConnectingMs(matches[i]));
        EXPECT_GE(ConnectingMs(matches[i]), c.queuedMs) << name(i) << ": " << ReadText(matches[i].plainLog);
        if (c.setup.gameOnB) {
            EXPECT_EQ(ReadRelayCounts(matches[i].relay)["dropped"], 10) << name(i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OnADelayingLine, PlainConnectTest, ::testing::ValuesIn(kPlainConnects),
                         [](const ::testing::TestParamInfo<PlainConnect>& info) { return info.param.name; });

}  // namespace
