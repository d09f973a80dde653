#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "game/flow/input_words.h"
#include "game/net/net_dialect.h"
#include "game/net/net_packet.h"

// Network play: only the two sides' InputWords cross the network. Each machine
// samples its own side every `netSendInterval` (N) frames and sends the word
// with its frame number; both machines use both words on the same later frame
// (frame f uses the words sampled on N * floor((f + 1) / N) - N; frames below
// N - 1 use 0). All waits are timed socket waits on the main thread.
//
// The exchange is built in steps, one file each: the datagrams (net_packet),
// the peer's dialect (net_dialect), the connect step (net_connect), the
// select screen's exchange (net_select), and the start handshake with the
// battle's exchange (net_battle). This header holds what they share;
// net_exchange.h includes them all.

// A battle wait for the peer's word asks for it again after NET_BATTLE_WAIT_MS
// towards a plain peer, as its format has it, and after the few frames of
// NET_BATTLE_RESEND_MS between two copies of this game; either way one call
// gives the peer up after NET_BATTLE_SILENCE_MS (the format's 11 one-second
// time-outs).
constexpr uint32_t NET_BATTLE_WAIT_MS = 1000;
constexpr uint32_t NET_BATTLE_RESEND_MS = 100;
constexpr int NET_BATTLE_TIMEOUTS = 11;
constexpr uint32_t NET_BATTLE_SILENCE_MS = NET_BATTLE_WAIT_MS * NET_BATTLE_TIMEOUTS;
constexpr uint32_t NET_SELECT_WAIT_MS = 3000;
constexpr int NET_SELECT_TIMEOUTS = 3;
// Within a select wait, this game's peer is asked again for a word so long
// overdue.
constexpr uint32_t NET_SELECT_ASK_AGAIN_MS = 500;
// The start handshake gives the peer up after this long without its start
// packet, as a battle wait does, and the battle then starts disconnected.
constexpr uint32_t NET_HANDSHAKE_SILENCE_MS = NET_BATTLE_SILENCE_MS;
// The connect step says once on standard error that nothing has answered
// after this many polls (one a frame: about five seconds).
constexpr int NET_SILENT_CONNECT_POLLS = 300;
constexpr uint32_t NET_HANDSHAKE_PAUSE_MS = 32;
// The handshake sends its start packets for NET_HANDSHAKE_CALL_MS, then none
// for NET_HANDSHAKE_QUIET_MS, and so on: a plain peer begins each wait anew
// on every packet. One already in its battle then sees a wait for this
// side's first sample run out and asks, and its request ends the handshake;
// one still on its select screen, waiting for this side's last word, which
// was lost, sees its longer wait run out and asks for it, and is answered.
constexpr uint32_t NET_HANDSHAKE_CALL_MS = 1000;
constexpr uint32_t NET_HANDSHAKE_QUIET_MS = NET_SELECT_WAIT_MS + 500;
// Packets ahead of their frame kept at most; a sound peer is one exchange ahead.
constexpr size_t NET_PENDING_CAPACITY = 8;
// How many exchanges ahead of the awaited one a battle data packet may be.
// A sound peer is at most one ahead; a frame field further out (or not a
// multiple of the interval, or behind) is a damaged one, and is dropped.
constexpr int32_t NET_FRAME_WINDOW_EXCHANGES = 2;
// The end of a battle answers resend requests until none has come for this
// long, and waits this long in all at most (the battle's own time-out). A
// plain peer asks again a wait after the last packet it read: two of its
// requests, the line's delay there and back besides, so that one of them
// may be lost.
constexpr uint32_t NET_END_SILENCE_MS = 2 * NET_BATTLE_WAIT_MS + 500;
constexpr uint32_t NET_END_WAIT_LIMIT_MS = NET_BATTLE_SILENCE_MS;
// Game tags of the peer's earlier runs remembered, so that their late
// datagrams are not taken for yet another restart; each is forgotten after
// NET_RETIRED_TAG_MS. A game that starts anew leaves nothing of its old run
// but what was on its way; a run that still speaks after that was never left
// (the datagram taken for its restart was a stray), and is met again.
constexpr size_t NET_RETIRED_TAGS = 8;
constexpr uint32_t NET_RETIRED_TAG_MS = 1000;
// Between a tag and the tag of the run opened in answer to it: odd, so that
// answers of answers come back to a tag only after 65536 of them.
constexpr uint16_t NET_ANSWER_TAG_STEP = 0x6F2B;
struct RetiredGameTag {
    uint16_t tag;
    uint32_t sinceMs;  // on the program's clock
};

// Everything the exchange keeps, in one record, reset whole by NetOpen.
struct NetExchangeGlobals {
    // Data packets that arrived before their frame, each sound.
    std::vector<NetPacket> netPendingPackets;
    // The words this machine sampled in the running battle, by frame: the
    // source of the answers to resend requests.
    std::map<int32_t, InputWord> netSentSamples;
    // The peer's words taken in the running battle, by frame: a late
    // duplicate is told from a damaged packet by them.
    std::map<int32_t, InputWord> netReceivedSamples;
    // The select screen's local word of the running exchange period, applied
    // together with the peer's word, and the one of the period before, which
    // a peer one period behind may still ask for.
    InputWord netSelectLocalInput = 0;
    InputWord netSelectPreviousInput = 0;
    // The select screen's exchange periods since the connection, counted by
    // SendSelectInput on both machines alike.
    uint16_t netSelectPeriod = 0;
    // The peer's words of periods after the running one, by period, come
    // while this side still waits for the running one's (see net_select).
    std::map<uint16_t, InputWord> selectWordsAhead;
    // This side's first select word waits for a plain peer's first word: a
    // plain peer drops everything but a connect packet while it connects, so
    // a word sent before it has connected could be lost there unseen, and the
    // peer would take this side's second word for its first.
    bool selectWordHeld = false;
    // When this side last sent a select word, on the program's clock.
    std::optional<uint32_t> lastSelectWordMs;
    // This side has taken up a restart and taken no select word since. A
    // plain peer cannot follow a restart (its datagrams carry no run) nor be
    // told from a stray, and its words name no period: a plain datagram may
    // come from the middle of an exchange that this side has left, and
    // connects nothing then.
    bool reopening = false;
    // The datagram of the peer's new run that a restart was taken up on: the
    // connect step takes it first (a peer that answered this side's restart
    // with its first word sends no connect packet).
    std::optional<NetDatagram> restartOpening;
    // This game's earlier tags (newest last): side 0 knows an answer of the
    // peer's to a run it has left by them.
    std::vector<uint16_t> ownPastTags;
    // This side's select words since its tag last changed, by period: a
    // select exchange begun again under the same tag gives the same words,
    // so that a peer that took one already takes it again.
    std::vector<InputWord> runWords;
    // The select screen's peer has left its screen for the battle (its start
    // packet came while this screen had decided the match).
    bool netSelectPeerLeft = false;
    // The select screen's peer has started its game anew: the screen starts
    // over from its connect step.
    bool netSelectPeerRestarted = false;
    // No match can come about as things stand: the last connect packet heard
    // came from a machine whose settings do not fit this one's (the same
    // side, another line speed, another version of the game), or this
    // machine's socket could not be bound; the screen shows "disconnected"
    // and standard error says why.
    bool netPeerRefused = false;
    // How the peer speaks, once known (at the connection, or in a battle
    // begun without one at its first undamaged datagram).
    std::optional<NetDialect> netPeerDialect;
    // Tags of the peer's earlier runs (newest last).
    std::vector<RetiredGameTag> netRetiredGameTags;
    // The tag of this game's datagrams, drawn anew with each run of its
    // select screen (DrawNetGameTag).
    uint16_t netGameTag = 0;
    // Why no match comes about, each said once a screen (NetTrouble bits).
    uint32_t toldTroubles = 0;
    int silentPolls = 0;  // connect polls since NetOpen that read nothing from the peer
};
extern NetExchangeGlobals netExchangeGlobals;

// The fields that other parts of the game read under their own names.
inline std::vector<NetPacket>& netPendingPackets = netExchangeGlobals.netPendingPackets;
inline std::map<int32_t, InputWord>& netSentSamples = netExchangeGlobals.netSentSamples;
inline InputWord& netSelectLocalInput = netExchangeGlobals.netSelectLocalInput;
inline uint16_t& netSelectPeriod = netExchangeGlobals.netSelectPeriod;
inline bool& netSelectPeerLeft = netExchangeGlobals.netSelectPeerLeft;
inline bool& netSelectPeerRestarted = netExchangeGlobals.netSelectPeerRestarted;
inline bool& netPeerRefused = netExchangeGlobals.netPeerRefused;
inline uint16_t& netGameTag = netExchangeGlobals.netGameTag;

// Puts the exchange's state back as it is at program start.
void ResetNetExchangeState();

// Opens the socket with the peer, port, side and interval of `config`, draws
// a new game tag, and forgets the exchange state of an earlier match.
bool NetOpen();
// Draws a new tag for this game's datagrams: a new run, which the peer's
// select screen takes for a restart. The run's words start afresh.
void DrawNetGameTag();
// The tag of a run that side 1 opens in answer to side 0's run `tag`: side 0
// knows it for an answer, and two restarts never chase each other.
uint16_t AnswerTag(uint16_t tag);
// Side 1 opens its run in answer to side 0's run `tag` (AnswerTag), or under
// a new tag when it has had that one already: a run that passed for an
// earlier one would be taken for it.
void SetNetGameTag(uint16_t tag);
// Where the game tags are drawn from: the system's entropy, or a seeded
// source (tests, which draw collisions); null restores the system's.
void SetNetGameTagSource(std::function<uint16_t()> source);

// This game's trailer for a datagram of this machine: its side, line and tag.
NetTrailer OwnTrailer();
// Sends the six bytes of `packet` and a trailer: this machine's own, or one
// that OwnTrailer gave and the caller completed.
void SendNetPacket(const NetPacket& packet);
void SendNetPacket(const NetPacket& packet, const NetTrailer& trailer);
// Reads one datagram from the peer before the deadline that *remainingMs
// counts down, or (PollNetDatagram) one already queued.
bool ReceiveNetDatagram(NetDatagram* datagram, uint32_t* remainingMs);
bool PollNetDatagram(NetDatagram* datagram);

// An answer owed to a queue of packets that each ask for the same one (a
// burst of stale connect or start packets): sent once the queue has been
// read, not once per packet.
class AnswerOncePerQueue {
public:
    void Owe() { owed_ = true; }
    // Sends the owed answer when nothing more is queued.
    void Settle(const std::function<void()>& send);

private:
    bool owed_ = false;
};


// Whether the peer is known to be a copy of this game (its datagrams carry
// this game's additions).
bool PeerTagged();
// The peer's dialect; in an exchange begun without a connect step (a test
// that sets `netConnected`), the one of `datagram`, its first undamaged one.
const NetDialect& PeerDialect(const NetDatagram& datagram);
// Whether an undamaged datagram comes from a run of the peer's game that it
// has left (see netRetiredGameTags), or, to side 0, answers a run that side 0
// has left.
bool IsRetiredTag(const NetDatagram& datagram);
// This game's own datagrams, heard back: the peer address leads to this machine.
bool IsOwnDatagram(const NetDatagram& datagram);
// Whether an undamaged datagram is one that a select screen sends as it
// opens a run: a connect packet, or a select word of the first period (a
// plain peer's words name no period: any), or, to side 0, any select
// datagram of a run that answers its own; no plain datagram while this side
// reopens (see `reopening`). Only such a datagram connects, and only one of
// a new run is the peer's restart.
bool OpensARun(const NetDatagram& datagram);
// Remembers the tag of the run of the peer's game that it has left.
void RetireGameTag(uint16_t tag);
