// The verdict on a schedule: each machine's own conduct (its waits within
// their limits, its sends within their bound, no wait without end), then the
// match. Without a fault that reached the match, both machines play one
// connected battle of the same match. A fault excuses only what it can cause:
// a kill, what the killed machine can no longer tell; a restart, a fresh
// match for both (or, when one side had decided already and cannot take it
// up, both without their peer); a cut longer than the waits allow, both
// without their peer; with a plain peer, a select word that the line lost,
// repeated, damaged or reordered after both screens connected, two matches
// (the plain format cannot tell such a word from its next), but never a word
// that the peer did not give.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "tests/game/net/net_simulation.h"

namespace netsim {

namespace {

// How far past its own limit a wait may end: a pump, a slice, a frame.
constexpr uint64_t kWaitSlackMs = 200;
// The most datagrams this game sends in any second of the fake clock: its own
// pace, at most one a frame (the connect step's), a time-out's request with
// the two samples sent again with it, and one more for each queue of like
// datagrams it read in that second (a queue of stale ones is answered once).
constexpr int kOwnPacePerSecond = 1000 / static_cast<int>(kFrameMs) + 1 + 3;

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

// After restarts, both are connected in the fresh match within this long of
// the last stray, restart or cut (or of the restarted program's return to its
// screen after its fade-in).
constexpr uint64_t kSettleMostMs = 3000;

Verdict Failed(std::string why) { return {std::move(why), "", {}}; }
Verdict Excused(std::string by) { return {"", std::move(by), {}}; }

bool ConnectedBattle(const Outcome& o) { return o.kind == Outcome::BATTLE && o.connected; }

// Each word a machine took in its last run came to its socket.
std::string JudgeWordsTaken(const Simulation& sim) {
    for (int i = 0; i < 2; ++i) {
        const std::set<InputWord>& arrived = sim.record(i).wordsArrived;
        for (const InputWord word : sim.Final(i).taken) {
            if (!arrived.count(word)) return "machine " + std::to_string(i) + " took a select word that never came";
        }
    }
    return "";
}

// When machine `i` first took a word that was not its peer's of that
// period (its peer's words of all its runs in order, the plain peer taking
// them as one run): where the two screens' words parted.
uint64_t FirstWrongWordMs(const Simulation& sim, int i) {
    const Outcome& self = sim.Final(i);
    const std::vector<InputWord>& given = sim.Final(1 - i).givenInAllRuns;
    for (size_t k = 0; k < self.taken.size(); ++k) {
        if (k >= given.size() || self.taken[k] != given[k]) return self.takenMs[k];
    }
    return UINT64_MAX;
}

// What the line did to the plain exchange's words that parted the two
// screens: anything before either screen first took a wrong word. When
// neither did, the screens parted on a word that never came: the game
// answers every request for one, so it takes two such words lost (a word
// and the answer to the request for it, the last word before this side left
// its screen and its answer) for that to be the format's weakness.
std::set<std::string> PlainWeakness(const Simulation& sim) {
    const uint64_t partedMs = std::min(FirstWrongWordMs(sim, 0), FirstWrongWordMs(sim, 1));
    const std::vector<Hits::PlainHit>& hits = sim.hits().plainWords;
    std::set<std::string> kinds;
    if (partedMs == UINT64_MAX && hits.size() < 2) return kinds;
    for (const Hits::PlainHit& hit : hits) {
        if (hit.atMs <= partedMs) kinds.insert(hit.kind);
    }
    return kinds;
}

// Why two machines that nothing parted did not play one connected battle.
std::string WhyApart(const Outcome& a, const Outcome& b) {
    if (!a.everConnected || !b.everConnected) return "a machine stayed connecting";
    if (a.kind == Outcome::TITLE && b.kind == Outcome::TITLE) return "both went back to the title";
    if (a.kind == Outcome::BATTLE && b.kind == Outcome::BATTLE && a.match != b.match) return "different matches";
    if (a.kind != b.kind) return "one left with a match, the other did not";
    return "a battle lost its peer";
}

// The run of machine `i` that was on at `ms`: a machine started anew later
// ended that run and has another by the schedule's end. `through`: a run
// that ended at `ms` itself counts (the other side's, whose run went on
// through a restart), else it is the one that began there (the restarted
// side's new run).
const Outcome& RunAt(const Simulation& sim, int i, uint64_t ms, bool through) {
    for (const Outcome& earlier : sim.record(i).earlier) {
        if (through ? earlier.endedMs >= ms : earlier.endedMs > ms) return earlier;
    }
    return sim.Final(i);
}

}  // namespace

size_t StrayCount(const Faults& faults) {
    size_t count = 0;
    for (const StrayBurst& burst : faults.strays) count += burst.kinds.size();
    return count;
}

uint64_t SettledMs(const Simulation& sim) {
    const Outcome& a = sim.Final(0);
    const Outcome& b = sim.Final(1);
    if (sim.hits().restarts.empty()) return 0;
    const uint64_t settled = std::max(a.lastConnectMs, b.lastConnectMs);
    const uint64_t from = std::max({sim.hits().lastEventMs, a.connectingMs, b.connectingMs});
    return settled > from ? settled - from : 0;
}

Verdict Judge(const Simulation& sim, const Faults& faults) {
    const bool plain = sim.plainPeer();
    const Outcome& a = sim.Final(0);
    const Outcome& b = sim.Final(1);
    for (int i = 0; i < 2; ++i) {
        const Outcome& o = sim.Final(i);
        if (o.kind == Outcome::NONE) return Failed("a machine has no outcome");
        if (o.kind == Outcome::STUCK) return Failed("machine " + std::to_string(i) + " stuck: " + o.stuck);
        if (plain && i == 1) continue;
        if (std::string own = JudgeOwnConduct(sim.record(i)); !own.empty()) return Failed(own);
    }
    // Both connected to each other: each knows the other's dialect.
    const auto knows = [&](const Outcome& self, const Outcome& peer, bool peerPlain) {
        if (!self.dialect) return true;
        return peerPlain ? *self.dialect == NetDialect::Plain() : *self.dialect == NetDialect::Game(peer.gameTag);
    };
    const bool bothBattled = a.kind == Outcome::BATTLE && b.kind == Outcome::BATTLE;
    if (bothBattled && !knows(a, b, plain)) return Failed("the dialects differ");
    if (bothBattled && !plain && !knows(b, a, false)) return Failed("the dialects differ");
    if (bothBattled && a.connected && b.connected && a.match == b.match && a.battle != b.battle) {
        return Failed("different battles");
    }
    if (std::string words = JudgeWordsTaken(sim); !words.empty()) return Failed(words);
    const Hits& hits = sim.hits();
    // Each stray or restart makes a machine draw a tag or two at most: more
    // is a restart answered by a restart, again and again.
    const int events = static_cast<int>(StrayCount(faults)) + (faults.restart ? 1 : 0);
    for (int i = 0; i < 2; ++i) {
        const int drawn = sim.record(i).outcome.tagsDrawn;
        if (drawn > 2 + 2 * events) {
            return Failed("machine " + std::to_string(i) + " drew " + std::to_string(drawn) + " tags");
        }
    }
    if (ConnectedBattle(a) && ConnectedBattle(b) && a.match == b.match) {
        const uint64_t settledMs = SettledMs(sim);
        if (settledMs > kSettleMostMs) {
            return Failed("the fresh match came " + std::to_string(settledMs) + " ms after the last restart");
        }
        return {};
    }

    // A program started anew that drew its old tag again (one time in 65536
    // in the game, often here): nothing can tell its peer that it did.
    const Record& victim = sim.record(std::max(faults.side, 0));
    if (faults.restart && !victim.earlier.empty() && victim.outcome.firstTag == victim.earlier.back().firstTag) {
        return Excused("a program started anew with its old tag");
    }
    // The killed machine tells nothing (nor a restarted one whose peer had
    // decided its match and could not take it up); the other kept its limits.
    if (hits.kill) return Excused("a kill");
    const bool bothDown = !ConnectedBattle(a) && !ConnectedBattle(b);
    const bool split = ConnectedBattle(a) && ConnectedBattle(b);
    // A cut longer than the waits parts the two; one may still have had
    // every word by then (its battle ended as the other's gave up), but the
    // two never play two connected battles of different matches.
    // A select wait that ran out while the line was cut, or before a request
    // after it could be answered, had waited since before the cut (on a
    // stray, say) for as long as its waits allow.
    // Facing a plain peer, the battle's end waits as the plain format does:
    // until its requests for the last samples stop for two seconds. One end
    // that ran out in the cut, or within a request's wait after it, had its
    // peer's requests eaten by it.
    const uint64_t cutEndMs = faults.cutAtMs + faults.cutMs;
    const auto inTheCut = [&faults, cutEndMs](uint64_t ms, uint64_t afterMs = 0) {
        return ms >= faults.cutAtMs && ms <= cutEndMs + afterMs;
    };
    const bool endInTheCut = plain && ((ConnectedBattle(b) && inTheCut(b.endedMs)) ||
                                       (ConnectedBattle(a) && inTheCut(a.endedMs, NET_BATTLE_WAIT_MS + kWaitSlackMs)));
    // Between two copies of this game the first request after the cut goes
    // up to a half second after it, and its answer takes a round trip: a
    // wait that ran out before that had only the cut's silence.
    const uint64_t askedAfterCutMs = plain ? 0 : NET_SELECT_ASK_AGAIN_MS + kWaitSlackMs;
    const bool selectOutInTheCut =
        inTheCut(a.selectTimedOutMs, askedAfterCutMs) || inTheCut(b.selectTimedOutMs, askedAfterCutMs);
    const bool longCut = hits.cut && (faults.cutMs >= (plain ? kPlainCutExcusedMs : kCutExcusedMs) ||
                                      selectOutInTheCut || endInTheCut);
    if (longCut && !split) return Excused("a long cut");
    // Facing a plain peer, the battle's end answers until two of its
    // requests could have come and none did: every copy of its missing
    // sample lost, and two requests for it at least, leave it without.
    if (plain && ConnectedBattle(a) && b.lostFrame) {
        const auto allLost = [&b](const std::map<int32_t, Hits::Sent>& sent, int least) {
            const auto found = sent.find(*b.lostFrame);
            return found != sent.end() && found->second.lost == found->second.sent && found->second.lost >= least;
        };
        if (allLost(hits.gameSamples, 1) && allLost(hits.plainEndRequests, 2)) {
            return Excused("the plain peer's last sample and its requests for it all lost");
        }
    }
    // The other way: the plain peer at its battle's end answers until no
    // datagram has come for two seconds, and this game asks a second after
    // its wait began and a second after each request. Every copy of the
    // peer's sample lost, and a request for it lost after the peer had
    // ended its battle, leave the next request racing that end.
    if (plain && a.kind == Outcome::BATTLE && !a.connected && ConnectedBattle(b)) {
        for (const auto& [frame, requests] : hits.gameEndRequests) {
            const auto samples = hits.plainSamples.find(frame);
            if (requests.lost >= 1 && samples != hits.plainSamples.end() &&
                samples->second.lost == samples->second.sent) {
                return Excused("the plain peer's last sample and a request for it lost at the plain peer's end");
            }
        }
    }
    if (std::set<std::string> weakness = plain ? PlainWeakness(sim) : std::set<std::string>(); !weakness.empty()) {
        // The plain format's weakness: two matches may come of it, but this
        // game never plays a connected battle alone.
        if (ConnectedBattle(a) && !ConnectedBattle(b)) return Failed("a connected battle played alone");
        return {"", "the plain format's weakness", std::move(weakness)};
    }
    // A stray plain peer is one to the plain format: this side may choose
    // with it, but never plays a connected battle then.
    if (hits.strayPlainPeer && bothDown) return Excused("strays that played a plain peer");
    // Facing a plain peer: its connect packets and first words all lost, its
    // select words and requests all lost, a stray of this game's dialect
    // taken for a restart or a peer, or a stray plain connect packet before
    // the peer's first word, part the two, never into two connected battles.
    if (hits.plainConnectLost && bothDown) return Excused("the connected plain peer's connect packets all lost");
    // Its first word lost alone parts nothing: once its wait runs out it
    // asks, and that request releases this side's held word. Silenced, it
    // has lost a request too; one that came when this game's wait was all
    // but over brought nothing back in time.
    const auto tooLate = [&a](uint64_t ms) {
        return a.selectTimedOutMs != 0 && ms + kWaitSlackMs >= a.selectTimedOutMs;
    };
    const std::vector<uint64_t>& arrived = hits.plainSelectArrivedMs;
    const bool plainSilenced = hits.plainSelectLost > 1 && std::all_of(arrived.begin(), arrived.end(), tooLate);
    if (plainSilenced && bothDown) return Excused("the plain peer's select words and requests all lost or too late");
    if (hits.gameStrayFacingPlain && bothDown) return Excused("a stray of this game's dialect facing a plain peer");
    if (hits.plainConnectStray && bothDown) {
        return Excused("a plain connect packet as a stray before the peer's first word");
    }
    // A restart that the other machine could not take up: it had decided its
    // match then, or decided it after on words already on their way, or
    // had left its screen before the restarted program came back to its own.
    const auto followable = [&sim](const RestartSeen& r) {
        const Outcome& other = RunAt(sim, r.other, r.atMs, true);
        const Outcome& restarted = RunAt(sim, 1 - r.other, r.atMs, false);
        const bool decidedFirst = other.decidedMs >= r.atMs && other.lastTakeUpMs < r.atMs;
        const bool leftFirst = other.endedMs != 0 && other.endedMs < restarted.connectingMs;
        return r.otherUndecided && !decidedFirst && !leftFirst;
    };

    const bool looseRestart = !std::all_of(hits.restarts.begin(), hits.restarts.end(), followable);
    if (looseRestart && bothDown) return Excused("a restart that one side could not take up");
    const std::string why = WhyApart(a, b);
    return Failed(hits.restarts.empty() ? why : why + " after a restart");
}

std::string Describe(const Outcome& o) {
    switch (o.kind) {
    case Outcome::TITLE: return o.everConnected ? "title" : "title, never connected";
    case Outcome::BATTLE: return o.connected ? "battle" : "disconnected battle";
    case Outcome::KILLED: return "killed";
    case Outcome::HUNG: return "hung";
    case Outcome::STUCK: return "stuck";
    default: return "none";
    }
}

}  // namespace netsim
