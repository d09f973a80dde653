#include "game/net/net_exchange_state.h"

#include <algorithm>
#include <random>
#include <utility>

#include "engine/core/fresh_state.h"
#include "engine/devices/network.h"
#include "game/flow/save_files.h"
#include "platform/system.h"

NetExchangeGlobals netExchangeGlobals;

void ResetNetExchangeState() { MakeFresh(netExchangeGlobals); }

namespace {

std::function<uint16_t()> gameTagSource;

// Whether this game has had `tag` already: a run under it gave words that
// the peer may have taken, and a new run must not pass for it.
bool UsedTag(uint16_t tag) {
    const std::vector<uint16_t>& past = netExchangeGlobals.ownPastTags;
    return tag == netGameTag || std::find(past.begin(), past.end(), tag) != past.end();
}

uint16_t UnusedTag() {
    // Not the game's generator: its draws belong to the battles.
    static std::random_device entropy;
    uint16_t tag = 0;
    do {
        tag = gameTagSource ? gameTagSource() : static_cast<uint16_t>(entropy());
    } while (UsedTag(tag));
    return tag;
}

void ChangeNetGameTag(uint16_t tag) {
    std::vector<uint16_t>& past = netExchangeGlobals.ownPastTags;
    if (past.size() == NET_RETIRED_TAGS) past.erase(past.begin());
    past.push_back(netGameTag);
    netGameTag = tag;
    netExchangeGlobals.runWords.clear();
}

}  // namespace

void SetNetGameTagSource(std::function<uint16_t()> source) { gameTagSource = std::move(source); }

bool NetOpen() {
    ResetNetExchangeState();
    // The fresh state's tag was never this game's: it is not kept as a past
    // one, whose answers side 0 would take for a run it has left.
    netGameTag = UnusedTag();
    return NetOpen({config.peerHost, config.port, 0, config.localSide, config.slowLine});
}

void DrawNetGameTag() { ChangeNetGameTag(UnusedTag()); }

uint16_t AnswerTag(uint16_t tag) { return static_cast<uint16_t>(tag + NET_ANSWER_TAG_STEP); }

void SetNetGameTag(uint16_t tag) {
    if (UsedTag(tag)) DrawNetGameTag();
    else ChangeNetGameTag(tag);
}

NetTrailer OwnTrailer() {
    NetTrailer trailer;
    trailer.side = netLocalSide;
    trailer.slowLine = netSendInterval == 3;
    trailer.gameTag = netGameTag;
    return trailer;
}

void SendNetPacket(const NetPacket& packet) { SendNetPacket(packet, OwnTrailer()); }

void SendNetPacket(const NetPacket& packet, const NetTrailer& trailer) {
    uint8_t bytes[NET_DATAGRAM_SIZE];
    EncodeNetDatagram(packet, trailer, bytes);
    NetSend(bytes, NET_DATAGRAM_SIZE);
}

bool ReceiveNetDatagram(NetDatagram* datagram, uint32_t* remainingMs) {
    uint8_t bytes[NET_DATAGRAM_CAPACITY];
    int length = 0;
    const bool read = NetReceiveWithin(bytes, NET_DATAGRAM_CAPACITY, remainingMs, &length);
    if (read) *datagram = DecodeNetDatagram(bytes, length);
    return read;
}

bool PollNetDatagram(NetDatagram* datagram) {
    uint8_t bytes[NET_DATAGRAM_CAPACITY];
    int length = 0;
    const bool read = NetReceive(bytes, NET_DATAGRAM_CAPACITY, 1, &length);
    if (read) *datagram = DecodeNetDatagram(bytes, length);
    return read;
}

void AnswerOncePerQueue::Settle(const std::function<void()>& send) {
    if (!owed_ || NetPending()) return;
    owed_ = false;
    send();
}

bool PeerTagged() { return netExchangeGlobals.netPeerDialect && netExchangeGlobals.netPeerDialect->tagged(); }

const NetDialect& PeerDialect(const NetDatagram& datagram) {
    if (!netExchangeGlobals.netPeerDialect) netExchangeGlobals.netPeerDialect = NetDialect::Of(datagram);
    return *netExchangeGlobals.netPeerDialect;
}

bool IsRetiredTag(const NetDatagram& datagram) {
    if (datagram.kind != NetDatagramKind::GAME) return false;
    const uint32_t now = platform::TimeGetTime();
    const auto retires = [&](const RetiredGameTag& retired) {
        return retired.tag == datagram.trailer.gameTag && now - retired.sinceMs < NET_RETIRED_TAG_MS;
    };
    const std::vector<RetiredGameTag>& tags = netExchangeGlobals.netRetiredGameTags;
    if (std::any_of(tags.begin(), tags.end(), retires)) return true;
    if (netLocalSide != 0) return false;
    const std::vector<uint16_t>& past = netExchangeGlobals.ownPastTags;
    return datagram.trailer.gameTag != AnswerTag(netGameTag) &&
           std::any_of(past.begin(), past.end(),
                       [&datagram](uint16_t tag) { return datagram.trailer.gameTag == AnswerTag(tag); });
}

bool IsOwnDatagram(const NetDatagram& datagram) {
    return datagram.kind == NetDatagramKind::GAME && datagram.trailer.gameTag == netGameTag &&
           datagram.trailer.side == netLocalSide;
}

bool OpensARun(const NetDatagram& datagram) {
    if (datagram.kind == NetDatagramKind::DAMAGED) return false;
    // A plain peer cannot follow a restart, nor be told from a stray: a side
    // that reopens meets only a run of this game's.
    if (datagram.kind == NetDatagramKind::PLAIN && netExchangeGlobals.reopening) return false;
    const NetPacket& packet = datagram.packet;
    if (packet.frame == NT_COMMAND_CONNECT) return true;
    // Side 0 meets the peer's answer to its run in any of its select words
    // or requests: the answer's first datagrams may all have been lost.
    if (netLocalSide == 0 && datagram.kind == NetDatagramKind::GAME && datagram.trailer.select &&
        datagram.trailer.gameTag == AnswerTag(netGameTag)) {
        return true;
    }
    if (packet.frame != NT_COMMAND_INPUT) return false;
    return NetDialect::Of(datagram).PeriodsAhead(datagram, 1) == 0;
}

void RetireGameTag(uint16_t tag) {
    std::vector<RetiredGameTag>& retired = netExchangeGlobals.netRetiredGameTags;
    if (retired.size() == NET_RETIRED_TAGS) retired.erase(retired.begin());
    retired.push_back({tag, platform::TimeGetTime()});
}
