// Two machines in one process, on a fake clock and fake sockets: the connect
// step, the select exchange, the versus screen, the start handshake, a
// battle's first exchanges and its end, over thousands of seeded schedules of
// loss, duplication, reordering, damage to any byte, delay, a cut of the line,
// and a restart or kill of either side at any moment; this game against
// itself, and against a peer built to the packet format alone (each rule of
// its commands' copy fields).
//
// Each machine runs as a fibre on the test's one thread (test::NetMachines):
// a machine that waits on its socket, for its next frame or in its message
// pump hands over, and the clock moves to the next event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/devices/network.h"
#include "game/flow/save_files.h"
#include "game/net/net_exchange.h"
#include "platform/little_endian.h"
#include "platform/system.h"
#include "tests/support/net_machines.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kFrameMs = 16;
// A schedule that has not ended by then has a wait without end.
constexpr uint64_t kSimulationLimitMs = 240000;
// A player gives up a connect step or a select screen that long.
constexpr uint64_t kConnectGiveUpMs = 30000;
constexpr int kSelectPeriodLimit = 400;
constexpr int kBattleExchanges = 12;
// The versus screen, which reads nothing, lasts up to this long.
constexpr uint64_t kVersusMostMs = 3000;
// A cut of the line at least this long may part the machines. Between two
// copies of this game the select screen asks again twice a second, so its
// three tries of 3 s (which may have begun before the cut) outlast a shorter
// one. A plain peer asks only when a try has run out: a cut longer than a
// try may take the requests of two tries, and the third then ends it.
constexpr uint64_t kCutExcusedMs = 6000;
constexpr uint64_t kPlainCutExcusedMs = 3000;
// How far past its own limit a wait may end: a pump, a slice, a frame.
constexpr uint64_t kWaitSlackMs = 200;
// The most datagrams this game sends in any second of the fake clock: its own
// pace, at most one a frame (the connect step's), a time-out's request with
// the two samples sent again with it, and one more for each queue of like
// datagrams it read in that second (a queue of stale ones is answered once).
constexpr int kOwnPacePerSecond = 1000 / static_cast<int>(kFrameMs) + 1 + 3;

struct Killed {};

// To look into one schedule: NET_SIMULATION_SEED=n runs only that one, and
// NET_SIMULATION_TRACE=1 prints each datagram sent (>) and read (<) on
// standard error: the time, the machine, the six bytes and the length.
const std::optional<uint32_t> onlySeed = [] {
    const char* seed = std::getenv("NET_SIMULATION_SEED");
    return seed ? std::optional<uint32_t>(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))) : std::nullopt;
}();
const bool tracing = std::getenv("NET_SIMULATION_TRACE") != nullptr;

// What a machine's run came to.
struct Outcome {
    enum Kind { NONE, TITLE, BATTLE, KILLED, HUNG } kind = NONE;
    bool everConnected = false;  // its connect step connected at least once
    uint32_t match = 0;          // the pairs of select words applied, hashed
    uint32_t battle = 0;         // the pairs of battle words used, hashed
    bool connected = false;      // the battle kept its peer to the end
    std::optional<NetDialect> dialect;  // the peer's, as this game knew it at the connection
    uint16_t gameTag = 0;        // this game's own
    // The longest of this game's waits of each kind, on the fake clock.
    uint64_t selectWaitMs = 0, handshakeMs = 0, exchangeMs = 0, endMs = 0;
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
    // With a plain peer: no damage to a frame field (the plain format cannot
    // tell a damaged frame number from a sound one).
    bool plainLine = false;
    // A kill or restart of one side, at a time (none when side < 0).
    int side = -1;
    bool restart = false;
    uint64_t atMs = 0;
    // Every datagram either way is lost from cutAtMs for cutMs.
    uint64_t cutAtMs = 0, cutMs = 0;
    // What the window's message pump takes a call (the frame it presents).
    uint64_t pumpMs = 0;
    // Game tags drawn from so few values that they collide (0: all 65536).
    uint32_t tagValues = 0;
    uint64_t versusMs[2] = {};

    // Whether the schedule may part the machines: a kill, a restart, or a cut
    // longer than the waits allow.
    bool Parting() const { return side >= 0 || cutMs >= (plainLine ? kPlainCutExcusedMs : kCutExcusedMs); }
};

// What the simulation keeps of one machine beside its network state.
struct Record {
    int index = 0;
    int incarnation = 0;
    bool killRequested = false;
    // Datagrams sent, and queues of like datagrams read, by second.
    std::map<uint64_t, int> sentPerSecond, queuesPerSecond;
    // The last datagram read: its first four bytes and when it was read.
    uint32_t lastReadKey = 0;
    uint64_t lastReadMs = UINT64_MAX;
    Outcome outcome;
    std::vector<Outcome> earlier;  // of the incarnations before a restart
};

class Simulation final : public test::NetMachines {
public:
    Simulation(uint32_t seed, Faults faults, bool plainPeer, int copyRule, bool slowLine)
        : random_(seed), tags_(seed ^ 0x5EED7A65u), faults_(faults), plainPeer_(plainPeer), copyRule_(copyRule),
          slowLine_(slowLine) {
        for (int i = 0; i < 2; ++i) records_[i].index = i;
        machine(1).gameState = !plainPeer;  // the plain peer keeps no game state
        limitMs_ = kSimulationLimitMs;
        decideAt_[0] = 2 + static_cast<int>(random_() % 8);
        decideAt_[1] = 2 + static_cast<int>(random_() % 8);
    }

    // Runs the schedule to its end; false when it did not end in time.
    bool Run();
    const Record& record(int i) const { return records_[i]; }

    void Transmit(int from, const uint8_t* data, size_t length) override;
    // Takes the first datagram that has arrived, counting its queue.
    Bytes Take(int index) override;

private:
    void Start(int index);
    void RunGame(Record& m);
    bool ConnectAndSelect(Record& m, SelectModel& model);
    void RunPlain(Record& m);
    void ApplyFault();
    void Trace(int index, char way, const Bytes& datagram) const;
    uint64_t PendingEventMs() const override {
        return faults_.side >= 0 && !faultApplied_ ? faults_.atMs : UINT64_MAX;
    }
    void Resumed(Machine& m) override {
        if (records_[m.index].killRequested) throw Killed{};
    }
    uint16_t DrawTag() {
        const uint32_t draw = tags_();
        return static_cast<uint16_t>(faults_.tagValues ? draw % faults_.tagValues : draw);
    }
    uint16_t CommandCopy() {
        switch (copyRule_) {
        case 0: return 0;
        case 1: return 0xFFFF;
        case 2: return 0x1234;
        default: return static_cast<uint16_t>(random_());
        }
    }

    std::mt19937 random_;
    std::mt19937 tags_;  // the game tags, drawn as NetOpen draws them
    Faults faults_;
    bool plainPeer_;  // machine 1 speaks the plain format
    int copyRule_;
    bool slowLine_;
    int decideAt_[2];
    Record records_[2];
    bool faultApplied_ = false;
};

Simulation::Bytes Simulation::Take(int index) {
    Record& m = records_[index];
    const uint64_t arrivedMs = machine(index).inbox.front().atMs;
    Bytes bytes = NetMachines::Take(index);
    Trace(index, '<', bytes);
    // Like datagrams (the same first four bytes) that waited in the inbox
    // together are one queue, owed one answer.
    uint32_t key = 0;
    std::memcpy(&key, bytes.data(), std::min<size_t>(4, bytes.size()));
    const bool sameQueue = key == m.lastReadKey && m.lastReadMs != UINT64_MAX && arrivedMs <= m.lastReadMs;
    if (!sameQueue) ++m.queuesPerSecond[nowMs_ / 1000];
    m.lastReadKey = key;
    m.lastReadMs = nowMs_;
    return bytes;
}

void Simulation::Transmit(int from, const uint8_t* data, size_t length) {
    ++records_[from].sentPerSecond[nowMs_ / 1000];
    Trace(from, '>', Bytes(data, data + length));
    const int to = 1 - from;
    Bytes bytes(data, data + length);
    const auto deliver = [&](Bytes copy) {
        uint64_t delay = faults_.delayMs;
        if (faults_.jitterMs > 0) delay += random_() % (faults_.jitterMs + 1);
        Deliver(to, std::move(copy), nowMs_ + delay);
    };
    const double lose = std::uniform_real_distribution<double>(0, 1)(random_);
    const double twice = std::uniform_real_distribution<double>(0, 1)(random_);
    const double damage = std::uniform_real_distribution<double>(0, 1)(random_);
    const uint32_t flip = random_();
    if (!machine(to).socketOpen) return;
    if (lose < faults_.loss) return;
    if (nowMs_ >= faults_.cutAtMs && nowMs_ < faults_.cutAtMs + faults_.cutMs) return;
    if (damage < faults_.corrupt && !bytes.empty()) {
        const size_t first = faults_.plainLine ? 2 : 0;  // past the frame field
        const size_t at = first + flip % (bytes.size() - first);
        bytes[at] ^= static_cast<uint8_t>(1u << (flip / bytes.size() % 8));
    }
    deliver(bytes);
    if (twice < faults_.duplicate) deliver(bytes);
}

void Simulation::Trace(int index, char way, const Bytes& d) const {
    if (!tracing || d.size() < NET_PACKET_SIZE) return;
    const NetPacket p = DecodeNetPacket(d.data());
    std::fprintf(stderr, "%6llu %d%c %6d %04x %04x  %zu bytes\n", static_cast<unsigned long long>(nowMs_), index, way,
                 p.frame, p.value, p.valueCopy, d.size());
}

void Simulation::Start(int index) {
    Record& m = records_[index];
    m.killRequested = false;
    m.outcome = {};
    const bool plain = plainPeer_ && index == 1;
    NetMachines::Start(index, [this, &m, plain] {
        try {
            if (plain) RunPlain(m);
            else RunGame(m);
        } catch (const Killed&) {
            m.outcome.kind = Outcome::KILLED;
        }
        if (!plain) NetClose();
    });
}

void Simulation::ApplyFault() {
    faultApplied_ = true;
    nowMs_ = std::max(nowMs_, faults_.atMs);
    Record& victim = records_[faults_.side];
    Machine& machine = this->machine(faults_.side);
    if (!machine.finished) {
        victim.killRequested = true;
        Resume(machine);
    }
    machine.socketOpen = false;
    machine.inbox.clear();
    if (faults_.restart) {
        victim.earlier.push_back(victim.outcome);
        ++victim.incarnation;
        Start(faults_.side);
    }
}

bool Simulation::Run() {
    SetNetGameTagSource([this] { return DrawTag(); });
    struct TagSourceBack {
        ~TagSourceBack() { SetNetGameTagSource(nullptr); }
    } tagSourceBack;
    Start(0);
    Start(1);
    for (;;) {
        uint64_t when = 0;
        Machine* next = Next(&when);
        if (!next) return true;
        if (when >= PendingEventMs()) {
            ApplyFault();
            continue;
        }
        nowMs_ = std::max(nowMs_, when);
        if (nowMs_ > kSimulationLimitMs) {
            for (int i = 0; i < 2; ++i) {
                if (machine(i).finished) continue;
                records_[i].killRequested = true;
                Resume(machine(i));
                records_[i].outcome.kind = Outcome::HUNG;
            }
            return false;
        }
        Resume(*next);
    }
}

// The connect step and the select screen, started over when the peer
// restarts; false when this side leaves for the title.
bool Simulation::ConnectAndSelect(Record& m, SelectModel& model) {
    const auto frame = [this, &m] { Block(m.index, nowMs_ + kFrameMs, false); };
    const int n = static_cast<int>(netSendInterval);
    const uint64_t startMs = nowMs_;
    for (;;) {
        // The connect step, a poll a frame.
        while (PollNetConnect() != NetConnect::CONNECTED) {
            if (nowMs_ - startMs > kConnectGiveUpMs) return false;
            frame();
        }
        m.outcome.everConnected = true;
        m.outcome.dialect = netExchangeGlobals.netPeerDialect;
        model = {};
        bool restarted = false;
        for (int period = 1; period <= kSelectPeriodLimit && !model.Done(); ++period) {
            SendSelectWord(SelectWordOf(m.index, period, decideAt_[m.index]));
            for (int i = 0; i < n - 1; ++i) frame();
            const uint64_t waitMs = nowMs_;
            ReceiveSelectInput(false);
            m.outcome.selectWaitMs = std::max(m.outcome.selectWaitMs, nowMs_ - waitMs);
            if (netSelectPeerRestarted) {
                restarted = true;
                break;
            }
            if (!netConnected) return false;
            model.Apply(inputWords[0], inputWords[1]);
            frame();
        }
        if (!restarted) return model.Done();
    }
}

// This game, as its network screen, versus screen, handshake and battle run it.
void Simulation::RunGame(Record& m) {
    std::memset(&config, 0, sizeof config);
    std::strcpy(config.peerHost, "127.0.0.1");
    config.port = 59999;
    config.localSide = m.index;
    config.slowLine = slowLine_;
    NetOpen();
    m.outcome.gameTag = netGameTag;
    const int remote = 1 - m.index;
    const auto frame = [this, &m] { Block(m.index, nowMs_ + kFrameMs, false); };
    const auto pump = [this, &m] {
        if (faults_.pumpMs > 0) Block(m.index, nowMs_ + faults_.pumpMs, false);
        return true;
    };
    const auto timed = [this](uint64_t* longest, const auto& wait) {
        const uint64_t startMs = nowMs_;
        wait();
        *longest = std::max(*longest, nowMs_ - startMs);
    };
    const int32_t n = static_cast<int32_t>(netSendInterval);
    SelectModel model;
    if (!ConnectAndSelect(m, model)) {
        m.outcome.kind = Outcome::TITLE;
        return;
    }
    m.outcome.gameTag = netGameTag;
    m.outcome.match = model.match;
    m.outcome.kind = Outcome::BATTLE;
    Block(m.index, nowMs_ + faults_.versusMs[m.index], false);
    timed(&m.outcome.handshakeMs, [&] { RunStartHandshake(pump); });
    uint32_t battle = 2166136261u;
    for (int32_t f = 0; f < kBattleExchanges * n; ++f) {
        if (f % n == 0) SendInputSample(f, BattleWordOf(m.index, f));
        if (netConnected && f % n == n - 1) {
            timed(&m.outcome.exchangeMs, [&] { ExchangeNetInput(remote, f, 0); });
            InputWord pair[2];
            pair[m.index] = BattleWordOf(m.index, f - n + 1);
            pair[remote] = inputWords[remote];
            if (netConnected) battle = Mix(Mix(battle, pair[0]), pair[1]);
        }
        frame();
    }
    m.outcome.connected = netConnected != 0;
    m.outcome.battle = battle;
    if (netConnected) timed(&m.outcome.endMs, [&] { AnswerResendRequestsUntilSilent(pump); });
}

// A peer built to the packet format alone: six bytes read of each datagram,
// its commands' copy fields by the schedule's rule, its waits begun again by
// any packet, its handshake without a time-out (a minute of it is counted as
// hung: its own format's fault, which the game must not cause).
void Simulation::RunPlain(Record& m) {
    const std::unique_ptr<platform::UdpSocket> owned = Socket(m.index);
    platform::UdpSocket& socket = *owned;
    socket.Open(0);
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
    m.outcome.everConnected = true;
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
    Block(m.index, nowMs_ + faults_.versusMs[m.index], false);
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

// This game's waits each end within their limits, and its sends keep their bound.
std::string JudgeOwnConduct(const Record& m) {
    const Outcome& o = m.outcome;
    const std::string who = "machine " + std::to_string(m.index);
    if (o.kind == Outcome::HUNG) return who + " waited without end";
    struct Limit {
        const char* wait;
        uint64_t tookMs, limitMs;
    } limits[] = {
        {"a select wait", o.selectWaitMs, uint64_t{NET_SELECT_WAIT_MS} * NET_SELECT_TIMEOUTS},
        {"the start handshake", o.handshakeMs, uint64_t{NET_HANDSHAKE_SILENCE_MS} + NET_BATTLE_WAIT_MS},
        {"a battle exchange", o.exchangeMs, uint64_t{NET_BATTLE_WAIT_MS} * NET_BATTLE_TIMEOUTS},
        {"the battle's end", o.endMs, uint64_t{NET_END_WAIT_LIMIT_MS}},
    };
    for (const Limit& limit : limits) {
        if (limit.tookMs > limit.limitMs + kWaitSlackMs) {
            return who + ": " + limit.wait + " took " + std::to_string(limit.tookMs) + " ms";
        }
    }
    for (const auto& [second, sent] : m.sentPerSecond) {
        const auto queues = m.queuesPerSecond.find(second);
        const int answered = queues == m.queuesPerSecond.end() ? 0 : queues->second;
        if (sent > kOwnPacePerSecond + answered) {
            return who + " sent " + std::to_string(sent) + " in second " + std::to_string(second) + " for " +
                   std::to_string(answered) + " queues read";
        }
    }
    return "";
}

// The outcome of both machines' last runs, judged: empty when sound.
std::string Judge(const Simulation& sim, const Faults& faults, bool plainPeer) {
    const Outcome& a = sim.record(0).outcome;
    const Outcome& b = sim.record(1).outcome;
    for (int i = 0; i < 2; ++i) {
        if (sim.record(i).outcome.kind == Outcome::NONE) return "a machine has no outcome";
        if (plainPeer && i == 1) continue;
        if (std::string own = JudgeOwnConduct(sim.record(i)); !own.empty()) return own;
    }
    // Both connected to each other: each knows the other's dialect.
    const auto knows = [&](const Outcome& self, const Outcome& peer, bool peerPlain) {
        if (!self.dialect) return true;
        return peerPlain ? *self.dialect == NetDialect::Plain() : *self.dialect == NetDialect::Game(peer.gameTag);
    };
    const bool bothBattled = a.kind == Outcome::BATTLE && b.kind == Outcome::BATTLE;
    if (bothBattled && !knows(a, b, plainPeer)) return "the dialects differ";
    if (bothBattled && !plainPeer && !knows(b, a, false)) return "the dialects differ";
    if (bothBattled && a.connected && b.connected && a.battle != b.battle) return "different battles";
    if (plainPeer) {
        // A repeated or lost select word cannot be told from the next in the
        // plain format, so the two screens may choose apart; this game then
        // ends its part by its own waits (judged above) and never plays a
        // connected battle alone.
        const bool bPlayed = (b.kind == Outcome::BATTLE && b.connected) || b.kind == Outcome::KILLED;
        if (a.kind == Outcome::BATTLE && a.connected && !bPlayed && !faults.Parting()) {
            return "a connected battle played alone";
        }
        const bool oneBattled = (a.kind == Outcome::BATTLE) != (b.kind == Outcome::BATTLE);
        const bool apart = oneBattled || (bothBattled && a.match != b.match);
        if (apart && a.everConnected && b.everConnected) return "";
    } else if (bothBattled && a.match != b.match) {
        return "different matches";
    }
    if (faults.Parting()) return "";
    // Nothing parted them: both connect, choose the same match and play the
    // whole battle together.
    if (!a.everConnected || !b.everConnected) return "a machine stayed connecting";
    if (a.kind == Outcome::TITLE && b.kind == Outcome::TITLE) return "both went back to the title";
    if (!plainPeer && a.kind != b.kind) return "one left with a match, the other for the title";
    if (bothBattled && !(a.connected && b.connected)) return "a battle lost its peer";
    return "";
}

std::string Describe(const Outcome& o) {
    switch (o.kind) {
    case Outcome::TITLE: return o.everConnected ? "title" : "title, never connected";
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

// The faults of schedule `seed`.
Faults DrawFaults(uint32_t seed, bool plainPeer, bool* slowLine, uint32_t* event) {
    std::mt19937 random(seed);
    const auto chance = [&random](double most) { return std::uniform_real_distribution<double>(0, most)(random); };
    Faults faults;
    faults.loss = chance(0.08);
    faults.duplicate = chance(0.1);
    faults.corrupt = chance(0.05);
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
    return faults;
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
        const std::string verdict = ended ? Judge(sim, faults, plainPeer) : "did not end";
        EXPECT_EQ(verdict, "") << name << " seed " << seed << " loss " << faults.loss << " duplicate " << faults.duplicate
                               << " corrupt " << faults.corrupt << " event " << event << " side " << faults.side
                               << " at " << faults.atMs << " cut " << faults.cutAtMs << "+" << faults.cutMs
                               << " pump " << faults.pumpMs << " tags " << faults.tagValues << " slow " << slowLine
                               << ": " << Describe(sim.record(0).outcome) << " / "
                               << Describe(sim.record(1).outcome);
        ++tally.schedules;
        std::string key = Describe(sim.record(0).outcome) + " / " + Describe(sim.record(1).outcome);
        if (faults.side >= 0) key += faults.restart ? " (a restart)" : " (a kill)";
        if (faults.cutMs > 0) key += faults.side < 0 && faults.Parting() ? " (a long cut)" : " (a short cut)";
        ++tally.outcomes[key];
        for (int i = 0; i < 2; ++i) {
            for (const auto& [second, sent] : sim.record(i).sentPerSecond) {
                if (!(plainPeer && i == 1)) tally.maxSentPerSecond = std::max(tally.maxSentPerSecond, sent);
            }
        }
    }
}

void Print(const std::string& name, const Tally& tally) {
    std::printf("%s: %d schedules; most datagrams sent by this game in one second: %d\n", name.c_str(),
                tally.schedules, tally.maxSentPerSecond);
    for (const auto& [outcome, count] : tally.outcomes) std::printf("  %5d  %s\n", count, outcome.c_str());
}

TEST(NetSimulation, TwoCopiesOfThisGameAgreeUnderEveryFault) {
    Tally tally;
    if (!tracing) testing::internal::CaptureStderr();  // the silent-peer hints of lost connect steps
    RunSchedules("game-game", false, 0, 8000, 1000, tally);
    if (!tracing) testing::internal::GetCapturedStderr();
    Print("game-game", tally);
}

// Each copy rule of the plain peer's commands, a test each, so they run side by side.
class PlainPeerSimulation : public testing::TestWithParam<int> {};

TEST_P(PlainPeerSimulation, PlaysTheSameMatch) {
    static const char* const rules[] = {"copy 0", "copy 0xFFFF", "copy 0x1234", "copy random"};
    const int rule = GetParam();
    Tally tally;
    if (!tracing) testing::internal::CaptureStderr();
    RunSchedules(rules[rule], true, rule, 2000, 50000 + 10000 * static_cast<uint32_t>(rule), tally);
    if (!tracing) testing::internal::GetCapturedStderr();
    Print(std::string("game-plain, ") + rules[rule], tally);
}

INSTANTIATE_TEST_SUITE_P(CopyRules, PlainPeerSimulation, testing::Range(0, 4));

}  // namespace
