#include "game/net/net_connect.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "engine/devices/network.h"
#include "game/flow/save_files.h"
#include "game/net/net_select.h"

namespace {

// Why no match comes about, said once a screen on standard error.
enum NetTrouble : uint32_t {
    OWN_PACKETS = 1,
    SAME_SIDE = 2,
    OTHER_LINE = 4,
    SILENT_PEER = 8,
    OTHER_VERSION = 16,
    PORT_IN_USE = 32,
    NO_SOCKET = 64,
};

void TellOnce(NetTrouble trouble, unsigned otherVersion = 0) {
    if (netExchangeGlobals.toldTroubles & trouble) return;
    netExchangeGlobals.toldTroubles |= trouble;
    switch (trouble) {
    case OTHER_VERSION:
        std::fprintf(stderr,
                     "network: the other machine runs a version of the game whose network packets differ from this "
                     "one's (packet version %u there, %u here); both machines need the same version of the game\n",
                     otherVersion, NET_TRAILER_VERSION);
        break;
    case PORT_IN_USE:
        std::fprintf(stderr,
                     "network: UDP port %u is already in use on this machine (by another program, or a second copy "
                     "of the game); close it, or set another port in config.dat on both machines\n",
                     config.port);
        break;
    case NO_SOCKET:
        std::fprintf(stderr, "network: UDP port %u could not be opened on this machine; set another port in config.dat "
                             "on both machines\n",
                     config.port);
        break;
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
    if (datagram.otherVersion) {
        TellOnce(OTHER_VERSION, *datagram.otherVersion);
        return NetConnect::REFUSED;
    }
    if (!OpensARun(datagram) || IsRetiredTag(datagram)) return NetConnect::WAITING;
    return JudgePeerSettings(datagram);
}

// The socket could not be bound: nothing can ever be heard, so no match
// comes about until the screen is opened again.
NetConnect RefuseWithoutSocket() {
    TellOnce(NetPortInUse() ? PORT_IN_USE : NO_SOCKET);
    netPeerRefused = true;
    return NetConnect::REFUSED;
}

}  // namespace

void SendConnectPacket() { SendNetPacket({NT_COMMAND_CONNECT, 0, 0}); }

NetConnect PollNetConnect() {
    if (!NetIsOpen()) return RefuseWithoutSocket();
    SendConnectPacket();
    // Every datagram that waits is read: a queue of the peer's connect
    // packets, sent while this screen faded in, would otherwise keep the
    // socket full, and the kernel would drop the words behind it. The newest
    // datagram that connects wins (a run of the peer's that it has left
    // comes before its new one), and a first word of that run is kept: this
    // frame's connect packet answers the rest of the queue.
    std::optional<NetDatagram> opening;
    std::vector<NetDatagram> words;
    bool heard = false, refused = false;
    // The datagram a restart was taken up on comes first.
    std::optional<NetDatagram> kept = std::exchange(netExchangeGlobals.restartOpening, std::nullopt);
    for (NetDatagram datagram; kept || PollNetDatagram(&datagram);) {
        if (kept) datagram = *std::exchange(kept, std::nullopt);
        heard = true;
        if (IsOwnDatagram(datagram)) {
            TellOnce(OWN_PACKETS);
            continue;
        }
        if (datagram.kind != NetDatagramKind::DAMAGED && datagram.packet.frame == NT_COMMAND_INPUT) {
            words.push_back(datagram);
        }
        switch (JudgeConnectDatagram(datagram)) {
        case NetConnect::CONNECTED:
            opening = datagram;
            refused = false;
            break;
        case NetConnect::REFUSED:
            opening.reset();
            refused = true;
            break;
        case NetConnect::WAITING: break;
        }
    }
    if (!heard) {
        if (++netExchangeGlobals.silentPolls == NET_SILENT_CONNECT_POLLS) TellOnce(SILENT_PEER);
        return NetConnect::WAITING;
    }
    netExchangeGlobals.toldTroubles |= SILENT_PEER;  // something answers: the address is right
    if (refused) netPeerRefused = true;
    if (!opening) return refused ? NetConnect::REFUSED : NetConnect::WAITING;
    const NetDialect dialect = NetDialect::Of(*opening);
    netExchangeGlobals.netPeerDialect = dialect;
    // Side 1 that took up a restart answers the run it connects to: taken up
    // on a late datagram of a run the peer has left, it would stay under the
    // answer to that run, which the peer takes for a late one and ignores.
    if (dialect.tagged() && netLocalSide == 1 && netExchangeGlobals.reopening &&
        netGameTag != AnswerTag(dialect.gameTag())) {
        SetNetGameTag(AnswerTag(dialect.gameTag()));
    }
    StartSelectExchange();
    // The peer's words of that run are its words of the first periods (a
    // plain one's first word: its words name no period, and while this side
    // reopens may come from the middle of an exchange); a plain peer that
    // has sent one has connected, and can take this side's.
    for (const NetDatagram& word : words) {
        if (dialect.Speaks(word) && (dialect.tagged() ? word.trailer.select : OpensARun(word))) {
            KeepSelectWordAhead(word);
        }
    }
    netExchangeGlobals.selectWordHeld = !dialect.tagged() && netExchangeGlobals.selectWordsAhead.empty();
    netPeerRefused = false;
    netConnected = 1;
    NetLogLine("[Success]:Connect\n");
    return NetConnect::CONNECTED;
}
