// The select screen's connect step and exchange of words, and the battle's
// start handshake, against a scripted peer in either dialect.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/net/net_fixture.h"

namespace {

using namespace nettest;
using NetSelectAndStart = NetSelectFixture;

// A datagram of this game's from a peer with these settings and tag.
Bytes ConnectFrom(int32_t side, bool slowLine, uint16_t gameTag) {
    NetTrailer trailer;
    trailer.side = side;
    trailer.slowLine = slowLine;
    trailer.gameTag = gameTag;
    return GameBytes({NT_COMMAND_CONNECT, 0, 0}, trailer);
}

// The connect step connects on the peer's connect packet or first select word
// and takes the peer's dialect from that datagram: six bytes are a plain
// peer, this game's datagram a peer of this game with its tag. A peer of this
// game on the same side or with another line speed is refused; a word of a
// later period belongs to an exchange this side is not in; a start packet, a
// request, a battle packet and a damaged datagram never connect.
TEST_F(NetSelectAndStart, ConnectsOnTheDatagramThatTellsThePeersDialect) {
    const Bytes firstWord = [] {
        NetTrailer trailer;
        trailer.side = 1;
        trailer.gameTag = kPeerTag;
        trailer.select = true;
        trailer.tag = 1;
        return GameBytes({NT_COMMAND_INPUT, INPUT_Z, 0}, trailer);
    }();
    const Bytes laterWord = [&] {
        const NetDatagram d = DecodeNetDatagram(firstWord.data(), NET_DATAGRAM_SIZE);
        NetTrailer trailer = d.trailer;
        trailer.tag = 5;
        return GameBytes(d.packet, trailer);
    }();
    Bytes damaged = ConnectFrom(1, false, kPeerTag);
    damaged[5] ^= 0x01;
    const struct {
        const char* name;
        Bytes datagram;
        NetConnect result;
        std::optional<NetDialect> dialect;
    } cases[] = {
        {"this game's peer on side 1", ConnectFrom(1, false, kPeerTag), NetConnect::CONNECTED,
         NetDialect::Game(kPeerTag)},
        {"its first word", firstWord, NetConnect::CONNECTED, NetDialect::Game(kPeerTag)},
        {"a plain connect packet", PlainBytes({NT_COMMAND_CONNECT, 0, 0}), NetConnect::CONNECTED, NetDialect::Plain()},
        {"a plain word", PlainBytes({NT_COMMAND_INPUT, INPUT_Z | INPUT_A, 0x0101}), NetConnect::CONNECTED,
         NetDialect::Plain()},
        {"a word of a later period", laterWord, NetConnect::WAITING, std::nullopt},
        {"a damaged connect packet", damaged, NetConnect::WAITING, std::nullopt},
        {"a connect packet of seven bytes", Bytes{0xF5, 0xFF, 0, 0, 0, 0, 0}, NetConnect::WAITING, std::nullopt},
        {"a peer on side 0 too", ConnectFrom(0, false, kPeerTag), NetConnect::REFUSED, std::nullopt},
        {"a peer on a slow line", ConnectFrom(1, true, kPeerTag), NetConnect::REFUSED, std::nullopt},
        {"the peer's start packet", PlainBytes({NT_COMMAND_START, 0, 0}), NetConnect::WAITING, std::nullopt},
        {"a request", PlainBytes({NT_COMMAND_WRECK, 0, 0}), NetConnect::WAITING, std::nullopt},
        {"a battle packet", PlainBytes({0, 0, 0}), NetConnect::WAITING, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0);
        netConnected = 0;
        netExchangeGlobals.netPeerDialect.reset();
        netGameTag = 0x3C3;
        testing::internal::CaptureStderr();
        EXPECT_EQ(PollNetConnect(), NetConnect::WAITING) << "nothing queued";
        DeliverBytes(c.datagram);
        EXPECT_EQ(PollNetConnect(), c.result);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(netConnected, c.result == NetConnect::CONNECTED ? 1 : 0);
        EXPECT_EQ(netPeerRefused, c.result == NetConnect::REFUSED);
        EXPECT_EQ(netExchangeGlobals.netPeerDialect, c.dialect);
        EXPECT_EQ(SentCommands(NT_COMMAND_CONNECT), std::vector<NetPacket>(2, {NT_COMMAND_CONNECT, 0, 0}));
        Reset();
    }
}

// A plain peer drops everything but a connect packet while it connects: this
// side, connected on the peer's connect packet, sends no select word until
// something of the peer's select screen shows that it has connected too. Its
// first word is taken and this side's goes out with it; its request is
// answered with this side's first word, once; a try that runs out sends
// nothing: a peer still connecting sends connect packets, which are answered,
// and a request could cross the peer's first word and be answered with its
// second. A peer that connected this side with its first word has shown it
// already.
TEST_F(NetSelectAndStart, APlainPeerGetsNoSelectWordBeforeItShowsItHasConnected) {
    const NetPacket connect{NT_COMMAND_CONNECT, 0, 0};
    const NetPacket ours{NT_COMMAND_INPUT, INPUT_Z, 0};
    const struct {
        const char* name;
        std::vector<std::pair<NetPacket, uint64_t>> peer;
        std::vector<std::pair<uint64_t, NetPacket>> sent;  // after the connection
        bool connectedByItsWord;
    } cases[] = {
        {"its connect packets, then its first word",
         {{connect, 100}, {connect, 116}, {{NT_COMMAND_INPUT, INPUT_UP, 0}, 300}},
         {{100, connect}, {116, connect}, {300, ours}},
         false},
        {"its request", {{{NT_COMMAND_WRECK, 0, 0}, 2000}, {{NT_COMMAND_INPUT, INPUT_UP, 0}, 2050}},
         {{2000, ours}},
         false},
        {"nothing for a try", {{{NT_COMMAND_INPUT, INPUT_UP, 0}, 3100}}, {{3100, ours}}, false},
        {"connected by its first word", {}, {{0, ours}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0);
        netConnected = 0;
        netExchangeGlobals.netPeerDialect.reset();
        DeliverBytes(PlainBytes(c.connectedByItsWord ? NetPacket{NT_COMMAND_INPUT, INPUT_UP, 0} : connect));
        ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
        const size_t before = net().sent.size();
        zPressed = true;
        SendSelectInput();
        zPressed = false;
        for (const auto& [packet, at] : c.peer) Deliver(packet, at);
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[1], INPUT_UP);
        std::vector<std::pair<uint64_t, NetPacket>> sent;
        for (size_t i = before; i < net().sent.size(); ++i) {
            sent.emplace_back(net().sent[i].timeMs, DecodeNetPacket(net().sent[i].bytes.data()));
        }
        EXPECT_EQ(sent, c.sent);
        Reset();
    }
}

// A word sent late (a held first word released by the peer's, or a word sent
// again on its request) is followed by the next period's as soon as the next
// frame runs: towards a plain peer that one still leaves a frame later, so
// that the line's jitter cannot swap the two.
TEST_F(NetSelectAndStart, APlainPeersWordsLeaveAFrameApartAfterALateOne) {
    const NetPacket connect{NT_COMMAND_CONNECT, 0, 0};
    const NetPacket peerWord{NT_COMMAND_INPUT, INPUT_UP, 0};
    const struct {
        const char* name;
        NetPacket connectedBy;
        std::vector<std::pair<NetPacket, uint64_t>> peer;
    } cases[] = {
        {"a held word released", connect, {{peerWord, 100}}},
        {"a word sent again on request", peerWord, {{{NT_COMMAND_WRECK, 0, 0}, 3000}, {peerWord, 3000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0);
        netConnected = 0;
        netExchangeGlobals.netPeerDialect.reset();
        DeliverBytes(PlainBytes(c.connectedBy));
        ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
        SendSelectInput();
        for (const auto& [packet, at] : c.peer) Deliver(packet, at);
        ReceiveSelectInput();
        SendSelectInput();
        std::vector<uint64_t> wordsAt;
        for (const test::SentDatagram& d : net().sent) {
            if (DecodeNetPacket(d.bytes.data()).frame == NT_COMMAND_INPUT) wordsAt.push_back(d.timeMs);
        }
        ASSERT_GE(wordsAt.size(), 2u);
        EXPECT_GE(wordsAt.back() - wordsAt[wordsAt.size() - 2], 16u);
        Reset();
    }
}

// The connect step reads every datagram that waits, not one a frame: a
// queue of the peer's connect packets (sent while this screen faded in)
// would keep the socket full, and the peer's first words would be dropped
// behind it. The newest datagram that connects wins (the run the peer has
// left comes before its new one), and the words of that run are kept for
// their periods.
TEST_F(NetSelectAndStart, TheConnectStepReadsEveryWaitingDatagramAndTakesTheNewestRun) {
    const auto word = [this](uint16_t tag, uint16_t period, InputWord value) {
        NetTrailer trailer = PeerTrailer(period, true);
        trailer.gameTag = tag;
        return GameBytes({NT_COMMAND_INPUT, value, 0}, trailer);
    };
    Open(0, 0);
    netConnected = 0;
    netExchangeGlobals.netPeerDialect.reset();
    for (int i = 0; i < 300; ++i) DeliverBytes(ConnectFrom(1, false, kPeerTag));
    for (int i = 0; i < 5; ++i) DeliverBytes(ConnectFrom(1, false, kPeerTag + 1));
    DeliverBytes(word(kPeerTag + 1, 1, INPUT_UP));
    DeliverBytes(word(kPeerTag + 1, 2, INPUT_DOWN));
    DeliverBytes(word(kPeerTag, 3, INPUT_A));
    ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
    EXPECT_EQ(net().Arrived(), 0u) << "every waiting datagram read";
    EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(kPeerTag + 1));
    for (const InputWord expected : {InputWord{INPUT_UP}, InputWord{INPUT_DOWN}}) {
        SendSelectInput();
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[1], expected);
    }
    EXPECT_EQ(net().nowMs, 0u) << "both words were kept, none waited for";
}

// A plain peer may put anything into the copy field of its commands: it is a
// plain peer all the same, never refused, its select words taken whatever
// their copy field holds, and sent data packets whose six bytes are the
// plain format. It connects on its connect packet, or on its first select
// word (its connect packets lost, it read this side's): that word is the one
// of the first period.
TEST_F(NetSelectAndStart, APlainPeerConnectsAsPlainWhateverItsCopyFieldsRead) {
    std::mt19937 random(20261211);
    const struct {
        const char* name;
        std::function<uint16_t()> copy;
    } cases[] = {
        {"0", [] { return uint16_t{0}; }},
        {"0xFFFF", [] { return uint16_t{0xFFFF}; }},
        {"a constant", [] { return uint16_t{0x1234}; }},
        {"what once read as an announcement", [] { return uint16_t{0xF555}; }},
        {"random per packet", [&random] { return static_cast<uint16_t>(random()); }},
    };
    for (const auto& c : cases) {
        for (const bool sendsItsWord : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sendsItsWord ? ": its first word" : ": its connect packet"));
            Open(0, 0);
            netConnected = 0;
            netExchangeGlobals.netPeerDialect.reset();
            [&] {
                testing::internal::CaptureStderr();
                NetConnect result = NetConnect::WAITING;
                Deliver(sendsItsWord ? NetPacket{NT_COMMAND_INPUT, INPUT_LEFT, c.copy()}
                                     : NetPacket{NT_COMMAND_CONNECT, 0, c.copy()});
                result = PollNetConnect();
                EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
                ASSERT_EQ(result, NetConnect::CONNECTED);
                EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Plain());
                EXPECT_EQ(NetSelectFirstWord(), 0) << "a plain peer's screen starts from 0";

                SendSelectInput();
                if (!sendsItsWord) Deliver({NT_COMMAND_INPUT, INPUT_LEFT, c.copy()});
                ReceiveSelectInput();
                EXPECT_EQ(inputWords[1], INPUT_LEFT);
                EXPECT_EQ(netConnected, 1);
                SendInputSample(300, 0x0411);
                EXPECT_EQ(Sent().back(), (NetPacket{300, 0x0411, 0x0411}));
            }();
            Reset();
        }
    }
}

// A peer refused for its settings keeps being judged by its datagrams: once
// its player sets the line right and starts the game again, it connects.
TEST_F(NetSelectAndStart, ARefusedPeerConnectsOnceItsSettingsFit) {
    Open(0, 0);
    netConnected = 0;
    netExchangeGlobals.netPeerDialect.reset();
    testing::internal::CaptureStderr();
    const auto pollWith = [this](const Bytes& datagram) {
        DeliverBytes(datagram);
        return PollNetConnect();
    };
    EXPECT_EQ(pollWith(ConnectFrom(1, true, 0x101)), NetConnect::REFUSED);
    EXPECT_EQ(pollWith(ConnectFrom(1, true, 0x102)), NetConnect::REFUSED);
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(pollWith(ConnectFrom(1, false, 0x103)), NetConnect::CONNECTED);
    EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(0x103));
    EXPECT_FALSE(netPeerRefused);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("slow-line setting differs"), std::string::npos);
}

// The program's reset forgets the peer it knew and the tags it retired.
TEST_F(NetSelectAndStart, TheResetForgetsThePeer) {
    Open(0, 0, true);
    netExchangeGlobals.netRetiredGameTags = {{0x101, 0}};
    netSelectPeerRestarted = true;
    ResetNetExchangeState();
    EXPECT_FALSE(netExchangeGlobals.netPeerDialect);
    EXPECT_TRUE(netExchangeGlobals.netRetiredGameTags.empty());
    EXPECT_FALSE(netSelectPeerRestarted);
}

// A wrong peer address or port: nothing ever answers. Once, after a few
// seconds of polls, standard error says so and what to check; a peer that
// answers in time is not told about.
TEST_F(NetSelectAndStart, ASilentPeerAddressIsToldOnceAfterAFewSeconds) {
    for (const bool answers : {false, true}) {
        Open(0, 0, true);
        netConnected = 0;
        testing::internal::CaptureStderr();
        if (answers) DeliverBytes(SelectWord(INPUT_Z, 5));  // a stale word: the address is right
        for (int poll = 1; poll < NET_SILENT_CONNECT_POLLS; ++poll) PollNetConnect();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << answers;
        testing::internal::CaptureStderr();
        for (int poll = 0; poll < 2 * NET_SILENT_CONNECT_POLLS; ++poll) PollNetConnect();
        const std::string told = testing::internal::GetCapturedStderr();
        if (answers) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_EQ(told,
                      "network: nothing has answered from 127.0.0.1 port 59999 yet; check config.dat on both "
                      "machines: each names the other machine's IPv4 address, both use the same port, one plays "
                      "side 0 and the other side 1, and both have the same slow-line setting (and no firewall drops "
                      "UDP on that port)\n");
        }
        NetClose();
    }
}

// Each machine says on standard error, once a screen, why it does not connect.
TEST_F(NetSelectAndStart, ItsOwnConnectPacketsAndAPeerOnTheSameSideAreToldOnce) {
    Open(1, 1);
    netConnected = 0;
    testing::internal::CaptureStderr();
    // As the socket hears itself on 127.0.0.1: however long, it does not
    // take itself for a peer.
    for (int i = 0; i < 8; ++i) {
        DeliverBytes(ConnectFrom(1, true, netGameTag));
        EXPECT_EQ(PollNetConnect(), NetConnect::WAITING) << "its own connect packet";
    }
    for (int i = 0; i < 3; ++i) {
        DeliverBytes(ConnectFrom(1, true, static_cast<uint16_t>(netGameTag ^ 1)));
        EXPECT_EQ(PollNetConnect(), NetConnect::REFUSED) << "another game on side 1";
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told,
              "network: this game hears its own connect packets: the peer address in config.dat (127.0.0.1, port "
              "59999) leads back to this machine; waiting for another one\n"
              "network: the other machine is set to side 1 as well; one machine must play side 0 and the other side 1 "
              "(config.dat)\n");
    EXPECT_EQ(netConnected, 0);
}

// What keeps any match from coming about on this machine is said once on
// standard error, and the screen shows "disconnected" while it lasts: a peer
// whose game speaks another version of this game's additions (its datagrams
// are sound, but none of this version's), a port that another socket holds,
// a port that cannot be bound for another reason. None is taken for a silent
// peer address.
TEST_F(NetSelectAndStart, AnotherVersionAndAPortThatCannotBeBoundAreToldOnce) {
    const struct {
        const char* name;
        bool bindFails, portInUse;
        std::optional<Bytes> datagram;  // from the peer before each poll
        std::string told;
    } cases[] = {
        {"another version", false, false, OfVersion(2, 24),
         "network: the other machine runs a version of the game whose network packets differ from this one's (packet "
         "version 2 there, 1 here); both machines need the same version of the game\n"},
        {"the port taken", true, true, std::nullopt,
         "network: UDP port 59999 is already in use on this machine (by another program, or a second copy of the "
         "game); close it, or set another port in config.dat on both machines\n"},
        {"the port refused", true, false, std::nullopt,
         "network: UDP port 59999 could not be opened on this machine; set another port in config.dat on both "
         "machines\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        net().bindFails = c.bindFails;
        net().portInUse = c.portInUse;
        std::memset(&config, 0, sizeof config);
        std::strcpy(config.peerHost, "127.0.0.1");
        config.port = test::kFakePort;
        EXPECT_EQ(NetOpen(), !c.bindFails);
        testing::internal::CaptureStderr();
        for (int poll = 0; poll < 2 * NET_SILENT_CONNECT_POLLS; ++poll) {
            if (c.datagram) DeliverBytes(*c.datagram);
            EXPECT_EQ(PollNetConnect(), NetConnect::REFUSED);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        EXPECT_TRUE(netPeerRefused) << "drawn as disconnected";
        EXPECT_EQ(netConnected, 0);
        Reset();
        net().bindFails = net().portInUse = false;
    }
}

TEST_F(NetSelectAndStart, ALockedDecideIsNotSent) {
    Open(0, 0);
    const struct {
        bool pressed, locked;
        bool refused;
        uint16_t sent;
    } cases[] = {{true, true, true, 0}, {true, false, false, INPUT_Z}, {false, true, false, 0}};
    for (const auto& c : cases) {
        zPressed = c.pressed;
        const size_t before = net().sent.size();
        EXPECT_EQ(SendSelectInput([&c](InputWord, InputWord) { return c.locked; }), c.refused);
        ASSERT_EQ(Sent(before), (std::vector<NetPacket>{{NT_COMMAND_INPUT, c.sent, 0}}));
        EXPECT_EQ(SentDatagrams(before).front().trailer.tag, netSelectPeriod);
        EXPECT_EQ(netSelectLocalInput, c.sent);
    }
    zPressed = false;
}

// The peer asks for the word again before its own arrives; other packets
// are skipped without using up a try. A request is answered with one word,
// this period's. A plain peer's word is taken whatever its copy field holds.
TEST_F(NetSelectAndStart, BothWordsOfAPeriodAreAppliedTogether) {
    for (const bool taggedPeer : {true, false}) {
        SCOPED_TRACE(taggedPeer);
        Open(1, 0, taggedPeer);
        netSelectLocalInput = NetSelectFirstWord();
        zPressed = true;
        SendSelectInput();
        EXPECT_EQ(inputWords[1], 0) << "the local word waits for the peer's";
        DeliverBytes(SelectRequest(1));
        Deliver({NT_COMMAND_START, 0, 0});
        Deliver({4, 4, 4});
        // This game's word comes before its wait would ask again; a plain
        // peer is never asked before the try's end.
        DeliverBytes(taggedPeer ? SelectWord(INPUT_LEFT, 1) : PlainBytes({NT_COMMAND_INPUT, INPUT_LEFT, 0x5555}),
                     taggedPeer ? 400 : 2500);
        const size_t before = net().sent.size();
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[0], INPUT_LEFT);
        EXPECT_EQ(inputWords[1], INPUT_Z);
        EXPECT_EQ(Sent(before), (std::vector<NetPacket>{{NT_COMMAND_INPUT, INPUT_Z, 0}}));
        EXPECT_EQ(netConnected, 1);
        zPressed = false;
        Reset();
    }
}

// Both words of period 1 were lost, and the peer's of period 2 as well: the
// peer, a period ahead, asks for a word this side cannot send yet, while this
// side waits for the peer's word of period 1. A request that comes soon is
// only answered; half a second into the wait this side asks again, which
// frees both long before either try runs out.
TEST_F(NetSelectAndStart, AStuckPeersRequestIsAskedBackOnceTheWordIsOverdue) {
    Open(0, 0, true);
    SendSelectInput();
    DeliverBytes(SelectRequest(2), 100);
    DeliverBytes(SelectRequest(2), 1500);
    DeliverBytes(SelectRequest(2), 1600);
    net().onSend = [this](const test::SentDatagram& d) {
        if (DecodeNetPacket(d.bytes.data()).frame != NT_COMMAND_WRECK) return;
        DeliverBytes(SelectWord(INPUT_LEFT, 1), 20);
    };
    ReceiveSelectInput();
    EXPECT_EQ(inputWords[1], INPUT_LEFT);
    EXPECT_EQ(netConnected, 1);
    EXPECT_EQ(net().nowMs, 520u);
    ASSERT_EQ(SentCommands(NT_COMMAND_WRECK).size(), 1u);
    const std::vector<NetDatagram> sent = SentDatagrams();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2].packet.frame, NT_COMMAND_WRECK);
    EXPECT_EQ(sent[sent.size() - 2].trailer.tag, 1) << "the request names period 1";
    EXPECT_EQ(sent.back().packet.frame, NT_COMMAND_CONNECT) << "a connect packet goes with it";
}

TEST_F(NetSelectAndStart, ThreeSilentWaitsEndTheConnection) {
    Open(0, 0);
    inputWords[1] = INPUT_A;
    ReceiveSelectInput();
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(inputWords[1], 0);
    EXPECT_EQ(net().nowMs, 9000u);
    EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), std::vector<NetPacket>(2, {NT_COMMAND_WRECK, 0, 0}));
    EXPECT_TRUE(NetIsOpen()) << "the screen closes the socket when it leaves";
}

// The peer's connect packet connected this side, but every packet this side
// sent after it was lost, its word of period 1 too. The peer stays on its
// connect step, sending a connect packet a frame: it is answered with what
// connects it (a plain peer with a connect packet, this game with its first
// word), so both do not sit apart for good.
TEST_F(NetSelectAndStart, APeerStillConnectingIsSentWhatConnectsIt) {
    for (const bool taggedPeer : {false, true}) {
        SCOPED_TRACE(taggedPeer);
        Open(0, 0, taggedPeer);
        SendSelectInput();  // period 1: lost on the way
        for (uint64_t t = 16; t <= 480; t += 16) Deliver({NT_COMMAND_CONNECT, 0, 0}, t);
        bool peerConnected = false;
        net().onSend = [&](const test::SentDatagram& d) {
            const int16_t frame = DecodeNetPacket(d.bytes.data()).frame;
            if (peerConnected || frame != (taggedPeer ? NT_COMMAND_INPUT : NT_COMMAND_CONNECT)) return;
            peerConnected = true;
            DeliverBytes(SelectWord(INPUT_LEFT, 1), 50);  // its first word, three frames on
        };
        ReceiveSelectInput();
        EXPECT_TRUE(peerConnected);
        EXPECT_EQ(netConnected, 1);
        EXPECT_EQ(inputWords[1], INPUT_LEFT);
        EXPECT_LT(net().nowMs, 100u) << "before the first try's time-out";
        EXPECT_TRUE(SentCommands(NT_COMMAND_WRECK).empty());
        Reset();
    }
}

TEST_F(NetSelectAndStart, SelectTriesEndAtTheirDeadlinesWhileOtherPacketsKeepComing) {
    Open(0, 0);
    for (uint64_t t = 32; t < 30000; t += 32) Deliver({NT_COMMAND_START, 0, 0}, t);
    ReceiveSelectInput();
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(net().nowMs, 9000u);
    EXPECT_EQ(SentCommands(NT_COMMAND_WRECK), std::vector<NetPacket>(2, {NT_COMMAND_WRECK, 0, 0}));
}

// A select screen that has decided the match and waits for the peer's last
// word takes the peer's start packet for the peer's leaving: the peer leaves
// only once it has the words that this side sent after deciding, so it has
// decided the same. Before the decision a start packet means nothing.
TEST_F(NetSelectAndStart, TheStartPacketOfAPeerThatHasLeftEndsTheWaitOfADecidedScreen) {
    for (const bool decided : {true, false}) {
        SCOPED_TRACE(decided);
        Open(0, 0);
        SendSelectInput();
        Deliver({NT_COMMAND_START, 0, 0}, 4000);
        ReceiveSelectInput(decided);
        EXPECT_EQ(netSelectPeerLeft, decided);
        EXPECT_EQ(netConnected, decided ? 1 : 0);
        EXPECT_EQ(net().nowMs, decided ? 4000u : 9000u);
        Reset();
    }
}

// The packets this side sent in each second of the fake clock.
std::vector<int> SentPerSecond(const test::FakeNetwork& net) {
    std::vector<int> counts;
    for (const test::SentDatagram& d : net.sent) {
        if (counts.size() <= d.timeMs / 1000) counts.resize(d.timeMs / 1000 + 1);
        ++counts[d.timeMs / 1000];
    }
    return counts;
}

// A peer whose periods are two or more apart from this side's (it left its
// screen or restarted and came back while this side waited): it answers
// every packet of this side's with two words of its later periods and a
// request of its own, as a flooding exchange did. This side asks again each
// half second and at once once a try, so the traffic stays at a few packets
// a second instead of doubling, and the wait ends after its three tries.
TEST_F(NetSelectAndStart, APeerPeriodsApartGetsNoStormOfAnswers) {
    Open(0, 0, true);
    SendSelectInput();
    const size_t before = net().sent.size();
    int peerSent = 0;
    net().onSend = [this, &peerSent](const test::SentDatagram& d) {
        if (DecodeNetPacket(d.bytes.data()).frame != NT_COMMAND_WRECK) return;
        DeliverBytes(SelectWord(INPUT_A, 6), 5);
        DeliverBytes(SelectWord(INPUT_A, 7), 5);
        DeliverBytes(SelectRequest(5), 5);
        peerSent += 3;
    };
    DeliverBytes(SelectRequest(5), 10);
    ReceiveSelectInput();
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(net().nowMs, 9000u) << "three tries, each to its deadline";
    std::vector<uint64_t> times;
    for (size_t i = before; i < net().sent.size(); ++i) {
        if (DecodeNetPacket(net().sent[i].bytes.data()).frame == NT_COMMAND_WRECK) times.push_back(net().sent[i].timeMs);
    }
    std::vector<uint64_t> expected;
    for (uint64_t t = 500; t < 9000; t += 500) {
        expected.push_back(t);
        if (t % NET_SELECT_WAIT_MS == 0 || t == 500) expected.push_back(t + 5);
    }
    EXPECT_EQ(times, expected);
    EXPECT_EQ(SentCommands(NT_COMMAND_INPUT).size(), 1u);
    EXPECT_EQ(peerSent, 3 * static_cast<int>(expected.size()));
}

// A plain peer takes any select word for the one it waits for: one still
// connecting is answered with a connect packet instead, which it looks for.
TEST_F(NetSelectAndStart, APlainPeerStillConnectingIsAnsweredWithAConnectPacket) {
    Open(0, 0);
    SendSelectInput();
    const size_t before = net().sent.size();
    Deliver({NT_COMMAND_CONNECT, 0, 0}, 100);
    Deliver({NT_COMMAND_INPUT, INPUT_UP, 0}, 200);
    ReceiveSelectInput();
    EXPECT_EQ(inputWords[1], INPUT_UP);
    EXPECT_EQ(Sent(before), (std::vector<NetPacket>{{NT_COMMAND_CONNECT, 0, 0}}));
}

// Stale packets do not end the handshake, the peer's start packet does (a
// peer already in its battle answers start packets; what else of its battle
// ends it is in net_handshake_test). After the start packet one more packet
// is dropped, here the last one, half a second on; when none comes, the
// battle starts a second after the start packet.
TEST_F(NetSelectAndStart, TheHandshakeEndsOnlyOnThePeersStartPacket) {
    const struct {
        const char* name;
        std::vector<NetPacket> packets;  // at 100 ms and every 40 ms after
        uint64_t startMs;                // the peer's start packet; 0: in `packets`
        int selectRequests;
        bool oneMore = true;             // a packet half a second after the start packet
    } cases[] = {
        {"samples of an older battle", {Plain(40, 0x10), Plain(42, 0x10)}, 2000, 0},
        {"select-screen packets", {{NT_COMMAND_CONNECT, 0, 0}, {NT_COMMAND_INPUT, 0x10, 0}}, 2000, 0},
        {"the peer's start packet", {{NT_COMMAND_START, 0, 0}}, 0, 0},
        {"the peer's start packet with a copy field", {{NT_COMMAND_START, 0, 0xBEEF}}, 0, 0},
        {"nothing after the start packet", {}, 2000, 0, false},
    };
    for (const auto& c : cases) {
        Open(0, 0);
        for (size_t i = 0; i < c.packets.size(); ++i) Deliver(c.packets[i], 100 + 40 * i);
        const uint64_t startMs = c.startMs != 0 ? c.startMs : 100;
        if (c.startMs != 0) Deliver({NT_COMMAND_START, 0, 0}, c.startMs);
        if (c.oneMore) Deliver({NT_COMMAND_WRECK, 2, 0}, startMs + 500);
        int pumps = 0;
        EXPECT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 1000; })) << c.name;
        if (c.oneMore) {
            EXPECT_EQ(net().nowMs, startMs + 500) << c.name;
        } else {
            EXPECT_GE(net().nowMs, startMs + NET_BATTLE_WAIT_MS) << c.name;
            EXPECT_LT(net().nowMs, startMs + NET_BATTLE_WAIT_MS + NET_HANDSHAKE_PAUSE_MS) << c.name;
        }
        EXPECT_TRUE(net().inbox.empty()) << c.name;
        EXPECT_EQ(static_cast<int>(SentCommands(NT_COMMAND_INPUT).size()), c.selectRequests) << c.name;
        Reset();
    }
}

// Both screens left on the same frame, but the peer's copy of this side's
// last word was lost: the peer waits for it on its select screen and asks.
TEST_F(NetSelectAndStart, TheHandshakeAnswersAPeerStillWaitingForTheLastSelectWord) {
    Open(0, 0);
    zPressed = true;
    SendSelectInput();  // period 1: INPUT_Z
    zPressed = false;
    Deliver({NT_COMMAND_WRECK, 0, 0}, 100);
    // Once answered, the peer leaves its screen too and starts.
    net().onSend = [this](const test::SentDatagram& d) {
        if (DecodeNetPacket(d.bytes.data()).frame != NT_COMMAND_INPUT) return;
        Deliver({NT_COMMAND_START, 0, 0}, 50);
        Deliver({NT_COMMAND_START, 0, 0}, 82);
    };
    const size_t before = net().sent.size();
    int pumps = 0;
    EXPECT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 100; }));
    std::vector<NetPacket> answers;
    for (const NetPacket& p : Sent(before)) {
        if (p.frame == NT_COMMAND_INPUT) answers.push_back(p);
    }
    EXPECT_EQ(answers, (std::vector<NetPacket>{{NT_COMMAND_INPUT, INPUT_Z, 0}}));
}

// The handshake's peer is lost (killed after both decided, or its packets
// stop): after 11 seconds without its start packet the handshake gives it up,
// however many other packets come, and the battle starts disconnected. The
// start packets go every 32 ms, answers only to requests: one word each.
// The limit is the clock the player sees: on a busy machine, whose sends and
// waits take longer than asked, the white picture still lasts 11 seconds.
TEST_F(NetSelectAndStart, TheHandshakeGivesUpAfterElevenSecondsWithoutTheStartPacket) {
    const struct {
        const char* name;
        std::function<Bytes(const NetSelectAndStart&)> datagram;  // every `everyMs`; none when 0
        uint64_t everyMs;
        size_t answers;
        uint64_t sendMs = 0;  // what each send takes
    } cases[] = {
        {"silence", {}, 0, 0},
        {"the peer's connect packets", [](const NetSelectAndStart& t) { return t.PeerBytes({NT_COMMAND_CONNECT, 0, 0}); },
         16, 0},
        {"requests for the last select word", [](const NetSelectAndStart& t) { return t.SelectRequest(1); }, 100, 109},
        {"samples of an older battle", [](const NetSelectAndStart& t) { return t.PeerBytes({40, 4, 4}); }, 50, 0},
        {"silence on a busy machine", {}, 0, 0, 40},
    };
    for (const auto& c : cases) {
        Open(0, 0, true);
        SendSelectInput();
        net().sent.clear();
        if (c.everyMs != 0) {
            for (uint64_t t = c.everyMs; t < 60000; t += c.everyMs) DeliverBytes(c.datagram(*this), t);
        }
        net().onSend = [this, &c](const test::SentDatagram&) { net().nowMs += c.sendMs; };
        testing::internal::CaptureStderr();
        EXPECT_FALSE(RunStartHandshake([] { return true; })) << c.name;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(netConnected, 0) << c.name;
        EXPECT_FALSE(NetIsOpen()) << c.name;
        EXPECT_GE(net().nowMs, NET_HANDSHAKE_SILENCE_MS) << c.name;
        EXPECT_LT(net().nowMs, NET_HANDSHAKE_SILENCE_MS + NET_HANDSHAKE_PAUSE_MS + c.sendMs) << c.name;
        EXPECT_EQ(SentCommands(NT_COMMAND_INPUT).size(), c.answers) << c.name;
        for (const int count : SentPerSecond(net())) {
            EXPECT_LE(count, 32 + static_cast<int>(c.answers / 11 + 1)) << c.name;
        }
        Reset();
    }
}

// The peer's start packets were all lost, and it has left its handshake on
// this side's: its first sample ends the handshake at once, kept for the
// battle, which takes it without a wait.
TEST_F(NetSelectAndStart, ThePeersFirstSampleEndsTheHandshakeAndIsKept) {
    for (const bool taggedPeer : {false, true}) {
        SCOPED_TRACE(taggedPeer);
        Open(0, 0, taggedPeer);
        DeliverSample(0, 300);
        int pumps = 0;
        ASSERT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 1000; }));
        EXPECT_EQ(net().nowMs, 300u);
        RunFrame(0);
        RunFrame(1);
        EXPECT_EQ(inputWords[1], PeerWord(0));
        EXPECT_EQ(net().nowMs, 300u);
        Reset();
    }
}

TEST_F(NetSelectAndStart, HandshakeSkipsStalePacketsAndStarts) {
    Open(0, 0);
    Deliver({NT_COMMAND_CONNECT, 0, 0});
    Deliver({NT_COMMAND_INPUT, 0x10, 0});
    Deliver({NT_COMMAND_WRECK, 0, 0});
    net().onSend = [this](const test::SentDatagram& d) {
        if (DecodeNetPacket(d.bytes.data()).frame == NT_COMMAND_START) Deliver({NT_COMMAND_START, 0, 0}, 5);
    };
    netPendingPackets.push_back({40, 1, 1});
    netSentSamples[40] = 1;
    int pumps = 0;
    EXPECT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 50; }));
    EXPECT_LT(pumps, 50);
    EXPECT_TRUE(netPendingPackets.empty());
    EXPECT_TRUE(netSentSamples.empty());
    EXPECT_EQ(netConnected, 1);
}

TEST_F(NetSelectAndStart, HandshakeGoesOnWhenThePeerAnswersEachStartOnce) {
    // Both machines read each other's first start packet; each then waits for
    // one more, which only comes because both keep sending while they wait.
    Open(0, 0);
    int answered = 0;
    net().onSend = [this, &answered](const test::SentDatagram& d) {
        if (DecodeNetPacket(d.bytes.data()).frame != NT_COMMAND_START) return;
        ++answered;
        Deliver({NT_COMMAND_START, 0, 0});
    };
    int pumps = 0;
    EXPECT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 50; }));
    EXPECT_EQ(answered, 2);
    EXPECT_TRUE(net().inbox.empty());
}

TEST_F(NetSelectAndStart, HandshakeWithoutAPeerEndsWhenThePumpSaysSo) {
    Open(0, 0);
    int pumps = 0;
    EXPECT_FALSE(RunStartHandshake([&pumps] { return ++pumps < 5; }));
    EXPECT_EQ(pumps, 5);
    EXPECT_EQ(SentCommands(NT_COMMAND_START).size(), 4u);
    EXPECT_EQ(net().nowMs, 4 * NET_HANDSHAKE_PAUSE_MS);
    NetClose();
    EXPECT_FALSE(RunStartHandshake([] { return true; }));
}

// Period 2 of the select exchange with this game's peer: this side has sent
// INPUT_Z, the peer's INPUT_LEFT is awaited. The peer answers a request with
// the word of the period it names, as this side does. A damaged datagram is
// dropped (the time-out's request recovers the word); a word of a later
// period shows the awaited one lost, and is asked for at once, once a try.
TEST_F(NetSelectAndStart, ALostOrDamagedSelectWordIsAskedForAgain) {
    const auto damaged = [](Bytes b, size_t at) { return b[at] ^= 0x40, b; };
    for (int k = 0; k < 6; ++k) {
        Open(0, 0, true);
        const Bytes peerWord2 = SelectWord(INPUT_LEFT, 2), peerWord3 = SelectWord(INPUT_UP, 3);
        const struct {
            const char* name;
            std::vector<Bytes> arrive;  // at once, before any request
            uint64_t waitedMs;
        } cases[] = {
            {"lost, the peer silent", {}, 500},
            {"lost, the peer a period ahead", {peerWord3}, 0},
            {"the word damaged", {damaged(peerWord2, 2)}, 500},
            {"the period damaged", {damaged(peerWord2, 14)}, 500},
            {"several damaged words, then the next one", {damaged(peerWord2, 2), damaged(peerWord2, 4), peerWord3}, 0},
            {"late duplicates of earlier words first", {SelectWord(INPUT_A, 1), SelectWord(0, 0), peerWord2}, 0},
        };
        const auto& c = cases[k];
        zPressed = false;
        SendSelectInput();
        DeliverBytes(SelectWord(INPUT_A, 1));
        ReceiveSelectInput();
        zPressed = true;
        SendSelectInput();
        zPressed = false;
        for (const Bytes& b : c.arrive) DeliverBytes(b);
        net().onSend = [&](const test::SentDatagram& d) {
            const NetDatagram sent = DecodeNetDatagram(d.bytes.data(), static_cast<int>(d.bytes.size()));
            if (sent.packet.frame == NT_COMMAND_WRECK && sent.trailer.tag == 2) DeliverBytes(peerWord2);
        };
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[1], INPUT_LEFT) << c.name;
        EXPECT_EQ(inputWords[0], INPUT_Z) << c.name;
        EXPECT_EQ(netConnected, 1) << c.name;
        EXPECT_EQ(net().nowMs, c.waitedMs) << c.name;
        const bool lastCase = k == 5;
        EXPECT_EQ(SentCommands(NT_COMMAND_WRECK).size(), lastCase ? 0u : 1u) << c.name;
        Reset();
    }
}

// A request is answered with one word, the one of the period it names,
// whichever comes: this side has the words of this period and of the one
// before. A request for a later period gets nothing: this side sends that
// word unasked once it gets there.
TEST_F(NetSelectAndStart, ARequestIsAnsweredWithTheWordOfThePeriodItNames) {
    const struct {
        const char* name;
        bool tagged;
        uint16_t period;  // the request's
        std::vector<NetPacket> answers;
        uint16_t answeredPeriod;
    } cases[] = {
        {"this period", true, 2, {{NT_COMMAND_INPUT, INPUT_Z, 0}}, 2},
        {"the period before", true, 1, {{NT_COMMAND_INPUT, INPUT_A, 0}}, 1},
        {"the next period", true, 3, {}, 0},
        {"two periods back: a late copy", true, 0, {}, 0},
        {"a plain peer's request", false, 0, {{NT_COMMAND_INPUT, INPUT_Z, 0}}, 2},
    };
    for (const auto& c : cases) {
        Open(1, 0, c.tagged);
        SetKeyStateSource([](int key) -> int16_t { return key == 'A' ? -128 : 0; });
        SendSelectInput();  // period 1: INPUT_A
        DeliverBytes(SelectWord(0, 1));
        ReceiveSelectInput();
        SetKeyStateSource([](int key) -> int16_t { return key == 'Z' ? -128 : 0; });
        SendSelectInput();  // period 2: INPUT_Z
        SetKeyStateSource(nullptr);
        const size_t before = net().sent.size();
        DeliverBytes(SelectRequest(c.period));
        DeliverBytes(SelectWord(INPUT_LEFT, 2), 100);
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[0], INPUT_LEFT) << c.name;
        EXPECT_EQ(Sent(before), c.answers) << c.name;
        const std::vector<NetDatagram> answered = SentDatagrams(before);
        if (!c.answers.empty() && !answered.empty()) {
            EXPECT_EQ(answered.front().trailer.tag, c.answeredPeriod) << c.name;
        }
        Reset();
    }
}

// What tells one of the peer's packets from another: its bytes and period.
Bytes KeyOf(const NetPacket& packet, uint16_t period) {
    Bytes key = PlainBytes(packet);
    key.push_back(static_cast<uint8_t>(period));
    key.push_back(static_cast<uint8_t>(period >> 8));
    return key;
}

class LinkedSelectPeer {
public:
    static constexpr uint64_t kLinkMs = 20;
    // Whether to lose a packet of a period, going to the peer or coming from
    // it, the copy-th such one.
    using Loss = std::function<bool(const NetPacket& packet, uint16_t period, bool toPeer, int copy)>;

    LinkedSelectPeer(test::FakeNetwork& net, Loss lose) : net_(net), lose_(std::move(lose)) {
        net_.onSend = [this](const test::SentDatagram& d) {
            Hear(DecodeNetDatagram(d.bytes.data(), static_cast<int>(d.bytes.size())));
        };
    }
    ~LinkedSelectPeer() { net_.onSend = nullptr; }

    static InputWord Word(uint16_t period) { return static_cast<InputWord>(0x100 | (period & 0xFF)); }
    void Start() { Enter(net_.nowMs); }
    // This side's words as the peer took them, from period 1 on.
    const std::vector<InputWord>& taken() const { return taken_; }

private:
    // Sent by the peer at `atMs`, which is now or later: a select word or
    // request of `period`.
    void Send(const NetPacket& packet, uint16_t period, uint64_t atMs) {
        NetTrailer trailer;
        trailer.side = 1;
        trailer.gameTag = kPeerTag;
        trailer.select = true;
        trailer.tag = period;
        const Bytes bytes = GameBytes(packet, trailer);
        if (lose_(packet, period, false, copies_[{false, bytes}]++)) return;
        net_.Deliver(bytes, test::FakePeer(), atMs + kLinkMs - net_.nowMs);
    }
    void SendWord(uint16_t period, uint64_t atMs) { Send({NT_COMMAND_INPUT, Word(period), 0}, period, atMs); }
    void SendRequest(uint16_t period, uint64_t atMs) { Send({NT_COMMAND_WRECK, 0, 0}, period, atMs); }
    void Enter(uint64_t atMs) {
        // The tries of the period left are over: their requests are not sent.
        std::erase_if(net_.inbox, [&](const test::FakeDatagram& d) {
            const NetDatagram datagram = DecodeNetDatagram(d.bytes.data(), static_cast<int>(d.bytes.size()));
            return datagram.packet.frame == NT_COMMAND_WRECK && datagram.trailer.tag == period_ &&
                   d.arrivalMs > atMs + kLinkMs;
        });
        ++period_;
        enteredMs_ = atMs;
        askedBack_ = false;
        SendWord(period_, atMs);
        // It asks again each half second of its wait, as the game does.
        for (uint64_t t = 500; t < NET_SELECT_WAIT_MS * NET_SELECT_TIMEOUTS; t += 500) SendRequest(period_, atMs + t);
        if (!ahead_) return;
        taken_.push_back(*std::exchange(ahead_, std::nullopt));
        Enter(atMs);
    }
    void AskBack(uint64_t atMs) {
        if (!askedBack_) SendRequest(period_, atMs);
        askedBack_ = true;
    }
    void Hear(const NetDatagram& datagram) {
        const NetPacket& packet = datagram.packet;
        const uint16_t tag = datagram.trailer.tag;
        if (lose_(packet, tag, true, copies_[{true, KeyOf(packet, tag)}]++)) return;
        const uint64_t atMs = net_.nowMs + kLinkMs;
        const auto ahead = static_cast<int16_t>(static_cast<uint16_t>(tag - period_));
        if (packet.frame == NT_COMMAND_INPUT && ahead == 0) {
            taken_.push_back(packet.value);
            Enter(atMs);
        } else if (packet.frame == NT_COMMAND_INPUT && ahead == 1) {
            ahead_ = packet.value;
            AskBack(atMs);
        } else if (packet.frame == NT_COMMAND_WRECK && (ahead == 0 || ahead == -1)) {
            const auto period = static_cast<uint16_t>(period_ + ahead);
            SendWord(period, atMs);
            if (atMs - enteredMs_ >= 500) AskBack(atMs);
        }
    }

    test::FakeNetwork& net_;
    Loss lose_;
    std::map<std::pair<bool, Bytes>, int> copies_;
    uint16_t period_ = 0;
    uint64_t enteredMs_ = 0;
    bool askedBack_ = false;
    std::optional<InputWord> ahead_;  // this side's word of the next period
    std::vector<InputWord> taken_;
};

// Two machines on the select screen through a lossy link, this side running
// up to `periods` periods as the screen does, a frame from its send to its
// wait and a frame to the next send, its word changing with the period.
struct LinkedRun {
    int periods = 0;   // periods this side took the peer's word of, still connected
    int requests = 0;  // this side's requests
    uint64_t elapsedMs = 0;
};

class LinkedSelectScreens : public NetSelectFixture {
protected:
    static constexpr uint64_t kFrameMs = 16;

    LinkedRun Run(int periods, LinkedSelectPeer::Loss lose) {
        Open(0, 0, true);
        LinkedSelectPeer peer(net(), std::move(lose));
        peer.Start();
        std::vector<InputWord> sent;
        LinkedRun run;
        for (uint16_t period = 1; period <= periods && netConnected; ++period) {
            zPressed = period % 3 == 0;
            SendSelectInput();
            sent.push_back(netSelectLocalInput);
            net().nowMs += kFrameMs;
            ReceiveSelectInput();
            if (netConnected) {
                EXPECT_EQ(inputWords[1], LinkedSelectPeer::Word(period)) << "period " << period;
                ++run.periods;
            }
            net().nowMs += kFrameMs;
        }
        zPressed = false;
        // The peer sent its word of the last period taken here once it had
        // this side's word of the period before.
        const auto had = static_cast<size_t>(std::max(run.periods - 1, 0));
        EXPECT_GE(peer.taken().size(), had);
        EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + static_cast<ptrdiff_t>(std::min(had, peer.taken().size())),
                               peer.taken().begin()))
            << "the peer took this side's words";
        run.requests = static_cast<int>(SentCommands(NT_COMMAND_WRECK).size());
        run.elapsedMs = net().nowMs;
        NetClose();
        net().nowMs = 0;
        net().sent.clear();
        net().inbox.clear();
        return run;
    }
};

// One word of period 3 lost on the way, or both: the side that misses a word
// asks for it once, and both go on in step. The peer's next word, which shows
// the loss, is kept for its period; were it dropped, that side would have to
// ask for it too, and then for every word after it, a period behind for good:
// each period waiting for a request and its answer, and each loss of one of
// them costing a 3-second try. With both words lost both tries run out; this
// side asks at the end of its first and on the peer's requests, once a try.
TEST_F(LinkedSelectScreens, ALostWordIsAskedForOnceAndBothGoOnInStep) {
    constexpr uint64_t kInStepMs = 40 * 2 * kFrameMs, kRoundTripMs = 2 * LinkedSelectPeer::kLinkMs;
    const struct {
        const char* name;
        std::vector<bool> lostToPeer;  // the first copy of this side's word (true) or of the peer's
        int requests;
        uint64_t atMostMs;
    } cases[] = {
        {"nothing lost", {}, 0, kInStepMs + kRoundTripMs},
        {"the peer's word", {false}, 1, kInStepMs + 2 * kRoundTripMs},
        {"this side's word", {true}, 0, kInStepMs + 2 * kRoundTripMs},
        {"both words", {false, true}, 2, kInStepMs + 500 + 2 * kRoundTripMs},
    };
    for (const auto& c : cases) {
        const LinkedRun run = Run(40, [&c](const NetPacket& p, uint16_t period, bool toPeer, int copy) {
            const bool listed = std::find(c.lostToPeer.begin(), c.lostToPeer.end(), toPeer) != c.lostToPeer.end();
            return listed && copy == 0 && p.frame == NT_COMMAND_INPUT && period == 3;
        });
        EXPECT_EQ(run.periods, 40) << c.name;
        EXPECT_EQ(run.requests, c.requests) << c.name;
        EXPECT_LE(run.elapsedMs, c.atMostMs) << c.name;
    }
}

// Every tenth datagram lost either way, picked by a fixed seed: the screens
// stay connected and in step for 300 periods.
TEST_F(LinkedSelectScreens, ALossyLinkKeepsBothInStep) {
    std::mt19937 random(51);
    const LinkedRun run = Run(300, [&random](const NetPacket&, uint16_t, bool, int) { return random() % 10 == 0; });
    EXPECT_EQ(run.periods, 300);
}

}  // namespace
