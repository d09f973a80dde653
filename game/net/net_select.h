#pragma once
#include <functional>

#include "game/net/net_exchange_state.h"

// The select screen's exchange of words, once connected.

// Starts the exchange at the connection: no period yet, both local words the
// dialect's first word.
void StartSelectExchange();
// The words both screens start from at the connection (see NetDialect).
InputWord NetSelectFirstWord();

// Whether a word of this machine's player, following `previous` (the word of
// the period before), would decide a character or stage locked here.
using SelectDecideCheck = std::function<bool(InputWord word, InputWord previous)>;
// Select screen, on frames where its counter mod N is 0: reads the local pad
// and sends it (SendSelectWord). A word with a decide press (INPUT_Z) that
// `decideLocked` finds locked is dropped, the word sent as 0; the result is
// true then, and the screen plays its error sound.
bool SendSelectInput(const SelectDecideCheck& decideLocked = {});
// Opens the next period with `word` as this machine's word and sends it
// (towards a plain peer that has not shown itself connected, holds it). A
// period this run of this side's has given a word for already (its exchange
// begun again under the same tag) keeps that word.
void SendSelectWord(InputWord word);
// Select screen, on frames where its counter mod N is N - 1: waits for the
// peer's word of this period (3-second tries, each that runs out asks again,
// the third clears `netConnected`; a try lasts its 3 seconds however many
// other packets come in it), then puts it and `netSelectLocalInput` into
// `inputWords`, so both machines apply the pair on the same frame. No packet
// is answered with more than one: a request from this game gets this side's
// word of the period it names, when it has it, and nothing for a later period
// (from a plain peer, this period's word), a burst of connect packets of a
// peer still connecting gets one answer (this side's first word, or a connect
// packet for a plain peer), and a try sends one resend request at once at
// most (for a word of a later period, or a peer's request once this side's
// own word is overdue) besides its asking again. Damaged datagrams are
// dropped. The peer's words of later periods, which come when this side's
// word got through and the peer's was lost, are kept and taken by the next
// waits. A plain peer's first word (or request) releases this side's held
// first word. Before the match is decided, a connect packet or a first
// select word from the peer's address in another dialect or from another run
// of the peer's game (to side 0, any select datagram of a run that answers
// its own) ends the wait with `netSelectPeerRestarted`: the peer started
// anew, and this side opens a new run too (see TakeUpRestart), whose connect
// step takes that datagram first. Any other datagram of another run changes
// nothing.
// Once this screen has decided the match (`matchDecided`), the words no
// longer change it, and the peer's start packet also ends the wait: the peer
// has left its screen for the battle with the same match (it leaves only
// after words that this side sent once it had decided too). That sets
// `netSelectPeerLeft`, and the peer's word stays 0.
void ReceiveSelectInput(bool matchDecided = false);
// Answers the peer's request for a select-screen word with one word (see
// ReceiveSelectInput); the start handshake answers a peer still on its
// select screen with it.
void AnswerSelectRequest(const NetDatagram& request);
// Keeps a word of the peer's for a later period of the exchange (a plain
// peer's, whose words name no period, for the next one), up to a few ahead.
void KeepSelectWordAhead(const NetDatagram& word);
