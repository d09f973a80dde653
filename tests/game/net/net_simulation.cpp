#include "tests/game/net/net_simulation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/devices/network.h"
#include "game/flow/save_files.h"
#include "platform/little_endian.h"
#include "platform/system.h"
#include "tests/game/net/net_datagrams.h"

namespace netsim {

namespace {

// A schedule that has not ended by then has a wait without end.
constexpr uint64_t kSimulationLimitMs = 240000;
// A player gives up a connect step that long.
constexpr uint64_t kConnectGiveUpMs = 30000;
constexpr int kSelectPeriodLimit = 400;
constexpr int kBattleExchanges = 12;
// The decided select screen's fade-out: a transition of 0.025 a frame.
constexpr int kFadeOutFrames = 40;
// A plain peer's handshake has no limit: this much of it counts as hung.
constexpr uint64_t kPlainHandshakeHungMs = 60000;
constexpr size_t kTraceLines = 400;

struct Killed {};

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

InputWord BattleWordOf(int side, int32_t frame) { return static_cast<InputWord>((frame * 37 + side * 11) & 0x7FF); }

bool IsSelectWord(const Bytes& bytes) {
    if (bytes.size() < NET_PACKET_SIZE) return false;
    return DecodeNetPacket(bytes.data()).frame == NT_COMMAND_INPUT;
}

bool OpensAPlainRun(const Bytes& bytes) {
    return IsSelectWord(bytes) || DecodeNetPacket(bytes.data()).frame == NT_COMMAND_CONNECT;
}

}  // namespace

Simulation::Simulation(uint32_t seed, Faults faults, bool plainPeer, int copyRule, bool slowLine)
    : random_(seed), tags_(seed ^ 0x5EED7A65u), seed_(seed), faults_(std::move(faults)), plainPeer_(plainPeer),
      copyRule_(copyRule), slowLine_(slowLine) {
    for (int i = 0; i < 2; ++i) records_[i].index = i;
    machine(1).gameState = !plainPeer;  // the plain peer keeps no game state
    limitMs_ = kSimulationLimitMs;
    decideAt_[0] = 2 + static_cast<int>(random_() % 8);
    decideAt_[1] = 2 + static_cast<int>(random_() % 8);
    if (faults_.side >= 0) events_.push_back({faults_.atMs, -1});
    for (const StrayBurst& burst : faults_.strays) {
        uint64_t at = burst.atMs;
        for (size_t k = 0; k < burst.kinds.size(); ++k) {
            if (k > 0) at += burst.gapsMs[k - 1];
            events_.push_back({at, static_cast<int>(strays_.size())});
            strays_.push_back({burst.to, burst.kinds[k]});
        }
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Pending& a, const Pending& b) { return a.atMs < b.atMs; });
}

uint16_t Simulation::DrawTag(bool start) {
    const uint32_t draw = tags_();
    return static_cast<uint16_t>(faults_.tagValues && start ? draw % faults_.tagValues : draw);
}

uint16_t Simulation::CommandCopy() {
    switch (copyRule_) {
    case 0: return 0;
    case 1: return 0xFFFF;
    case 2: return 0x1234;
    default: return static_cast<uint16_t>(random_());
    }
}

// A word per side, run and period that no other gives: a word taken that the
// peer never gave is told at once.
InputWord Simulation::WordOf(const Record& m, int period) const {
    const uint32_t hash = Mix(Mix(Mix(Mix(seed_, m.index), m.incarnation), m.runs), period);
    const auto noise = static_cast<InputWord>((hash >> 8) & INPUT_ALL_BUTTONS & ~INPUT_Z);
    return static_cast<InputWord>(noise | (period >= decideAt_[m.index] ? INPUT_Z : 0));
}

Simulation::Bytes Simulation::Take(int index) {
    Record& m = records_[index];
    const uint64_t arrivedMs = machine(index).inbox.front().atMs;
    Bytes bytes = NetMachines::Take(index);
    NoteTrace(index, '<', bytes);
    // Like datagrams (the same first four bytes) that waited in the inbox
    // together are one queue, owed one answer.
    uint32_t key = 0;
    std::copy_n(bytes.begin(), std::min<size_t>(4, bytes.size()), reinterpret_cast<uint8_t*>(&key));
    const bool sameQueue = key == m.lastReadKey && m.lastReadMs != UINT64_MAX && arrivedMs <= m.lastReadMs;
    if (!sameQueue) ++m.queuesPerSecond[nowMs_ / 1000];
    m.lastReadKey = key;
    m.lastReadMs = nowMs_;
    return bytes;
}

void Simulation::Transmit(int from, const uint8_t* data, size_t length) {
    ++records_[from].sentPerSecond[nowMs_ / 1000];
    const int to = 1 - from;
    Bytes bytes(data, data + length);
    NoteTrace(from, '>', bytes);
    const double lose = std::uniform_real_distribution<double>(0, 1)(random_);
    const double twice = std::uniform_real_distribution<double>(0, 1)(random_);
    const double damage = std::uniform_real_distribution<double>(0, 1)(random_);
    const uint32_t flip = random_();
    if (!machine(to).socketOpen) return;
    // A plain exchange cannot tell a lost, repeated, damaged or overtaken
    // select word from its next one: what the line does to one that a
    // connected screen sent is noted. Nor can it connect again: once the
    // plain peer has connected it sends no more connect packets, and its
    // first words may be all that could still connect this side.
    const bool connectGone = plainPeer_ && from == 1 && OpensAPlainRun(bytes) && Choosing(records_[1].stage) &&
                             records_[0].stage == Stage::CONNECTING;
    const Stage receiving = records_[to].stage;
    const bool watched = plainPeer_ && IsSelectWord(bytes) && Choosing(records_[from].stage) &&
                         (Choosing(receiving) || receiving == Stage::CONNECTING);
    const bool fromPlainScreen = plainPeer_ && from == 1 && bytes.size() >= NET_PACKET_SIZE &&
                                 Choosing(records_[1].stage) &&
                                 (Choosing(receiving) || receiving == Stage::CONNECTING) &&
                                 (IsSelectWord(bytes) || DecodeNetPacket(bytes.data()).frame == NT_COMMAND_WRECK);
    Hits::Sent* battleEnd = plainPeer_ ? BattleEndDatagram(from, bytes) : nullptr;
    if (battleEnd) ++battleEnd->sent;
    const auto hit = [this, watched, connectGone, fromPlainScreen, battleEnd](const std::string& kind) {
        if (watched) hits_.plainWords.push_back({nowMs_, "a select word " + kind});
        const bool lost = kind.rfind("lost", 0) == 0;
        if (connectGone && lost) hits_.plainConnectLost = true;
        if (fromPlainScreen && lost) ++hits_.plainSelectLost;
        if (battleEnd && lost) ++battleEnd->lost;
    };
    // Once one side has connected, the other's connect step is part of the match.
    const Stage a = records_[0].stage, b = records_[1].stage;
    const bool inMatch = (InMatch(a) || InMatch(b)) && a != Stage::DONE && b != Stage::DONE;
    if (nowMs_ >= faults_.cutAtMs && nowMs_ < faults_.cutAtMs + faults_.cutMs) {
        if (inMatch) {
            hits_.cut = true;
            hits_.lastEventMs = std::max(hits_.lastEventMs, faults_.cutAtMs + faults_.cutMs);
        }
        hit("lost");
        return;
    }
    if (lose < faults_.loss) {
        hit("lost");
        return;
    }
    if (damage < faults_.corrupt && !bytes.empty()) {
        const size_t first = faults_.plainLine ? 2 : 0;  // past the frame field
        const size_t at = first + flip % (bytes.size() - first);
        bytes[at] ^= static_cast<uint8_t>(1u << (flip / bytes.size() % 8));
        hit("damaged");
    }
    const auto deliver = [&](const Bytes& copy) {
        uint64_t delay = faults_.delayMs;
        if (faults_.jitterMs > 0) delay += random_() % (faults_.jitterMs + 1);
        const uint64_t atMs = nowMs_ + delay;
        if (IsSelectWord(bytes)) {
            if (atMs < lastWordArrivalMs_[from]) hit("reordered");
            lastWordArrivalMs_[from] = std::max(lastWordArrivalMs_[from], atMs);
        }
        if (!Deliver(to, copy, atMs)) {
            // The plain peer reads one datagram a frame while it connects, as
            // its format has it; this game's own socket never fills so.
            if (to == 1) hit("lost in a full socket");
        } else {
            if (IsSelectWord(copy)) records_[to].wordsArrived.insert(DecodeNetPacket(copy.data()).value);
            if (fromPlainScreen) hits_.plainSelectArrivedMs.push_back(atMs);
        }
    };
    deliver(bytes);
    if (twice < faults_.duplicate) {
        hit("repeated");
        deliver(bytes);
    }
}

Hits::Sent* Simulation::BattleEndDatagram(int from, const Bytes& bytes) {
    if (bytes.size() < NET_PACKET_SIZE) return nullptr;
    const NetPacket p = DecodeNetPacket(bytes.data());
    const Stage game = records_[0].stage, plain = records_[1].stage;
    const auto playing = [](Stage stage) { return stage == Stage::BATTLE || stage == Stage::END; };
    if (from == 0 && p.frame >= 0 && playing(game)) return &hits_.gameSamples[p.frame];
    if (from == 1 && p.frame >= 0 && playing(plain)) return &hits_.plainSamples[p.frame];
    const bool request = p.frame == NT_COMMAND_WRECK || p.frame == NT_COMMAND_BROKEN;
    if (from == 1 && request && game == Stage::END && plain == Stage::BATTLE) return &hits_.plainEndRequests[p.value];
    if (from == 0 && request && plain == Stage::END && game == Stage::BATTLE) return &hits_.gameEndRequests[p.value];
    return nullptr;
}

void Simulation::NoteTrace(int index, char way, const Bytes& d) {
    TraceLine line{nowMs_, index, way, {}, d.size()};
    std::copy_n(d.begin(), std::min<size_t>(6, d.size()), line.bytes);  // a datagram may be empty
    trace_.push_back(line);
    if (trace_.size() > kTraceLines) trace_.pop_front();
    if (std::getenv("NET_SIMULATION_TRACE")) {
        const NetPacket p = DecodeNetPacket(line.bytes);
        std::fprintf(stderr, "%6llu %d%c %6d %04x %04x  %zu bytes\n", static_cast<unsigned long long>(nowMs_), index,
                     way, p.frame, p.value, p.valueCopy, d.size());
    }
}

std::string Simulation::Trace() const {
    std::string text;
    char line[96];
    for (const TraceLine& t : trace_) {
        const NetPacket p = DecodeNetPacket(t.bytes);
        std::snprintf(line, sizeof line, "%6llu %d%c %6d %04x %04x  %zu bytes\n", static_cast<unsigned long long>(t.ms),
                      t.index, t.way, p.frame, p.value, p.valueCopy, t.length);
        text += line;
    }
    return text;
}

void Simulation::Resumed(Machine& m) {
    if (records_[m.index].killRequested) throw Killed{};
}

void Simulation::Start(int index) {
    Record& m = records_[index];
    m.killRequested = false;
    m.outcome = {};
    m.stage = Stage::FADE_IN;
    m.runs = 0;
    machine(index).inboxCapacity = faults_.socketCapacity;
    const bool plain = plainPeer_ && index == 1;
    NetMachines::Start(index, [this, &m, plain] {
        try {
            if (m.killRequested) throw Killed{};  // killed before it first ran
            if (plain) RunPlain(m);
            else RunGame(m);
        } catch (const Killed&) {
            // Killed at its battle's end, it has played the battle.
            if (m.stage != Stage::END) m.outcome.kind = Outcome::KILLED;
        } catch (const test::StuckAtOneInstant& stuck) {
            m.outcome.kind = Outcome::STUCK;
            m.outcome.stuck = stuck.what();
        }
        m.stage = Stage::DONE;
        m.outcome.endedMs = nowMs_;
        if (!plain) NetClose();
    });
}

void Simulation::ApplyEvent() {
    const Pending event = events_.front();
    events_.pop_front();
    nowMs_ = std::max(nowMs_, event.atMs);
    hits_.lastEventMs = std::max(hits_.lastEventMs, nowMs_);
    if (event.stray >= 0) SendStray(strays_[static_cast<size_t>(event.stray)]);
    else ApplyFault();
}

// A kill or restart reaches the match only while both machines still run
// and one of them still plays its battle or has yet to.
void Simulation::ApplyFault() {
    const int side = faults_.side;
    Record& victim = records_[side];
    Machine& machine = this->machine(side);
    const Record& other = records_[1 - side];
    const bool bothRunning = !machine.finished && !this->machine(1 - side).finished;
    const bool matchOn = victim.stage < Stage::END || other.stage < Stage::END;
    if (bothRunning && matchOn) {
        if (faults_.restart && Undecided(other.stage)) hits_.restarts.push_back({nowMs_, 1 - side, true});
        else hits_.kill = true;  // a restart the other can no longer take up kills the match
    }
    restartAfterTheMatch_ = faults_.restart && !matchOn;
    if (!machine.finished) {
        victim.killRequested = true;
        Resume(machine);
        if (!machine.finished) throw std::logic_error("a killed machine ran on");
    }
    machine.socketOpen = false;
    machine.inbox.clear();
    if (faults_.restart) {
        victim.earlier.push_back(victim.outcome);
        ++victim.incarnation;
        Start(side);
    }
}

// A stray from the peer's address, made for the tags that both machines use
// now; it comes at once.
void Simulation::SendStray(const Stray& stray) {
    if (!machine(stray.to).socketOpen) return;
    const auto trailerOf = [this](int index) {
        NetTrailer trailer;
        trailer.side = index;
        trailer.slowLine = slowLine_;
        trailer.gameTag = machine(index).gameState ? machine(index).exchange.netGameTag : 0;
        return trailer;
    };
    const nettest::StrayKind kind =
        nettest::StrayKinds(trailerOf(1 - stray.to), trailerOf(stray.to))[static_cast<size_t>(stray.kind)];
    NoteTrace(stray.to, '*', kind.bytes);
    if (plainPeer_ && stray.to == 0 && kind.bytes.size() == NET_PACKET_SIZE && !IsSelectWord(kind.bytes) &&
        OpensAPlainRun(kind.bytes) && records_[0].wordsArrived.empty()) {
        hits_.plainConnectStray = true;
    }
    if (Deliver(stray.to, kind.bytes, nowMs_) && IsSelectWord(kind.bytes)) {
        records_[stray.to].wordsArrived.insert(DecodeNetPacket(kind.bytes.data()).value);
    }
}

void Simulation::NoteRestart(int index) {
    const Record& other = records_[1 - index];
    // A plain peer never changes its dialect: only a stray of this game's
    // makes this side take up a restart, which the plain peer cannot follow.
    if (plainPeer_) hits_.gameStrayFacingPlain = true;
    records_[index].outcome.lastTakeUpMs = nowMs_;
    const bool otherUndecided = !plainPeer_ && Undecided(other.stage) && !machine(1 - index).finished;
    hits_.restarts.push_back({nowMs_, 1 - index, otherUndecided});
}

const Outcome& Simulation::Final(int i) const {
    const Record& m = records_[i];
    return restartAfterTheMatch_ && i == faults_.side && !m.earlier.empty() ? m.earlier.back() : m.outcome;
}

bool Simulation::Run() {
    SetNetGameTagSource([this] {
        const Record& m = records_[running()];
        Outcome& outcome = records_[running()].outcome;
        const uint16_t tag = DrawTag(outcome.tagsDrawn++ == 0 && m.incarnation == 0);
        if (outcome.tagsDrawn == 1) outcome.firstTag = tag;
        return tag;
    });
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
            ApplyEvent();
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

// The network select screen as the game runs it, a frame each turn: this
// side's word goes out on counters with counter mod N = 0, both words are
// applied on counters with counter mod N = N - 1 (from N on), the counter
// starts at 1 on the connect frame; a decided screen goes on exchanging
// through its fade-out unless the peer has left for the battle. True when it
// leaves with the match, connected.
bool Simulation::RunSelectScreen(Record& m, uint32_t* match) {
    const int n = static_cast<int>(netSendInterval);
    m.outcome.connectingMs = nowMs_;
    for (;;) {
        m.stage = Stage::CONNECTING;
        const uint64_t connectingSinceMs = nowMs_;
        while (PollNetConnect() != NetConnect::CONNECTED) {
            if (nowMs_ - connectingSinceMs > kConnectGiveUpMs) return false;
            Frame(m);
        }
        ++m.runs;
        if (std::getenv("NET_SIMULATION_TRACE")) {
            std::fprintf(stderr, "%6llu %d connected, own tag %04x, the peer's %04x%s%s\n",
                         static_cast<unsigned long long>(nowMs_), m.index, netGameTag,
                         netExchangeGlobals.netPeerDialect->gameTag(),
                         netExchangeGlobals.netPeerDialect->tagged() ? "" : " (plain)",
                         netExchangeGlobals.reopening ? ", reopening" : "");
        }
        // Facing a plain peer, a stray of this game's dialect is all that can
        // connect this side to a run of this game's: the plain peer, which
        // takes every word alike, cannot tell this side's runs apart.
        if (plainPeer_ && netExchangeGlobals.netPeerDialect->tagged()) hits_.gameStrayFacingPlain = true;
        hits_.strayPlainPeer = hits_.strayPlainPeer || (!plainPeer_ && !netExchangeGlobals.netPeerDialect->tagged());
        m.outcome.everConnected = true;
        m.outcome.dialect = netExchangeGlobals.netPeerDialect;
        m.outcome.lastConnectMs = nowMs_;
        m.outcome.taken.clear();
        m.outcome.takenMs.clear();
        m.outcome.given.clear();
        m.stage = Stage::CHOOSING;
        SelectModel model;
        int fadeLeft = 0;
        bool restarted = false;
        // The connect frame had counter 1; each turn is the next frame.
        for (int counter = 2; !restarted; ++counter) {
            Frame(m);
            const bool decided = m.stage == Stage::DECIDED;
            if (netConnected && !netSelectPeerLeft && counter % n == 0) {
                const InputWord word = WordOf(m, netSelectPeriod + 1);
                m.outcome.given.push_back(word);
                m.outcome.givenInAllRuns.push_back(word);
                SendSelectWord(word);
            }
            if (netConnected && !netSelectPeerLeft && counter % n == n - 1 && counter >= n) {
                const uint64_t waitMs = nowMs_;
                ReceiveSelectInput(decided);
                m.outcome.selectWaitMs = std::max(m.outcome.selectWaitMs, nowMs_ - waitMs);
                if (!netConnected && !netSelectPeerRestarted) m.outcome.selectTimedOutMs = nowMs_;
                // A first word still held towards a plain peer never left.
                if (netSelectPeerRestarted && netExchangeGlobals.selectWordHeld && !m.outcome.givenInAllRuns.empty()) {
                    m.outcome.givenInAllRuns.pop_back();
                }
                if (netSelectPeerRestarted && !decided) {
                    if (std::getenv("NET_SIMULATION_TRACE")) {
                        std::fprintf(stderr, "%6llu %d took up a restart, own tag %04x\n",
                                     static_cast<unsigned long long>(nowMs_), m.index, netGameTag);
                    }
                    NoteRestart(m.index);
                    restarted = true;
                    continue;
                }
                if (netConnected && !netSelectPeerLeft) {
                    if (!decided) model.Apply(inputWords[0], inputWords[1]);
                    m.outcome.taken.push_back(inputWords[1 - m.index]);
                    m.outcome.takenMs.push_back(nowMs_);
                }
            }
            if (!netConnected && !decided) return false;  // the player leaves the disconnected screen
            if (!decided && model.Done()) {
                m.stage = Stage::DECIDED;
                m.outcome.decidedMs = nowMs_;
                fadeLeft = kFadeOutFrames;
                *match = model.match;
            }
            if (m.stage == Stage::DECIDED && --fadeLeft <= 0) return netConnected != 0;
            if (counter > kSelectPeriodLimit * n) return false;
        }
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
    // The player's hints on a silent or misconfigured peer would come from
    // thousands of schedules; kept quiet, standard error shows only what
    // fails (a sanitizer's report among it).
    netExchangeGlobals.toldTroubles = ~0u;
    m.outcome.gameTag = netGameTag;
    const int remote = 1 - m.index;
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
    Block(m.index, nowMs_ + faults_.fadeInMs[m.index], false);
    uint32_t match = 0;
    if (!RunSelectScreen(m, &match)) {
        m.outcome.kind = Outcome::TITLE;
        return;
    }
    m.outcome.gameTag = netGameTag;
    m.outcome.match = match;
    m.outcome.kind = Outcome::BATTLE;
    m.stage = Stage::VERSUS;
    Block(m.index, nowMs_ + faults_.versusMs[m.index], false);
    m.stage = Stage::HANDSHAKE;
    timed(&m.outcome.handshakeMs, [&] { RunStartHandshake(pump); });
    m.stage = Stage::BATTLE;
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
        Frame(m);
    }
    m.outcome.connected = netConnected != 0;
    m.outcome.battle = battle;
    m.stage = Stage::END;
    if (netConnected) timed(&m.outcome.endMs, [&] { AnswerResendRequestsUntilSilent(pump); });
}

// A peer built to the packet format alone: six bytes read of each datagram,
// its commands' copy fields by the schedule's rule, its waits begun again by
// any packet, its select screen as the format has it (one datagram read a
// frame while connecting, and only a connect packet connects; a request
// answered with its word of the running period), its handshake without a
// time-out (a minute of it is counted as hung: its own format's fault, which
// the game must not cause).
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
    const int32_t n = slowLine_ ? 3 : 2;
    Block(m.index, nowMs_ + faults_.fadeInMs[m.index], false);
    m.stage = Stage::CONNECTING;
    m.outcome.connectingMs = nowMs_;
    const uint64_t startMs = nowMs_;
    for (;;) {
        send(NT_COMMAND_CONNECT, 0, 0);
        const std::optional<NetPacket> p = receive(0);
        if (p && p->frame == NT_COMMAND_CONNECT) break;
        if (nowMs_ - startMs > kConnectGiveUpMs) {
            m.outcome.kind = Outcome::TITLE;
            return;
        }
        Frame(m);
    }
    ++m.runs;
    m.outcome.everConnected = true;
    m.outcome.lastConnectMs = nowMs_;
    m.stage = Stage::CHOOSING;
    SelectModel model;
    int period = 0, fadeLeft = 0;
    InputWord mine = 0;
    for (int counter = 2;; ++counter) {
        Frame(m);
        const bool decided = m.stage == Stage::DECIDED;
        if (counter % n == 0) {
            mine = WordOf(m, ++period);
            m.outcome.given.push_back(mine);
            m.outcome.givenInAllRuns.push_back(mine);
            send(NT_COMMAND_INPUT, mine, 0);
        }
        if (counter % n == n - 1 && counter >= n) {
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
            if (!decided) model.Apply(*theirs, mine);
            m.outcome.taken.push_back(*theirs);
            m.outcome.takenMs.push_back(nowMs_);
        }
        if (!decided && model.Done()) {
            m.stage = Stage::DECIDED;
            m.outcome.decidedMs = nowMs_;
            fadeLeft = kFadeOutFrames;
            m.outcome.match = model.match;
        }
        if (decided && --fadeLeft <= 0) break;
        if (counter > kSelectPeriodLimit * n) {
            m.outcome.kind = Outcome::TITLE;
            return;
        }
    }
    m.outcome.kind = Outcome::BATTLE;
    m.stage = Stage::VERSUS;
    Block(m.index, nowMs_ + faults_.versusMs[m.index], false);
    m.stage = Stage::HANDSHAKE;
    const uint64_t handshakeMs = nowMs_;
    const auto hung = [&] { return nowMs_ - handshakeMs > kPlainHandshakeHungMs; };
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
    m.stage = Stage::BATTLE;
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
            if (!word && connected) m.outcome.lostFrame = expected;
            if (!word) connected = false;
            else battle = Mix(Mix(battle, *word), sent[expected]);
        }
        Frame(m);
    }
    m.outcome.connected = connected;
    m.outcome.battle = battle;
    m.stage = Stage::END;
    // As the game's own battle end does, the requests for the last samples.
    for (std::optional<NetPacket> p; connected && (p = receive(2000));) {
        if ((p->frame == NT_COMMAND_WRECK || p->frame == NT_COMMAND_BROKEN) && sent.count(p->value)) {
            send(static_cast<int16_t>(p->value), sent[p->value], sent[p->value]);
        }
    }
}

}  // namespace netsim
