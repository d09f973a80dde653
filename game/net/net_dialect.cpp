/*
 * Tells a datagram's dialect by its kind and tag, and measures how many periods ahead of a given
 * one a tagged select word or request lies, wrapping at 16 bits.
 */
#include "game/net/net_dialect.h"

NetDialect NetDialect::Of(const NetDatagram& datagram) {
    return datagram.kind == NetDatagramKind::GAME ? Game(datagram.trailer.gameTag) : Plain();
}

bool NetDialect::Speaks(const NetDatagram& datagram) const {
    // Of would call a damaged datagram Plain, so it is rejected first.
    if (datagram.kind == NetDatagramKind::DAMAGED) return false;
    return Of(datagram) == *this;
}

std::optional<int> NetDialect::PeriodsAhead(const NetDatagram& datagram, uint16_t period) const {
    if (!tagged_) return 0;
    // The tag minus the period, read as a signed 16-bit value: tag 2 against period 65535 gives 3.
    if (!datagram.trailer.select) return std::nullopt;
    // Two exchanges never lie 32768 periods apart.
    return static_cast<int16_t>(static_cast<uint16_t>(datagram.trailer.tag - period));
}
