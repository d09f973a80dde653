#pragma once
#include <functional>

#include "game/net/net_exchange_state.h"

// The start handshake of a network battle and the battle's exchange of words.

// The six bytes of a battle data packet: the word sampled on `frame`, twice.
NetPacket DataPacket(int32_t frame, InputWord word);

// The last step of a network battle's start: sends NT_COMMAND_START and then
// waits NET_HANDSHAKE_PAUSE_MS for the peer's, again and again, until the
// peer's comes (a peer already in its battle answers start packets); then
// drops one more packet (still sending its own start packets), waiting
// NET_BATTLE_WAIT_MS for it at most (a peer already in its battle sends
// none), and clears the pending packets and the samples. The start packets
// pause for NET_HANDSHAKE_QUIET_MS after each NET_HANDSHAKE_CALL_MS: a plain
// peer already in its battle (its start packets lost) begins its wait for
// this side's first sample again on each of them, and would never ask. The
// peer's battle traffic of its first frames ends the handshake too: one of
// its first samples (kept for the battle; one with unequal copies is asked
// for at once), or its request for this side's first sample. A request for
// a select-screen word is answered as on the select screen, with one word:
// a peer still there may be waiting for this side's last word. Nothing else
// counts here: a connect packet, stray or spoofed, changes nothing. After
// NET_HANDSHAKE_SILENCE_MS without the peer's start packet it gives the peer
// up (NetClose) and the battle starts disconnected. It calls `pumpMessages`
// between its polls, its time counted as waited; false when that asks the
// program to end, the socket is closed or the peer was given up.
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
// Towards a copy of this game that silence counts only once the peer has
// shown that it has everything: one of its samples has come, not with a
// request nor on its way as the wait began (a wait after either); until then
// a cut line may be eating its requests. Other packets (a peer back on its select screen sends one a
// frame) do not prolong it; it waits NET_END_WAIT_LIMIT_MS at most (the
// peer's battle gives up by then), and calls `pumpMessages` between short
// waits, ending early when that returns false.
void AnswerResendRequestsUntilSilent(const std::function<bool()>& pumpMessages);

// The exchange of one side on frames with battleFrame mod N = N - 1: the local
// side takes `localSample`; the other side's word comes from the pending
// packets or is waited for: waits of NET_BATTLE_WAIT_MS towards a plain peer,
// NET_BATTLE_RESEND_MS between two copies of this game, each ended by one
// resend request, sent with this side's last two samples again, so that a
// peer stuck on a word of this side's that it lost is freed by it. A wait
// ends at its deadline even while other packets keep coming, and after
// NET_BATTLE_SILENCE_MS the call closes the network and leaves the word as
// it was. A damaged datagram, or a plain data packet outside the frame
// window or with unequal copies, may have been the awaited one: the awaited
// frame is asked for at once with NT_COMMAND_BROKEN, which ends the wait (a
// late duplicate of a word already taken is not). Datagrams in another
// dialect than the peer's and connect packets count for nothing. The peer's start packets, whatever their copy field, are
// answered with one of this side's per queue of them (not an answer of this
// game's: an answer is not answered again).
void ExchangeNetInput(int side, int32_t battleFrame, InputWord localSample);
