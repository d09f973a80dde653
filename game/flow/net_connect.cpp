#include "game/flow/net_connect.h"

#include <cstdio>

#include "engine/devices/network.h"
#include "game/flow/net_select.h"
#include "game/flow/save_files.h"

namespace {

// Why no match comes about, said once a screen on standard error.
enum NetTrouble : uint32_t { OWN_PACKETS = 1, SAME_SIDE = 2, OTHER_LINE = 4, SILENT_PEER = 8 };

void TellOnce(NetTrouble trouble) {
    if (netExchange.toldTroubles & trouble) return;
    netExchange.toldTroubles |= trouble;
    switch (trouble) {
    case SAME_SIDE:
        std::fprintf(stderr,
                     "network: the other machine is set to side %d as well; one machine must play side 0 and the other "
                     "side 1 (config.dat)\n",
                     netLocalSide);
        break;
    case OTHER_LINE:
        std::fprintf(stderr,
                     "network: the other machine's slow-line setting differs from this one's (inputs every %u frames "
                     "here); set it the same on both (config.dat)\n",
                     netSendInterval);
        break;
    case OWN_PACKETS:
        std::fprintf(stderr,
                     "network: this game hears its own connect packets: the peer address in config.dat (%s, port %u) "
                     "leads back to this machine; waiting for another one\n",
                     config.peerHost, config.port);
        break;
    case SILENT_PEER:
        std::fprintf(stderr,
                     "network: nothing has answered from %s port %u yet; check config.dat on both machines: each "
                     "names the other machine's IPv4 address, both use the same port, one plays side 0 and the "
                     "other side 1, and both have the same slow-line setting (and no firewall drops UDP on that "
                     "port)\n",
                     config.peerHost, netPeerAddress.port);
        break;
    }
}

// This game's own datagrams, heard back: the peer address leads to this machine.
bool IsOwnDatagram(const NetDatagram& datagram) {
    return datagram.kind == NetDatagramKind::GAME && datagram.trailer.gameTag == netGameTag &&
           datagram.trailer.side == netLocalSide;
}

// Whether a peer of this game plays with settings that fit this machine's:
// the other side, the same line speed. A plain peer tells none.
NetConnect JudgePeerSettings(const NetDatagram& datagram) {
    if (datagram.kind != NetDatagramKind::GAME) return NetConnect::CONNECTED;
    if (datagram.trailer.side == netLocalSide) {
        TellOnce(SAME_SIDE);
        return NetConnect::REFUSED;
    }
    if (datagram.trailer.slowLine != (netSendInterval == 3)) {
        TellOnce(OTHER_LINE);
        return NetConnect::REFUSED;
    }
    return NetConnect::CONNECTED;
}

// Whether the datagram read while connecting connects this side.
NetConnect JudgeConnectDatagram(const NetDatagram& datagram) {
    if (datagram.kind == NetDatagramKind::DAMAGED || IsRetiredTag(datagram)) return NetConnect::WAITING;
    const NetPacket& packet = datagram.packet;
    if (packet.frame == NT_COMMAND_INPUT && datagram.kind == NetDatagramKind::GAME &&
        NetDialect::Of(datagram).PeriodsAhead(datagram, 1) != 0) {
        return NetConnect::WAITING;  // a word of an exchange this side is not in
    }
    if (packet.frame != NT_COMMAND_CONNECT && packet.frame != NT_COMMAND_INPUT) return NetConnect::WAITING;
    return JudgePeerSettings(datagram);
}

}  // namespace

void SendConnectPacket() { SendNetPacket({NT_COMMAND_CONNECT, 0, 0}); }

NetConnect PollNetConnect() {
    SendConnectPacket();
    NetDatagram datagram;
    if (!PollNetDatagram(&datagram)) {
        if (++netExchange.silentPolls == NET_SILENT_CONNECT_POLLS) TellOnce(SILENT_PEER);
        return NetConnect::WAITING;
    }
    netExchange.toldTroubles |= SILENT_PEER;  // something answers: the address is right
    if (IsOwnDatagram(datagram)) {
        TellOnce(OWN_PACKETS);
        return NetConnect::WAITING;
    }
    const NetConnect result = JudgeConnectDatagram(datagram);
    if (result == NetConnect::REFUSED) netPeerRefused = true;
    if (result != NetConnect::CONNECTED) return result;
    netExchange.netPeerDialect = NetDialect::Of(datagram);
    StartSelectExchange();
    // The peer's word that connected it is its word of the first period.
    if (datagram.packet.frame == NT_COMMAND_INPUT) netExchange.selectWordAhead = datagram;
    netPeerRefused = false;
    netConnected = 1;
    NetLogLine("[Success]:Connect\n");
    return NetConnect::CONNECTED;
}
