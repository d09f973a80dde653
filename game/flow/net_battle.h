#pragma once
#include <functional>

#include "game/flow/net_exchange_state.h"

// The start handshake of a network battle and the battle's exchange of words.

// The six bytes of a battle data packet: the word sampled on `frame`, twice.
NetPacket DataPacket(int32_t frame, InputWord word);

// The last step of a network battle's start: sends NT_COMMAND_START and then
// waits NET_HANDSHAKE_PAUSE_MS for the peer's, again and again, until the
// peer's comes (a peer already in its battle answers start packets); then
// drops one more packet (still sending its own start packets), waiting
// NET_BATTLE_WAIT_MS for it at most (a peer already in its battle sends
// none), and clears the pending packets and the samples. One of the peer's
// first samples, sound, ends it too, and is kept for the battle: the peer
// has left its handshake on this side's start packet, its own were lost. A request for a
// select-screen word is answered as on the select screen, with one word: a
// peer still there may be waiting for this side's last word. Nothing else
// counts here: a connect packet, stray or spoofed, changes nothing. After
// NET_HANDSHAKE_SILENCE_MS without the peer's start packet it gives the peer
// up (NetClose) and the battle starts disconnected. It calls `pumpMessages`
// between its polls; false when that asks the program to end, the socket is
// closed or the peer was given up.
bool RunStartHandshake(const std::function<bool()>& pumpMessages);

// Sampling on battle frames with battleFrame mod N = 0: keeps the local word
// for resend requests and, while connected, sends {battleFrame, word, word}.
// A frame beyond the 16-bit frame field is not sent.
void SendInputSample(int32_t battleFrame, InputWord sample);

// After this machine's battle is over the peer may still be waiting for its
// last samples (the packets may have been lost): sends the last two samples
// again at once and after a second, unasked, and answers the peer's resend
// requests from the samples sent until no request has come for
// NET_END_SILENCE_MS, so both machines finish the battle on the same words.
// Other packets (a peer back on its select screen sends one a frame) do not
// prolong it; it waits NET_END_WAIT_LIMIT_MS at most, and calls
// `pumpMessages` between short waits, ending early when that returns false.
void AnswerResendRequestsUntilSilent(const std::function<bool()>& pumpMessages);

// The exchange of one side on frames with battleFrame mod N = N - 1: the local
// side takes `localSample`; the other side's word comes from the pending
// packets or is waited for (1-second waits; after each a resend request, sent
// with this side's last two samples again, so that a peer stuck on a word of
// this side's that it lost is freed by it; the 11th time-out closes the
// network and leaves the word as it was). A wait ends at its deadline even
// while other packets keep coming, so one call lasts at most about 11
// seconds. A damaged datagram, or a data packet outside the frame window,
// with unequal copies or with a frame check that does not fit, may have been
// the awaited one: the awaited frame is asked for at once with
// NT_COMMAND_BROKEN, once a wait (a late duplicate of a word already taken is
// not). Datagrams in another dialect than the peer's and connect packets
// count for nothing. The peer's start packets, whatever their copy field, are
// answered with one of this side's per queue of them (not an answer of this
// game's: an answer is not answered again).
void ExchangeNetInput(int side, int32_t battleFrame, InputWord localSample);

// What SyncPlayerInput reads of the battle for the frame.
struct SyncFrame {
    int32_t battleFrame;
    int32_t startCountdown;
    bool networkMatch;  // gameMode is MODE_VS_NETWORK
    bool battlePaused;
    bool battleOver;
    bool replayPlayback;
};

// The parts of one side's PlayerRecord and replay list that SyncPlayerInput uses.
struct SyncPlayerRecord {
    InputWord netInput;    // the side's last local sample
    InputWord* padInput;   // the live pad word
    int32_t* buttons;      // the ButtonStates of the live pad word
};

// The final word of one side for the frame, called for side 0 and then side 1
// (also on paused frames): the network exchange, then recording or playback
// (unpaused frames only), the start-countdown and battle-over masks, and both
// ButtonStates.
void SyncPlayerInput(int side, const SyncFrame& frame, SyncPlayerRecord& record);
