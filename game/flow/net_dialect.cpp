/*
 * Sorts datagrams by dialect: a GAME datagram speaks the Game dialect of its own tag, any other
 * kind speaks Plain, and a damaged one speaks none. Tagged dialects also place a datagram among
 * exchange periods and check that its data copies agree.
 */
#include "game/flow/net_dialect.h"

NetDialect NetDialect::Of(const NetDatagram& datagram) {
    return datagram.kind == NetDatagramKind::GAME ? Game(datagram.trailer.gameTag) : Plain();
}

bool NetDialect::Speaks(const NetDatagram& datagram) const {
    if (datagram.kind == NetDatagramKind::DAMAGED) return false;
    return Of(datagram) == *this;
}

std::optional<int> NetDialect::PeriodsAhead(const NetDatagram& datagram, uint16_t period) const {
    if (!tagged_) return 0;
    if (!datagram.trailer.select) return std::nullopt;
    // Two exchanges never lie 32768 periods apart.
    return static_cast<int16_t>(static_cast<uint16_t>(datagram.trailer.tag - period));
}

bool NetDialect::SoundData(const NetDatagram& datagram) const {
    const NetPacket& p = datagram.packet;
    if (p.value != p.valueCopy) return false;
    return !tagged_ || datagram.trailer.tag == static_cast<uint16_t>(p.frame);
}
