// Thousands of seeded schedules of the network simulation (net_simulation.h):
// this game against itself, and against a peer built to the packet format
// alone (each rule of its commands' copy fields). Every schedule is judged
// (net_simulation_judge.cpp); a failed one prints its seed, its faults and
// the last datagrams of its trace.
//
// To look into one schedule: NET_SIMULATION_SEED=n runs only that one, and
// NET_SIMULATION_TRACE=1 prints each datagram sent (>), read (<) and slipped
// in as a stray (*) on standard error: the time, the machine, the six bytes
// and the length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/game/net/net_datagrams.h"
#include "tests/game/net/net_simulation.h"

namespace {

using namespace netsim;

// The versus screen, which reads nothing, lasts up to this long.
constexpr uint64_t kVersusMostMs = 3000;
// A select screen's fade-in on a slow machine, its socket filling meanwhile.
constexpr uint64_t kSlowFadeInMostMs = 6500;
// Failed schedules whose trace is printed, per test.
constexpr int kTracesShown = 3;

const std::optional<uint32_t> onlySeed = [] {
    const char* seed = std::getenv("NET_SIMULATION_SEED");
    return seed ? std::optional<uint32_t>(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))) : std::nullopt;
}();
const bool tracing = std::getenv("NET_SIMULATION_TRACE") != nullptr;

// The stray kinds a schedule may send: every kind to a copy of this game
// facing another; facing a plain peer, none that the plain format cannot
// tell from the peer's own.
std::vector<int> StrayKindsFor(bool plainPeer) {
    const std::vector<nettest::StrayKind> kinds = nettest::StrayKinds({}, {});
    std::vector<int> usable;
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (!(plainPeer && kinds[k].plainLookalike)) usable.push_back(static_cast<int>(k));
    }
    return usable;
}

// A burst of strays: 1, 2, 3 or 10, 1 ms to 1 s apart, all of one kind or
// each of its own.
StrayBurst DrawStrays(std::mt19937& random, bool plainPeer) {
    static const int counts[] = {1, 2, 3, 10};
    static const uint64_t mostGapsMs[] = {5, 50, 1000};
    const std::vector<int> kinds = StrayKindsFor(plainPeer);
    StrayBurst burst;
    burst.to = plainPeer ? 0 : static_cast<int>(random() % 2);
    burst.atMs = random() % 12000;
    const int count = counts[random() % 4];
    const uint64_t mostGapMs = mostGapsMs[random() % 3];
    const bool oneKind = random() % 2 != 0;
    const int first = kinds[random() % kinds.size()];
    for (int k = 0; k < count; ++k) {
        burst.kinds.push_back(oneKind ? first : kinds[random() % kinds.size()]);
        if (k > 0) burst.gapsMs.push_back(1 + random() % mostGapMs);
    }
    return burst;
}

// The faults of schedule `seed`.
Faults DrawFaults(uint32_t seed, bool plainPeer, bool* slowLine, uint32_t* event) {
    std::mt19937 random(seed);
    const auto chance = [&random](double most) { return std::uniform_real_distribution<double>(0, most)(random); };
    Faults faults;
    // A third of the lines only delay (and so, with jitter, reorder): there
    // the plain format's weakness excuses nothing.
    const bool clean = random() % 3 == 0;
    faults.loss = clean ? 0 : chance(0.08);
    faults.duplicate = clean ? 0 : chance(0.1);
    faults.corrupt = clean ? 0 : chance(0.05);
    faults.delayMs = random() % 40;
    faults.jitterMs = random() % 30;
    faults.plainLine = plainPeer;
    *event = random() % 4;  // none, kill, restart, a cut of the line
    if (*event == 1 || *event == 2) {
        faults.side = static_cast<int>(random() % 2);
        // Neither side of a plain exchange can see the other start anew
        // (its datagrams carry no tag of the run): only kills then.
        faults.restart = *event == 2 && !plainPeer;
        faults.atMs = random() % 12000;
    }
    *slowLine = random() % 2 != 0;
    if (*event == 3) {
        faults.cutAtMs = random() % 12000;
        faults.cutMs = 100 + random() % 12000;
    }
    faults.pumpMs = random() % 2 ? random() % 21 : 0;
    faults.tagValues = random() % 4 == 0 ? 3 : 0;
    for (uint64_t& versus : faults.versusMs) versus = random() % (kVersusMostMs + 1);
    for (uint64_t& fadeIn : faults.fadeInMs) {
        fadeIn = 640 + (random() % 4 == 0 ? random() % kSlowFadeInMostMs : random() % 200);
    }
    faults.socketCapacity = random() % 2 ? 256 : 64;
    if (random() % 3 == 0) {
        faults.strays.push_back(DrawStrays(random, plainPeer));
        // A real restart of the peer among the strays.
        if (faults.restart && random() % 2) faults.atMs = faults.strays[0].atMs + random() % 1500;
    }
    return faults;
}

std::string DescribeFaults(const Faults& f, uint32_t event, bool slowLine) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "loss %.3f duplicate %.3f corrupt %.3f delay %llu+%llu event %u side %d at %llu cut %llu+%llu pump "
                  "%llu tags %u slow %d fade-in %llu/%llu socket %zu",
                  f.loss, f.duplicate, f.corrupt, static_cast<unsigned long long>(f.delayMs),
                  static_cast<unsigned long long>(f.jitterMs), event, f.side, static_cast<unsigned long long>(f.atMs),
                  static_cast<unsigned long long>(f.cutAtMs), static_cast<unsigned long long>(f.cutMs),
                  static_cast<unsigned long long>(f.pumpMs), f.tagValues, slowLine,
                  static_cast<unsigned long long>(f.fadeInMs[0]), static_cast<unsigned long long>(f.fadeInMs[1]),
                  f.socketCapacity);
    std::string all = text;
    for (const StrayBurst& burst : f.strays) {
        all += " strays to " + std::to_string(burst.to) + " at " + std::to_string(burst.atMs) + ":";
        for (const int kind : burst.kinds) all += " " + std::to_string(kind);
    }
    return all;
}

struct Tally {
    int schedules = 0;
    int failed = 0;
    std::map<std::string, int> outcomes;
    // Schedules whose machines did not play one connected battle, by the
    // fault that excused it, and those passed as the plain format's
    // weakness by each thing the line did that can have parted them.
    std::map<std::string, int> excused, plainWeakness;
    int maxSentPerSecond = 0;
    int mostTags = 0;
    uint64_t longestSettleMs = 0;  // from the last stray or restart to the last connect, in a fresh match
    uint32_t longestSettleSeed = 0;
};

std::string Key(const Simulation& sim, const Faults& faults) {
    std::string key = Describe(sim.Final(0)) + " / " + Describe(sim.Final(1));
    if (faults.side >= 0) key += faults.restart ? " (a restart)" : " (a kill)";
    if (faults.cutMs > 0) key += sim.hits().cut ? " (a cut that hit)" : " (a cut that hit nothing)";
    if (!faults.strays.empty()) key += " (strays)";
    if (!sim.hits().restarts.empty()) key += " (restarts taken up or made: " + std::to_string(sim.hits().restarts.size()) + ")";
    return key;
}

void Count(uint32_t seed, const Simulation& sim, const Faults& faults, const Verdict& verdict, Tally& tally) {
    ++tally.schedules;
    ++tally.outcomes[Key(sim, faults)];
    const Outcome& a = sim.Final(0);
    const Outcome& b = sim.Final(1);
    const bool same = a.kind == Outcome::BATTLE && b.kind == Outcome::BATTLE && a.connected && b.connected &&
                      a.match == b.match;
    if (!verdict.excuse.empty()) ++tally.excused[verdict.excuse];
    for (const std::string& kind : verdict.plainWeakness) ++tally.plainWeakness[kind];
    for (int i = 0; i < 2; ++i) {
        if (sim.plainPeer() && i == 1) continue;
        for (const auto& [second, sent] : sim.record(i).sentPerSecond) {
            tally.maxSentPerSecond = std::max(tally.maxSentPerSecond, sent);
        }
        tally.mostTags = std::max(tally.mostTags, sim.record(i).outcome.tagsDrawn);
    }
    if (same && SettledMs(sim) > tally.longestSettleMs) {
        tally.longestSettleMs = SettledMs(sim);
        tally.longestSettleSeed = seed;
    }
}

void RunSchedules(const char* name, bool plainPeer, int copyRule, int count, uint32_t firstSeed, Tally& tally) {
    for (int k = 0; k < count; ++k) {
        const uint32_t seed = firstSeed + static_cast<uint32_t>(k);
        if (onlySeed && seed != *onlySeed) continue;
        bool slowLine = false;
        uint32_t event = 0;
        const Faults faults = DrawFaults(seed, plainPeer, &slowLine, &event);
        Simulation sim(seed, faults, plainPeer, copyRule, slowLine);
        const bool ended = sim.Run();
        const Verdict verdict = ended ? Judge(sim, faults) : Verdict{"did not end", "", {}};
        Count(seed, sim, faults, verdict, tally);
        if (verdict.failure.empty()) continue;
        const bool showTrace = ++tally.failed <= kTracesShown && !tracing;
        ADD_FAILURE() << name << " seed " << seed << " " << DescribeFaults(faults, event, slowLine) << ": "
                      << Describe(sim.Final(0)) << " / " << Describe(sim.Final(1)) << ": " << verdict.failure
                      << (showTrace ? "\nthe last datagrams (time, machine, > sent < read * stray, six bytes, length):\n" +
                                          sim.Trace()
                                    : "");
    }
}

void Print(const std::string& name, const Tally& tally) {
    std::printf("%s: %d schedules, %d failed; most datagrams sent by this game in one second: %d; most game tags "
                "drawn by one machine: %d; longest from the last restart or stray to a fresh match: %llu ms (seed %u)\n",
                name.c_str(), tally.schedules, tally.failed, tally.maxSentPerSecond, tally.mostTags,
                static_cast<unsigned long long>(tally.longestSettleMs), tally.longestSettleSeed);
    for (const auto& [outcome, count] : tally.outcomes) std::printf("  %5d  %s\n", count, outcome.c_str());
    for (const auto& [excuse, count] : tally.excused) {
        std::printf("  %5d  apart, excused by %s\n", count, excuse.c_str());
    }
    for (const auto& [kind, count] : tally.plainWeakness) {
        std::printf("  %5d  of them after %s\n", count, kind.c_str());
    }
}

// Schedules per test: enough that a fault of one schedule in ten thousand
// shows in most runs of the suite.
constexpr int kSchedulesPerTest = 8000;

// Two copies of this game, in four parts of distinct seeds, so that they run
// side by side.
class NetSimulation : public testing::TestWithParam<int> {};

TEST_P(NetSimulation, TwoCopiesOfThisGameAgreeUnderEveryFault) {
    const uint32_t part = static_cast<uint32_t>(GetParam());
    Tally tally;
    RunSchedules("game-game", false, 0, kSchedulesPerTest, 1000 + part * kSchedulesPerTest, tally);
    Print("game-game, part " + std::to_string(part), tally);
}

INSTANTIATE_TEST_SUITE_P(Parts, NetSimulation, testing::Range(0, 4));

// Each copy rule of the plain peer's commands, a test each, so they run side by side.
class PlainPeerSimulation : public testing::TestWithParam<int> {};

TEST_P(PlainPeerSimulation, PlaysTheSameMatch) {
    static const char* const rules[] = {"copy 0", "copy 0xFFFF", "copy 0x1234", "copy random"};
    const int rule = GetParam();
    Tally tally;
    RunSchedules(rules[rule], true, rule, kSchedulesPerTest, 50000 + 10000 * static_cast<uint32_t>(rule), tally);
    Print(std::string("game-plain, ") + rules[rule], tally);
}

INSTANTIATE_TEST_SUITE_P(CopyRules, PlainPeerSimulation, testing::Range(0, 4));

}  // namespace
