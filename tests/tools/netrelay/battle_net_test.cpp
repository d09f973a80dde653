// Network battles between two processes on this machine: two battle peers
// play the same scripted battle to its end, once directly over loopback and
// once through a relay that loses, duplicates, reorders and corrupts
// datagrams; and, through such relays with three seeds, whole matches from the
// network select screen, where each side's keys choose the characters and the
// stage. Both peers of a match must compute the same battle frame by
// frame and save the same replay, and that replay, played back, must give the
// recorded battle again.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_socket.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x_session.h"
#include "tests/tools/netrelay/child_process.h"

namespace {

struct Peer {
    Child process;
    std::string hashes, replay, log;  // log: its standard error, where it tells each step it moved on
};

// One match: two battle peers, with a relay between them or none.
struct Match {
    std::string name;
    Child relay;
    Peer a, b;
};

// A peer that starts in its battle, or with `fromSelect` on the network
// select screen, with `selectOptions` (battle_peer --select's).
Peer StartPeer(const test::TempDir& dir, const std::string& prefix, const std::string& side, const std::string& port,
               const std::string& peerPort, const std::string& slowLine, bool fromSelect = false,
               const std::vector<std::string>& selectOptions = {}) {
    Peer peer;
    peer.hashes = dir.file(prefix + side + "_hashes.txt");
    peer.replay = dir.file(prefix + side + ".rpl");
    peer.log = dir.file(prefix + side + "_log.txt");
    std::vector<std::string> args = {BATTLE_PEER_PATH, side, port, peerPort, slowLine, peer.hashes, peer.replay};
    if (fromSelect) {
        args.insert(args.begin() + 1, "--select");
        args.insert(args.end(), selectOptions.begin(), selectOptions.end());
    }
    peer.process = Spawn(args, dir.file(prefix + side + "_out.txt"), peer.log);
    return peer;
}

Match StartDirectMatch(const test::TempDir& dir) {
    Match match{"direct", {}, {}, {}};
    const std::vector<std::string> ports = FreePorts();
    if (ports.empty()) return match;
    match.a = StartPeer(dir, "direct", "0", ports[0], ports[1], "0");
    match.b = StartPeer(dir, "direct", "1", ports[1], ports[0], "0");
    return match;
}

// The relay's faults come from its seed; the chances keep lost packets and
// damaged frame numbers (one second of waiting each) to a few. The peers bind
// ports the system chooses, which the relay learns from their first datagrams.
// The test ends the relay once both peers have ended; its own limit on
// silence only ends a relay whose test was lost, since both peers may be
// silent for long (a loaded machine loading a battle's pictures).
// `held`: the key each side's player holds as the screens connect, if any;
// `options`: more of battle_peer --select's, for both sides; `ports`: the
// ports the sides bind ("0": one the system chooses).
Match StartRelayedMatch(const test::TempDir& dir, const std::string& name, const std::string& seed,
                        const std::string& reorder, const std::string& corrupt, const std::string& slowLine,
                        bool fromSelect, const std::array<std::string, 2>& held = {},
                        const std::vector<std::string>& options = {},
                        const std::array<std::string, 2>& ports = {"0", "0"}) {
    Match match{name, {}, {}, {}};
    match.relay = Spawn({NETRELAY_PATH, "--seed", seed, "--loss", "0.004", "--duplicate", "0.05", "--reorder",
                         reorder, "--corrupt", corrupt, "--idle-ms", "60000", "--max-ms",
                         "300000"},
                        dir.file(name + "_relay_out.txt"));
    std::string relayA, relayB;
    if (!WaitForRelayPorts(match.relay, std::chrono::steady_clock::now() + test::kHangWatch, &relayA, &relayB)) {
        return match;
    }
    const auto holding = [&held, &options](int side) {
        std::vector<std::string> all = options;
        if (!held[side].empty()) all.insert(all.end(), {"--hold-at-connect", held[side]});
        return all;
    };
    match.a = StartPeer(dir, name, "0", ports[0], relayA, slowLine, fromSelect, holding(0));
    match.b = StartPeer(dir, name, "1", ports[1], relayB, slowLine, fromSelect, holding(1));
    return match;
}

// The outcome line a peer prints: whether the scene ended, frames, battle
// frame, battleOver, timer, winner, lives, states and score.
std::string Outcome(const Peer& peer) {
    const std::string output = ReadText(peer.process.output);
    return output.substr(0, output.find('\n'));
}

// The first frame whose hash line differs between two hash files, -1 when
// they are the same.
int FirstDifferentFrame(const std::string& a, const std::string& b) {
    if (a == b) return -1;
    int frame = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) frame += a[i] == '\n';
    return frame;
}

// A match is given up once its peers stop moving on, not after a time: on a
// loaded machine a peer may wait long for a processor, but goes on telling
// each step.
ProgressWatch WatchMatch(const Match& match) { return ProgressWatch({match.a.log, match.b.log}); }

// Both peers of a finished match computed the same battle, frame by frame, and
// saved the same replay, which plays the battle to the same end; with
// `sameHashesInPlayback`, through the same states too (a battle entered from
// the versus screen starts with that screen's transition values, a playback
// without them).
void ExpectSameBattleOnBothPeers(Match& match, const test::TempDir& dir, ProgressWatch& watch,
                                 bool sameHashesInPlayback) {
    SCOPED_TRACE(match.name);
    ASSERT_GT(match.a.process.pid, 0);
    ASSERT_GT(match.b.process.pid, 0);
    EXPECT_EQ(Wait(match.a.process, watch), 0) << ReadText(match.a.process.output);
    EXPECT_EQ(Wait(match.b.process, watch), 0) << ReadText(match.b.process.output);
    if (match.relay.pid > 0) {
        EXPECT_EQ(Terminate(match.relay, std::chrono::steady_clock::now() + test::kHangWatch), 0);
        std::printf("%s relay: %s", match.name.c_str(), ReadText(match.relay.output).c_str());
        // Every kind of fault reached the match.
        const std::map<std::string, long> counts = ReadRelayCounts(match.relay);
        for (const char* fault : {"dropped", "duplicated", "reordered", "corrupted"}) {
            EXPECT_GT(counts.count(fault) ? counts.at(fault) : 0, 0) << fault;
        }
    }
    const std::string outcome = Outcome(match.a);
    std::printf("%s: %s\n", match.name.c_str(), outcome.c_str());
    // The fight ended (a knock-out or time up) and the scene left.
    EXPECT_EQ(outcome.rfind("ended 1 ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find(" over 1 "), std::string::npos) << outcome;
    EXPECT_NE(ReadText(match.a.process.output).find("peer lost 0"), std::string::npos);
    EXPECT_EQ(ReadText(match.a.process.output), ReadText(match.b.process.output));
    const std::string hashes = ReadText(match.a.hashes);
    EXPECT_FALSE(hashes.empty());
    EXPECT_EQ(FirstDifferentFrame(hashes, ReadText(match.b.hashes)), -1) << "the peers' battles differ";
    const std::string replay = ReadText(match.a.replay);
    EXPECT_GT(replay.size(), 1112u);
    EXPECT_TRUE(replay == ReadText(match.b.replay)) << "the peers' replays differ";

    // The replay plays the battle again, as two players on one machine.
    const std::string played = dir.file(match.name + "_played.txt");
    const std::string playbackLog = dir.file(match.name + "_playback_log.txt");
    const Child playback = Spawn({BATTLE_PEER_PATH, "--playback", match.a.replay, played},
                                 dir.file(match.name + "_playback_out.txt"), playbackLog);
    ProgressWatch playing({playbackLog});
    EXPECT_EQ(Wait(playback, playing), 0);
    if (sameHashesInPlayback) {
        EXPECT_EQ(FirstDifferentFrame(ReadText(played), hashes), -1) << "the playback differs from the battle";
    }
    EXPECT_EQ(Outcome({playback, {}, {}, {}}), outcome);
}

// A child that writes nothing new for the limit is given up, whether it
// waits or spins (a livelock keeps a processor busy and moves nothing on);
// one that keeps writing, however slowly, as on a loaded machine, runs to its
// end.
TEST(ProgressWatch, GivesUpAChildThatStopsWritingWhetherItWaitsOrSpinsButNotASlowOne) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;  // -1: killed as stuck
    } cases[] = {
        {"waiting", {"/bin/sleep", "600"}, -1},
        {"spinning", {"/bin/bash", "-c", "echo started; while :; do :; done"}, -1},
        // It tells how long it ran by its own clock.
        {"writing slowly", {"/bin/bash", "-c", "for i in 1 2 3 4 5 6 7 8; do echo $i; sleep 1; done; echo ran $SECONDS"},
         0},
    };
    constexpr int kLimitSeconds = 3;
    for (const auto& c : cases) {
        const std::string output = dir.file(std::string(c.name) + ".txt");
        const Child child = Spawn(c.args, output);
        ProgressWatch watch({output}, std::chrono::seconds(kLimitSeconds));
        EXPECT_EQ(Wait(child, watch), c.status) << c.name;
        if (c.status == 0) {
            const std::string said = ReadText(output);
            int ran = -1;
            const size_t at = said.rfind("ran ");
            if (at != std::string::npos) std::sscanf(said.c_str() + at, "ran %d", &ran);
            EXPECT_GT(ran, 2 * kLimitSeconds) << "it outlived the limit: " << said;
        }
    }
}

// A child's exit status is read once: a second wait has none to read, and
// says so rather than passing for a success.
TEST(ChildProcess, AStatusIsReadOnce) {
    test::TempDir dir;
    const Child child = Spawn({"/bin/sh", "-c", "exit 3"}, dir.file("exit.txt"));
    const auto deadline = std::chrono::steady_clock::now() + test::kHangWatch;
    EXPECT_EQ(Wait(child, deadline), 3);
    EXPECT_EQ(Wait(child, deadline), -1);
}

TEST(NetworkBattle, BothPeersPlayTheSameBattleToItsEndDirectlyAndThroughALossyRelay) {
    test::TempDir dir;
    std::vector<Match> matches = {StartDirectMatch(dir), StartRelayedMatch(dir, "relayed", "11", "0.05", "0.03", "1", false)};
    for (Match& match : matches) {
        ProgressWatch watch = WatchMatch(match);
        ExpectSameBattleOnBothPeers(match, dir, watch, true);
    }
}

// The whole way a player takes: each peer starts on the network select
// screen, connects, and its keys choose kirune on both sides (side 1 in the
// other colour) and stage 2, with the stage choice taken back once; then the
// versus screen and the battle to its end. The relay damages any byte of a
// packet, frame numbers and commands included: a damaged frame number shows
// by the CRC the datagram carries, so the damaged packet is asked for again.
// In the last match both players hold a key as the screens connect (side 0
// its onward arrow, side 1 Z): between two copies neither counts on either
// machine, so both still choose alike.
TEST(NetworkBattle, MatchesFromTheSelectScreenThroughARelayThatDamagesAnyByte) {
    test::TempDir dir;
    std::vector<Match> matches = {StartRelayedMatch(dir, "select21", "21", "0.03", "0.01", "1", true),
                                  StartRelayedMatch(dir, "select22", "22", "0.03", "0.01", "1", true),
                                  StartRelayedMatch(dir, "select23", "23", "0.03", "0.01", "1", true, {"left", "z"})};
    std::vector<ProgressWatch> watches;
    for (const Match& match : matches) watches.push_back(WatchMatch(match));
    for (size_t i = 0; i < matches.size(); ++i) {
        Match& match = matches[i];
        ExpectSameBattleOnBothPeers(match, dir, watches[i], false);
        EXPECT_NE(ReadText(match.a.process.output).find("characters 1 1 colours 0 1 stage 2"), std::string::npos)
            << match.name << ": " << ReadText(match.a.process.output);
    }
}

// Strays from the other machine's address but another port (another program
// there, or a spoofer), sent to side 0 from the moment both select screens
// first connect; `count` of them (INT32_MAX: until side 0 leaves its
// screen), the gaps between them taken from `gapsMs` in turn; with
// `side1AgainAfter`, side 1's game is killed after so many and started again.
struct StrayCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int count;
    std::vector<int> gapsMs;
    bool restart;  // taken for the other's restart
    int side1AgainAfter = 0;
};

// One case's match and where the sending of its strays stands.
struct StrayRun {
    Match match;
    Peer firstSide1;  // side 1's game as first started
    std::array<std::string, 2> ports;
    ProgressWatch watch{{}};
    int sent = 0;
    int64_t nextMs = 0;  // 0: side 0 has not connected yet
    int64_t lastMs = 0;  // when the last stray went
    bool sending = true;
    bool stopped = false;  // its games were killed: their restarts went on
};

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The times that a peer printed with its lines that contain `what` ("... at
// MS ms", MS on the steady clock).
std::vector<int64_t> TimesOf(const Peer& peer, const std::string& what) {
    std::vector<int64_t> times;
    const std::string log = ReadText(peer.log);
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
        const size_t ms = log.find(" at ", at);
        if (ms != std::string::npos) times.push_back(std::atoll(log.c_str() + ms + 4));
    }
    return times;
}

// How soon after the last stray both machines have settled: neither draws a
// new tag later, and each has connected into the fresh match by then.
constexpr int64_t kSettleMs = 3000;

// When the match was last disturbed: its last stray, or the first
// connection of side 1's game started again, when that came later; none
// while that game has not connected yet.
std::optional<int64_t> LastDisturbanceMs(const StrayRun& run) {
    if (run.firstSide1.log == run.match.b.log) return run.lastMs;
    const std::vector<int64_t> connected = TimesOf(run.match.b, "connected at");
    if (connected.empty()) return std::nullopt;
    return std::max(run.lastMs, connected.front());
}

// Whether a side drew a new tag more than kSettleMs after the match was last
// disturbed.
bool RestartsWentOn(const StrayRun& run, const Peer& peer) {
    const std::optional<int64_t> disturbed = LastDisturbanceMs(run);
    const std::vector<int64_t> tags = TimesOf(peer, "opened anew");
    return disturbed &&
           std::any_of(tags.begin(), tags.end(), [&disturbed](int64_t ms) { return ms > *disturbed + kSettleMs; });
}

// Kills side 1's game and starts a new one on its port, with `options`.
void StartSide1Again(StrayRun& run, const test::TempDir& dir, const std::vector<std::string>& options) {
    std::string relayA, relayB;
    Stop(run.match.b.process);
    ASSERT_TRUE(WaitForRelayPorts(run.match.relay, std::chrono::steady_clock::now(), &relayA, &relayB));
    run.match.b = StartPeer(dir, run.match.name + "_again", "1", run.ports[1], relayB, "0", true, options);
    run.watch = WatchMatch(run.match);
}

// Sends the case's next stray once side 0's screen has connected and its
// time has come; stops when all are sent, side 0 has left its screen, or
// the match is stuck.
void SendStray(StrayRun& run, const StrayCase& c, platform::UdpSocket& stray, const test::TempDir& dir,
               const std::vector<std::string>& options) {
    const std::string log = ReadText(run.match.a.log);
    if (!run.sending || log.find("state 9->10 connected 0->1") == std::string::npos) return;
    const int64_t now = SteadyMs();
    if (run.nextMs == 0) run.nextMs = now;
    run.sending = run.sent < c.count && log.find("scene 4->15") == std::string::npos && !run.watch.Stuck();
    if (!run.sending || now < run.nextMs) return;
    const platform::Ipv4Endpoint side0{platform::ParseIpv4Address("127.0.0.1"),
                                       static_cast<uint16_t>(std::stoi(run.ports[0]))};
    if (!stray.SendTo(side0, c.bytes.data(), c.bytes.size())) return;
    run.lastMs = SteadyMs();
    run.nextMs = run.lastMs + c.gapsMs[static_cast<size_t>(run.sent) % c.gapsMs.size()];
    if (++run.sent == c.side1AgainAfter) StartSide1Again(run, dir, options);
}

// Waits until both games of every run have ended, killing those of a run
// whose restarts go on after its last stray (they would go on choosing to
// the frame limit) or leaving a run that is stuck to the checks.
void WaitForTheGamesOrRestartsGoingOn(std::vector<StrayRun>& runs) {
    for (bool waiting = true; waiting;) {
        waiting = false;
        for (StrayRun& run : runs) {
            Match& m = run.match;
            if (run.stopped || (HasEnded(m.a.process) && HasEnded(m.b.process)) || run.watch.Stuck()) continue;
            if (RestartsWentOn(run, m.a) || RestartsWentOn(run, m.b)) {
                for (Child* child : {&m.a.process, &m.b.process, &m.relay}) Stop(*child);
                run.stopped = true;
                continue;
            }
            waiting = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Both settled into one fresh match within kSettleMs of the last stray (or
// of side 1's game started again): the new tags each drew (side 1's first
// game's included) stopped, and each connected into the match it played by
// then.
void ExpectSettled(const StrayRun& run) {
    SCOPED_TRACE(run.match.name);
    const size_t tags0 = TimesOf(run.match.a, "opened anew").size();
    size_t tags1 = TimesOf(run.match.b, "opened anew").size();
    if (run.firstSide1.log != run.match.b.log) tags1 += TimesOf(run.firstSide1, "opened anew").size();
    std::printf("%s: %d strays sent, new tags drawn: side 0 %zu, side 1 %zu\n", run.match.name.c_str(), run.sent,
                tags0, tags1);
    EXPECT_FALSE(run.stopped) << "the restarts went on more than " << kSettleMs << " ms after the last stray";
    const std::optional<int64_t> disturbed = LastDisturbanceMs(run);
    ASSERT_TRUE(disturbed) << "side 1's game started again never connected";
    for (const Peer* peer : {&run.match.a, &run.match.b}) {
        EXPECT_FALSE(RestartsWentOn(run, *peer)) << "a new tag after the last disturbance: " << ReadText(peer->log);
        const std::vector<int64_t> connected = TimesOf(*peer, "connected at");
        ASSERT_FALSE(connected.empty()) << ReadText(peer->log);
        std::printf("%s: %s connected for the last time %lld ms after the last disturbance\n", run.match.name.c_str(),
                    peer == &run.match.a ? "side 0" : "side 1", static_cast<long long>(connected.back() - *disturbed));
        EXPECT_LE(connected.back(), *disturbed + kSettleMs);
    }
}

// Six bytes of no command, every 5 ms until side 0 leaves its select
// screen, change nothing. A plain connect packet is taken for the other's
// restart: side 0 opens anew with a new tag, side 1 takes that up in turn,
// and both connect again into a fresh match; so do 2 of them 5 ms apart, 10
// of them 1 ms to 1 s apart, and 10 among which side 1's game is killed and
// started again: the restarts converge, both settle into one fresh match
// within a few seconds of the last stray, and neither draws a new tag after
// that. The screens are paced as on a player's machine, and each player
// looks at a freshly connected screen for a second and a half before
// pressing anything, so that every stray comes while both still choose.
// Either way both choose the same match and play the same battle to its
// end, still connected.
TEST(NetworkBattle, StrayDatagramsOnTheSelectScreenNeverPartTheMachines) {
    test::TempDir dir;
    const std::vector<uint8_t> junk = {0x34, 0x12, 0x99, 0x01, 0x77, 0x42}, connect = {0xF5, 0xFF, 0, 0, 0, 0};
    // 1 ms to 1 s apart, short and long in turn.
    const std::vector<int> ladder = {1, 1000, 5, 500, 20, 250, 1, 750, 50};
    const StrayCase cases[] = {{"stray_bytes", junk, INT32_MAX, {5}, false},
                               {"stray_connect", connect, 1, {0}, true},
                               {"two_connects", connect, 2, {5}, true},
                               {"ten_connects", connect, 10, ladder, true},
                               {"ten_connects_and_a_restart", connect, 10, ladder, true, 4}};
    const std::vector<std::string> options = {"--paced", "--think-frames", "90"};
    std::vector<StrayRun> runs(std::size(cases));
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::vector<std::string> ports = FreePorts();
        ASSERT_EQ(ports.size(), 2u);
        StrayRun& run = runs[i];
        run.ports = {ports[0], ports[1]};
        run.match = StartRelayedMatch(dir, cases[i].name, std::to_string(41 + i), "0.03", "0.01", "0", true, {},
                                      options, run.ports);
        run.firstSide1 = run.match.b;
        run.watch = WatchMatch(run.match);
    }
    auto stray = platform::CreateUdpSocket();
    ASSERT_TRUE(stray->Open(0));
    const auto sending = [&runs] {
        return std::any_of(runs.begin(), runs.end(), [](const StrayRun& r) { return r.sending; });
    };
    while (sending()) {
        for (size_t i = 0; i < runs.size(); ++i) SendStray(runs[i], cases[i], *stray, dir, options);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WaitForTheGamesOrRestartsGoingOn(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        StrayRun& run = runs[i];
        Match& match = run.match;
        const StrayCase& c = cases[i];
        if (c.count == INT32_MAX) EXPECT_GT(run.sent, 0) << match.name;
        else EXPECT_EQ(run.sent, c.count) << match.name << ": all sent while both still chose";
        ExpectSettled(run);
        if (run.stopped) continue;
        ExpectSameBattleOnBothPeers(match, dir, run.watch, false);
        EXPECT_NE(ReadText(match.a.process.output).find("characters 1 1 colours 0 1 stage 2"), std::string::npos)
            << match.name << ": " << ReadText(match.a.process.output);
        // Opened anew and connected again: both, or neither.
        for (const Peer* peer : {&match.a, &run.firstSide1}) {
            EXPECT_EQ(ReadText(peer->log).find("opened anew") != std::string::npos, c.restart)
                << match.name << ": " << ReadText(peer->log);
        }
    }
}

}  // namespace
