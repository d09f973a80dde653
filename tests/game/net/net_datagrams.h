#pragma once
// Datagrams of network play made byte for byte for the tests: plain six-byte
// packets, this game's with a trailer, a sound one of another version of the
// additions, and the stray datagrams that may come from the peer's address
// without being the peer's game's (another program there, a spoofer, a run
// of the peer's game that it has left).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/flow/input_words.h"
#include "game/net/net_packet.h"
#include "platform/checksum.h"
#include "platform/little_endian.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

inline Bytes PlainBytes(const NetPacket& packet) {
    Bytes bytes(NET_PACKET_SIZE);
    EncodeNetPacket(packet, bytes.data());
    return bytes;
}

inline Bytes GameBytes(const NetPacket& packet, const NetTrailer& trailer) {
    Bytes bytes(NET_DATAGRAM_SIZE);
    EncodeNetDatagram(packet, trailer, bytes.data());
    return bytes;
}

// A connect packet of this game's in `version` of its additions, `length`
// bytes long, sound as every version makes them: the magic, the version, a
// CRC-32 of the rest in the last four bytes.
inline Bytes OfVersion(uint8_t version, size_t length, int32_t side = 1) {
    NetTrailer trailer;
    trailer.side = side;
    Bytes bytes = GameBytes({NT_COMMAND_CONNECT, 0, 0}, trailer);
    bytes.resize(length);
    bytes[10] = version;
    platform::WriteLe32(bytes.data() + length - 4, platform::Crc32(bytes.data(), length - 4));
    return bytes;
}

// A kind of stray datagram from the peer's address.
struct StrayKind {
    std::string name;
    Bytes bytes;
    // What a select screen sends as it opens a run, of another run or the
    // other dialect: on a select screen that has not decided its match, the
    // peer's restart.
    bool opensARun = false;
    // A plain exchange cannot tell it from a plain peer's own: a sound word
    // of the plain format (a select word, a data packet whose copies agree),
    // a request for one, or a start packet (the peer leaving a decided
    // select screen for the battle).
    bool plainLookalike = false;
};

// Every kind, for a receiver whose own datagrams carry `own` and whose
// peer's carry `peers` (its side, line and game tag).
inline std::vector<StrayKind> StrayKinds(const NetTrailer& peers, const NetTrailer& own) {
    std::mt19937 random(20261213);
    const auto randomBytes = [&random](size_t n) {
        Bytes bytes(n);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    };
    const auto ofAnotherRun = [&peers](const NetPacket& packet, bool select, uint16_t tag) {
        NetTrailer trailer = peers;
        trailer.select = select;
        trailer.tag = tag;
        trailer.answer = false;
        trailer.gameTag = static_cast<uint16_t>(peers.gameTag + 1);
        return GameBytes(packet, trailer);
    };
    Bytes damaged = ofAnotherRun({NT_COMMAND_CONNECT, 0, 0}, false, 0);
    damaged[17] ^= 0x10;
    NetTrailer ownConnect = own;
    ownConnect.select = false;
    ownConnect.tag = 0;
    std::vector<StrayKind> kinds = {
        {"no bytes", {}},
        {"one byte", {0xF5}},
        {"five bytes of a connect packet", {0xF5, 0xFF, 0, 0, 0}},
        {"seven bytes", {0xF5, 0xFF, 0, 0, 0, 0, 0}},
        {"six zero bytes", Bytes(6, 0), false, true},
        {"a plain start packet", PlainBytes({NT_COMMAND_START, 0, 0}), false, true},
        {"a plain request", PlainBytes({NT_COMMAND_WRECK, 0, 0}), false, true},
        {"a plain damaged-packet notice", PlainBytes({NT_COMMAND_BROKEN, 0, 0})},
        {"a plain sample", PlainBytes({0, 0x7FF, 0x7FF}), false, true},
        {"a hundred random bytes", randomBytes(100)},
        {"a connect packet with its CRC damaged", damaged},
        {"another version's connect packet", OfVersion(2, 24, peers.side)},
        {"this side's own connect packet", GameBytes({NT_COMMAND_CONNECT, 0, 0}, ownConnect)},
        {"another run's start packet", ofAnotherRun({NT_COMMAND_START, 0, 0}, false, 0)},
        {"another run's sample", ofAnotherRun({0, 0x11, 0x11}, false, 0)},
        {"another run's battle request", ofAnotherRun({NT_COMMAND_WRECK, 0, 0}, false, 0)},
        {"another run's word of period 5", ofAnotherRun({NT_COMMAND_INPUT, INPUT_Z, 0}, true, 5)},
        {"another run's select request", ofAnotherRun({NT_COMMAND_WRECK, 0, 0}, true, 1)},
        {"a plain connect packet", PlainBytes({NT_COMMAND_CONNECT, 0, 0}), true},
        {"a plain select word", PlainBytes({NT_COMMAND_INPUT, INPUT_Z, 0}), true, true},
        {"another run's connect packet", ofAnotherRun({NT_COMMAND_CONNECT, 0, 0}, false, 0), true},
        {"another run's first word", ofAnotherRun({NT_COMMAND_INPUT, INPUT_Z, 0}, true, 1), true},
    };
    for (int i = 0; i < 4; ++i) {
        Bytes bytes = randomBytes(6);
        bytes[1] &= 0x7F;  // a frame, not a command
        kinds.push_back({"six random bytes " + std::to_string(i), bytes});
    }
    return kinds;
}

}  // namespace nettest
