#include "game/net/net_battle.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/devices/network.h"
#include "game/net/net_select.h"
#include "platform/system.h"

namespace {

// A battle data packet's trailer names its frame: the bytes of this trailer
// version. Receivers do not check it; the CRC covers the frame field.
void SendData(int32_t frame, InputWord word) {
    NetTrailer trailer = OwnTrailer();
    trailer.tag = static_cast<uint16_t>(frame);
    SendNetPacket(DataPacket(frame, word), trailer);
}

// A start packet that answers the peer's; this game's peer answers no answer.
void SendStartAnswer() {
    NetTrailer trailer = OwnTrailer();
    trailer.answer = true;
    SendNetPacket({NT_COMMAND_START, 0, 0}, trailer);
}

bool IsResendRequest(const NetPacket& packet) {
    return packet.frame == NT_COMMAND_WRECK || packet.frame == NT_COMMAND_BROKEN;
}

// A data packet whose copies agree (this game's datagrams are whole by their
// CRC, frame field included).
bool SoundData(const NetPacket& packet) { return packet.value == packet.valueCopy; }

// Whether a data packet's frame can be that of a sound peer while the word of
// frame `expected` is awaited: a sampling frame, not older, and at most
// NET_FRAME_WINDOW_EXCHANGES exchanges ahead.
bool InFrameWindow(int32_t frame, int32_t expected) {
    const int32_t interval = static_cast<int32_t>(netSendInterval);
    return frame % interval == 0 && frame >= expected && frame <= expected + NET_FRAME_WINDOW_EXCHANGES * interval;
}

// A resend request (WRECK or BROKEN) is answered with the word sampled on its
// frame; one for a frame not sampled (or not yet), and any other old packet or
// command, is ignored.
bool AnswerResendRequest(const NetPacket& packet) {
    if (!IsResendRequest(packet)) return false;
    const auto sample = netSentSamples.find(packet.value);
    if (sample == netSentSamples.end()) return false;
    SendData(packet.value, sample->second);
    return true;
}

// The peer waits for this side's last samples one exchange behind at most;
// the packets of the last two may have been lost before it could ask.
void ResendLastSamples() {
    auto sample = netSentSamples.rbegin();
    for (int n = 0; n < 2 && sample != netSentSamples.rend(); ++n, ++sample) SendData(sample->first, sample->second);
}

// This side's request for the word of `expected`. Its last samples go with
// it: a peer that lost one of them and waits for it would not ask while
// requests keep cutting its waits short (a request for a frame it has not
// sampled is ignored, and only a wait that runs out asks).
void AskForFrame(NetCommand command, int32_t expected) {
    SendNetPacket({command, static_cast<uint16_t>(expected), 0});
    WriteLog(command == NT_COMMAND_WRECK ? "NT_COMMAND_WRECK\n" : "NT_COMMAND_BROKEN\n");
    ResendLastSamples();
}

// The entry of a frame whose packet came damaged, or twice with other words.
constexpr NetPacket DamagedEntry(int16_t frame) { return {frame, 0, 1}; }

// Keeps a packet that came ahead of its frame, unless the list is full (the
// resend request recovers it). A second packet for a kept frame with another
// word means one of the two had its frame field damaged: the frame's entry
// then keeps no word, so no later copy of either is taken, and the frame is
// asked for at once when due, as is one kept with unequal copies.
void KeepPendingPacket(const NetPacket& packet) {
    const auto kept = std::find_if(netPendingPackets.begin(), netPendingPackets.end(),
                                   [&packet](const NetPacket& p) { return p.frame == packet.frame; });
    if (kept != netPendingPackets.end()) {
        if (kept->value != packet.value) *kept = DamagedEntry(packet.frame);
        return;
    }
    if (netPendingPackets.size() >= NET_PENDING_CAPACITY) return;
    netPendingPackets.push_back(SoundData(packet) ? packet : DamagedEntry(packet.frame));
    WriteLog("PUSH\n");
}

enum class Kept { NONE, WORD, DAMAGED };

// Takes the kept packet of `expected` into *word, dropping the kept packets
// that are older and can never be used.
Kept TakePendingPacket(int32_t expected, InputWord* word) {
    std::erase_if(netPendingPackets, [expected](const NetPacket& p) { return p.frame < expected; });
    const auto kept = std::find_if(netPendingPackets.begin(), netPendingPackets.end(),
                                   [expected](const NetPacket& p) { return p.frame == expected; });
    if (kept == netPendingPackets.end()) return Kept::NONE;
    const bool usable = SoundData(*kept);
    if (usable) *word = kept->value;
    netPendingPackets.erase(kept);
    return usable ? Kept::WORD : Kept::DAMAGED;
}

// A sound copy of a word this side has taken already: a late duplicate.
bool IsLateDuplicate(const NetPacket& packet) {
    const auto taken = netExchangeGlobals.netReceivedSamples.find(packet.frame);
    return packet.value == packet.valueCopy && taken != netExchangeGlobals.netReceivedSamples.end() &&
           taken->second == packet.value;
}

// How long a battle wait lasts before it asks again: the format's second
// towards a plain peer (whose own waits each packet begins again), a few
// frames between two copies of this game.
uint32_t ResendWaitMs() { return PeerTagged() ? NET_BATTLE_RESEND_MS : NET_BATTLE_WAIT_MS; }

// One exchange's waits for the peer's word of a frame. A wait lasts
// `waitMs` from the call's start or from its last resend request, and sends
// one request: at its end (NT_COMMAND_WRECK), or at once for a damaged
// packet (NT_COMMAND_BROKEN), which then begins the next wait. So requests go
// a wait apart at least, however many damaged packets come. The call gives
// the peer up after NET_BATTLE_SILENCE_MS, however many packets come.
struct BattleWait {
    BattleWait(int32_t frame, uint32_t ms) : expected(frame), waitMs(ms) {}
    int32_t expected;
    uint32_t waitMs;
    uint32_t leftMs = NET_BATTLE_SILENCE_MS;
    uint32_t sinceRequestMs = 0;     // or since the call's start
    bool asked = false;              // a request went in this call
    AnswerOncePerQueue startAnswer;  // owed to the peer's start packets

    void Pass(uint32_t ms) {
        leftMs -= std::min(leftMs, ms);
        sinceRequestMs += ms;
    }
    bool RequestDue() const { return sinceRequestMs >= waitMs; }
    // How long to read before the next request is due or the call ends.
    uint32_t Slice() const { return std::min(leftMs, waitMs - std::min(waitMs, sinceRequestMs)); }
    void Ask(NetCommand command) {
        AskForFrame(command, expected);
        sinceRequestMs = 0;
        asked = true;
    }
    void AskDamaged() {
        if (!asked || RequestDue()) Ask(NT_COMMAND_BROKEN);
    }
};

// A data packet of the peer's: true when it is the awaited word (in *word);
// else it is kept or dropped. The awaited frame's packet with unequal copies,
// or a plain packet whose frame field is outside the window, may have been
// the awaited one, damaged: the frame is asked for at once. This game's datagrams carry a CRC, so one outside
// the window is a late or stray one, and is dropped.
bool TakeDataPacket(const NetDatagram& datagram, const NetDialect& dialect, BattleWait& wait, InputWord* word) {
    const NetPacket& packet = datagram.packet;
    if (!InFrameWindow(packet.frame, wait.expected)) {
        if (!dialect.tagged() && !IsLateDuplicate(packet)) wait.AskDamaged();
    } else if (packet.frame > wait.expected) {
        if (SoundData(packet)) KeepPendingPacket(packet);  // else asked for when due
    } else if (SoundData(packet)) {
        *word = packet.value;
        return true;
    } else {
        wait.AskDamaged();
    }
    return false;
}

// One datagram read while the peer's word of the awaited frame is due: true
// when it is that word (in *word); else it is answered, kept or dropped.
bool TakeBattleDatagram(const NetDatagram& datagram, BattleWait& wait, InputWord* word) {
    if (datagram.kind == NetDatagramKind::DAMAGED) {
        wait.AskDamaged();
        return false;
    }
    const NetDialect& dialect = PeerDialect(datagram);
    if (!dialect.Speaks(datagram)) return false;  // not the peer's battle
    const NetPacket& packet = datagram.packet;
    if (packet.frame >= 0) return TakeDataPacket(datagram, dialect, wait, word);
    if (packet.frame == NT_COMMAND_START) {
        // The peer may still be in its start handshake, having missed every
        // start packet of this side's.
        if (!datagram.trailer.answer) wait.startAnswer.Owe();
    } else if (IsResendRequest(packet)) {
        AnswerResendRequest(packet);
    } else if (packet.frame == NT_COMMAND_INPUT && !dialect.tagged() && netExchangeGlobals.netReceivedSamples.empty()) {
        // A plain peer still on its select screen answers this side's
        // requests with its word, taking them for its own screen's: it still
        // waits for this side's last word, which was lost (and so was the
        // answer to its own request, in the handshake).
        AnswerSelectRequest(datagram);
    } else if (packet.frame != NT_COMMAND_CONNECT && packet.frame != NT_COMMAND_INPUT && !dialect.tagged()) {
        wait.AskDamaged();  // no command: a plain frame field damaged
    }
    return false;
}

enum class HandshakeRead { NOTHING, PACKET, GIVEN_UP };

// The handshake's pace: a start packet every NET_HANDSHAKE_PAUSE_MS, the
// first before anything is read, for NET_HANDSHAKE_CALL_MS of every
// NET_HANDSHAKE_CALL_MS + NET_HANDSHAKE_QUIET_MS; and the silence it has
// waited through. Both are read off the program's clock, the one the player
// sees: a wait that comes back late on a busy machine, and the window's work
// between the waits, count as they took.
struct Handshake {
    static constexpr uint32_t kCycleMs = NET_HANDSHAKE_CALL_MS + NET_HANDSHAKE_QUIET_MS;
    uint32_t silentSinceMs = platform::TimeGetTime();
    std::optional<uint32_t> lastStartMs;

    uint32_t SilentMs() const { return platform::TimeGetTime() - silentSinceMs; }
    uint32_t SincePauseMs() const {
        return lastStartMs ? platform::TimeGetTime() - *lastStartMs : NET_HANDSHAKE_PAUSE_MS;
    }
    bool Calling() const { return SilentMs() % kCycleMs < NET_HANDSHAKE_CALL_MS; }
    bool StartDue() const { return Calling() && SincePauseMs() >= NET_HANDSHAKE_PAUSE_MS; }
    // How long to read before a start packet is due (or the quiet ends).
    uint32_t Slice() const {
        if (Calling()) return NET_HANDSHAKE_PAUSE_MS - std::min(NET_HANDSHAKE_PAUSE_MS, SincePauseMs());
        return std::min(NET_HANDSHAKE_PAUSE_MS, kCycleMs - SilentMs() % kCycleMs);
    }
};

// Calls `pumpMessages`, whose time (the window's frame) counts as time the
// caller waited: datagrams that come between the calls, a peer's connect
// packet a frame, must not keep a wait from its end.
bool PumpCounted(const std::function<bool()>& pumpMessages, uint32_t* tookMs) {
    const uint32_t start = platform::TimeGetTime();
    const bool goOn = pumpMessages();
    *tookMs = platform::TimeGetTime() - start;
    return goOn;
}

bool IsPeerStart(const NetDatagram& datagram) {
    return datagram.kind != NetDatagramKind::DAMAGED && PeerDialect(datagram).Speaks(datagram) &&
           datagram.packet.frame == NT_COMMAND_START;
}

// One read of the handshake: sends a start packet when one is due, waits for
// a datagram until the next is, and gives the peer up after
// NET_HANDSHAKE_SILENCE_MS without its start packet, whatever else comes.
HandshakeRead ReadHandshakeDatagram(NetDatagram* datagram, Handshake& handshake) {
    if (handshake.StartDue()) {
        SendNetPacket({NT_COMMAND_START, 0, 0});
        handshake.lastStartMs = platform::TimeGetTime();
    }
    uint32_t remaining = handshake.Slice();
    const bool read = ReceiveNetDatagram(datagram, &remaining);
    if (handshake.SilentMs() < NET_HANDSHAKE_SILENCE_MS || (read && IsPeerStart(*datagram))) {
        return read ? HandshakeRead::PACKET : HandshakeRead::NOTHING;
    }
    WriteLog("NT_COMMAND_START: the peer is silent, the battle starts disconnected\n");
    NetClose();
    return HandshakeRead::GIVEN_UP;
}

// The peer's traffic of its battle's first frames: it has left its
// handshake, on this side's start packet, and its own start packets may all
// have been lost. A sample of the first exchanges (its copies unequal or
// not), or a request for this side's first sample (a plain peer's select
// screen asks for its word the same way: that request is answered too).
bool IsPeersBattleStart(const NetDatagram& datagram) {
    if (datagram.kind == NetDatagramKind::DAMAGED || !PeerDialect(datagram).Speaks(datagram)) return false;
    const NetPacket& packet = datagram.packet;
    if (packet.frame >= 0) return InFrameWindow(packet.frame, 0);
    const bool select = datagram.kind == NetDatagramKind::GAME && datagram.trailer.select;
    return IsResendRequest(packet) && packet.value == 0 && !select;
}

void StartBattleExchange() {
    netPendingPackets.clear();
    netSentSamples.clear();
    netExchangeGlobals.netReceivedSamples.clear();
}

// A request of a peer still on its select screen for this side's last word.
bool IsSelectRequest(const NetDatagram& datagram) {
    if (datagram.kind == NetDatagramKind::DAMAGED || !PeerDialect(datagram).Speaks(datagram)) return false;
    if (datagram.packet.frame != NT_COMMAND_WRECK) return false;
    return datagram.kind == NetDatagramKind::GAME ? datagram.trailer.select : datagram.packet.value == 0;
}

}  // namespace

NetPacket DataPacket(int32_t frame, InputWord word) { return {static_cast<int16_t>(frame), word, word}; }

bool RunStartHandshake(const std::function<bool()>& pumpMessages) {
    NetLogLine("[Situation]:Wait for\n");
    Handshake handshake;
    NetDatagram datagram;
    for (;;) {
        if (!pumpMessages() || !NetIsOpen()) return false;
        const HandshakeRead read = ReadHandshakeDatagram(&datagram, handshake);
        if (read == HandshakeRead::GIVEN_UP) return false;
        if (read == HandshakeRead::NOTHING) continue;
        if (IsPeerStart(datagram)) break;
        // The peer may still wait on its select screen for this side's last
        // word, which was lost; a peer that has decided the match also
        // leaves on this side's start packet.
        if (IsSelectRequest(datagram)) AnswerSelectRequest(datagram);
        if (IsPeersBattleStart(datagram)) {
            // Its sample is kept (a damaged one is asked for at once when
            // due); the battle sends this side's first sample on its first
            // frame.
            StartBattleExchange();
            if (datagram.packet.frame >= 0) KeepPendingPacket(datagram.packet);
            NetLogLine("[Situation]:Game Start\n");
            return true;
        }
    }

    // One more packet is dropped: as a rule the peer's next NT_COMMAND_START.
    // This side keeps sending its own meanwhile, so that a peer that drops
    // one more packet drops one of them and not this side's first sample.
    // A peer already in its battle sends none: it waits for this side's first
    // sample, and this side's start packets would keep cutting its waits
    // short, so after NET_BATTLE_WAIT_MS the battle starts without it.
    NetLogLine("[Situation]:Scrap needless packet\n");
    handshake.silentSinceMs = platform::TimeGetTime();
    for (HandshakeRead read = HandshakeRead::NOTHING; read != HandshakeRead::PACKET;) {
        if (!pumpMessages() || !NetIsOpen()) return false;
        if (handshake.SilentMs() >= NET_BATTLE_WAIT_MS) break;
        read = ReadHandshakeDatagram(&datagram, handshake);
        if (read == HandshakeRead::GIVEN_UP) return false;
    }
    StartBattleExchange();
    NetLogLine("[Situation]:Game Start\n");
    return true;
}

void SendInputSample(int32_t battleFrame, InputWord sample) {
    if (battleFrame < 0 || battleFrame > INT16_MAX) return;
    netSentSamples[battleFrame] = sample;
    if (netConnected) SendData(battleFrame, sample);
}

void ExchangeNetInput(int side, int32_t battleFrame, InputWord localSample) {
    if (side == netLocalSide) {
        inputWords[side] = localSample;
        return;
    }
    const int32_t interval = static_cast<int32_t>(netSendInterval);
    const int32_t expected = battleFrame - interval + 1;  // the frame the words were sampled on
    const Kept kept = TakePendingPacket(expected, &inputWords[side]);
    if (kept == Kept::WORD) {
        netExchangeGlobals.netReceivedSamples[expected] = inputWords[side];
        return;
    }
    BattleWait wait(expected, ResendWaitMs());
    if (kept == Kept::DAMAGED) wait.AskDamaged();
    // Each wait ends at its deadline however many other packets come in it:
    // a peer that keeps sending what is not awaited (requests for frames not
    // sampled yet, start packets, duplicates) still gets its resend request.
    for (;;) {
        const uint32_t slice = wait.Slice();
        uint32_t remaining = slice;
        NetDatagram datagram;
        if (slice > 0 && ReceiveNetDatagram(&datagram, &remaining)) {
            wait.Pass(slice - remaining);
            if (TakeBattleDatagram(datagram, wait, &inputWords[side])) {
                netExchangeGlobals.netReceivedSamples[expected] = inputWords[side];
                return;
            }
            wait.startAnswer.Settle(SendStartAnswer);
            continue;
        }
        wait.Pass(slice);  // a failed read counts as the slice waited
        if (wait.RequestDue()) wait.Ask(NT_COMMAND_WRECK);
        if (wait.leftMs == 0) {
            NetClose();
            return;
        }
    }
}

void AnswerResendRequestsUntilSilent(const std::function<bool()>& pumpMessages) {
    uint32_t left = NET_END_WAIT_LIMIT_MS;
    uint32_t quiet = NET_END_SILENCE_MS;  // left until the peer counts as satisfied
    // A plain peer closes its socket at its battle's end and says nothing
    // more: its silence is all there is to go by. A copy of this game sends
    // its last samples again at its own end, and asks for what it lacks a
    // wait after each request: until such a sample has come a wait after
    // the last request, its silence may be a cut line eating its requests,
    // and only the battle's own silence limit ends the wait.
    const bool tagged = PeerTagged();
    bool satisfied = !tagged;
    // Counted from the wait's start as from a request: the peer's samples
    // that were on their way (a copy the line made of one) show nothing.
    uint32_t lastRequestMs = 0;
    const auto pass = [&left, &quiet, &satisfied](uint32_t ms) {
        left -= std::min(left, ms);
        if (satisfied) quiet -= std::min(quiet, ms);
    };
    ResendLastSamples();
    bool resentAgain = false;  // once more after a second, when the peer's first request could have come
    uint32_t pumped = 0;
    while (left > 0 && quiet > 0 && NetIsOpen() && PumpCounted(pumpMessages, &pumped)) {
        pass(pumped);
        if (left == 0 || quiet == 0) break;
        const uint32_t waited = NET_END_WAIT_LIMIT_MS - left;
        if (!resentAgain && waited >= NET_BATTLE_WAIT_MS) {
            // A plain peer begins its wait again on these: the quiet that
            // lets it ask once more counts from them.
            ResendLastSamples();
            resentAgain = true;
            if (!tagged) quiet = NET_END_SILENCE_MS;
        }
        // Short waits, so that the window keeps answering.
        uint32_t slice = std::min({left, quiet, NET_HANDSHAKE_PAUSE_MS});
        if (!resentAgain) slice = std::min(slice, NET_BATTLE_WAIT_MS - waited);
        uint32_t remaining = slice;
        NetDatagram datagram;
        const bool read = ReceiveNetDatagram(&datagram, &remaining);
        pass(slice - remaining);
        if (!read || datagram.kind == NetDatagramKind::DAMAGED || !PeerDialect(datagram).Speaks(datagram)) continue;
        const uint32_t now = NET_END_WAIT_LIMIT_MS - left;
        if (AnswerResendRequest(datagram.packet)) {
            quiet = NET_END_SILENCE_MS;
            satisfied = !tagged;
            lastRequestMs = now;
        } else if (datagram.packet.frame >= 0 && now - lastRequestMs >= NET_BATTLE_RESEND_MS) {
            satisfied = true;  // not the samples sent with a request
        }
    }
}
