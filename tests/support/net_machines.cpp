/*
 * Runs two fake networked machines against each other. Each machine gets a socket object that
 * passes what it sends to the derived class's Transmit and reads from that machine's own inbox.
 * Its waits call Block, which hands the fibre back to the scheduler. Inboxes stay sorted by
 * arrival time, and Deliver drops a datagram when the unread ones due before it already fill the
 * machine's capacity. Block either just moves the clock on, when this machine would be picked next
 * anyway, or yields, swapping the game's network globals out and back in around the yield. Start
 * must reset a machine before Resume first runs it.
 */
#include "tests/support/net_machines.h"

#include <algorithm>
#include <utility>

#include "game/flow/input_words.h"

namespace test {

namespace {

// The socket the engine's network layer uses on one of the machines.
class MachineSocket final : public platform::UdpSocket {
public:
    MachineSocket(NetMachines& line, int index) : line_(line), index_(index) {}
    // The port is ignored and opening always succeeds, so every machine reports 59999 as its local
    // port.
    bool Open(uint16_t) override { return self().socketOpen = true; }
    void Close() override {
        self().socketOpen = false;
        // Closing drops every queued datagram, even those not yet due, so a reopened socket starts
        // empty.
        self().inbox.clear();
    }
    bool IsOpen() const override { return line_.machine(index_).socketOpen; }
    uint16_t LocalPort() const override { return IsOpen() ? 59999 : 0; }
    bool SendTo(const platform::Ipv4Endpoint&, const void* data, size_t length) override {
        // Each socket call counts a step at the current instant, so a loop of zero-length waits
        // throws StuckAtOneInstant instead of hanging the test.
        self().steps.Step(line_.now());
        if (!IsOpen()) return false;
        line_.Transmit(index_, static_cast<const uint8_t*>(data), length);
        return true;
    }
    int ReceiveFrom(void* buffer, size_t size, platform::Ipv4Endpoint* from) override {
        self().steps.Step(line_.now());
        if (!IsOpen() || !line_.Arrived(index_)) return -1;
        const NetMachines::Bytes bytes = line_.Take(index_);
        // A datagram longer than the buffer is cut to fit, but its full length is returned.
        std::copy_n(bytes.begin(), std::min(size, bytes.size()), static_cast<uint8_t*>(buffer));  // may be empty
        if (from) *from = {platform::ParseIpv4Address("127.0.0.1"), 59999};
        return static_cast<int>(bytes.size());
    }
    platform::SocketWait WaitReadable(uint32_t* remainingMs) override {
        self().steps.Step(line_.now());
        if (!IsOpen()) return platform::SocketWait::FAILED;
        const uint64_t deadline = line_.now() + *remainingMs;
        // It blocks only when nothing is due and time remains, so a zero wait just polls. With 50
        // ms left at 100 ms, the deadline is 150; an arrival at 120 resumes it with 30 left.
        if (!line_.Arrived(index_) && *remainingMs > 0) line_.Block(index_, deadline, true);
        *remainingMs = static_cast<uint32_t>(deadline > line_.now() ? deadline - line_.now() : 0);
        return line_.Arrived(index_) ? platform::SocketWait::READABLE : platform::SocketWait::TIMED_OUT;
    }

private:
    NetMachines::Machine& self() { return line_.machine(index_); }

    NetMachines& line_;
    int index_;
};

}  // namespace

NetMachines::NetMachines() {
    // The fibres serve every pair of machines in turn: mapping a stack costs
    // far more than a run.
    static Fibre fibres[2];
    for (int i = 0; i < 2; ++i) {
        machines_[i].index = i;
        machines_[i].fibre = &fibres[i];
    }
    platform::SetClock(this);
}

NetMachines::~NetMachines() { platform::SetClock(nullptr); }

std::unique_ptr<platform::UdpSocket> NetMachines::Socket(int index) {
    return std::make_unique<MachineSocket>(*this, index);
}

bool NetMachines::Arrived(int index) const {
    const Machine& m = machines_[index];
    return !m.inbox.empty() && m.inbox.front().atMs <= nowMs_;
}

NetMachines::Bytes NetMachines::Take(int index) {
    Machine& m = machines_[index];
    Bytes bytes = std::move(m.inbox.front().bytes);
    m.inbox.pop_front();
    return bytes;
}

bool NetMachines::Deliver(int to, Bytes bytes, uint64_t atMs) {
    std::deque<Arrival>& inbox = machines_[to].inbox;
    // upper_bound places the new datagram after those due at the same instant, which keeps their
    // send order.
    const auto later = std::upper_bound(inbox.begin(), inbox.end(), atMs,
                                        [](uint64_t t, const Arrival& a) { return t < a.atMs; });
    // Those that came before it and are still unread fill the socket.
    if (static_cast<size_t>(later - inbox.begin()) >= machines_[to].inboxCapacity) return false;
    inbox.insert(later, {std::move(bytes), atMs});
    return true;
}

void NetMachines::SwapState(Machine& m) {
    if (!m.gameState) return;
    std::swap(networkGlobals, m.layer);
    std::swap(netExchangeGlobals, m.exchange);
    for (int s = 0; s < 2; ++s) std::swap(inputWords[s], m.words[s]);
}

uint64_t NetMachines::WakeTime(const Machine& m) const {
    uint64_t t = m.wakeAtMs;
    // An overdue arrival counts as now, so the wake time never lies in the past.
    if (m.wakeOnArrival && !m.inbox.empty()) t = std::min(t, std::max(m.inbox.front().atMs, nowMs_));
    return t;
}

NetMachines::Machine* NetMachines::Next(uint64_t* when) const {
    const Machine* next = nullptr;
    *when = UINT64_MAX;
    for (const Machine& m : machines_) {
        if (m.finished) continue;
        const uint64_t t = WakeTime(m);
        // The strict comparison gives ties to the lower index, matching the tie rule in Block.
        if (t < *when) {
            *when = t;
            next = &m;
        }
    }
    return const_cast<Machine*>(next);
}

void NetMachines::Block(int index, uint64_t deadline, bool onArrival) {
    Machine& m = machines_[index];
    m.wakeAtMs = deadline;
    m.wakeOnArrival = onArrival;
    // When the scheduler would pick this machine next anyway, the clock
    // moves on without a hand-over.
    const uint64_t when = WakeTime(m);
    const Machine& other = machines_[1 - index];
    const bool otherFirst =
        !other.finished && (WakeTime(other) < when || (WakeTime(other) == when && other.index < index));
    // It also hands over when the derived class has an event due no later than this wake, or when
    // the wake lies past limitMs_.
    if (!otherFirst && PendingEventMs() > when && when <= limitMs_) {
        nowMs_ = std::max(nowMs_, when);
        return;
    }
    SwapState(m);
    m.fibre->Yield();
    SwapState(m);
    Resumed(m);
}

void NetMachines::Resume(Machine& m) {
    // Sleep reads running_ to know which machine is sleeping.
    running_ = m.index;
    m.fibre->Resume();
}

void NetMachines::Start(int index, std::function<void()> play) {
    Machine& m = machines_[index];
    m.inbox.clear();
    m.layer = {};
    m.exchange = {};
    m.words[0] = m.words[1] = 0;
    // The factory holds this, so the line must outlive the machine's network layer.
    m.layer.socketFactory = [this, index] { return Socket(index); };
    m.finished = false;
    m.wakeAtMs = nowMs_;
    m.wakeOnArrival = false;
    m.steps = {};
    m.fibre->Start([this, &m, play = std::move(play)] {
        SwapState(m);
        play();
        m.socketOpen = false;
        SwapState(m);
        m.finished = true;
    });
}

}  // namespace test
