#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

// The datagrams of network play. Every datagram this game sends begins with
// the six bytes of a NetPacket exactly as the packet format gives them; a
// peer that reads six bytes of each datagram sees that and nothing else.
// What two copies of this game add rides after them, in a trailer:
//
//   offset  size  field
//    6      4     magic "NETX"
//   10      1     version (1)
//   11      1     flags: bit 0 the sender's side, bit 1 a slow line, bit 2 a
//                 start packet that answers one, bit 3 sent by the select screen
//   12      2     the sender's game tag (drawn at each start of its network screen)
//   14      2     the select period of a select word or request, the frame of
//                 a battle data packet, else 0
//   16      4     CRC-32 of bytes 0 to 15
//
// all little-endian. A receiver takes a datagram of exactly six bytes as a
// plain packet, a longer one with the right magic, version and CRC as one of
// this game's, and anything else as damaged. Every version keeps the magic
// at offset 6, the version at 10 and a CRC-32 of all the bytes before it in
// its last four, so that a sound datagram of another version is told from a
// damaged one, and the mismatch can be said.

// The first field of a NetPacket: a battle frame (0 or more) or a command.
enum NetCommand : int16_t {
    NT_COMMAND_CONNECT = -11,  // the select screen looking for its peer
    NT_COMMAND_START = -13,    // the battle start handshake
    NT_COMMAND_INPUT = -30,    // a select-screen word (no frame number)
    NT_COMMAND_WRECK = -40,    // resend request: value = the missing frame
    NT_COMMAND_BROKEN = -50,   // the packet of frame `value` came with unequal copies
};

// The six bytes, little-endian.
struct NetPacket {
    int16_t frame;       // a battle frame or a NetCommand
    uint16_t value;      // the InputWord, or the frame a command refers to, or 0
    uint16_t valueCopy;  // in a data packet a second copy of the word; unused in commands

    bool operator==(const NetPacket&) const = default;
};
constexpr int NET_PACKET_SIZE = 6;

// What this game adds after the six bytes.
struct NetTrailer {
    int32_t side = 0;       // the sender's side
    bool slowLine = false;  // the sender sends its inputs every 3 frames
    bool answer = false;    // a start packet sent in answer to the peer's
    bool select = false;    // sent by the select screen's exchange
    uint16_t gameTag = 0;   // the sender's game
    uint16_t tag = 0;       // select period or battle frame, else 0

    bool operator==(const NetTrailer&) const = default;
};
constexpr uint8_t NET_TRAILER_VERSION = 1;
constexpr int NET_TRAILER_SIZE = 14;
constexpr int NET_DATAGRAM_SIZE = NET_PACKET_SIZE + NET_TRAILER_SIZE;
// Read whole up to this size; a longer datagram is none of this game's.
constexpr int NET_DATAGRAM_CAPACITY = 64;

// A datagram as the receiver reads it.
enum class NetDatagramKind { PLAIN, GAME, DAMAGED };
struct NetDatagram {
    NetDatagramKind kind = NetDatagramKind::DAMAGED;
    NetPacket packet{};
    NetTrailer trailer{};  // GAME only
    // DAMAGED only: the version of a sound datagram of another version of
    // this game's additions; none when the datagram was damaged.
    std::optional<uint8_t> otherVersion;
};

void EncodeNetPacket(const NetPacket& packet, uint8_t bytes[NET_PACKET_SIZE]);
NetPacket DecodeNetPacket(const uint8_t bytes[NET_PACKET_SIZE]);
// The datagram of this game: the six bytes, then the trailer.
void EncodeNetDatagram(const NetPacket& packet, const NetTrailer& trailer, uint8_t bytes[NET_DATAGRAM_SIZE]);
// Judges a datagram of `length` bytes, of which at most NET_DATAGRAM_CAPACITY
// were read (a longer one was cut).
NetDatagram DecodeNetDatagram(const uint8_t* bytes, int length);
