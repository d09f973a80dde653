#include "game/net/net_select.h"

#include <algorithm>
#include <utility>

#include "engine/devices/network.h"
#include "game/net/net_connect.h"
#include "platform/system.h"

namespace {

// A word waited for this long is overdue: a sound line brings it far sooner.
constexpr uint32_t kSelectOverdueMs = 500;
// Late duplicates of the words of so many periods back are dropped quietly.
constexpr int kSelectStalePeriods = 8;
// A run's words kept to be given again, or to answer a peer some periods
// behind: an exchange begins again under the same tag only in its first
// periods, as the two screens reopen.
constexpr size_t kRunWordsKept = 64;
// Towards a plain peer a select word leaves a frame after this side's last
// one at the least: a word sent late (a held word released, or one sent again
// on request) is followed by the next period's as soon as the next frame
// runs, at once after a long wait, and the line's jitter could swap two words
// sent back to back, which the plain format cannot tell.
constexpr uint32_t kPlainWordGapMs = 17;

NetPacket SelectInputPacket(InputWord word) { return {NT_COMMAND_INPUT, word, 0}; }

// The trailer of the select screen's words and requests: the period they belong to.
NetTrailer SelectTrailer(uint16_t period) {
    NetTrailer trailer = OwnTrailer();
    trailer.select = true;
    trailer.tag = period;
    return trailer;
}

void SendWordOfPeriod(InputWord word, uint16_t period) {
    SendNetPacket(SelectInputPacket(word), SelectTrailer(period));
    netExchangeGlobals.lastSelectWordMs = platform::TimeGetTime();
}

void KeepPlainWordGap() {
    const std::optional<uint32_t> last = netExchangeGlobals.lastSelectWordMs;
    if (PeerTagged() || !last) return;
    const uint32_t since = platform::TimeGetTime() - *last;
    if (since < kPlainWordGapMs) platform::Sleep(kPlainWordGapMs - since);
}

// This side's request for the peer's word of the running period.
void AskForSelectInput() { SendNetPacket({NT_COMMAND_WRECK, 0, 0}, SelectTrailer(netSelectPeriod)); }

// Asks again for a word that is overdue. This game's peer gets a connect
// packet with the request: should it have connected to a stray while every
// word of this side's was lost, the connect packet is a restart to it and
// both meet again (in this run it is a late copy). A plain peer that has not
// shown itself connected is asked nothing: one still connecting sends its
// connect packets, which are answered; one that has connected, its first
// word lost, asks for this side's once its own wait runs out (which every
// packet from here would begin anew), and a request from here could cross
// its first word and be answered with its second.
void AskAgainForSelectInput() {
    if (netExchangeGlobals.selectWordHeld) return;
    AskForSelectInput();
    if (PeerTagged()) SendConnectPacket();
}

// Takes the kept word of the running period, and forgets older ones.
bool TakeSelectWordAhead(InputWord* word) {
    std::map<uint16_t, InputWord>& kept = netExchangeGlobals.selectWordsAhead;
    kept.erase(kept.begin(), kept.lower_bound(netSelectPeriod));
    const auto found = kept.find(netSelectPeriod);
    if (found == kept.end()) return false;
    *word = found->second;
    kept.erase(found);
    return true;
}

// The word this side gave for `period` of the running exchange, when it has it.
std::optional<InputWord> GivenWord(uint16_t period) {
    if (period == netSelectPeriod) return netSelectLocalInput;
    if (period + 1 == netSelectPeriod) return netExchangeGlobals.netSelectPreviousInput;
    const std::vector<InputWord>& given = netExchangeGlobals.runWords;
    if (period >= 1 && period <= given.size() && period < netSelectPeriod) return given[period - 1];
    return std::nullopt;
}

// The peer's game started anew: its old tag is remembered, so that its late
// datagrams are not taken for another restart, and the connect step that
// follows learns its dialect again, from `opening` first. This side opens a
// new run too: should the datagram not have been the peer's restart at all,
// the peer then takes this side's for one, and both meet again in a fresh
// match instead of one side waiting on words that never come. Side 1 opens
// its run in answer to side 0's, and side 0 keeps its tag for an answer to
// its own run: a restart seen while a side reopens then belongs to the same
// one, and the two never chase each other's new tags.
void TakeUpRestart(const NetDatagram& opening) {
    if (PeerTagged()) RetireGameTag(netExchangeGlobals.netPeerDialect->gameTag());
    const bool tagged = opening.kind == NetDatagramKind::GAME;
    const uint16_t peerTag = opening.trailer.gameTag;
    if (tagged && netLocalSide == 1) SetNetGameTag(AnswerTag(peerTag));
    else if (!tagged || peerTag != AnswerTag(netGameTag)) DrawNetGameTag();
    netExchangeGlobals.netPeerDialect.reset();
    netExchangeGlobals.restartOpening = opening;
    netExchangeGlobals.reopening = true;
}

// A plain peer's word or request shows that it has connected: this side's
// held first word goes out (which answers the request too). False when no
// word was held.
bool ReleaseHeldWord() {
    if (!std::exchange(netExchangeGlobals.selectWordHeld, false)) return false;
    SendWordOfPeriod(netSelectLocalInput, netSelectPeriod);
    return true;
}

// The word this side gives for `period`: the one it gave before under its
// tag, when its exchange begins again under the same tag.
InputWord RunWord(uint16_t period, InputWord word) {
    std::vector<InputWord>& given = netExchangeGlobals.runWords;
    if (period <= given.size()) return given[period - 1];
    if (period == given.size() + 1 && given.size() < kRunWordsKept) given.push_back(word);
    return word;
}

// This game's peer is asked again for the awaited word each time
// NET_SELECT_ASK_AGAIN_MS pass without it: a request or an answer that the line
// lost then costs a moment, not a whole try, and on a lossy line three lost
// tries in a row no longer end a match while both sides are still there. A
// plain peer is asked only as the packet format's waits do: a word that came
// unasked could not be told from its next one.
class AskAgainClock {
public:
    // Waits for one datagram within *remainingMs (counted down); false when
    // none came, after asking again when this game's peer was due for it.
    bool Receive(NetDatagram* datagram, uint32_t* remainingMs) {
        const bool tagged = PeerTagged();
        uint32_t slice = tagged ? std::min(*remainingMs, NET_SELECT_ASK_AGAIN_MS - sinceAskMs_) : *remainingMs;
        const uint32_t sliceMs = slice;
        const bool read = ReceiveNetDatagram(datagram, &slice);
        // A wait that failed before its slice ran out (a closed socket) ends
        // the try, as a time-out does.
        *remainingMs = !read && slice > 0 ? 0 : *remainingMs - (sliceMs - slice);
        sinceAskMs_ += sliceMs - slice;
        if (tagged && sinceAskMs_ >= NET_SELECT_ASK_AGAIN_MS) {
            sinceAskMs_ = 0;
            if (*remainingMs > 0) AskAgainForSelectInput();
        }
        return read;
    }

private:
    uint32_t sinceAskMs_ = 0;
};

enum class SelectWait { WORD, PEER_LEFT, PEER_RESTARTED, TIMED_OUT };

// Waits for the peer's select-screen word in tries of NET_SELECT_WAIT_MS each;
// a try ends at its deadline however many other packets come in it, and
// sends one resend request at once at most, besides the one of its time-out
// and, to this game's peer, the ones AskAgainClock sends.
// From this game, a word of a later period means that the awaited one was
// lost: it is asked for at once. So is the word when the peer's own request
// comes once this side has waited a while: the peer is stuck too, maybe a
// period ahead and waiting for a word this side cannot send yet, so its own
// requests free nothing, while either side's request that gets through frees
// both. A peer that has not connected yet is answered once per queue of its
// connect packets. Once the match is decided, the peer's start packet ends
// the wait too.
SelectWait WaitForSelectInput(InputWord* word, bool matchDecided) {
    if (TakeSelectWordAhead(word)) return SelectWait::WORD;
    AnswerOncePerQueue connectAnswer;
    for (int timeouts = 0;;) {
        uint32_t remaining = NET_SELECT_WAIT_MS;
        bool asked = false;
        const auto askOnce = [&asked] {
            if (!asked) AskForSelectInput();
            asked = true;
        };
        AskAgainClock askAgain;
        for (NetDatagram datagram; remaining > 0;) {
            if (!askAgain.Receive(&datagram, &remaining)) continue;
            if (datagram.kind == NetDatagramKind::DAMAGED || IsRetiredTag(datagram)) continue;
            const NetDialect& dialect = PeerDialect(datagram);
            if (!dialect.Speaks(datagram)) {
                // Of another run: only its opening datagrams tell a restart
                // (this side's own, heard back, never do), and only while
                // the match is open: both screens decide it on the same
                // period, so then the peer has decided it too, and leaves
                // for the battle, whatever a stray datagram says.
                if (!OpensARun(datagram) || IsOwnDatagram(datagram) || matchDecided) continue;
                TakeUpRestart(datagram);
                return SelectWait::PEER_RESTARTED;
            }
            const NetPacket& packet = datagram.packet;
            if (packet.frame == NT_COMMAND_INPUT) {
                ReleaseHeldWord();
                const std::optional<int> ahead = dialect.PeriodsAhead(datagram, netSelectPeriod);
                if (ahead == 0) {
                    *word = packet.value;
                    return SelectWait::WORD;
                }
                if (ahead > 0) KeepSelectWordAhead(datagram);
                if (!ahead || *ahead > 0 || *ahead < -kSelectStalePeriods) askOnce();
            } else if (packet.frame == NT_COMMAND_WRECK) {
                if (!ReleaseHeldWord()) AnswerSelectRequest(datagram);
                const bool overdue = timeouts > 0 || NET_SELECT_WAIT_MS - remaining >= kSelectOverdueMs;
                if (overdue && dialect.tagged()) askOnce();
            } else if (packet.frame == NT_COMMAND_CONNECT) {
                // The peer may still be looking for this side: this side
                // connected on its connect packet, but every packet it read
                // from here was lost. This game's peer is connected by this
                // side's first word, a plain one only by a connect packet (a
                // word would pass for its next one). Connect packets that
                // come later are late copies.
                if (netSelectPeriod <= 1) connectAnswer.Owe();
            } else if (packet.frame == NT_COMMAND_START && matchDecided) {
                return SelectWait::PEER_LEFT;
            }
            connectAnswer.Settle([&dialect] {
                if (dialect.tagged()) SendWordOfPeriod(netSelectLocalInput, netSelectPeriod);
                else SendConnectPacket();
            });
        }
        if (++timeouts == NET_SELECT_TIMEOUTS) return SelectWait::TIMED_OUT;
        AskAgainForSelectInput();
    }
}

}  // namespace

void StartSelectExchange() {
    const InputWord start = NetSelectFirstWord();
    netExchangeGlobals.netSelectLocalInput = start;
    netExchangeGlobals.netSelectPreviousInput = start;
    netExchangeGlobals.netSelectPeriod = 0;
    netExchangeGlobals.selectWordsAhead.clear();
    netExchangeGlobals.netSelectPeerLeft = false;
    netExchangeGlobals.netSelectPeerRestarted = false;
}

InputWord NetSelectFirstWord() {
    return netExchangeGlobals.netPeerDialect ? netExchangeGlobals.netPeerDialect->FirstSelectWord() : 0;
}

// Answers the peer's request with one word: from this game, the word of the
// period its trailer names, this one or an earlier one this side still has
// (the peer may be a period behind, having lost this side's last word, or
// several, having begun the exchange again later). A request for a later
// period gets nothing: this side has no word of it yet, and sends it unasked
// as soon as it has the peer's word of this period, which its wait asks for
// once overdue. A plain peer takes any word, and gets this period's.
void AnswerSelectRequest(const NetDatagram& request) {
    const std::optional<int> ahead = PeerDialect(request).PeriodsAhead(request, netSelectPeriod);
    if (!ahead || *ahead > 0) return;
    const auto period = static_cast<uint16_t>(netSelectPeriod + *ahead);
    if (const std::optional<InputWord> word = GivenWord(period)) SendWordOfPeriod(*word, period);
}

void KeepSelectWordAhead(const NetDatagram& word) {
    const NetDialect& dialect = PeerDialect(word);
    const std::optional<int> ahead = dialect.tagged() ? dialect.PeriodsAhead(word, netSelectPeriod) : 1;
    if (!ahead || *ahead < 1 || *ahead > kSelectStalePeriods) return;
    netExchangeGlobals.selectWordsAhead.emplace(static_cast<uint16_t>(netSelectPeriod + *ahead), word.packet.value);
}

bool SendSelectInput(const SelectDecideCheck& decideLocked) {
    InputWord word = 0;
    ReadInputWord(0, &word);
    const bool refused =
        (word & INPUT_Z) != 0 && decideLocked && decideLocked(word, netExchangeGlobals.netSelectLocalInput);
    SendSelectWord(refused ? 0 : word);
    return refused;
}

void SendSelectWord(InputWord word) {
    netExchangeGlobals.netSelectPreviousInput = netSelectLocalInput;
    ++netSelectPeriod;
    netSelectLocalInput = RunWord(netSelectPeriod, word);
    if (netExchangeGlobals.selectWordHeld) return;
    KeepPlainWordGap();
    SendWordOfPeriod(netSelectLocalInput, netSelectPeriod);
}

void ReceiveSelectInput(bool matchDecided) {
    const int remote = 1 - netLocalSide;
    inputWords[remote] = 0;
    switch (WaitForSelectInput(&inputWords[remote], matchDecided)) {
    case SelectWait::WORD: netExchangeGlobals.reopening = false; break;
    case SelectWait::PEER_LEFT: netSelectPeerLeft = true; break;
    case SelectWait::PEER_RESTARTED:
        netSelectPeerRestarted = true;
        netConnected = 0;
        break;
    case SelectWait::TIMED_OUT: netConnected = 0; break;
    }
    inputWords[netLocalSide] = netSelectLocalInput;
}
