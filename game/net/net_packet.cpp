/*
 * Encodes and decodes the datagrams. The six packet bytes are three little-endian 16-bit fields,
 * and the trailer that follows holds the magic, version, flags, both tags and a CRC-32 of the
 * bytes before it. Decoding sorts a datagram by its length first. Six bytes is a plain packet.
 * Anything else must pass SoundOfAnyVersion before its version and flags are read.
 */
#include "game/net/net_packet.h"

#include <algorithm>
#include <cstring>

#include "platform/checksum.h"
#include "platform/little_endian.h"

namespace {

constexpr uint8_t kMagic[4] = {'N', 'E', 'T', 'X'};
constexpr int kMagicAt = 6, kVersionAt = 10, kFlagsAt = 11, kGameTagAt = 12, kTagAt = 14, kCrcAt = 16;
constexpr uint8_t kSideFlag = 1, kSlowLineFlag = 2, kAnswerFlag = 4, kSelectFlag = 8;

// What every version's datagram keeps: the magic, a version, and a CRC-32 of
// all bytes before its last four there.
bool SoundOfAnyVersion(const uint8_t* bytes, int length) {
    // Fifteen bytes is the least that holds the magic, the version and a four-byte CRC. A length
    // above the capacity means the read was cut.
    if (length <= kVersionAt + 4 || length > NET_DATAGRAM_CAPACITY) return false;
    const auto crcAt = static_cast<size_t>(length - 4);
    return std::equal(std::begin(kMagic), std::end(kMagic), bytes + kMagicAt) &&
           platform::ReadLe32(bytes + crcAt) == platform::Crc32(bytes, crcAt);
}

}  // namespace

void EncodeNetPacket(const NetPacket& packet, uint8_t bytes[NET_PACKET_SIZE]) {
    // A negative command such as -11 is written as its two's complement bits, and the int16_t cast
    // in DecodeNetPacket gives -11 back.
    const uint16_t fields[3] = {static_cast<uint16_t>(packet.frame), packet.value, packet.valueCopy};
    for (int i = 0; i < 3; ++i) platform::WriteLe16(bytes + 2 * i, fields[i]);
}

NetPacket DecodeNetPacket(const uint8_t bytes[NET_PACKET_SIZE]) {
    auto field = [bytes](int i) { return platform::ReadLe16(bytes + 2 * i); };
    return {static_cast<int16_t>(field(0)), field(1), field(2)};
}

void EncodeNetDatagram(const NetPacket& packet, const NetTrailer& trailer, uint8_t bytes[NET_DATAGRAM_SIZE]) {
    EncodeNetPacket(packet, bytes);
    std::copy(std::begin(kMagic), std::end(kMagic), bytes + kMagicAt);
    bytes[kVersionAt] = NET_TRAILER_VERSION;
    bytes[kFlagsAt] = static_cast<uint8_t>((trailer.side == 1 ? kSideFlag : 0) | (trailer.slowLine ? kSlowLineFlag : 0) |
                                           (trailer.answer ? kAnswerFlag : 0) | (trailer.select ? kSelectFlag : 0));
    platform::WriteLe16(bytes + kGameTagAt, trailer.gameTag);
    platform::WriteLe16(bytes + kTagAt, trailer.tag);
    // The CRC covers bytes 0 to 15, so it is written after every other field is in place.
    platform::WriteLe32(bytes + kCrcAt, platform::Crc32(bytes, kCrcAt));
}

NetDatagram DecodeNetDatagram(const uint8_t* bytes, int length) {
    NetDatagram datagram;
    if (length == NET_PACKET_SIZE) {
        datagram.kind = NetDatagramKind::PLAIN;
        datagram.packet = DecodeNetPacket(bytes);
        return datagram;
    }
    // A damaged or cut datagram keeps the default kind DAMAGED and has no otherVersion.
    if (!SoundOfAnyVersion(bytes, length)) return datagram;
    // The version is read only once magic and CRC hold, so a sound datagram of another version is
    // reported by that version rather than as damage.
    if (bytes[kVersionAt] != NET_TRAILER_VERSION) {
        datagram.otherVersion = bytes[kVersionAt];
        return datagram;
    }
    // Unknown flags: not this version's datagram.
    if (length != NET_DATAGRAM_SIZE || (bytes[kFlagsAt] & 0xF0) != 0) return datagram;
    datagram.kind = NetDatagramKind::GAME;
    datagram.packet = DecodeNetPacket(bytes);
    const uint8_t flags = bytes[kFlagsAt];
    datagram.trailer = {(flags & kSideFlag) ? 1 : 0,         (flags & kSlowLineFlag) != 0,
                        (flags & kAnswerFlag) != 0,          (flags & kSelectFlag) != 0,
                        platform::ReadLe16(bytes + kGameTagAt), platform::ReadLe16(bytes + kTagAt)};
    return datagram;
}
