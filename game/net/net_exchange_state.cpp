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

}  // namespace

void SetNetGameTagSource(std::function<uint16_t()> source) { gameTagSource = std::move(source); }

bool NetOpen() {
    ResetNetExchangeState();
    DrawNetGameTag();
    return NetOpen({config.peerHost, config.port, 0, config.localSide, config.slowLine});
}

void DrawNetGameTag() {
    // Not the game's generator: its draws belong to the battles.
    static std::random_device entropy;
    const uint16_t old = netGameTag;
    do {
        netGameTag = gameTagSource ? gameTagSource() : static_cast<uint16_t>(entropy());
    } while (netGameTag == old);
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

const NetDialect& PeerDialect(const NetDatagram& datagram) {
    if (!netExchangeGlobals.netPeerDialect) netExchangeGlobals.netPeerDialect = NetDialect::Of(datagram);
    return *netExchangeGlobals.netPeerDialect;
}

bool IsRetiredTag(const NetDatagram& datagram) {
    if (datagram.kind != NetDatagramKind::GAME) return false;
    const uint32_t now = platform::TimeGetTime();
    const auto retires = [&](const RetiredGameTag& retired) {
        return retired.tag == datagram.trailer.gameTag && now - retired.sinceMs < NET_SELECT_SILENCE_MS;
    };
    const std::vector<RetiredGameTag>& tags = netExchangeGlobals.netRetiredGameTags;
    return std::any_of(tags.begin(), tags.end(), retires);
}

bool IsOwnDatagram(const NetDatagram& datagram) {
    return datagram.kind == NetDatagramKind::GAME && datagram.trailer.gameTag == netGameTag &&
           datagram.trailer.side == netLocalSide;
}

bool OpensARun(const NetDatagram& datagram) {
    if (datagram.kind == NetDatagramKind::DAMAGED) return false;
    const NetPacket& packet = datagram.packet;
    return packet.frame == NT_COMMAND_CONNECT ||
           (packet.frame == NT_COMMAND_INPUT && NetDialect::Of(datagram).PeriodsAhead(datagram, 1) == 0);
}

void RetireGameTag(uint16_t tag) {
    std::vector<RetiredGameTag>& retired = netExchangeGlobals.netRetiredGameTags;
    if (retired.size() == NET_RETIRED_TAGS) retired.erase(retired.begin());
    retired.push_back({tag, platform::TimeGetTime()});
}
