// The battle's start handshake against a peer that has already left its own:
// what of the peer's battle ends it, and a plain peer whose start packets
// and first sample were lost, which only asks once this side's start packets
// let one of its waits run out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/game/net/net_fixture.h"

namespace {

using namespace nettest;
using NetHandshake = NetSelectFixture;

// A peer built to the packet format, already in its battle: it left its
// handshake on this side's start packet, its own start packets were all
// lost, and so was its first sample (or it came damaged). It waits for this
// side's sample of each exchange in one-second waits, each begun again by any
// packet; a wait that runs out sends a resend request for the frame. It
// answers requests from its samples and sends its next sample once this
// side's awaited one has come. Each way takes kLineMs.
class PlainPeerInBattle {
public:
    static constexpr uint64_t kLineMs = 10;

    PlainPeerInBattle(NetExchangeFixture& t, bool firstSampleDamaged) : t_(t) {
        t_.net().onSend = [this](const test::SentDatagram& d) { Read(DecodeNetPacket(d.bytes.data())); };
        if (firstSampleDamaged) t_.Deliver({0, PeerWord(0), static_cast<InputWord>(PeerWord(0) ^ 0x10)}, kLineMs);
        BeginWait(0);
    }

private:
    void Read(const NetPacket& p) {
        if (p.frame >= 0 && p.value == p.valueCopy) received_.insert(p.frame);
        if ((p.frame == NT_COMMAND_WRECK || p.frame == NT_COMMAND_BROKEN) && p.value <= sampled_) {
            t_.DeliverSample(p.value, 2 * kLineMs);
        }
        while (received_.count(awaited_)) {
            awaited_ += t_.N();
            sampled_ = awaited_;
            t_.DeliverSample(sampled_, 2 * kLineMs);
        }
        BeginWait(kLineMs);
    }
    // The wait for this side's awaited sample begins `inMs` from now: its
    // requests, a second apart, go unless a packet comes first (the requests
    // of an earlier wait that had not gone yet never go).
    void BeginWait(uint64_t inMs) {
        std::erase_if(t_.net().inbox, [this](const test::FakeDatagram& d) {
            return DecodeNetPacket(d.bytes.data()).frame == NT_COMMAND_WRECK && d.arrivalMs > t_.net().nowMs;
        });
        const Bytes request = PlainBytes({NT_COMMAND_WRECK, static_cast<uint16_t>(awaited_), 0});
        for (int k = 1; k <= NET_BATTLE_TIMEOUTS; ++k) t_.DeliverBytes(request, inMs + k * NET_BATTLE_WAIT_MS + kLineMs);
    }

    NetExchangeFixture& t_;
    std::set<int32_t> received_;
    int32_t awaited_ = 0, sampled_ = 0;
};

// Before, this side's start packets came every 32 ms for 11 seconds, each
// beginning the peer's wait again, so the peer never asked, this side gave it
// up, and both battles went on alone. Now the start packets pause, the peer's
// wait runs out, and its request ends the handshake (a damaged first sample
// ends it at once); the battle then recovers the peer's first sample.
TEST_F(NetHandshake, APlainPeerAlreadyInItsBattleIsNotStarvedByStartPackets) {
    for (const uint8_t slowLine : {0, 1}) {
        for (const bool damaged : {false, true}) {
            SCOPED_TRACE(std::string(damaged ? "first sample damaged" : "first sample lost") + ", N " +
                         std::to_string(2 + slowLine));
            Open(0, slowLine);
            PlainPeerInBattle peer(*this, damaged);
            int pumps = 0;
            ASSERT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 100000; }));
            const uint64_t startedMs = net().nowMs;
            EXPECT_LT(startedMs, damaged ? 2 * PlainPeerInBattle::kLineMs
                                         : NET_HANDSHAKE_CALL_MS + NET_BATTLE_WAIT_MS + 3 * PlainPeerInBattle::kLineMs);
            for (int32_t f = 0; f < 6 * N(); ++f) RunFrame(f);
            EXPECT_EQ(netConnected, 1);
            EXPECT_TRUE(NetIsOpen());
            EXPECT_EQ(inputWords[1], PeerWord(5 * N()));
            EXPECT_LT(net().nowMs, startedMs + NET_BATTLE_WAIT_MS + 20 * PlainPeerInBattle::kLineMs)
                << "one wait recovers the peer's first sample";
            Reset();
        }
    }
}

// The start packets go for a second, pause for longer than a select screen's
// wait (and so a battle's), and go again, until the 11 seconds without the
// peer run out.
TEST_F(NetHandshake, StartPacketsPauseForLongerThanASelectScreensWait) {
    Open(0, 0);
    EXPECT_FALSE(RunStartHandshake([] { return true; }));
    std::vector<uint64_t> times;
    for (const test::SentDatagram& d : net().sent) times.push_back(d.timeMs);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), 0u);
    int pauses = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        const uint64_t gap = times[i] - times[i - 1];
        if (gap == NET_HANDSHAKE_PAUSE_MS) continue;
        EXPECT_GT(gap, NET_SELECT_WAIT_MS + 100) << "at " << times[i];
        EXPECT_LE(gap, NET_HANDSHAKE_QUIET_MS + NET_HANDSHAKE_PAUSE_MS) << "at " << times[i];
        ++pauses;
    }
    EXPECT_EQ(pauses, 2);
    EXPECT_LE(times.back(), NET_HANDSHAKE_SILENCE_MS);
}

// What of the peer's ends the handshake (then at 100 ms) and what does not
// (then the peer's start packet at 3 s and one packet more end it): the
// traffic of its battle's first frames does, in its own dialect only; select
// requests are answered with one word each (a plain peer's request for frame
// 0 may be either kind: it is answered and ends the handshake).
TEST_F(NetHandshake, ThePeersFirstBattleTrafficEndsItAndNothingElse) {
    const auto tagged = [](NetPacket p) {
        return [p](const NetHandshake& t) { return GameBytes(p, t.PeerTrailer()); };
    };
    const auto plain = [](NetPacket p) { return [p](const NetHandshake&) { return PlainBytes(p); }; };
    const struct {
        const char* name;
        bool taggedPeer;
        std::function<Bytes(const NetHandshake&)> datagram;  // at 100 ms, three times
        bool ends;
        size_t selectAnswers;
        InputWord keptWord;  // the peer's word of frame 0 once the battle ran frame 1
    } cases[] = {
        {"plain: a request for frame 0", false, plain({NT_COMMAND_WRECK, 0, 0}), true, 1, 0},
        {"plain: a damaged-packet notice for frame 0", false, plain({NT_COMMAND_BROKEN, 0, 0x5555}), true, 0, 0},
        {"plain: a sample of frame 0 with unequal copies", false, plain({0, 0x33, 0x77}), true, 0, 0},
        {"plain: a sample of frame 2", false, plain({2, 0x33, 0x33}), true, 0, 0},
        {"plain: a sample of frame 0", false, plain({0, 0x33, 0x33}), true, 0, 0x33},
        {"plain: a sample of an older battle", false, plain({40, 0x33, 0x33}), false, 0, 0},
        {"plain: a request for frame 2", false, plain({NT_COMMAND_WRECK, 2, 0}), false, 0, 0},
        {"tagged: a request of its battle for frame 0", true, tagged({NT_COMMAND_WRECK, 0, 0}), true, 0, 0},
        {"tagged: a sample of frame 0", true,
         [](const NetHandshake& t) { return GameBytes({0, 0x33, 0x33}, t.PeerTrailer(0)); }, true, 0, 0x33},
        {"tagged: a select request", true, [](const NetHandshake& t) { return t.SelectRequest(1); }, false, 3, 0},
        {"tagged: a damaged sample", true,
         [](const NetHandshake& t) {
             Bytes b = GameBytes({0, 0x33, 0x33}, t.PeerTrailer(0));
             b[3] ^= 1;
             return b;
         },
         false, 0, 0},
        {"tagged: a plain sample from its address", true, plain({0, 0x33, 0x33}), false, 0, 0},
        {"tagged: a plain start packet from its address", true, plain({NT_COMMAND_START, 0, 0}), false, 0, 0},
        {"plain: a start packet of this game from its address", false, tagged({NT_COMMAND_START, 0, 0}), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0, c.taggedPeer);
        SendSelectInput();  // the last select word, period 1
        for (int i = 0; i < 3; ++i) DeliverBytes(c.datagram(*this), 100);
        if (!c.ends) {
            Deliver({NT_COMMAND_START, 0, 0}, 3000);
            Deliver({NT_COMMAND_START, 0, 0}, 3010);
        }
        const size_t before = net().sent.size();
        int pumps = 0;
        ASSERT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 100000; }));
        EXPECT_EQ(net().nowMs, c.ends ? 100u : 3010u);
        const std::vector<NetPacket> sent = Sent(before);
        EXPECT_EQ(static_cast<size_t>(std::count_if(sent.begin(), sent.end(),
                                                    [](const NetPacket& p) { return p.frame == NT_COMMAND_INPUT; })),
                  c.selectAnswers);
        if (c.ends && c.keptWord != 0) {
            // The kept sample is taken without a wait.
            RunFrame(0);
            RunFrame(1);
            EXPECT_EQ(inputWords[1], c.keptWord);
            EXPECT_EQ(net().nowMs, 100u);
        }
        if (std::string(c.name).find("unequal") != std::string::npos) {
            // Asked for at once once due.
            RunFrame(0);
            const size_t at = net().sent.size();
            net().onSend = nullptr;
            Deliver({0, 0x44, 0x44});
            RunFrame(1);
            ASSERT_FALSE(Sent(at).empty());
            EXPECT_EQ(Sent(at).front(), (NetPacket{NT_COMMAND_BROKEN, 0, 0}));
            EXPECT_EQ(inputWords[1], 0x44);
            EXPECT_EQ(net().nowMs, 100u);
        }
        Reset();
    }
}

// The window's work between the handshake's reads takes time, and the peer's
// datagrams (here a connect packet a frame from a peer back on its select
// screen) come in it: that time counts as waited, so the 11 seconds without
// the peer's start packet still run out.
TEST_F(NetHandshake, TheWindowsTimeCountsAsWaited) {
    Open(0, 0, true);
    for (uint64_t t = 8; t < 60000; t += 16) Deliver({NT_COMMAND_CONNECT, 0, 0}, t);
    int pumps = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunStartHandshake([this, &pumps] {
        net().nowMs += 16;  // a frame's work
        return ++pumps < 4000;
    }));
    testing::internal::GetCapturedStderr();
    EXPECT_GE(net().nowMs, NET_HANDSHAKE_SILENCE_MS);
    EXPECT_LT(net().nowMs, NET_HANDSHAKE_SILENCE_MS + 2 * NET_HANDSHAKE_PAUSE_MS);
    EXPECT_FALSE(NetIsOpen());
}

}  // namespace
