// How many frames a second a network battle between two copies of the game
// keeps on a bad line: both machines run the battle's sampling and exchange
// in one process, one at a time, on a simulated clock and a simulated line
// (loss, duplication, reordering, 20 +- 10 ms of delay, damage), each on a
// stack of its own that hands over whenever it waits. The counter
// frames_per_s is battle frames per simulated second;
// the wall time is only the simulation's. A frame takes 16 ms when no word
// is waited for: 62.5 frames a second on a clean line.
#include <benchmark/benchmark.h>
#include <ucontext.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/devices/network.h"
#include "game/flow/net_exchange.h"
#include "platform/system.h"
#include "platform/udp_socket.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t kFrameMs = 16;
constexpr int32_t kBattleFrames = 3600;
constexpr uint64_t kLimitMs = 3600000;

struct Line {
    double loss = 0, duplicate = 0.05, reorder = 0.10, damage = 0.01;
    uint64_t delayMs = 20, jitterMs = 10, holdMs = 20;
};

struct Machine {
    int index = 0;
    NetLayerState layer;
    NetExchangeState exchange;
    InputWord words[2] = {};
    std::deque<std::pair<Bytes, uint64_t>> inbox;  // by arrival
    bool open = false, done = false;
    uint64_t wakeAtMs = 0;
    bool wakeOnArrival = false;
    int32_t frames = 0;
    uint64_t battleEndMs = 0;
    ucontext_t context{};
    std::vector<char> stack = std::vector<char>(1 << 18);
};

class Simulation;
Simulation* running = nullptr;  // for the machines' entry point

class Simulation final : public platform::Clock {
public:
    Simulation(uint32_t seed, const Line& line, uint8_t slowLine) : random_(seed), line_(line), slowLine_(slowLine) {
        platform::SetClock(this);
    }
    ~Simulation() override { platform::SetClock(nullptr); }

    uint32_t Now() override { return static_cast<uint32_t>(nowMs_); }
    void Sleep(uint32_t ms) override { Block(ms, false); }

    // Runs both battles to their end; the simulated time until both had
    // played their frames.
    uint64_t Run() {
        running = this;
        for (Machine& m : machines_) Start(m);
        for (;;) {
            Machine* next = nullptr;
            uint64_t when = UINT64_MAX;
            for (Machine& m : machines_) {
                if (!m.done && WakeTime(m) < when) when = WakeTime(m), next = &m;
            }
            if (!next || when > kLimitMs) return std::max(machines_[0].battleEndMs, machines_[1].battleEndMs);
            nowMs_ = std::max(nowMs_, when);
            current_ = next;
            Swap(*next);
            swapcontext(&scheduler_, &next->context);
            Swap(*next);
        }
    }
    int32_t FramesBoth() const { return std::min(machines_[0].frames, machines_[1].frames); }
    bool Connected() const { return machines_[0].layer.netConnected && machines_[1].layer.netConnected; }

    // For the sockets, in a machine's turn.
    Machine& current() { return *current_; }
    uint64_t now() const { return nowMs_; }
    bool Arrived(const Machine& m) const { return !m.inbox.empty() && m.inbox.front().second <= nowMs_; }
    void Block(uint64_t forMs, bool onArrival) {
        Machine& m = *current_;
        m.wakeAtMs = nowMs_ + forMs;
        m.wakeOnArrival = onArrival;
        swapcontext(&m.context, &scheduler_);
    }
    void Transmit(const Machine& from, const uint8_t* data, size_t length) {
        Machine& to = machines_[1 - from.index];
        Bytes bytes(data, data + length);
        std::uniform_real_distribution<double> chance(0, 1);
        const bool lose = chance(random_) < line_.loss, twice = chance(random_) < line_.duplicate;
        const bool hold = chance(random_) < line_.reorder, damage = chance(random_) < line_.damage;
        const uint32_t flip = random_();
        if (lose || !to.open) return;
        if (damage) bytes[flip % bytes.size()] ^= static_cast<uint8_t>(1u << (flip / bytes.size() % 8));
        for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
            uint64_t delay = line_.delayMs - line_.jitterMs + random_() % (2 * line_.jitterMs + 1);
            if (hold && copy == 0) delay += line_.holdMs;
            const uint64_t arrival = nowMs_ + delay;
            const auto later = std::upper_bound(to.inbox.begin(), to.inbox.end(), arrival,
                                                [](uint64_t t, const auto& d) { return t < d.second; });
            to.inbox.insert(later, {bytes, arrival});
        }
    }

private:
    static void Enter() { running->Play(running->current()); }

    void Start(Machine& m) {
        m.index = static_cast<int>(&m - machines_);
        m.layer.socketFactory = [this, &m] { return std::make_unique<Socket>(*this, m); };
        getcontext(&m.context);
        m.context.uc_stack.ss_sp = m.stack.data();
        m.context.uc_stack.ss_size = m.stack.size();
        m.context.uc_link = &scheduler_;
        makecontext(&m.context, Enter, 0);
    }

    // One machine's battle, paced at a frame each kFrameMs once its words are in.
    void Play(Machine& m) {
        NetOpen({"127.0.0.1", 59999, 0, m.index, slowLine_});
        netConnected = 1;
        netExchange.netGameTag = static_cast<uint16_t>(0x100 + m.index);
        netExchange.netPeerDialect = NetDialect::Game(static_cast<uint16_t>(0x100 + 1 - m.index));
        const auto n = static_cast<int32_t>(netSendInterval);
        InputWord sample = 0;
        for (int32_t f = 0; f < kBattleFrames && netConnected; ++f) {
            if (f % n == 0) SendInputSample(f, sample = static_cast<InputWord>((f * 37 + m.index) & 0x7FF));
            if (f % n == n - 1) {
                for (int side = 0; side < 2; ++side) ExchangeNetInput(side, f, sample);
            }
            m.frames = f + 1;
            Block(kFrameMs, false);
        }
        m.battleEndMs = nowMs_;
        AnswerResendRequestsUntilSilent([] { return true; });
        m.done = true;
    }

    void Swap(Machine& m) {
        std::swap(netLayer, m.layer);
        std::swap(netExchange, m.exchange);
        for (int s = 0; s < 2; ++s) std::swap(inputWords[s], m.words[s]);
    }
    uint64_t WakeTime(const Machine& m) const {
        uint64_t t = m.wakeAtMs;
        if (m.wakeOnArrival && !m.inbox.empty()) t = std::min(t, std::max(m.inbox.front().second, nowMs_));
        return t;
    }

    class Socket final : public platform::UdpSocket {
    public:
        Socket(Simulation& sim, Machine& m) : sim_(sim), m_(m) {}
        bool Open(uint16_t) override { return m_.open = true; }
        void Close() override {
            m_.open = false;
            m_.inbox.clear();
        }
        bool IsOpen() const override { return m_.open; }
        uint16_t LocalPort() const override { return m_.open ? 59999 : 0; }
        bool SendTo(const platform::Ipv4Endpoint&, const void* data, size_t length) override {
            if (m_.open) sim_.Transmit(m_, static_cast<const uint8_t*>(data), length);
            return m_.open;
        }
        int ReceiveFrom(void* buffer, size_t size, platform::Ipv4Endpoint* from) override {
            if (!m_.open || !sim_.Arrived(m_)) return -1;
            const Bytes bytes = std::move(m_.inbox.front().first);
            m_.inbox.pop_front();
            std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
            if (from) *from = {platform::ParseIpv4Address("127.0.0.1"), 59999};
            return static_cast<int>(bytes.size());
        }
        platform::SocketWait WaitReadable(uint32_t* remainingMs) override {
            if (!m_.open) return platform::SocketWait::FAILED;
            const uint64_t deadline = sim_.now() + *remainingMs;
            if (!sim_.Arrived(m_) && *remainingMs > 0) sim_.Block(*remainingMs, true);
            *remainingMs = static_cast<uint32_t>(deadline > sim_.now() ? deadline - sim_.now() : 0);
            return sim_.Arrived(m_) ? platform::SocketWait::READABLE : platform::SocketWait::TIMED_OUT;
        }

    private:
        Simulation& sim_;
        Machine& m_;
    };

    std::mt19937 random_;
    Line line_;
    uint8_t slowLine_;
    Machine machines_[2];
    Machine* current_ = nullptr;
    ucontext_t scheduler_{};
    uint64_t nowMs_ = 0;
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
