// The battle's exchange of words: samples, waits, resend requests, the
// frame window, the start packets of a peer still in its handshake, and the
// wait at the battle's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/net/net_fixture.h"

namespace {

using namespace nettest;
using NetExchange = NetExchangeFixture;

TEST_F(NetExchange, BothSidesUseTheWordsSampledOnTheSameEarlierFrame) {
    // For each frame, the frame whose samples are in use (-1: none yet, 0).
    const struct {
        uint8_t slowLine;
        std::vector<int32_t> sampleFrameUsed;
    } cases[] = {
        {0, {-1, 0, 0, 2, 2, 4, 4, 6, 6}},
        {1, {-1, -1, 0, 0, 0, 3, 3, 3, 6, 6, 6}},
    };
    for (const auto& c : cases) {
        for (int32_t localSide : {0, 1}) {
            Open(localSide, c.slowLine);
            replayInputs[0].clear();
            replayInputs[1].clear();
            const size_t sentBefore = net().sent.size();
            for (int32_t f = 0; f < static_cast<int32_t>(c.sampleFrameUsed.size()); ++f) {
                if (f % N() == 0) DeliverSample(f);
                RunFrame(f);
                const int32_t used = c.sampleFrameUsed[f];
                const InputWord local = used < 0 ? 0 : LocalWord(used);
                const InputWord remote = used < 0 ? 0 : PeerWord(used);
                EXPECT_EQ(inputWords[netLocalSide], local) << "N " << N() << " frame " << f;
                EXPECT_EQ(inputWords[Remote()], remote) << "N " << N() << " frame " << f;
                EXPECT_EQ(replayInputs[Remote()].back(), remote) << "frame " << f;
            }
            EXPECT_EQ(net().nowMs, 0u) << "no wait ran out";
            // Each sample went out once as a data packet with two copies.
            std::vector<NetPacket> expected;
            for (int32_t f = 0; f < static_cast<int32_t>(c.sampleFrameUsed.size()); f += N()) {
                expected.push_back(Plain(f, LocalWord(f)));
            }
            EXPECT_EQ(Sent(sentBefore), expected);
        }
    }
}

TEST_F(NetExchange, ALostPacketIsRecoveredByAResendRequest) {
    Open(1, 0);
    PeerAnswersResendRequests();
    for (int32_t f = 0; f < 6; ++f) {
        if (f % 2 == 0 && f != 2) DeliverSample(f);  // frame 2's packet is lost
        RunFrame(f);
        if (f == 3 || f == 4) {
            EXPECT_EQ(inputWords[0], PeerWord(2)) << f;
        }
    }
    EXPECT_EQ(inputWords[0], PeerWord(4));
    EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), (std::vector<NetPacket>{{NT_COMMAND_WRECK, 2, 0}}));
    EXPECT_EQ(net().nowMs, 1000u);  // one 1-second wait ran out
    EXPECT_EQ(netConnected, 1);
    EXPECT_EQ(EngineLog(), "NT_COMMAND_WRECK\n");
}

TEST_F(NetExchange, ACorruptedCopyIsAskedForAgain) {
    Open(0, 0);
    PeerAnswersResendRequests();
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    NetPacket damaged = Plain(2, PeerWord(2));
    damaged.valueCopy ^= 0x10;
    Deliver(damaged);
    RunFrame(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(SentCommands(NT_COMMAND_BROKEN), (std::vector<NetPacket>{{NT_COMMAND_BROKEN, 2, 0}}));
    EXPECT_TRUE(SentCommands(NT_COMMAND_WRECK).empty());
    EXPECT_EQ(net().nowMs, 0u);
    EXPECT_EQ(EngineLog(), "NT_COMMAND_BROKEN\n");
}

TEST_F(NetExchange, AnEarlyPacketIsUsedOneExchangeLaterWithoutAReceive) {
    Open(0, 0);
    DeliverSample(2);  // overtakes frame 0's packet
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    EXPECT_EQ(inputWords[1], PeerWord(0));
    EXPECT_EQ(netPendingPackets.size(), 1u);
    EXPECT_EQ(EngineLog(), "PUSH\n");

    const int waitsBefore = net().waits;
    RunFrame(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(net().waits, waitsBefore);
    EXPECT_TRUE(netPendingPackets.empty());
}

TEST_F(NetExchange, AnEarlyPacketWithUnequalCopiesIsNotKept) {
    Open(0, 0);
    PeerAnswersResendRequests();
    Deliver({2, PeerWord(2), 0x7777});
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    EXPECT_TRUE(netPendingPackets.empty());
    RunFrame(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));  // recovered by a resend request
    EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), (std::vector<NetPacket>{{NT_COMMAND_WRECK, 2, 0}}));
}

TEST_F(NetExchange, DuplicatesAndStalePacketsAreDropped) {
    Open(0, 0);
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    // Frame 3 waits for frame 2: an old duplicate, an early packet twice,
    // then the packet it waits for.
    DeliverSample(0);
    DeliverSample(4);
    DeliverSample(4);
    DeliverSample(2);
    RunFrame(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    ASSERT_EQ(netPendingPackets.size(), 1u);
    // The duplicate of frame 2 arrives late and is ignored at frame 7.
    DeliverSample(2);
    RunFrame(4);
    RunFrame(5);
    EXPECT_EQ(inputWords[1], PeerWord(4));
    DeliverSample(6);
    RunFrame(6);
    RunFrame(7);
    EXPECT_EQ(inputWords[1], PeerWord(6));
    EXPECT_TRUE(netPendingPackets.empty());
    EXPECT_EQ(net().nowMs, 0u);
    EXPECT_EQ(Sent().size(), 4u) << "only this side's four samples";
}

// The frame field has no copy: a damaged one must not pass for another frame.
// While frame 3 awaits frame 2's word, each case delivers frame 2's sample
// under a damaged frame number. The awaited packet may be the damaged one, so
// it is asked for at once, as one with unequal copies is, and comes without a
// wait running out. A plain peer's number shows damaged only outside the
// frame window; this game's datagram shows any damaged bit by its CRC.
TEST_F(NetExchange, ADamagedFrameNumberIsAskedForAtOnce) {
    const struct {
        const char* name;
        bool tagged;
        std::function<Bytes(Bytes)> damage;  // of the sample's datagram
    } cases[] = {
        {"plain: behind the awaited frame", false, [](Bytes b) { return b[0] = 0, b; }},
        {"plain: not a sampling frame", false, [](Bytes b) { return b[0] = 3, b; }},
        {"plain: more than two exchanges ahead", false, [](Bytes b) { return b[0] = 8, b; }},
        {"plain: far ahead", false, [](Bytes b) { return b[1] = 0x40, b; }},
        {"plain: turned into no command", false, [](Bytes b) { return b[1] = 0x80, b; }},
        {"tagged: one bit of the frame", true, [](Bytes b) { return b[0] ^= 0x04, b; }},
        {"tagged: the frame's high byte", true, [](Bytes b) { return b[1] ^= 0x80, b; }},
        {"tagged: the trailer's frame field", true, [](Bytes b) { return b[14] ^= 0x01, b; }},
        {"tagged: the CRC", true, [](Bytes b) { return b[19] ^= 0x10, b; }},
        {"tagged: cut short", true, [](Bytes b) { return b.resize(12), b; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0, c.tagged);
        PeerAnswersResendRequests();
        DeliverSample(0);
        RunFrame(0);
        RunFrame(1);
        DeliverBytes(c.damage(PeerBytes(Plain(2, PeerWord(2)))));
        RunFrame(2);
        RunFrame(3);
        EXPECT_EQ(inputWords[1], PeerWord(2));
        EXPECT_TRUE(netPendingPackets.empty());
        EXPECT_EQ(SentCommands(NT_COMMAND_BROKEN), (std::vector<NetPacket>{{NT_COMMAND_BROKEN, 2, 0}}));
        EXPECT_TRUE(SentCommands(NT_COMMAND_WRECK).empty());
        EXPECT_EQ(net().nowMs, 0u);
        Reset();
    }
}

// A burst of damaged datagrams within one wait is asked about once: at most
// one resend request a wait, however many damaged packets come in it.
TEST_F(NetExchange, DamagedPacketsInOneWaitGetOneRequest) {
    for (const bool tagged : {false, true}) {
        SCOPED_TRACE(tagged ? "tagged" : "plain");
        Open(0, 0, tagged);
        DeliverSample(0);
        RunFrame(0);
        RunFrame(1);
        Bytes damaged = PeerBytes(Plain(2, PeerWord(2)));
        damaged[4] ^= 0x01;  // the copy, and in this game's datagram its CRC
        for (uint64_t at = 10; at <= 50; at += 10) DeliverBytes(damaged, at);
        DeliverSample(2, 500);
        RunFrame(2);
        RunFrame(3);
        EXPECT_EQ(inputWords[1], PeerWord(2));
        EXPECT_EQ(SentCommands(NT_COMMAND_BROKEN), (std::vector<NetPacket>{{NT_COMMAND_BROKEN, 2, 0}}));
        EXPECT_EQ(net().nowMs, 500u);
        Reset();
    }
}

TEST_F(NetExchange, FarFuturePacketsDoNotFillThePendingList) {
    Open(0, 0);
    for (int32_t f = 100; f < 140; f += 2) DeliverSample(f);
    DeliverSample(2);  // one exchange ahead: kept
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    EXPECT_EQ(inputWords[1], PeerWord(0));
    EXPECT_EQ(netPendingPackets, (std::vector<NetPacket>{Plain(2, PeerWord(2))}));
    const int waitsBefore = net().waits;
    RunFrame(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(net().waits, waitsBefore) << "taken from the list without a wait";
}

TEST_F(NetExchange, TwoEarlyPacketsForOneFrameWithDifferentWordsAreBothDropped) {
    // Frame 2's word arrives, then frame 4's damaged into frame 2's number
    // (the plain format has no check of it): which one is right cannot be
    // told, so frame 2 is asked for, at once when it is due.
    Open(0, 0);
    PeerAnswersResendRequests();
    DeliverSample(2);
    Deliver(Plain(2, PeerWord(4)));
    Deliver(Plain(2, PeerWord(4)));  // a third copy does not bring either back
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    RunFrame(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(SentCommands(NT_COMMAND_BROKEN), (std::vector<NetPacket>{{NT_COMMAND_BROKEN, 2, 0}}));
    EXPECT_TRUE(SentCommands(NT_COMMAND_WRECK).empty());
    EXPECT_EQ(net().nowMs, 0u);
    EXPECT_TRUE(netPendingPackets.empty());
}

TEST_F(NetExchange, ResendRequestsAreAnsweredFromTheSentSamples) {
    Open(0, 0);
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    RunFrame(2);  // samples LocalWord(2)
    const size_t sentBefore = net().sent.size();
    Deliver({NT_COMMAND_WRECK, 0, 0});    // answered with the frame-0 sample
    Deliver({NT_COMMAND_BROKEN, 2, 0});   // answered like a WRECK
    Deliver({NT_COMMAND_WRECK, 1, 0});    // frame 1 was never sampled
    Deliver({NT_COMMAND_WRECK, 4, 0});    // later than this frame
    Deliver({NT_COMMAND_CONNECT, 0, 0});  // stale select-screen packets
    Deliver({NT_COMMAND_INPUT, 0x10, 0});
    DeliverSample(2);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(Sent(sentBefore), (std::vector<NetPacket>{Plain(0, LocalWord(0)), Plain(2, LocalWord(2))}));
}

TEST_F(NetExchange, BothPeersLosingTheSameExchangeRecoverEachOther) {
    // Both machines wait at frame 1 for frame 0; this side's request reaches
    // the peer, whose own request comes in before its answer.
    Open(0, 0);
    net().onSend = [this](const test::SentDatagram& d) {
        const NetPacket p = DecodeNetPacket(d.bytes.data());
        if (p.frame != NT_COMMAND_WRECK) return;
        Deliver({NT_COMMAND_WRECK, 0, 0});
        DeliverSample(0);
    };
    RunFrame(0);
    const size_t sentBefore = net().sent.size();
    RunFrame(1);
    EXPECT_EQ(inputWords[1], PeerWord(0));
    // The request goes with this side's last sample, which answers the
    // peer's request too.
    EXPECT_EQ(Sent(sentBefore), (std::vector<NetPacket>{{NT_COMMAND_WRECK, 0, 0}, Plain(0, LocalWord(0)),
                                                        Plain(0, LocalWord(0))}));
}

TEST_F(NetExchange, ElevenTimeOutsDropThePeerAndCloseTheSocketOnce) {
    Open(0, 0);
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    RunFrame(2);
    RunFrame(3);  // the peer is silent from here
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(net().nowMs, 11000u);
    EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), std::vector<NetPacket>(11, {NT_COMMAND_WRECK, 2, 0}));
    EXPECT_EQ(inputWords[1], PeerWord(0)) << "the word stays as it was";
    EXPECT_EQ(net().closes, 1);

    // The battle goes on without the network: no wait, no send, words kept.
    const size_t sent = net().sent.size();
    for (int32_t f = 4; f < 8; ++f) RunFrame(f);
    EXPECT_EQ(net().nowMs, 11000u);
    EXPECT_EQ(net().sent.size(), sent);
    EXPECT_EQ(inputWords[1], PeerWord(0));
    EXPECT_EQ(replayInputs[1].size(), 8u);
    NetClose();  // the battle's end closes again
    EXPECT_EQ(net().closes, 1);
    std::string expectedLog;
    for (int i = 0; i < 11; ++i) expectedLog += "NT_COMMAND_WRECK\n";
    EXPECT_EQ(EngineLog(), expectedLog);
}

// A lost sample is asked for again after each wait until it comes: a wait of
// a few frames between two copies of this game, the format's second towards
// a plain peer. Here the requests of the first 450 ms are lost.
TEST_F(NetExchange, ALostSampleIsAskedForAgainEveryFewFramesBetweenTwoCopies) {
    for (const bool taggedPeer : {false, true}) {
        SCOPED_TRACE(taggedPeer ? "two copies" : "a plain peer");
        Open(0, 0, taggedPeer);
        DeliverSample(0);
        RunFrame(0);
        RunFrame(1);
        net().onSend = [this](const test::SentDatagram& d) {
            const NetPacket p = DecodeNetPacket(d.bytes.data());
            if (p.frame == NT_COMMAND_WRECK && d.timeMs >= 450) DeliverSample(p.value, 20);
        };
        RunFrame(2);
        RunFrame(3);
        EXPECT_EQ(inputWords[1], PeerWord(2));
        EXPECT_EQ(SentCommands(NT_COMMAND_WRECK).size(), taggedPeer ? 5u : 1u);
        EXPECT_EQ(net().nowMs, (taggedPeer ? 5 * NET_BATTLE_RESEND_MS : NET_BATTLE_WAIT_MS) + 20);
        Reset();
    }
}

// However soon it asks again, a call gives a silent peer up after 11 seconds.
TEST_F(NetExchange, ASilentPeerIsGivenUpAfterElevenSecondsWhateverTheWait) {
    for (const bool taggedPeer : {false, true}) {
        SCOPED_TRACE(taggedPeer ? "two copies" : "a plain peer");
        Open(0, 0, taggedPeer);
        const int closes = net().closes;
        RunFrame(0);
        RunFrame(1);
        EXPECT_EQ(netConnected, 0);
        EXPECT_EQ(net().nowMs, NET_BATTLE_SILENCE_MS);
        const uint32_t waitMs = taggedPeer ? NET_BATTLE_RESEND_MS : NET_BATTLE_WAIT_MS;
        EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), std::vector<NetPacket>(NET_BATTLE_SILENCE_MS / waitMs, {NT_COMMAND_WRECK, 0, 0}));
        EXPECT_EQ(net().closes, closes + 1);
        Reset();
    }
}

// In the battle only the peer's own battle packets count: a sample or a
// request in the other dialect, or from another run of this game, from the
// peer's address is neither taken nor answered.
TEST_F(NetExchange, OnlyThePeersOwnBattlePacketsCount) {
    NetTrailer stranger;
    stranger.side = 1;
    stranger.gameTag = kPeerTag + 1;
    const struct {
        const char* name;
        bool taggedPeer;
        std::vector<Bytes> strays;
    } cases[] = {
        {"this game's peer", true,
         {PlainBytes(Plain(2, 0x77)), PlainBytes({NT_COMMAND_WRECK, 0, 0}), GameBytes(Plain(2, 0x66), stranger),
          GameBytes({NT_COMMAND_BROKEN, 0, 0}, stranger)}},
        {"a plain peer", false, {GameBytes(Plain(2, 0x66), stranger), GameBytes({NT_COMMAND_WRECK, 0, 0}, stranger)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0, c.taggedPeer);
        DeliverSample(0);
        RunFrame(0);
        RunFrame(1);
        RunFrame(2);
        const size_t before = net().sent.size();
        for (const Bytes& stray : c.strays) DeliverBytes(stray, 10);
        DeliverSample(2, 50);
        RunFrame(3);
        EXPECT_EQ(inputWords[1], PeerWord(2));
        EXPECT_EQ(net().nowMs, 50u);
        EXPECT_EQ(net().sent.size(), before) << "nothing answered";
        Reset();
    }
}

// A plain peer still on its select screen takes this side's requests for its
// own and answers them with its word: it gets this side's last select word
// again, until its first sample shows that it has left.
TEST_F(NetExchange, APlainPeerStillOnItsSelectScreenGetsTheLastSelectWordAgain) {
    Open(0, 0);
    netSelectLocalInput = 0x0ABC;
    const Bytes selectWord = PlainBytes({NT_COMMAND_INPUT, 0x0611, 0});
    RunFrame(0);
    DeliverBytes(selectWord, 10);
    DeliverSample(0, 50);
    RunFrame(1);
    EXPECT_EQ(inputWords[1], PeerWord(0));
    RunFrame(2);
    DeliverBytes(selectWord, 60);
    DeliverSample(2, 100);
    RunFrame(3);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(SentCommands(NT_COMMAND_INPUT), (std::vector<NetPacket>{{NT_COMMAND_INPUT, 0x0ABC, 0}}));
}

// The bound on what a battle wait sends, whatever the peer sends: besides
// this side's samples, one sample for each resend request received, one
// start packet for each queue of start packets, and one resend request of
// its own a wait at most (a damaged packet asked for at once, then a wait
// apart), each with this side's last two samples again. Here the awaited
// word never comes, and a flood of one kind, a datagram every 7 ms, comes
// for five seconds.
TEST_F(NetExchange, AWaitSendsOneRequestAWaitAndOneAnswerARequestWhateverComes) {
    const struct {
        const char* name;
        std::function<Bytes(const NetExchange&)> datagram;
    } floods[] = {
        {"damaged datagrams",
         [](const NetExchange& t) {
             Bytes b = t.PeerBytes(Plain(2, 0x55));
             b[t.tagged ? 19 : 5] ^= 1;
             return b;
         }},
        {"samples outside the frame window", [](const NetExchange& t) { return t.PeerBytes(Plain(3, 0x55)); }},
        {"requests for a sampled frame", [](const NetExchange& t) { return t.PeerBytes({NT_COMMAND_WRECK, 0, 0}); }},
        {"start packets", [](const NetExchange& t) { return t.PeerBytes({NT_COMMAND_START, 0, 0}); }},
    };
    for (const bool taggedPeer : {false, true}) {
        for (const auto& flood : floods) {
            SCOPED_TRACE(std::string(taggedPeer ? "two copies: " : "a plain peer: ") + flood.name);
            Open(0, 0, taggedPeer);
            DeliverSample(0);
            RunFrame(0);
            RunFrame(1);
            const Bytes datagram = flood.datagram(*this);
            int floodCount = 0;
            for (uint64_t t = 7; t < 5000; t += 7, ++floodCount) DeliverBytes(datagram, t);
            const size_t before = net().sent.size() + 1;  // after the sample of frame 2
            RunFrame(2);
            RunFrame(3);
            const std::vector<NetPacket> sent = Sent(before);
            const uint32_t waitMs = taggedPeer ? NET_BATTLE_RESEND_MS : NET_BATTLE_WAIT_MS;
            const NetPacket lastTwo[2] = {Plain(2, LocalWord(2)), Plain(0, LocalWord(0))};
            int answers = 0, startAnswers = 0, requests = 0;
            uint64_t lastRequestMs = 0;
            for (size_t i = 0; i < sent.size(); ++i) {
                const NetPacket& p = sent[i];
                const uint64_t at = net().sent[before + i].timeMs;
                if (p.frame == NT_COMMAND_WRECK || p.frame == NT_COMMAND_BROKEN) {
                    if (requests++ > 0) {
                        EXPECT_GE(at - lastRequestMs, waitMs) << "at " << at;
                    }
                    lastRequestMs = at;
                    ASSERT_LE(i + 2, sent.size() - 1);
                    EXPECT_EQ(sent[i + 1], lastTwo[0]);
                    EXPECT_EQ(sent[i + 2], lastTwo[1]);
                    i += 2;
                } else if (p.frame >= 0) {
                    ++answers;
                } else {
                    EXPECT_EQ(p.frame, NT_COMMAND_START);
                    ++startAnswers;
                }
            }
            const std::string kind = flood.name;
            EXPECT_LE(answers, kind == "requests for a sampled frame" ? floodCount : 0);
            EXPECT_LE(startAnswers, kind == "start packets" ? floodCount : 0);
            EXPECT_EQ(requests, static_cast<int>(NET_BATTLE_SILENCE_MS / waitMs)) << "one a wait";
            Reset();
        }
    }
}

// A peer that keeps sending packets this side does not wait for, one every
// `everyMs` from `firstMs` on for a long while: what kept a wait alive for ever
// when every packet restarted its second.
struct Flood {
    const char* name;
    NetPacket packet;
    uint64_t firstMs, everyMs;
};
const Flood kFloods[] = {
    {"the peer's start packets, still in its handshake", {NT_COMMAND_START, 0, 0}, 32, 32},
    {"requests for a frame not sampled yet", {NT_COMMAND_WRECK, 4, 0}, 900, 900},
    {"duplicates of an old sample", Plain(0, 0x100), 500, 500},
};
constexpr uint64_t kFloodMs = 30000;

TEST_F(NetExchange, AWaitEndsAtItsDeadlineWhileOtherPacketsKeepComing) {
    for (const Flood& flood : kFloods) {
        Open(0, 0);
        DeliverSample(0);
        for (uint64_t t = flood.firstMs; t < kFloodMs; t += flood.everyMs) Deliver(flood.packet, t);
        RunFrame(0);
        RunFrame(1);
        // The peer's sample of frame 2 was lost; it answers the request.
        PeerAnswersResendRequests();
        const size_t sentBefore = net().sent.size();
        RunFrame(2);
        RunFrame(3);
        EXPECT_EQ(inputWords[1], PeerWord(2)) << flood.name;
        // Besides the answers to start packets: the sample of frame 2, then
        // the request for the peer's after one second, with the last two
        // samples again.
        std::vector<NetPacket> sent = Sent(sentBefore);
        std::erase(sent, NetPacket{NT_COMMAND_START, 0, 0});
        EXPECT_EQ(sent, (std::vector<NetPacket>{Plain(2, LocalWord(2)), {NT_COMMAND_WRECK, 2, 0},
                                                Plain(2, LocalWord(2)), Plain(0, LocalWord(0))}))
            << flood.name;
        EXPECT_EQ(net().sent.back().timeMs, 1000u) << flood.name << ": the request after one second";
        EXPECT_EQ(netConnected, 1) << flood.name;
        NetClose();
        net().onSend = nullptr;
        net().nowMs = 0;
    }
}

TEST_F(NetExchange, AFloodFromAPeerThatNeverAnswersEndsAfterElevenSeconds) {
    Open(0, 0);
    for (uint64_t t = 32; t < kFloodMs; t += 32) Deliver({NT_COMMAND_START, 0, 0}, t);
    RunFrame(0);
    RunFrame(1);
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(net().nowMs, 11000u);
    EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), std::vector<NetPacket>(11, {NT_COMMAND_WRECK, 0, 0}));
}

// The select screen's exchange and the battle's start handshake.

class BattleEndWait : public NetExchange {
protected:
    void SetUp() override {
        NetExchange::SetUp();
        OpenWithSamples(false);
    }
    // The battle has sampled frames 0 to 4 and taken the peer's words.
    void OpenWithSamples(bool taggedPeer) {
        Open(0, 0, taggedPeer);
        for (int32_t f = 0; f <= 4; f += 2) SendInputSample(f, LocalWord(f));
        net().sent.clear();
    }
    uint64_t Wait(int pumpLimit = 1 << 30) {
        pumps = 0;
        AnswerResendRequestsUntilSilent([this, pumpLimit] { return ++pumps < pumpLimit; });
        return net().nowMs;
    }
    int pumps = 0;
};

// The samples sent at a time, in order.
std::vector<NetPacket> SentAt(const test::FakeNetwork& net, uint64_t timeMs) {
    std::vector<NetPacket> packets;
    for (const test::SentDatagram& d : net.sent) {
        if (d.timeMs == timeMs) packets.push_back(DecodeNetPacket(d.bytes.data()));
    }
    return packets;
}

TEST_F(BattleEndWait, APeerBackOnItsSelectScreenDoesNotHoldItUp) {
    for (uint64_t t = 0; t < 60000; t += 16) Deliver({NT_COMMAND_CONNECT, 0, 0}, t);
    EXPECT_EQ(Wait(), NET_BATTLE_WAIT_MS + NET_END_SILENCE_MS);
    EXPECT_EQ(net().sent.size(), 4u) << "only the last two samples, twice";
    EXPECT_GT(pumps, static_cast<int>(NET_END_SILENCE_MS / NET_HANDSHAKE_PAUSE_MS)) << "the window was served";
}

// The peer may have lost this side's last samples before it could ask for
// them: they go again at once and a second later, unasked. A plain peer
// begins its one-second wait again on each packet: the quiet that ends this
// wait counts from the second time, so that its request after it still comes
// in time and is answered, and so does the one after that, the line's delay
// there and back later, should the first be lost.
TEST_F(BattleEndWait, TheLastTwoSamplesGoAgainUnasked) {
    for (const uint64_t askedMs : {2 * NET_BATTLE_WAIT_MS + 40, 3 * NET_BATTLE_WAIT_MS + 80}) {
        SCOPED_TRACE(askedMs);
        Deliver({NT_COMMAND_WRECK, 4, 0}, askedMs);
        EXPECT_EQ(Wait(), askedMs + NET_END_SILENCE_MS);
        EXPECT_EQ(SentAt(net(), askedMs), (std::vector<NetPacket>{Plain(4, LocalWord(4))}));
        Reset();
        OpenWithSamples(false);
    }
    EXPECT_EQ(Wait(), NET_BATTLE_WAIT_MS + NET_END_SILENCE_MS);
    const std::vector<NetPacket> last = {Plain(4, LocalWord(4)), Plain(2, LocalWord(2))};
    EXPECT_EQ(SentAt(net(), 0), last);
    EXPECT_EQ(SentAt(net(), NET_BATTLE_WAIT_MS), last);
    EXPECT_EQ(net().sent.size(), 4u);
}

TEST_F(BattleEndWait, TheLastRequestsAreAnsweredUntilThePeerIsSatisfied) {
    Deliver({NT_COMMAND_WRECK, 4, 0}, 300);
    Deliver({NT_COMMAND_BROKEN, 2, 0}, 1300);
    Deliver({NT_COMMAND_WRECK, 6, 0}, 1400);  // never sampled: not answered
    EXPECT_EQ(Wait(), 1300 + NET_END_SILENCE_MS);
    EXPECT_EQ(SentAt(net(), 300), (std::vector<NetPacket>{Plain(4, LocalWord(4))}));
    EXPECT_EQ(SentAt(net(), 1300), (std::vector<NetPacket>{Plain(2, LocalWord(2))}));
    EXPECT_TRUE(SentAt(net(), 1400).empty());
}

// A copy of this game sends its last samples again at its own end, at once
// and after a second; until one has come (not with a request nor on its way
// as the wait began: a wait after either), the peer may still be waiting for
// this side's last sample behind a cut line, and its requests are answered up
// to the battle's silence limit.
TEST_F(BattleEndWait, WaitsForACopyToShowItHasEverything) {
    const NetPacket request = {NT_COMMAND_WRECK, 4, 0};
    const NetPacket peerLast = Plain(4, PeerWord(4));
    const struct {
        const char* name;
        std::vector<std::pair<NetPacket, uint64_t>> peer;
        uint64_t endsAtMs;
        uint64_t answeredAtMs;  // a request answered then (0: none)
    } cases[] = {
        {"the peer at its end at once, shown by its samples again after a second",
         {{peerLast, 30}, {peerLast, 1030}},
         1030 + NET_END_SILENCE_MS,
         0},
        {"only a copy of its last sample, on its way as the wait began", {{peerLast, 30}}, NET_END_WAIT_LIMIT_MS, 0},
        {"nothing comes", {}, NET_END_WAIT_LIMIT_MS, 0},
        {"a cut longer than the quiet, then the peer's request and its end",
         {{request, 3700}, {peerLast, 3700}, {peerLast, 3760}, {peerLast, 4760}},
         4760 + NET_END_SILENCE_MS, 3700},
        {"the samples sent with a request, then a cut",
         {{request, 300}, {peerLast, 300}, {peerLast, 350}},
         NET_END_WAIT_LIMIT_MS, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        OpenWithSamples(true);
        for (const auto& [packet, at] : c.peer) Deliver(packet, at);
        EXPECT_EQ(Wait(), c.endsAtMs);
        if (c.answeredAtMs) {
            EXPECT_EQ(SentAt(net(), c.answeredAtMs), (std::vector<NetPacket>{Plain(4, LocalWord(4))}));
        }
        EXPECT_EQ(SentCommands(NT_COMMAND_WRECK).size(), 0u);
    }
}

TEST_F(BattleEndWait, APeerThatKeepsAskingIsAnsweredUntilTheCap) {
    for (uint64_t t = 0; t < 60000; t += 500) Deliver({NT_COMMAND_WRECK, 4, 0}, t);
    EXPECT_EQ(Wait(), NET_END_WAIT_LIMIT_MS);
    EXPECT_EQ(Sent().size(), NET_END_WAIT_LIMIT_MS / 500 + 1 + 4)
        << "every request up to the cap, both ends included, and the last two samples twice";
}

// The window's work between the short waits takes time, and the peer's
// datagrams (a connect packet a frame) come in it: that time counts as
// waited, so the silence still ends the wait.
TEST_F(BattleEndWait, TheWindowsTimeCountsAsWaited) {
    for (uint64_t t = 8; t < 60000; t += 16) Deliver({NT_COMMAND_CONNECT, 0, 0}, t);
    pumps = 0;
    AnswerResendRequestsUntilSilent([this] {
        net().nowMs += 16;  // a frame's work
        return ++pumps < 4000;
    });
    // The quiet counts from the samples sent again after a second.
    EXPECT_GE(net().nowMs, NET_BATTLE_WAIT_MS + NET_END_SILENCE_MS);
    EXPECT_LT(net().nowMs, NET_BATTLE_WAIT_MS + NET_END_SILENCE_MS + 2 * NET_HANDSHAKE_PAUSE_MS);
}

TEST_F(BattleEndWait, TheWindowAskingToQuitOrAClosedSocketEndsIt) {
    for (uint64_t t = 0; t < 60000; t += 500) Deliver({NT_COMMAND_WRECK, 4, 0}, t);
    const uint64_t quit = Wait(5);
    EXPECT_EQ(pumps, 5);
    EXPECT_LE(quit, 4 * NET_HANDSHAKE_PAUSE_MS);
    NetClose();  // the escape key's hook
    EXPECT_EQ(Wait(), quit);
    EXPECT_EQ(pumps, 0);
}

}  // namespace

