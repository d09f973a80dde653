#pragma once
// Two machines of network play in one process, on a fake clock and fake
// sockets: the select screen as the game runs it frame by frame (its fade-in,
// the connect step, the exchange of words, the decided screen's fade-out and
// its way out), the versus screen, the start handshake, a battle's first
// exchanges and its end; this game against itself, or against a peer built
// to the packet format alone. Each schedule draws the line's faults (loss,
// duplication, reordering, damage to any byte, delay, a cut, a socket that
// fills while its screen fades in), a slow message pump, colliding game
// tags, a kill or restart of either side, and bursts of stray datagrams
// from the peer's address. Both machines run as fibres on the test's one
// thread (test::NetMachines); the clock moves to the next event whenever
// both wait.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/net/net_exchange.h"
#include "tests/support/net_machines.h"

namespace netsim {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kFrameMs = 16;
// A cut of the line at least this long may part the machines. Between two
// copies of this game the select screen asks again twice a second, so its
// three tries of 3 s (which may have begun before the cut) outlast a shorter
// one. A plain peer asks only when a try has run out: a cut longer than a
// try may take the requests of two tries, and the third then ends it.
constexpr uint64_t kCutExcusedMs = 6000;
constexpr uint64_t kPlainCutExcusedMs = 3000;

// A burst of stray datagrams for one machine.
struct StrayBurst {
    int to = 0;
    uint64_t atMs = 0;  // the first
    std::vector<uint64_t> gapsMs;  // to each next one
    std::vector<int> kinds;        // one per stray: an index of nettest::StrayKinds
};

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
    // The tag each of the two programs draws as it starts taken from so few
    // values that the two collide (0: all 65536). The tags a program draws
    // as it starts anew, or as its select screen takes up a restart, come
    // from all 65536: that one of those collides is as rare as in the game.
    uint32_t tagValues = 0;
    // Each select screen's fade-in (its socket open, nothing read) and
    // versus screen (nothing read).
    uint64_t fadeInMs[2] = {};
    uint64_t versusMs[2] = {};
    // Datagrams each socket holds unread at most (a kernel's receive buffer).
    size_t socketCapacity = 256;
    std::vector<StrayBurst> strays;
};

// Where a machine's run stands.
enum class Stage { FADE_IN, CONNECTING, CHOOSING, DECIDED, VERSUS, HANDSHAKE, BATTLE, END, DONE };
inline bool Choosing(Stage s) { return s == Stage::CHOOSING || s == Stage::DECIDED; }
// Its select screen could still take up a restart of the peer's.
inline bool Undecided(Stage s) { return s <= Stage::CHOOSING; }
inline bool InMatch(Stage s) { return s >= Stage::CHOOSING && s <= Stage::END; }

// What a machine's run came to.
struct Outcome {
    enum Kind { NONE, TITLE, BATTLE, KILLED, HUNG, STUCK } kind = NONE;
    bool everConnected = false;  // its connect step connected at least once
    uint32_t match = 0;          // the pairs of select words applied in its last run, hashed
    // The peer's words it took in that run, and when; and its own words of
    // that run, by period.
    std::vector<InputWord> taken;
    std::vector<uint64_t> takenMs;
    std::vector<InputWord> given;
    std::vector<InputWord> givenInAllRuns;  // its words of every run, in the order given
    uint32_t battle = 0;         // the pairs of battle words used, hashed
    bool connected = false;      // the battle kept its peer to the end
    std::optional<int32_t> lostFrame;  // the plain peer's: the frame whose sample never came
    std::optional<NetDialect> dialect;  // the peer's, as this game knew it at the connection
    uint16_t gameTag = 0;        // this game's own
    int tagsDrawn = 0;           // this game's game tags, the first included
    uint16_t firstTag = 0;       // the tag it drew as it started
    uint64_t lastConnectMs = 0;  // when its last connect step connected
    uint64_t decidedMs = 0;      // when its select screen last decided the match (0: never)
    uint64_t lastTakeUpMs = 0;   // when it last took up a restart (0: never)
    uint64_t connectingMs = 0;   // when its connect step first began
    uint64_t endedMs = 0;        // when its run ended
    uint64_t selectTimedOutMs = 0;  // when its select screen gave its peer up (0: never)
    std::string stuck;           // why a machine that spun at one instant stopped
    // The longest of this game's waits of each kind, on the fake clock.
    uint64_t selectWaitMs = 0, handshakeMs = 0, exchangeMs = 0, endMs = 0;
};

// A restart, taken up by a select screen or of a machine's program.
struct RestartSeen {
    uint64_t atMs;
    int other;            // the machine that has to follow it
    bool otherUndecided;  // which had not decided its match then
};

// What the faults of a schedule actually hit.
struct Hits {
    // What the line did to the plain exchange's select words that a
    // connected screen sent (lost, repeated, damaged, reordered, dropped by
    // the plain peer's full socket): the plain format's own weakness.
    struct PlainHit {
        uint64_t atMs;
        std::string kind;
    };
    std::vector<PlainHit> plainWords;
    // The connected plain peer's connect packets and words were all lost
    // while this side still connected: it sends no more connect packets.
    bool plainConnectLost = false;
    // The plain peer's select-screen datagrams (its words and requests) to a
    // screen of this game's: how many of them the line lost, and when each
    // of the others came. This side holds its first word until one comes, so
    // losing them all parts the two (its first word and at least the request
    // it sends once its wait runs out: that request alone would release the
    // held word).
    int plainSelectLost = 0;
    std::vector<uint64_t> plainSelectArrivedMs;
    // Facing a plain peer, a stray of this game's dialect connected or
    // restarted this side: the plain peer can neither tell this side's runs
    // apart nor follow a restart.
    bool gameStrayFacingPlain = false;
    // Facing a plain peer, a stray plain connect packet came to this game
    // before any word of the peer's: the peer's own to the plain format, it
    // connects this side (while the peer may not be there yet), or is
    // answered, and each answer begins the peer's wait for a word anew.
    bool plainConnectStray = false;
    // Facing a plain peer: the copies of each battle sample that this game
    // sent, and the plain peer's requests for one that came while this game
    // waited at its battle's end, and how many of each the line lost; and
    // the same the other way: the plain peer's samples, and this game's
    // requests while the plain peer waited at its end.
    struct Sent {
        int sent = 0, lost = 0;
    };
    std::map<int32_t, Sent> gameSamples, plainEndRequests, plainSamples, gameEndRequests;
    bool cut = false;       // the cut dropped a datagram while both were in their match
    // A kill or restart came before both machines had played their battle
    // through, to one still running while the other ran too.
    bool kill = false;
    // A stray of the plain format connected a copy of this game facing another
    // (a peer that the plain format cannot tell from a real one).
    bool strayPlainPeer = false;
    std::vector<RestartSeen> restarts;
    uint64_t lastEventMs = 0;  // of a kill, restart or stray, or the end of a cut that hit
};

// What the simulation keeps of one machine beside its network state.
struct Record {
    int index = 0;
    int incarnation = 0;
    bool killRequested = false;
    Stage stage = Stage::FADE_IN;
    // Datagrams sent, and queues of like datagrams read, by second.
    std::map<uint64_t, int> sentPerSecond, queuesPerSecond;
    // The last datagram read: its first four bytes and when it was read.
    uint32_t lastReadKey = 0;
    uint64_t lastReadMs = UINT64_MAX;
    // The value of every select word that came to this machine's socket
    // (its peer's as the line left them, and strays).
    std::set<InputWord> wordsArrived;
    int runs = 0;
    Outcome outcome;
    std::vector<Outcome> earlier;  // of the incarnations before a restart
};

class Simulation final : public test::NetMachines {
public:
    Simulation(uint32_t seed, Faults faults, bool plainPeer, int copyRule, bool slowLine);

    // Runs the schedule to its end; false when it did not end in time.
    bool Run();
    const Record& record(int i) const { return records_[i]; }
    const Hits& hits() const { return hits_; }
    bool plainPeer() const { return plainPeer_; }
    // What machine `i` came to, as the match is judged: a restart that came
    // once the match had ended leaves the run that played it.
    const Outcome& Final(int i) const;
    // The last datagrams sent and read, one line each.
    std::string Trace() const;

    void Transmit(int from, const uint8_t* data, size_t length) override;
    // Takes the first datagram that has arrived, counting its queue.
    Bytes Take(int index) override;

private:
    struct Pending {
        uint64_t atMs;
        int stray;  // the index into strays_, or -1 for the kill or restart
    };
    struct Stray {
        int to;
        int kind;
    };
    struct TraceLine {
        uint64_t ms;
        int index;
        char way;
        uint8_t bytes[6];
        size_t length;
    };

    void Start(int index);
    void RunGame(Record& m);
    bool RunSelectScreen(Record& m, uint32_t* match);
    void RunPlain(Record& m);
    void ApplyEvent();
    void ApplyFault();
    void SendStray(const Stray& stray);
    void NoteRestart(int index);
    void NoteTrace(int index, char way, const Bytes& datagram);
    // Where a datagram facing the plain peer is counted: a sample of this
    // game's battle, or the plain peer's request while this game waits at
    // its battle's end (none otherwise).
    Hits::Sent* BattleEndDatagram(int from, const Bytes& bytes);
    InputWord WordOf(const Record& m, int period) const;
    void Frame(const Record& m) { Block(m.index, nowMs_ + kFrameMs, false); }
    uint64_t PendingEventMs() const override { return events_.empty() ? UINT64_MAX : events_.front().atMs; }
    void Resumed(Machine& m) override;
    uint16_t DrawTag(bool start);
    uint16_t CommandCopy();

    std::mt19937 random_;
    std::mt19937 tags_;  // the game tags, drawn as NetOpen draws them
    uint32_t seed_;
    Faults faults_;
    bool plainPeer_;  // machine 1 speaks the plain format
    int copyRule_;
    bool slowLine_;
    int decideAt_[2];
    Record records_[2];
    bool restartAfterTheMatch_ = false;
    Hits hits_;
    std::deque<Pending> events_;  // by time
    std::vector<Stray> strays_;
    // When the last select word each machine sent arrives.
    uint64_t lastWordArrivalMs_[2] = {};
    std::deque<TraceLine> trace_;
};

// The outcome of a schedule, judged: the failure (empty when sound) and,
// when the machines did not play one connected battle, the fault that
// excuses it.
struct Verdict {
    std::string failure;
    std::string excuse;
    // What the line did that the plain format cannot tell, when that is the excuse.
    std::set<std::string> plainWeakness;
};
Verdict Judge(const Simulation& sim, const Faults& faults);
// How long after the last stray, restart or cut the two were connected in
// their fresh match (0 without restarts).
uint64_t SettledMs(const Simulation& sim);
std::string Describe(const Outcome& o);

}  // namespace netsim
