/*
 * Holds the whole network exchange's state in one NetExchangeState, with references that let other
 * code name its fields directly, and wraps the socket calls in datagram form. NetOpen comes first:
 * it resets that state, takes a fresh game tag and opens the socket from config. Each send appends
 * this machine's trailer of side, line speed and game tag, and both receive paths decode whatever
 * bytes arrived into a NetDatagram.
 */
#include "game/flow/net_exchange_state.h"

#include <algorithm>
#include <random>
#include <utility>

#include "engine/core/fresh_state.h"
#include "engine/devices/network.h"
#include "game/flow/save_files.h"

NetExchangeState netExchange;
std::vector<NetPacket>& netPendingPackets = netExchange.netPendingPackets;
std::map<int32_t, InputWord>& netSentSamples = netExchange.netSentSamples;
InputWord& netSelectLocalInput = netExchange.netSelectLocalInput;
uint16_t& netSelectPeriod = netExchange.netSelectPeriod;
bool& netSelectPeerLeft = netExchange.netSelectPeerLeft;
bool& netSelectPeerRestarted = netExchange.netSelectPeerRestarted;
bool& netPeerRefused = netExchange.netPeerRefused;
uint16_t& netGameTag = netExchange.netGameTag;

void ResetNetExchangeState() { MakeFresh(netExchange); }

namespace {

// Empty unless SetNetGameTagSource filled it, in which case NetOpen draws the tag from
// random_device.
std::function<uint16_t()> gameTagSource;

}  // namespace

void SetNetGameTagSource(std::function<uint16_t()> source) { gameTagSource = std::move(source); }

bool NetOpen() {
    ResetNetExchangeState();
    // Not the game's generator: its draws belong to the battles.
    static std::random_device entropy;
    netGameTag = gameTagSource ? gameTagSource() : static_cast<uint16_t>(entropy());
    return NetOpen({config.peerHost, config.port, 0, config.localSide, config.slowLine});
}

NetTrailer OwnTrailer() {
    NetTrailer trailer;
    trailer.side = netLocalSide;
    // True only for a send interval of 3, and JudgePeerSettings compares the peer's flag against
    // this same test.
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
    // Sends at most once per debt, and only when NetPending reports nothing queued; owed_ is
    // cleared before send runs.
    if (!owed_ || NetPending()) return;
    owed_ = false;
    send();
}

const NetDialect& PeerDialect(const NetDatagram& datagram) {
    // The first datagram asked about fixes the peer's dialect, and every later one, of any kind,
    // gets that same dialect back.
    if (!netExchange.netPeerDialect) netExchange.netPeerDialect = NetDialect::Of(datagram);
    return *netExchange.netPeerDialect;
}

bool IsRetiredTag(const NetDatagram& datagram) {
    const std::vector<uint16_t>& retired = netExchange.netRetiredGameTags;
    // Only GAME datagrams carry a tag, so plain ones are never retired.
    return datagram.kind == NetDatagramKind::GAME &&
           std::find(retired.begin(), retired.end(), datagram.trailer.gameTag) != retired.end();
}
