#pragma once
// This machine against a scripted peer on a fake network, for the tests of
// the network exchange: the peer's datagrams in its dialect (plain six bytes,
// or this game's with a trailer), and what this side sent.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/devices/network.h"
#include "game/arena/input_sync.h"
#include "game/flow/replay_file.h"
#include "game/flow/save_files.h"
#include "game/net/net_exchange.h"
#include "tests/engine/core/log_capture.h"
#include "tests/game/net/net_datagrams.h"
#include "tests/support/fake_transport.h"
#include "tests/support/temp_dir.h"

inline std::ostream& operator<<(std::ostream& out, const NetPacket& p) {
    return out << "{" << p.frame << ", " << p.value << ", " << p.valueCopy << "}";
}

namespace nettest {

// The tag of the scripted peer's game.
constexpr uint16_t kPeerTag = 0x0B0B;

// The peer's and this machine's words sampled on frame f: distinct per frame.
inline InputWord PeerWord(int32_t f) { return static_cast<InputWord>(0x100 + f); }
inline InputWord LocalWord(int32_t f) { return static_cast<InputWord>(0x200 + f); }

inline NetPacket Plain(int32_t frame, InputWord word) { return {static_cast<int16_t>(frame), word, word}; }

// This machine plays side `localSide` against a scripted peer; each battle
// frame runs the sampling and both sides' SyncPlayerInput as the battle does.
class NetExchangeFixture : public ::testing::Test {
public:
    // `taggedPeer`: the peer speaks this game's dialect (with kPeerTag).
    void Open(int32_t localSide, uint8_t slowLine, bool taggedPeer = false) {
        std::memset(&config, 0, sizeof config);
        std::strcpy(config.peerHost, "127.0.0.1");
        config.port = test::kFakePort;
        config.localSide = localSide;
        config.slowLine = slowLine;
        ASSERT_TRUE(NetOpen());
        netConnected = 1;
        netExchangeGlobals.netPeerDialect = taggedPeer ? NetDialect::Game(kPeerTag) : NetDialect::Plain();
        tagged = taggedPeer;
        inputWords[0] = inputWords[1] = 0;
        replayInputs[0].clear();
        replayInputs[1].clear();
    }
    // Back to a fresh fake network for the next case of a table.
    void Reset() {
        NetClose();
        net().onSend = nullptr;
        net().sent.clear();
        net().inbox.clear();
        net().nowMs = 0;
    }

    void SetUp() override {
        std::snprintf(logFileName, sizeof logFileName, "%s", dir.file("engine.log").c_str());
        for (auto& list : replayInputs) list.clear();
    }
    void TearDown() override {
        test::StopLogging();
        NetClose();
    }

    test::FakeNetwork& net() { return transport.network(); }
    int32_t N() const { return static_cast<int32_t>(netSendInterval); }
    int Remote() const { return 1 - netLocalSide; }

    // The scripted peer's trailer: the other side, this line, its tag.
    NetTrailer PeerTrailer(uint16_t tag = 0, bool select = false) const {
        NetTrailer trailer;
        trailer.side = 1 - netLocalSide;
        trailer.slowLine = netSendInterval == 3;
        trailer.gameTag = kPeerTag;
        trailer.select = select;
        trailer.tag = tag;
        return trailer;
    }
    // A packet of the peer's in its dialect; a data packet's trailer carries its frame.
    Bytes PeerBytes(const NetPacket& packet) const {
        if (!tagged) return PlainBytes(packet);
        return GameBytes(packet, PeerTrailer(packet.frame >= 0 ? static_cast<uint16_t>(packet.frame) : 0));
    }
    // A select-screen word or request of the peer's, of `period`.
    Bytes SelectWord(InputWord word, uint16_t period) const {
        const NetPacket packet{NT_COMMAND_INPUT, word, 0};
        return tagged ? GameBytes(packet, PeerTrailer(period, true)) : PlainBytes(packet);
    }
    Bytes SelectRequest(uint16_t period) const {
        const NetPacket packet{NT_COMMAND_WRECK, 0, 0};
        return tagged ? GameBytes(packet, PeerTrailer(period, true)) : PlainBytes(packet);
    }

    void DeliverBytes(const Bytes& bytes, uint64_t delayMs = 0) { net().Deliver(bytes, test::FakePeer(), delayMs); }
    void Deliver(const NetPacket& packet, uint64_t delayMs = 0) { DeliverBytes(PeerBytes(packet), delayMs); }
    void DeliverSample(int32_t f, uint64_t delayMs = 0) { Deliver(Plain(f, PeerWord(f)), delayMs); }

    // The peer answers resend requests, as its own history would.
    void PeerAnswersResendRequests() {
        net().onSend = [this](const test::SentDatagram& d) {
            const NetPacket p = DecodeNetPacket(d.bytes.data());
            if (p.frame == NT_COMMAND_WRECK || p.frame == NT_COMMAND_BROKEN) DeliverSample(p.value);
        };
    }

    // One battle frame: this side samples on multiples of N, then both sides sync.
    void RunFrame(int32_t f) {
        if (f % N() == 0) {
            localSample = LocalWord(f);
            SendInputSample(f, localSample);
        }
        const SyncFrame frame{f, 0, true, false, false, false};
        for (int side = 0; side < 2; ++side) {
            SyncPlayerRecord record{localSample, &padInput[side], padButtons[side]};
            SyncPlayerInput(side, frame, record);
        }
    }

    // The six bytes of each datagram this side sent, from the `from`-th on.
    std::vector<NetPacket> Sent(size_t from = 0) const {
        std::vector<NetPacket> packets;
        for (size_t i = from; i < transport.network().sent.size(); ++i) {
            packets.push_back(DecodeNetPacket(transport.network().sent[i].bytes.data()));
        }
        return packets;
    }
    std::vector<NetPacket> SentCommands(int16_t command) const {
        std::vector<NetPacket> packets;
        for (const NetPacket& p : Sent()) {
            if (p.frame == command) packets.push_back(p);
        }
        return packets;
    }
    // Whole datagrams this side sent, as a receiver of this game reads them.
    std::vector<NetDatagram> SentDatagrams(size_t from = 0) const {
        std::vector<NetDatagram> datagrams;
        for (size_t i = from; i < transport.network().sent.size(); ++i) {
            const Bytes& bytes = transport.network().sent[i].bytes;
            datagrams.push_back(DecodeNetDatagram(bytes.data(), static_cast<int>(bytes.size())));
        }
        return datagrams;
    }

    std::string EngineLog() const {
        std::ifstream file(dir.file("engine.log"));
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    test::TempDir dir;
    test::FakeTransport transport;
    test::FakeNetworkClock clock{transport.network()};
    bool tagged = false;
    InputWord localSample = 0;
    InputWord padInput[2] = {};
    ButtonStates padButtons[2] = {};
};

// The select screen's exchange and the battle's start handshake: the local
// pad's decide key is `zPressed`.
class NetSelectFixture : public NetExchangeFixture {
protected:
    void SetUp() override {
        NetExchangeFixture::SetUp();
        SetKeyStateSource([](int key) -> int16_t { return zPressed && key == 'Z' ? -128 : 0; });
    }
    void TearDown() override {
        SetKeyStateSource(nullptr);
        NetExchangeFixture::TearDown();
    }
    static inline bool zPressed = false;
};

}  // namespace nettest
