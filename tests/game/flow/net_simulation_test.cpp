// Two machines in one process, on a fake clock and fake sockets: the connect
// step, the select exchange, the start handshake and a battle's first
// exchanges, over thousands of seeded schedules of loss, duplication,
// reordering, damage to any byte, delay, and a restart or kill of either
// side at any moment; this game against itself, and against a peer built to
// the packet format alone (each rule of its commands' copy fields).
//
// Each machine runs on a thread of its own, but only one runs at a time: a
// machine that waits on its socket or for its next frame hands over to the
// scheduler, which moves the clock to the next event (a datagram's arrival
// or a wait's end) and wakes the machine it is for. The game's network state
// (its layer's and its exchange's records, and the input words) is swapped in
// and out with the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "engine/devices/network.h"
#include "game/flow/net_exchange.h"
#include "game/flow/save_files.h"
#include "platform/little_endian.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kFrameMs = 16;
// A schedule that has not ended by then has a wait without end.
constexpr uint64_t kSimulationLimitMs = 240000;
// A player gives up a connect step or a select screen that long.
constexpr uint64_t kConnectGiveUpMs = 30000;
constexpr int kSelectPeriodLimit = 400;
constexpr int kBattleExchanges = 12;
// The most datagrams this game sends in any second of the fake clock: its own
// pace, at most one a frame (the connect step's), a time-out's request with
// the two samples sent again with it, and one more for each datagram it
// received in that second.
constexpr int kOwnPacePerSecond = 1000 / static_cast<int>(kFrameMs) + 1 + 3;

struct Killed {};

// What a machine's run came to.
struct Outcome {
    enum Kind { NONE, TITLE, BATTLE, KILLED, HUNG } kind = NONE;
    uint32_t match = 0;         // the pairs of select words applied, hashed
    uint32_t battle = 0;        // the pairs of battle words used, hashed
    bool connected = false;     // the battle kept its peer to the end
    std::optional<NetDialect> dialect;  // the peer's, as this game knew it at the connection
    uint16_t gameTag = 0;       // this game's own
};

uint32_t Mix(uint32_t hash, uint32_t value) { return (hash ^ value) * 16777619u; }

// The select screen in small: each period applies both sides' words; a word
// with INPUT_Z decides its side; both decided is the match, the hash of
// every pair applied.
struct SelectModel {
    bool decided[2] = {};
    uint32_t match = 2166136261u;
    void Apply(InputWord w0, InputWord w1) {
        match = Mix(Mix(match, w0), w1);
        decided[0] = decided[0] || (w0 & INPUT_Z);
        decided[1] = decided[1] || (w1 & INPUT_Z);
    }
    bool Done() const { return decided[0] && decided[1]; }
};

// A side's word of a select period and of a battle frame.
InputWord SelectWordOf(int side, int period, int decideAt) {
    return static_cast<InputWord>(((period * 7 + side * 3) & 0x0F) | (period >= decideAt ? INPUT_Z : 0));
}
InputWord BattleWordOf(int side, int32_t frame) { return static_cast<InputWord>((frame * 37 + side * 11) & 0x7FF); }

// The faults of a schedule.
struct Faults {
    double loss = 0, duplicate = 0, corrupt = 0;
    uint64_t delayMs = 0, jitterMs = 0;
    // With a plain peer: the select screen's datagrams only delayed, in
    // order, and no damage to a frame field (the plain format can tell
    // neither a repeated or lost select word nor a damaged frame number).
    bool plainLine = false;
    // A kill or restart of one side, at a time (none when side < 0).
    int side = -1;
    bool restart = false;
    uint64_t atMs = 0;
};

class Simulation;

// One machine: its inbox, its run's thread and the game state it keeps while
// another runs.
struct Machine {
    int index = 0;
    int incarnation = 0;
    std::deque<std::pair<Bytes, uint64_t>> inbox;  // datagrams and their arrival
    bool socketOpen = false;
    bool started = false, blocked = false, finished = true, killRequested = false;
    uint64_t wakeAtMs = 0;
    bool wakeOnArrival = false;
    NetLayerState layer;
    NetExchangeState exchange;
    InputWord words[2] = {};
    std::map<uint64_t, int> sentPerSecond, receivedPerSecond;
    std::thread thread;
    std::binary_semaphore go{0};  // its turn
    Outcome outcome;
    std::vector<Outcome> earlier;  // of the incarnations before a restart
};

class SimSocket;

class Simulation {
public:
    Simulation(uint32_t seed, Faults faults, bool plainPeer, int copyRule, bool slowLine)
        : random_(seed), faults_(faults), plainPeer_(plainPeer), copyRule_(copyRule), slowLine_(slowLine) {
        for (int i = 0; i < 2; ++i) machines_[i].index = i;
        decideAt_[0] = 2 + static_cast<int>(random_() % 8);
        decideAt_[1] = 2 + static_cast<int>(random_() % 8);
    }
    ~Simulation() {
        for (Machine& m : machines_) {
            if (m.thread.joinable()) m.thread.join();
        }
    }

    // Runs the schedule to its end; false when it did not end in time.
    bool Run();
    const Machine& machine(int i) const { return machines_[i]; }
    uint64_t now() const { return nowMs_; }

    // For the machines' code, on their own threads.
    void Transmit(int from, const uint8_t* data, size_t length);
    bool Arrived(int index) const {
        const Machine& m = machines_[index];
        return !m.inbox.empty() && m.inbox.front().second <= nowMs_;
    }
    // Hands over until `deadline`, or an arrival when `onArrival`.
    void Block(int index, uint64_t deadline, bool onArrival);
    Machine& self(int index) { return machines_[index]; }
    uint64_t nowMs_ = 0;

private:
    void Start(int index);
    void RunGame(Machine& m);
    void RunPlain(Machine& m);
    void SwapState(Machine& m);
    void Resume(Machine& m);
    uint64_t WakeTime(const Machine& m) const;
    bool NextAnyway(int index, uint64_t when) const;
    uint16_t CommandCopy() {
        switch (copyRule_) {
        case 0: return 0;
        case 1: return 0xFFFF;
        case 2: return 0x1234;
        default: return static_cast<uint16_t>(random_());
        }
    }

    std::mt19937 random_;
    Faults faults_;
    bool plainPeer_;  // machine 1 speaks the plain format
    int copyRule_;
    bool slowLine_;
    int decideAt_[2];
    Machine machines_[2];
    std::binary_semaphore back_{0};  // the scheduler's turn
    bool faultApplied_ = false;
    friend class SimSocket;
};

// The socket the engine's network layer uses on a machine of the simulation.
class SimSocket final : public platform::UdpSocket {
public:
    SimSocket(Simulation& sim, int index) : sim_(sim), index_(index) {}
    bool Open(uint16_t) override { return sim_.self(index_).socketOpen = true; }
    void Close() override {
        sim_.self(index_).socketOpen = false;
        sim_.self(index_).inbox.clear();
    }
    bool IsOpen() const override { return sim_.self(index_).socketOpen; }
    uint16_t LocalPort() const override { return IsOpen() ? 59999 : 0; }
    bool SendTo(const platform::Ipv4Endpoint&, const void* data, size_t length) override {
        if (!IsOpen()) return false;
        sim_.Transmit(index_, static_cast<const uint8_t*>(data), length);
        return true;
    }
    int ReceiveFrom(void* buffer, size_t size, platform::Ipv4Endpoint* from) override {
        if (!IsOpen() || !sim_.Arrived(index_)) return -1;
        Machine& m = sim_.self(index_);
        const Bytes bytes = std::move(m.inbox.front().first);
        m.inbox.pop_front();
        ++m.receivedPerSecond[sim_.now() / 1000];
        std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
        if (from) *from = {platform::ParseIpv4Address("127.0.0.1"), 59999};
        return static_cast<int>(bytes.size());
    }
    platform::SocketWait WaitReadable(uint32_t* remainingMs) override {
        if (!IsOpen()) return platform::SocketWait::FAILED;
        const uint64_t deadline = sim_.now() + *remainingMs;
        if (!sim_.Arrived(index_) && *remainingMs > 0) sim_.Block(index_, deadline, true);
        *remainingMs = static_cast<uint32_t>(deadline > sim_.now() ? deadline - sim_.now() : 0);
        return sim_.Arrived(index_) ? platform::SocketWait::READABLE : platform::SocketWait::TIMED_OUT;
    }

private:
    Simulation& sim_;
    int index_;
};

bool IsSelectDatagram(const Bytes& d) {
    if (d.size() < NET_PACKET_SIZE) return false;
    const NetPacket p = DecodeNetPacket(d.data());
    return p.frame == NT_COMMAND_CONNECT || p.frame == NT_COMMAND_INPUT || (p.frame == NT_COMMAND_WRECK && p.value == 0);
}

void Simulation::Transmit(int from, const uint8_t* data, size_t length) {
    Machine& sender = machines_[from];
    ++sender.sentPerSecond[nowMs_ / 1000];
    Machine& to = machines_[1 - from];
    Bytes bytes(data, data + length);
    const bool spared = faults_.plainLine && IsSelectDatagram(bytes);
    const auto deliver = [&](Bytes copy) {
        uint64_t delay = faults_.delayMs;
        if (!spared && faults_.jitterMs > 0) delay += random_() % (faults_.jitterMs + 1);
        const uint64_t arrival = nowMs_ + delay;
        auto later = std::upper_bound(to.inbox.begin(), to.inbox.end(), arrival,
                                      [](uint64_t t, const auto& d) { return t < d.second; });
        to.inbox.insert(later, {std::move(copy), arrival});
    };
    const double lose = std::uniform_real_distribution<double>(0, 1)(random_);
    const double twice = std::uniform_real_distribution<double>(0, 1)(random_);
    const double damage = std::uniform_real_distribution<double>(0, 1)(random_);
    const uint32_t flip = random_();
    if (!to.socketOpen) return;
    if (spared) {
        deliver(bytes);
        return;
    }
    if (lose < faults_.loss) return;
    if (damage < faults_.corrupt && !bytes.empty()) {
        const size_t first = faults_.plainLine ? 2 : 0;  // past the frame field
        const size_t at = first + flip % (bytes.size() - first);
        bytes[at] ^= static_cast<uint8_t>(1u << (flip / bytes.size() % 8));
    }
    deliver(bytes);
    if (twice < faults_.duplicate) deliver(bytes);
}

void Simulation::SwapState(Machine& m) {
    if (plainPeer_ && m.index == 1) return;  // the plain peer keeps no game state
    std::swap(netLayer, m.layer);
    std::swap(netExchange, m.exchange);
    for (int s = 0; s < 2; ++s) std::swap(inputWords[s], m.words[s]);
}

uint64_t Simulation::WakeTime(const Machine& m) const {
    uint64_t t = m.wakeAtMs;
    if (m.wakeOnArrival && !m.inbox.empty()) t = std::min(t, std::max(m.inbox.front().second, nowMs_));
    return t;
}

// Whether the scheduler would pick machine `index`, waking at `when`, next:
// then the clock moves on without a hand-over.
bool Simulation::NextAnyway(int index, uint64_t when) const {
    const Machine& other = machines_[1 - index];
    if (!other.finished) {
        const uint64_t theirs = WakeTime(other);
        if (theirs < when || (theirs == when && other.index < index)) return false;
    }
    if (faults_.side >= 0 && !faultApplied_ && faults_.atMs <= when) return false;
    return when <= kSimulationLimitMs;
}

void Simulation::Block(int index, uint64_t deadline, bool onArrival) {
    Machine& m = machines_[index];
    m.wakeAtMs = deadline;
    m.wakeOnArrival = onArrival;
    const uint64_t when = WakeTime(m);
    if (NextAnyway(index, when)) {
        nowMs_ = std::max(nowMs_, when);
        return;
    }
    SwapState(m);
    m.blocked = true;
    back_.release();
    m.go.acquire();
    m.blocked = false;
    SwapState(m);
    if (m.killRequested) throw Killed{};
}

void Simulation::Resume(Machine& m) {
    m.go.release();
    back_.acquire();
}

void Simulation::Start(int index) {
    Machine& m = machines_[index];
    if (m.thread.joinable()) m.thread.join();
    m.inbox.clear();
    m.layer = {};
    m.exchange = {};
    m.words[0] = m.words[1] = 0;
    m.layer.socketFactory = [this, index] { return std::make_unique<SimSocket>(*this, index); };
    m.finished = false;
    m.killRequested = false;
    m.blocked = true;  // waits for its first turn
    m.wakeAtMs = nowMs_;
    m.wakeOnArrival = false;
    m.outcome = {};
    m.thread = std::thread([this, &m] {
        m.go.acquire();
        m.blocked = false;
        SwapState(m);
        try {
            if (plainPeer_ && m.index == 1) RunPlain(m);
            else RunGame(m);
        } catch (const Killed&) {
            m.outcome.kind = Outcome::KILLED;
        }
        if (!(plainPeer_ && m.index == 1)) NetClose();
        m.socketOpen = false;
        SwapState(m);
        m.finished = true;
        back_.release();
    });
}

bool Simulation::Run() {
    Start(0);
    Start(1);
    for (;;) {
        Machine* next = nullptr;
        uint64_t when = UINT64_MAX;
        for (Machine& m : machines_) {
            if (m.finished) continue;
            const uint64_t t = WakeTime(m);
            if (t < when) {
                when = t;
                next = &m;
            }
        }
        if (!next) return true;
        if (faults_.side >= 0 && !faultApplied_ && faults_.atMs <= when) {
            faultApplied_ = true;
            nowMs_ = std::max(nowMs_, faults_.atMs);
            Machine& victim = machines_[faults_.side];
            if (!victim.finished) {
                victim.killRequested = true;
                Resume(victim);
            }
            victim.socketOpen = false;
            victim.inbox.clear();
            if (faults_.restart) {
                victim.earlier.push_back(victim.outcome);
                ++victim.incarnation;
                Start(faults_.side);
            }
            continue;
        }
        nowMs_ = std::max(nowMs_, when);
        if (nowMs_ > kSimulationLimitMs) {
            for (Machine& m : machines_) {
                if (m.finished) continue;
                m.killRequested = true;
                m.outcome.kind = Outcome::HUNG;
                Resume(m);
                m.outcome.kind = Outcome::HUNG;
            }
            return false;
        }
        Resume(*next);
    }
}

// This game, as its network screen, handshake and battle run it.
void Simulation::RunGame(Machine& m) {
    std::memset(&config, 0, sizeof config);
    std::strcpy(config.peerHost, "127.0.0.1");
    config.port = 59999;
    config.localSide = m.index;
    config.slowLine = slowLine_;
    NetOpen();
    netGameTag = static_cast<uint16_t>(0x100 * (m.index + 1) + m.incarnation);
    const int remote = 1 - m.index;
    const auto frame = [this, &m] { Block(m.index, nowMs_ + kFrameMs, false); };
    const int32_t n = static_cast<int32_t>(netSendInterval);
    const uint64_t startMs = nowMs_;
    SelectModel model;
    for (;;) {
        // The connect step, a poll a frame.
        while (PollNetConnect() != NetConnect::CONNECTED) {
            if (nowMs_ - startMs > kConnectGiveUpMs) {
                m.outcome.kind = Outcome::TITLE;
                return;
            }
            frame();
        }
        // A side that takes up the peer's restart opens anew with a new tag.
        m.outcome.gameTag = netGameTag;
        m.outcome.dialect = netExchange.netPeerDialect;
        model = {};
        bool restarted = false;
        for (int period = 1; period <= kSelectPeriodLimit && !model.Done(); ++period) {
            SendSelectWord(SelectWordOf(m.index, period, decideAt_[m.index]));
            for (int i = 0; i < n - 1; ++i) frame();
            ReceiveSelectInput(false);
            if (netSelectPeerRestarted) {
                restarted = true;
                break;
            }
            if (!netConnected) {
                m.outcome.kind = Outcome::TITLE;
                return;
            }
            model.Apply(inputWords[0], inputWords[1]);
            frame();
        }
        if (!restarted) break;
    }
    if (!model.Done()) {
        m.outcome.kind = Outcome::TITLE;
        return;
    }
    m.outcome.match = model.match;
    m.outcome.kind = Outcome::BATTLE;
    RunStartHandshake([] { return true; });
    uint32_t battle = 2166136261u;
    for (int32_t f = 0; f < kBattleExchanges * n; ++f) {
        if (f % n == 0) SendInputSample(f, BattleWordOf(m.index, f));
        if (netConnected && f % n == n - 1) {
            ExchangeNetInput(remote, f, 0);
            InputWord pair[2];
            pair[m.index] = BattleWordOf(m.index, f - n + 1);
            pair[remote] = inputWords[remote];
            if (netConnected) battle = Mix(Mix(battle, pair[0]), pair[1]);
        }
        frame();
    }
    m.outcome.connected = netConnected != 0;
    m.outcome.battle = battle;
    if (netConnected) AnswerResendRequestsUntilSilent([] { return true; });
}

// A peer built to the packet format alone: six bytes read of each datagram,
// its commands' copy fields by the schedule's rule, its waits begun again by
// any packet, its handshake without a time-out (a minute of it is counted as
// hung: its own format's fault, which the game must not cause).
void Simulation::RunPlain(Machine& m) {
    m.socketOpen = true;
    SimSocket socket(*this, m.index);
    const auto send = [&](int16_t frame, uint16_t value, uint16_t copy) {
        if (frame < 0) copy = CommandCopy();
        uint8_t bytes[6];
        platform::WriteLe16(bytes, static_cast<uint16_t>(frame));
        platform::WriteLe16(bytes + 2, value);
        platform::WriteLe16(bytes + 4, copy);
        socket.SendTo({}, bytes, 6);
    };
    // One datagram within `ms`, six bytes of it; none on a time-out.
    const auto receive = [&](uint32_t ms) -> std::optional<NetPacket> {
        uint32_t left = ms;
        if (socket.WaitReadable(&left) != platform::SocketWait::READABLE) return std::nullopt;
        uint8_t bytes[6] = {};
        socket.ReceiveFrom(bytes, 6, nullptr);
        return DecodeNetPacket(bytes);
    };
    const auto frame = [this, &m] { Block(m.index, nowMs_ + kFrameMs, false); };
    const int32_t n = slowLine_ ? 3 : 2;
    const uint64_t startMs = nowMs_;
    for (;;) {
        send(NT_COMMAND_CONNECT, 0, 0);
        const std::optional<NetPacket> p = receive(0);
        if (p && p->frame == NT_COMMAND_CONNECT) break;
        if (nowMs_ - startMs > kConnectGiveUpMs) {
            m.outcome.kind = Outcome::TITLE;
            return;
        }
        frame();
    }
    SelectModel model;
    for (int period = 1; period <= kSelectPeriodLimit && !model.Done(); ++period) {
        const InputWord mine = SelectWordOf(m.index, period, decideAt_[m.index]);
        send(NT_COMMAND_INPUT, mine, 0);
        for (int i = 0; i < n - 1; ++i) frame();
        std::optional<InputWord> theirs;
        for (int timeouts = 0; !theirs && timeouts < 3;) {
            const std::optional<NetPacket> p = receive(3000);
            if (!p) {
                if (++timeouts < 3) send(NT_COMMAND_WRECK, 0, 0);
            } else if (p->frame == NT_COMMAND_INPUT) {
                theirs = p->value;
            } else if (p->frame == NT_COMMAND_WRECK) {
                send(NT_COMMAND_INPUT, mine, 0);
            }
        }
        if (!theirs) {
            m.outcome.kind = Outcome::TITLE;
            return;
        }
        model.Apply(*theirs, mine);
        frame();
    }
    if (!model.Done()) {
        m.outcome.kind = Outcome::TITLE;
        return;
    }
    m.outcome.match = model.match;
    m.outcome.kind = Outcome::BATTLE;
    const uint64_t handshakeMs = nowMs_;
    const auto hung = [&] { return nowMs_ - handshakeMs > 60000; };
    for (;;) {
        Block(m.index, nowMs_ + 32, false);
        send(NT_COMMAND_START, 0, 0);
        const std::optional<NetPacket> p = receive(0);
        if (p && p->frame == NT_COMMAND_START) break;
        if (hung()) {
            m.outcome.kind = Outcome::HUNG;
            return;
        }
    }
    while (!receive(0)) {
        if (hung()) {
            m.outcome.kind = Outcome::HUNG;
            return;
        }
        Block(m.index, nowMs_ + 1, true);
    }
    std::map<int32_t, InputWord> sent, pending;
    uint32_t battle = 2166136261u;
    bool connected = true;
    for (int32_t f = 0; f < kBattleExchanges * n; ++f) {
        if (f % n == 0) {
            sent[f] = BattleWordOf(m.index, f);
            if (connected) send(static_cast<int16_t>(f), sent[f], sent[f]);
        }
        if (connected && f % n == n - 1) {
            const int32_t expected = f - n + 1;
            std::optional<InputWord> word;
            if (pending.count(expected)) word = pending[expected];
            for (int timeouts = 0; !word && timeouts < 11;) {
                const std::optional<NetPacket> p = receive(1000);
                if (!p) {
                    send(NT_COMMAND_WRECK, static_cast<uint16_t>(expected), 0);
                    ++timeouts;
                } else if (p->frame <= f - n) {
                    const bool request = p->frame == NT_COMMAND_WRECK || p->frame == NT_COMMAND_BROKEN;
                    if (request && p->value <= f && sent.count(p->value)) {
                        send(static_cast<int16_t>(p->value), sent[p->value], sent[p->value]);
                    }
                } else if (p->frame == expected) {
                    if (p->value == p->valueCopy) word = p->value;
                    else send(NT_COMMAND_BROKEN, static_cast<uint16_t>(expected), 0);
                } else if (p->value == p->valueCopy) {
                    pending[p->frame] = p->value;
                }
            }
            if (!word) connected = false;
            else battle = Mix(Mix(battle, *word), sent[expected]);
        }
        frame();
    }
    m.outcome.connected = connected;
    m.outcome.battle = battle;
    // As the game's own battle end does, the requests for the last samples.
    for (std::optional<NetPacket> p; connected && (p = receive(2000));) {
        if ((p->frame == NT_COMMAND_WRECK || p->frame == NT_COMMAND_BROKEN) && sent.count(p->value)) {
            send(static_cast<int16_t>(p->value), sent[p->value], sent[p->value]);
        }
    }
}

// The outcome of both machines' last runs, judged: empty when sound.
std::string Judge(const Simulation& sim, const Faults& faults, bool plainPeer) {
    const Outcome& a = sim.machine(0).outcome;
    const Outcome& b = sim.machine(1).outcome;
    for (int i = 0; i < 2; ++i) {
        const Outcome& o = sim.machine(i).outcome;
        if (o.kind == Outcome::NONE) return "a machine has no outcome";
        const bool plain = plainPeer && i == 1;
        if (o.kind == Outcome::HUNG && !(plain && faults.side == 0)) return "a machine waited without end";
        for (const auto& [second, sent] : sim.machine(i).sentPerSecond) {
            const auto received = sim.machine(i).receivedPerSecond.find(second);
            const int answered = received == sim.machine(i).receivedPerSecond.end() ? 0 : received->second;
            if (!plain && sent > kOwnPacePerSecond + answered) {
                return "machine " + std::to_string(i) + " sent " + std::to_string(sent) + " in second " +
                       std::to_string(second);
            }
        }
    }
    // Both connected to each other: each knows the other's dialect.
    const auto knows = [&](const Outcome& self, const Outcome& peer, bool peerPlain) {
        if (!self.dialect) return true;
        return peerPlain ? *self.dialect == NetDialect::Plain() : *self.dialect == NetDialect::Game(peer.gameTag);
    };
    const bool bothBattled = a.kind == Outcome::BATTLE && b.kind == Outcome::BATTLE;
    if (bothBattled && !knows(a, b, plainPeer)) return "the dialects differ";
    if (bothBattled && !plainPeer && !knows(b, a, false)) return "the dialects differ";
    if (bothBattled && a.match != b.match) return "different matches";
    if (bothBattled && a.connected && b.connected && a.battle != b.battle) return "different battles";
    const bool fault = faults.side >= 0;
    if (!fault && a.kind != b.kind) {
        // One machine left with a match, the other for the title: only when
        // the first then gave its peer up in the handshake or battle.
        const Outcome& left = a.kind == Outcome::BATTLE ? a : b;
        if (left.connected) return "one left with a match, the other for the title";
    }
    if (!fault && bothBattled && a.connected != b.connected) return "one battle lost its peer, the other did not";
    return "";
}

std::string Describe(const Outcome& o) {
    switch (o.kind) {
    case Outcome::TITLE: return "title";
    case Outcome::BATTLE: return o.connected ? "battle" : "disconnected battle";
    case Outcome::KILLED: return "killed";
    case Outcome::HUNG: return "hung";
    default: return "none";
    }
}

struct Tally {
    int schedules = 0;
    std::map<std::string, int> outcomes;
    int maxSentPerSecond = 0;
};

void RunSchedules(const char* name, bool plainPeer, int copyRule, int count, uint32_t firstSeed, Tally& tally) {
    for (int k = 0; k < count; ++k) {
        const uint32_t seed = firstSeed + static_cast<uint32_t>(k);
        std::mt19937 random(seed);
        const auto chance = [&random](double most) { return std::uniform_real_distribution<double>(0, most)(random); };
        Faults faults;
        faults.loss = chance(0.08);
        faults.duplicate = chance(0.1);
        faults.corrupt = chance(0.05);
        faults.delayMs = random() % 40;
        faults.jitterMs = random() % 30;
        faults.plainLine = plainPeer;
        const uint32_t event = random() % 4;  // none, kill, restart, none
        if (event == 1 || event == 2) {
            faults.side = static_cast<int>(random() % 2);
            // Neither side of a plain exchange can see the other start anew
            // (its datagrams carry no tag of the run): only kills then.
            faults.restart = event == 2 && !plainPeer;
            faults.atMs = random() % 12000;
        }
        const bool slowLine = random() % 2 != 0;
        Simulation sim(seed, faults, plainPeer, copyRule, slowLine);
        const bool ended = sim.Run();
        const std::string verdict = ended ? Judge(sim, faults, plainPeer) : "did not end";
        EXPECT_EQ(verdict, "") << name << " seed " << seed << " loss " << faults.loss << " duplicate " << faults.duplicate
                               << " corrupt " << faults.corrupt << " event " << event << " side " << faults.side
                               << " at " << faults.atMs << " slow " << slowLine << ": "
                               << Describe(sim.machine(0).outcome) << " / " << Describe(sim.machine(1).outcome);
        ++tally.schedules;
        std::string key = Describe(sim.machine(0).outcome) + " / " + Describe(sim.machine(1).outcome);
        if (faults.side >= 0) key += faults.restart ? " (a restart)" : " (a kill)";
        ++tally.outcomes[key];
        for (int i = 0; i < 2; ++i) {
            for (const auto& [second, sent] : sim.machine(i).sentPerSecond) {
                if (!(plainPeer && i == 1)) tally.maxSentPerSecond = std::max(tally.maxSentPerSecond, sent);
            }
        }
    }
}

void Print(const char* name, const Tally& tally) {
    std::printf("%s: %d schedules; most datagrams sent by this game in one second: %d\n", name, tally.schedules,
                tally.maxSentPerSecond);
    for (const auto& [outcome, count] : tally.outcomes) std::printf("  %5d  %s\n", count, outcome.c_str());
}

TEST(NetSimulation, TwoCopiesOfThisGameAgreeUnderEveryFault) {
    Tally tally;
    testing::internal::CaptureStderr();  // the silent-peer hints of lost connect steps
    RunSchedules("game-game", false, 0, 2000, 1000, tally);
    testing::internal::GetCapturedStderr();
    Print("game-game", tally);
}

TEST(NetSimulation, APlainPeerOfEachCopyRulePlaysTheSameMatch) {
    const char* rules[] = {"copy 0", "copy 0xFFFF", "copy 0x1234", "copy random"};
    for (int rule = 0; rule < 4; ++rule) {
        Tally tally;
        testing::internal::CaptureStderr();
        RunSchedules(rules[rule], true, rule, 500, 50000 + 1000 * static_cast<uint32_t>(rule), tally);
        testing::internal::GetCapturedStderr();
        Print((std::string("game-plain, ") + rules[rule]).c_str(), tally);
    }
}

}  // namespace
