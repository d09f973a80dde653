// How many frames a second a network battle between two copies of the game
// keeps on a bad line: both machines run the battle's sampling and exchange
// in one process, one at a time, on a simulated clock and a simulated line
// (loss, duplication, reordering, 20 +- 10 ms of delay, damage), each a
// fibre that hands over whenever it waits (test::NetMachines, as the network
// simulation's machines). The counter
// frames_per_s is battle frames per simulated second;
// the wall time is only the simulation's. A frame takes 16 ms when no word
// is waited for: 62.5 frames a second on a clean line.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "game/net/net_exchange.h"
#include "tests/support/net_machines.h"

namespace {

constexpr uint64_t kFrameMs = 16;
constexpr int32_t kBattleFrames = 3600;
constexpr uint64_t kLimitMs = 3600000;

struct Line {
    double loss = 0, duplicate = 0.05, reorder = 0.10, damage = 0.01;
    uint64_t delayMs = 20, jitterMs = 10, holdMs = 20;
};

class Simulation final : public test::NetMachines {
public:
    Simulation(uint32_t seed, const Line& line, uint8_t slowLine) : random_(seed), line_(line), slowLine_(slowLine) {
        limitMs_ = kLimitMs;
    }

    // Runs both battles to their end; the simulated time until both had
    // played their frames.
    uint64_t Run() {
        for (int i = 0; i < 2; ++i) Start(i, [this, i] { Play(i); });
        for (;;) {
            uint64_t when = 0;
            Machine* next = Next(&when);
            if (!next || when > kLimitMs) return std::max(battleEndMs_[0], battleEndMs_[1]);
            nowMs_ = std::max(nowMs_, when);
            Resume(*next);
        }
    }
    int32_t FramesBoth() const { return std::min(frames_[0], frames_[1]); }
    bool Connected() const { return machine(0).layer.netConnected && machine(1).layer.netConnected; }

    void Transmit(int from, const uint8_t* data, size_t length) override {
        const int to = 1 - from;
        Bytes bytes(data, data + length);
        std::uniform_real_distribution<double> chance(0, 1);
        const bool lose = chance(random_) < line_.loss, twice = chance(random_) < line_.duplicate;
        const bool hold = chance(random_) < line_.reorder, damage = chance(random_) < line_.damage;
        const uint32_t flip = random_();
        if (lose || !machine(to).socketOpen) return;
        if (damage) bytes[flip % bytes.size()] ^= static_cast<uint8_t>(1u << (flip / bytes.size() % 8));
        for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
            uint64_t delay = line_.delayMs - line_.jitterMs + random_() % (2 * line_.jitterMs + 1);
            if (hold && copy == 0) delay += line_.holdMs;
            Deliver(to, bytes, nowMs_ + delay);
        }
    }

private:
    // One machine's battle, paced at a frame each kFrameMs once its words are in.
    void Play(int index) {
        NetOpen({"127.0.0.1", 59999, 0, index, slowLine_});
        netConnected = 1;
        netExchangeGlobals.netGameTag = static_cast<uint16_t>(0x100 + index);
        netExchangeGlobals.netPeerDialect = NetDialect::Game(static_cast<uint16_t>(0x100 + 1 - index));
        const auto n = static_cast<int32_t>(netSendInterval);
        InputWord sample = 0;
        for (int32_t f = 0; f < kBattleFrames && netConnected; ++f) {
            if (f % n == 0) SendInputSample(f, sample = static_cast<InputWord>((f * 37 + index) & 0x7FF));
            if (f % n == n - 1) {
                for (int side = 0; side < 2; ++side) ExchangeNetInput(side, f, sample);
            }
            frames_[index] = f + 1;
            Block(index, nowMs_ + kFrameMs, false);
        }
        battleEndMs_[index] = nowMs_;
        AnswerResendRequestsUntilSilent([] { return true; });
    }

    std::mt19937 random_;
    Line line_;
    uint8_t slowLine_;
    int32_t frames_[2] = {};
    uint64_t battleEndMs_[2] = {};
};

// Arg 0: the loss in percent; arg 1: the slow line (inputs every 3 frames).
// Each iteration plays one battle of kBattleFrames on a new seed.
void BM_NetworkBattleOnALossyLine(benchmark::State& state) {
    Line line;
    line.loss = static_cast<double>(state.range(0)) / 100;
    uint64_t simulatedMs = 0;
    int64_t frames = 0, disconnected = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        Simulation sim(seed++, line, static_cast<uint8_t>(state.range(1)));
        simulatedMs += sim.Run();
        frames += sim.FramesBoth();
        disconnected += sim.Connected() ? 0 : 1;
    }
    state.counters["frames_per_s"] = static_cast<double>(frames) * 1000.0 / static_cast<double>(simulatedMs);
    state.counters["disconnected"] = static_cast<double>(disconnected);
}
BENCHMARK(BM_NetworkBattleOnALossyLine)
    ->ArgsProduct({{0, 1, 3, 10}, {0, 1}})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
