// The datagrams on the wire, byte for byte: the six bytes of the packet
// format first, then this game's trailer with its CRC; and how a receiver
// tells a plain packet, one of this game's and a damaged one apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "tests/game/net/net_fixture.h"

namespace {

using namespace nettest;
using NetWire = NetSelectFixture;

TEST(NetPacketFormat, IsLittleEndianWithCommandsAsNegativeFrames) {
    const struct {
        NetPacket packet;
        Bytes bytes;
    } cases[] = {
        {{NT_COMMAND_CONNECT, 0, 0}, {0xF5, 0xFF, 0, 0, 0, 0}},
        {{NT_COMMAND_START, 0, 0}, {0xF3, 0xFF, 0, 0, 0, 0}},
        {{NT_COMMAND_INPUT, 0x0410, 0}, {0xE2, 0xFF, 0x10, 0x04, 0, 0}},
        {{NT_COMMAND_WRECK, 0x1234, 0}, {0xD8, 0xFF, 0x34, 0x12, 0, 0}},
        {{NT_COMMAND_BROKEN, 2, 0}, {0xCE, 0xFF, 2, 0, 0, 0}},
        {{300, 0xABCD, 0xABCD}, {0x2C, 0x01, 0xCD, 0xAB, 0xCD, 0xAB}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainBytes(c.packet), c.bytes) << c.packet;
        EXPECT_EQ(DecodeNetPacket(c.bytes.data()), c.packet);
    }
}

// Every datagram this game sends: the six bytes of the packet table (the
// value the table names, copy fields of commands 0, a data packet's word
// twice), then "NETX", version 1, the flags (side, slow line, answer,
// select), the game tag, the period or frame, and the CRC-32 of the sixteen
// bytes before it. This side plays side 0 on a fast line with tag 0x1234,
// except for the connect packet's side 1 on a slow line.
TEST_F(NetWire, SendsItsDatagramsByteForByte) {
    const struct {
        const char* name;
        int32_t side;
        uint8_t slowLine;
        std::function<void(NetWire&)> send;
        Bytes expected;
    } cases[] = {
        {"a sample of frame 300", 0, 0, [](NetWire&) { SendInputSample(300, 0x0411); },
         {0x2C, 0x01, 0x11, 0x04, 0x11, 0x04, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x00, 0x34, 0x12, 0x2C, 0x01,
          0x57, 0xE6, 0x9C, 0xC9}},
        {"a connect packet of side 1 on a slow line", 1, 1,
         [](NetWire&) {
             netConnected = 0;
             PollNetConnect();
         },
         {0xF5, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x03, 0x34, 0x12, 0x00, 0x00,
          0x0E, 0xBB, 0x1D, 0x30}},
        {"the first select word", 0, 0,
         [](NetWire&) {
             zPressed = true;
             SendSelectInput();
             zPressed = false;
         },
         {0xE2, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x08, 0x34, 0x12, 0x01, 0x00,
          0xD9, 0x41, 0xBA, 0x23}},
        {"a select request after a silent try", 0, 0,
         [](NetWire& t) {
             SendSelectInput();
             t.net().sent.clear();
             ReceiveSelectInput();
         },
         {0xD8, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x08, 0x34, 0x12, 0x01, 0x00,
          0x7A, 0x82, 0xA3, 0x40}},
        {"a start packet", 0, 0,
         [](NetWire&) {
             int pumps = 0;
             RunStartHandshake([&pumps] { return ++pumps < 3; });
         },
         {0xF3, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x00, 0x34, 0x12, 0x00, 0x00,
          0x3A, 0xA8, 0x2C, 0x24}},
        {"a battle's answer to the peer's start packet", 0, 0,
         [](NetWire& t) {
             t.Deliver({NT_COMMAND_START, 0, 0x7777});
             ExchangeNetInput(1, 1, 0);
             std::erase_if(t.net().sent, [](const test::SentDatagram& d) { return d.bytes[0] != 0xF3; });
         },
         {0xF3, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x04, 0x34, 0x12, 0x00, 0x00,
          0xFA, 0x0E, 0xAC, 0xD1}},
        {"a battle's request for frame 2", 0, 0,
         [](NetWire&) { ExchangeNetInput(1, 3, 0); },
         {0xD8, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x4E, 0x45, 0x54, 0x58, 0x01, 0x00, 0x34, 0x12, 0x00, 0x00,
          0x57, 0x3C, 0xA6, 0x88}},
    };
    for (const auto& c : cases) {
        Open(c.side, c.slowLine);
        netGameTag = 0x1234;
        c.send(*this);
        ASSERT_FALSE(net().sent.empty()) << c.name;
        EXPECT_EQ(net().sent.front().bytes, c.expected) << c.name;
        Reset();
    }
}

// Exactly six bytes: a plain packet. Twenty with the magic, version and CRC
// right: this game's. Anything else, any one byte of the twenty changed
// included: damaged.
TEST(NetDatagram, IsPlainOfThisGameOrDamagedByItsLengthAndTrailer) {
    NetTrailer trailer;
    trailer.side = 1;
    trailer.slowLine = true;
    trailer.select = true;
    trailer.gameTag = 0xBEEF;
    trailer.tag = 7;
    const NetPacket packet{NT_COMMAND_INPUT, 0x0411, 0x5555};
    const Bytes whole = GameBytes(packet, trailer);
    const NetDatagram game = DecodeNetDatagram(whole.data(), NET_DATAGRAM_SIZE);
    EXPECT_EQ(game.kind, NetDatagramKind::GAME);
    EXPECT_EQ(game.packet, packet);
    EXPECT_EQ(game.trailer, trailer);

    const NetDatagram plain = DecodeNetDatagram(whole.data(), NET_PACKET_SIZE);
    EXPECT_EQ(plain.kind, NetDatagramKind::PLAIN) << "a peer reading six bytes sees the packet";
    EXPECT_EQ(plain.packet, packet);

    for (size_t at = 0; at < whole.size(); ++at) {
        for (const uint8_t bit : {0x01, 0x80}) {
            Bytes damaged = whole;
            damaged[at] ^= bit;
            const NetDatagram decoded = DecodeNetDatagram(damaged.data(), NET_DATAGRAM_SIZE);
            EXPECT_EQ(decoded.kind, NetDatagramKind::DAMAGED) << "byte " << at;
            EXPECT_FALSE(decoded.otherVersion) << "byte " << at;
        }
    }
    for (const int length : {0, 1, 5, 7, 12, 19, 21, NET_DATAGRAM_CAPACITY + 1}) {
        Bytes bytes = whole;
        bytes.resize(static_cast<size_t>(std::max(length, 0)) + 8);
        EXPECT_EQ(DecodeNetDatagram(bytes.data(), length).kind, NetDatagramKind::DAMAGED) << length;
    }
}

// A sound datagram of another version of this game's additions, whatever its
// length, is told from a damaged one, so that the mismatch can be said; one
// of this version with another length, or another version's damaged on the
// way, is only damaged.
TEST(NetDatagram, ASoundDatagramOfAnotherVersionIsToldFromADamagedOne) {
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<uint8_t> otherVersion;
    } cases[] = {
        {"version 2, as long", OfVersion(2, NET_DATAGRAM_SIZE), 2},
        {"version 0, shorter", OfVersion(0, 16), 0},
        {"version 9, longer", OfVersion(9, 40), 9},
        {"version 2, damaged", [] { Bytes b = OfVersion(2, 24); b[13] ^= 4; return b; }(), std::nullopt},
        {"this version, longer", OfVersion(NET_TRAILER_VERSION, 24), std::nullopt},
        {"version 2, too long to be read whole", OfVersion(2, NET_DATAGRAM_CAPACITY + 1), std::nullopt},
    };
    for (const auto& c : cases) {
        const NetDatagram d = DecodeNetDatagram(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(d.kind, NetDatagramKind::DAMAGED) << c.name;
        EXPECT_EQ(d.otherVersion, c.otherVersion) << c.name;
    }
}

// The dialect is known from a datagram and speaks for the datagrams of the
// same kind and game only; a plain peer's words name no period.
TEST(NetDialect, IsKnownFromADatagramAndSpeaksForItsOwnOnly) {
    NetDatagram plain;
    plain.kind = NetDatagramKind::PLAIN;
    plain.packet = {NT_COMMAND_INPUT, 1, 0xFFFF};
    NetDatagram game;
    game.kind = NetDatagramKind::GAME;
    game.packet = {NT_COMMAND_INPUT, 1, 0};
    game.trailer.gameTag = 9;
    game.trailer.select = true;
    game.trailer.tag = 5;
    NetDatagram other = game;
    other.trailer.gameTag = 10;
    NetDatagram damaged;

    EXPECT_EQ(NetDialect::Of(plain), NetDialect::Plain());
    EXPECT_EQ(NetDialect::Of(game), NetDialect::Game(9));
    EXPECT_TRUE(NetDialect::Plain().Speaks(plain));
    EXPECT_FALSE(NetDialect::Plain().Speaks(game));
    EXPECT_FALSE(NetDialect::Game(9).Speaks(plain));
    EXPECT_FALSE(NetDialect::Game(9).Speaks(other));
    EXPECT_FALSE(NetDialect::Game(9).Speaks(damaged));
    EXPECT_FALSE(NetDialect::Plain().Speaks(damaged));

    EXPECT_EQ(NetDialect::Plain().PeriodsAhead(plain, 3), 0);
    EXPECT_EQ(NetDialect::Game(9).PeriodsAhead(game, 3), 2);
    EXPECT_EQ(NetDialect::Game(9).PeriodsAhead(game, 6), -1);
    EXPECT_EQ(NetDialect::Plain().FirstSelectWord(), 0);
    EXPECT_EQ(NetDialect::Game(9).FirstSelectWord(), INPUT_ALL_BUTTONS);
}

}  // namespace
