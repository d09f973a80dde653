// The ways a peer was once mistaken for the other dialect or left waiting:
// each case plays the datagrams that showed it and checks the sound outcome.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/game/net/net_fixture.h"

namespace {

using namespace nettest;
using NetFaults = NetSelectFixture;

// The copy fields a plain peer may put into its commands (the format leaves
// them to it): 0, 0xFFFF, a constant, a new one per packet.
std::vector<std::pair<std::string, std::function<uint16_t()>>> CopyRules() {
    auto random = std::make_shared<std::mt19937>(4711);
    return {{"0", [] { return uint16_t{0}; }},
            {"0xFFFF", [] { return uint16_t{0xFFFF}; }},
            {"a constant", [] { return uint16_t{0x1234}; }},
            {"random per packet", [random] { return static_cast<uint16_t>((*random)()); }}};
}

// A plain peer still in its start handshake while this side's battle waits
// for its first word: its start packets are answered whatever their copy
// field, a queue of them once (five queued together, then one alone), and
// its answer to a start packet from this game is not answered again.
TEST_F(NetFaults, APlainPeersStartPacketsAreAnsweredWhateverTheirCopyFieldOncePerQueue) {
    for (const auto& [name, copy] : CopyRules()) {
        SCOPED_TRACE(name);
        Open(0, 0);
        RunFrame(0);
        for (int i = 0; i < 5; ++i) Deliver({NT_COMMAND_START, 0, copy()});
        Deliver({NT_COMMAND_START, 0, copy()}, 100);
        DeliverSample(0, 200);
        RunFrame(1);
        EXPECT_EQ(inputWords[1], PeerWord(0));
        EXPECT_EQ(SentCommands(NT_COMMAND_START).size(), 2u);
        EXPECT_EQ(net().nowMs, 200u);
        Reset();
    }
    Open(0, 0, true);
    RunFrame(0);
    NetTrailer answer = PeerTrailer();
    answer.answer = true;
    DeliverBytes(GameBytes({NT_COMMAND_START, 0, 0}, answer));
    DeliverSample(0, 50);
    RunFrame(1);
    EXPECT_TRUE(SentCommands(NT_COMMAND_START).empty()) << "an answer is not answered";
}

// The peer's start packets are already queued when the handshake begins: it
// sends its own first, before it reads, so the peer's handshake ends too.
TEST_F(NetFaults, TheHandshakeSendsItsStartPacketBeforeItReads) {
    for (const auto& [name, copy] : CopyRules()) {
        SCOPED_TRACE(name);
        Open(0, 0);
        for (int i = 0; i < 4; ++i) Deliver({NT_COMMAND_START, 0, copy()});
        int pumps = 0;
        ASSERT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 100; }));
        ASSERT_FALSE(net().sent.empty());
        EXPECT_EQ(Sent().front(), (NetPacket{NT_COMMAND_START, 0, 0}));
        EXPECT_EQ(net().sent.front().timeMs, 0u);
        Reset();
    }
}

// A plain peer whose connect packet was lost connects by its first select
// word, whatever that word's copy field holds (here one whose XOR with the
// word once passed for the first period's tag): it is a plain peer, its word
// is taken as it is, and it gets plain data packets, the word twice.
TEST_F(NetFaults, APlainPeersFirstWordConnectsItAsPlainWhateverItsCopyField) {
    Open(0, 0);
    netConnected = 0;
    netExchangeGlobals.netPeerDialect.reset();
    Deliver({NT_COMMAND_INPUT, 0x0011, 0x0110});
    ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
    EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Plain());
    SendSelectInput();
    ReceiveSelectInput();
    EXPECT_EQ(inputWords[1], 0x0011);
    EXPECT_TRUE(SentCommands(NT_COMMAND_WRECK).empty()) << "its word is not asked for again";
    net().sent.clear();
    SendInputSample(300, 0x0011);
    EXPECT_EQ(Bytes(net().sent.back().bytes.begin(), net().sent.back().bytes.begin() + NET_PACKET_SIZE),
              (Bytes{0x2C, 0x01, 0x11, 0x00, 0x11, 0x00}));
}

// This game's first word damaged on the way (any byte) never passes for a
// plain peer's: it is dropped, and the sound copy that follows connects the
// peer as this game, with its first word, both machines starting from the
// same words.
TEST_F(NetFaults, ADamagedFirstWordOfThisGameNeverConnectsItAsPlain) {
    for (const size_t at : {2u, 3u, 5u, 11u, 14u, 18u}) {
        SCOPED_TRACE(at);
        Open(0, 0, true);
        netConnected = 0;
        netExchangeGlobals.netPeerDialect.reset();
        Bytes damaged = SelectWord(INPUT_LEFT, 1);
        damaged[at] ^= 0x21;
        DeliverBytes(damaged);
        EXPECT_EQ(PollNetConnect(), NetConnect::WAITING);
        EXPECT_FALSE(netExchangeGlobals.netPeerDialect);
        DeliverBytes(SelectWord(INPUT_LEFT, 1));
        ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
        EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(kPeerTag));
        EXPECT_EQ(NetSelectFirstWord(), INPUT_ALL_BUTTONS);
        SendSelectInput();
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[1], INPUT_LEFT);
        EXPECT_EQ(net().nowMs, 0u);
        Reset();
    }
}

// The peer connected by its first word (this side never saw its connect
// packet); later its game starts anew. Any datagram of its new run (a new
// tag), or one in the other dialect, is the restart, seen on the select
// screen; late datagrams of a run it has left are not another restart.
TEST_F(NetFaults, ARestartIsSeenFromAPeerThatConnectedByItsFirstWord) {
    const struct {
        const char* name;
        std::function<Bytes(const NetFaults&)> datagram;
        bool restart;
    } cases[] = {
        {"a connect packet of a new run",
         [](const NetFaults& t) {
             NetTrailer trailer = t.PeerTrailer();
             trailer.gameTag = kPeerTag + 1;
             return GameBytes({NT_COMMAND_CONNECT, 0, 0}, trailer);
         },
         true},
        {"a plain connect packet", [](const NetFaults&) { return PlainBytes({NT_COMMAND_CONNECT, 0, 0}); }, true},
        {"a late connect packet of the same run",
         [](const NetFaults& t) { return t.PeerBytes({NT_COMMAND_CONNECT, 0, 0}); }, false},
        {"a damaged one", [](const NetFaults& t) {
             Bytes b = t.PeerBytes({NT_COMMAND_CONNECT, 0, 0});
             b[12] ^= 1;
             return b;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0, true);
        netConnected = 0;
        netExchangeGlobals.netPeerDialect.reset();
        DeliverBytes(SelectWord(0, 1));
        ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
        SendSelectInput();
        ReceiveSelectInput();
        SendSelectInput();
        const uint16_t tag = netGameTag;
        DeliverBytes(c.datagram(*this), 100);
        DeliverBytes(SelectWord(0, 2), 200);
        ReceiveSelectInput();
        EXPECT_EQ(netSelectPeerRestarted, c.restart);
        EXPECT_EQ(netConnected, c.restart ? 0 : 1);
        EXPECT_EQ(netGameTag != tag, c.restart) << "a side that takes up a restart opens anew";
        EXPECT_EQ(net().nowMs, c.restart ? 100u : 200u);
        if (c.restart) {
            // Back on the connect step, the datagram of the new run connects
            // at once (a plain one does not: a plain peer cannot follow a
            // restart); the old run's late datagrams, a word or a connect
            // packet that the line held back, connect nothing.
            const Bytes opening = c.datagram(*this);
            const NetDialect newRun = NetDialect::Of(DecodeNetDatagram(opening.data(), static_cast<int>(opening.size())));
            DeliverBytes(SelectWord(0, 2));
            DeliverBytes(PeerBytes({NT_COMMAND_CONNECT, 0, 0}));
            if (newRun.tagged()) {
                EXPECT_EQ(PollNetConnect(), NetConnect::CONNECTED);
                EXPECT_EQ(netExchangeGlobals.netPeerDialect, newRun);
            } else {
                EXPECT_EQ(PollNetConnect(), NetConnect::WAITING);
            }
        }
        Reset();
    }
}

// Stray datagrams from the peer's address (another port: another program
// there, or a spoofer), one before the peer's own traffic, on each screen of
// a match between two copies of this game. Only what a select screen sends
// as it opens a run (a connect packet, a first select word) of another run
// or the other dialect is a restart, and only on the select screen before
// the match is decided (both decide it on the same period), where this side
// takes it up with a new tag of its own (the peer then takes that for a
// restart too, and both connect anew). Anything else changes nothing:
// the peer's word, start packet, sample or request is taken as if the stray
// had never come.
class StrayDatagrams : public NetFaults {
public:
    using Kind = StrayKind;
    std::vector<Kind> Kinds() const { return StrayKinds(PeerTrailer(), OwnTrailer()); }

    void DeliverStray(const Bytes& bytes, uint64_t delayMs) {
        net().Deliver(bytes, {test::FakePeer().address, 40000}, delayMs);
    }

    // What one screen made of the peer's traffic after the stray.
    struct Outcome {
        bool tookThePeers;  // the peer's awaited datagram was taken, when it came
        bool restarted;
        bool newTag;
        bool connected;
    };

    Outcome OnSelectScreen(const Bytes& stray) { return OnSelectScreenDecided(stray, false); }
    Outcome OnADecidedSelectScreen(const Bytes& stray) { return OnSelectScreenDecided(stray, true); }
    Outcome OnSelectScreenDecided(const Bytes& stray, bool decided) {
        const uint16_t tag = netGameTag;
        SendSelectInput();
        DeliverStray(stray, 10);
        DeliverBytes(SelectWord(INPUT_LEFT, 1), 100);
        ReceiveSelectInput(decided);
        return {inputWords[1] == INPUT_LEFT && net().nowMs == 100, netSelectPeerRestarted, netGameTag != tag,
                netConnected == 1};
    }
    Outcome InTheHandshake(const Bytes& stray) {
        const uint16_t tag = netGameTag;
        DeliverStray(stray, 10);
        Deliver({NT_COMMAND_START, 0, 0}, 40);
        Deliver({NT_COMMAND_START, 0, 0}, 72);
        int pumps = 0;
        const bool started = RunStartHandshake([&pumps] { return ++pumps < 100; });
        return {started && net().nowMs == 72, false, netGameTag != tag, netConnected == 1 && NetIsOpen()};
    }
    Outcome InTheBattle(const Bytes& stray) {
        const uint16_t tag = netGameTag;
        RunFrame(0);
        DeliverStray(stray, 5);
        DeliverSample(0, 10);
        RunFrame(1);
        return {inputWords[1] == PeerWord(0) && net().nowMs == 10, false, netGameTag != tag,
                netConnected == 1 && NetIsOpen()};
    }
    Outcome AtTheBattlesEnd(const Bytes& stray) {
        const uint16_t tag = netGameTag;
        for (int32_t f = 0; f <= 4; f += 2) SendInputSample(f, LocalWord(f));
        DeliverStray(stray, 100);
        Deliver({NT_COMMAND_WRECK, 4, 0}, 300);
        // The peer's last sample again, unasked, as a copy sends it at its
        // battle's end: it has every word, and its silence counts from here.
        Deliver(Plain(4, PeerWord(4)), 450);
        const size_t before = net().sent.size();
        AnswerResendRequestsUntilSilent([] { return true; });
        bool answered = false;
        for (size_t i = before; i < net().sent.size(); ++i) {
            const test::SentDatagram& d = net().sent[i];
            answered |= d.timeMs == 300 && DecodeNetPacket(d.bytes.data()) == Plain(4, LocalWord(4));
        }
        return {answered && net().nowMs == 450 + NET_END_SILENCE_MS, false, netGameTag != tag,
                netConnected == 1 && NetIsOpen()};
    }
};

TEST_F(StrayDatagrams, OnlyANewRunsOpeningOnTheSelectScreenIsARestartAndNothingElseChangesAnything) {
    using Screen = Outcome (StrayDatagrams::*)(const Bytes&);
    const std::pair<const char*, Screen> screens[] = {{"select screen", &StrayDatagrams::OnSelectScreen},
                                                      {"decided screen", &StrayDatagrams::OnADecidedSelectScreen},
                                                      {"start handshake", &StrayDatagrams::InTheHandshake},
                                                      {"battle", &StrayDatagrams::InTheBattle},
                                                      {"battle's end", &StrayDatagrams::AtTheBattlesEnd}};
    Open(0, 0, true);
    const size_t kinds = Kinds().size();
    Reset();
    for (const auto& [screenName, screen] : screens) {
        for (size_t k = 0; k < kinds; ++k) {
            Open(0, 0, true);
            const Kind kind = Kinds()[k];  // this side's own datagram has this run's tag
            SCOPED_TRACE(std::string(screenName) + ", " + kind.name);
            testing::internal::CaptureStderr();
            const Outcome outcome = (this->*screen)(kind.bytes);
            testing::internal::GetCapturedStderr();
            const bool restart = kind.opensARun && screen == &StrayDatagrams::OnSelectScreen;
            EXPECT_EQ(outcome.restarted, restart);
            EXPECT_EQ(outcome.newTag, restart) << "a side that takes up a restart opens anew";
            EXPECT_EQ(outcome.connected, !restart);
            EXPECT_EQ(outcome.tookThePeers, !restart);
            if (restart) {
                const Bytes oldRun = SelectWord(0, 1);
                EXPECT_TRUE(IsRetiredTag(DecodeNetDatagram(oldRun.data(), NET_DATAGRAM_SIZE)))
                    << "the peer's old run is retired";
            }
            Reset();
        }
    }
}

// The tag of a run the peer has left is refused for a second, by which what
// was on its way has come; then it is forgotten, and a connect packet with
// it connects again: that run still speaks, and was never left.
TEST_F(NetFaults, ARetiredTagIsForgottenAfterASecond) {
    Open(0, 0, true);
    SendSelectInput();
    NetTrailer newRun = PeerTrailer();
    newRun.gameTag = kPeerTag + 1;
    DeliverBytes(GameBytes({NT_COMMAND_CONNECT, 0, 0}, newRun), 100);
    ReceiveSelectInput();
    ASSERT_TRUE(netSelectPeerRestarted);
    ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED) << "the new run's connect packet connects";
    const Bytes oldRun = PeerBytes({NT_COMMAND_CONNECT, 0, 0});
    for (const uint64_t at : {uint64_t{200}, uint64_t{100 + NET_RETIRED_TAG_MS - 1}}) {
        net().nowMs = at;
        DeliverBytes(oldRun);
        EXPECT_EQ(PollNetConnect(), NetConnect::WAITING) << at;
    }
    net().nowMs = 100 + NET_RETIRED_TAG_MS;
    DeliverBytes(oldRun);
    EXPECT_EQ(PollNetConnect(), NetConnect::CONNECTED);
    EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(kPeerTag));
}

// Side 0 takes an answer to a run it has left for nothing; a peer's fresh run
// whose tag happens to answer no run of this side's connects, whatever tag
// the state held before this side drew its first.
TEST_F(NetFaults, OnlyAnswersToRunsThisSideHadAreTakenForLeftOnes) {
    const struct {
        const char* name;
        uint16_t answered;
        NetConnect result;
    } cases[] = {
        {"a run it has left", 0x1111, NetConnect::WAITING},
        {"the blank tag before its first", 0, NetConnect::CONNECTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(0, 0, true);
        netConnected = 0;
        netExchangeGlobals.ownPastTags.push_back(0x1111);
        NetTrailer trailer = PeerTrailer();
        trailer.gameTag = AnswerTag(c.answered);
        DeliverBytes(GameBytes({NT_COMMAND_CONNECT, 0, 0}, trailer));
        EXPECT_EQ(PollNetConnect(), c.result);
        Reset();
    }
}

// A new run never draws the tag it runs under, nor one of its past runs':
// the peer would take it for the run it was. Drawn again until it is new.
TEST_F(NetFaults, ANewRunDrawsATagItHasNotHad) {
    Open(0, 0, true);
    netExchangeGlobals.ownPastTags = {0x1111, 0x2222};
    const std::vector<uint16_t> draws = {netGameTag, 0x1111, 0x2222, 0x3333};
    size_t next = 0;
    SetNetGameTagSource([&] { return draws[std::min(next++, draws.size() - 1)]; });
    DrawNetGameTag();
    SetNetGameTagSource(nullptr);
    EXPECT_EQ(netGameTag, 0x3333);
    EXPECT_EQ(next, draws.size());
}

// How a select screen takes up a restart, on each side. Side 1 opens its new
// run in answer to side 0's (AnswerTag), and side 0 keeps its tag for an
// answer to its own run, seen in any select datagram of the answer's (its
// first ones may all have been lost): so a restart seen while a side reopens
// draws no new tag, and two restarts never chase each other's new tags. Side
// 0 opens anew for anything else, and takes an answer to a run it has left
// for nothing. A side that has had the answer's tag already draws a new one:
// a run that passed for an earlier one would be taken for it. Either way the
// datagram of the new run connects at once.
TEST_F(NetFaults, RestartsAnswerEachOtherSoTheyNeverChase) {
    const auto datagram = [this](uint16_t tag, const NetPacket& packet, uint16_t period) {
        NetTrailer trailer = PeerTrailer(period, period != 0);
        trailer.gameTag = tag;
        return GameBytes(packet, trailer);
    };
    const NetPacket connect{NT_COMMAND_CONNECT, 0, 0};
    const NetPacket laterWord{NT_COMMAND_INPUT, INPUT_A, 0};
    const uint16_t other = kPeerTag + 5;
    enum class Tag { ANSWER, SAME, NEW };
    const struct {
        const char* name;
        int32_t side;
        std::function<Bytes(uint16_t ownTag)> opening;
        bool restart;
        Tag tag;
    } cases[] = {
        {"side 1, a connect packet of another run", 1, [&](uint16_t) { return datagram(other, connect, 0); }, true,
         Tag::ANSWER},
        {"side 0, a later word of the answer to its run", 0,
         [&](uint16_t own) { return datagram(AnswerTag(own), laterWord, 3); }, true, Tag::SAME},
        {"side 0, a connect packet of another run", 0, [&](uint16_t) { return datagram(other, connect, 0); }, true,
         Tag::NEW},
        {"side 0, a connect packet answering a run it has left", 0,
         [&](uint16_t) { return datagram(AnswerTag(0x1111), connect, 0); }, false, Tag::SAME},
        {"side 1, a run it answered before", 1,
         [&](uint16_t) { return datagram(static_cast<uint16_t>(0x2222 - NET_ANSWER_TAG_STEP), connect, 0); }, true,
         Tag::NEW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.side, 0, true);
        netExchangeGlobals.ownPastTags = {0x1111, 0x2222};
        const uint16_t own = netGameTag;
        SendSelectInput();
        const Bytes opening = c.opening(own);
        DeliverBytes(opening, 100);
        DeliverBytes(SelectWord(INPUT_LEFT, 1), 200);
        ReceiveSelectInput();
        EXPECT_EQ(netSelectPeerRestarted, c.restart);
        const uint16_t openingTag = DecodeNetDatagram(opening.data(), NET_DATAGRAM_SIZE).trailer.gameTag;
        switch (c.tag) {
        case Tag::ANSWER: EXPECT_EQ(netGameTag, AnswerTag(openingTag)); break;
        case Tag::SAME: EXPECT_EQ(netGameTag, own); break;
        case Tag::NEW:
            EXPECT_NE(netGameTag, own);
            EXPECT_NE(netGameTag, AnswerTag(openingTag));
            EXPECT_NE(netGameTag, 0x1111);
            EXPECT_NE(netGameTag, 0x2222);
            break;
        }
        if (c.restart) {
            EXPECT_EQ(PollNetConnect(), NetConnect::CONNECTED) << "the new run's datagram connects at once";
            EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(openingTag));
        }
        Reset();
    }
}

// Side 1 took up a restart on a late datagram of a run the peer has left,
// and the peer's new run came behind it: it answers the run it connects to,
// not the one the peer left (whose answer the peer takes for a late one).
TEST_F(NetFaults, ARestartTakenUpOnALateDatagramIsAnsweredWithTheRunItConnectsTo) {
    const auto connectOf = [this](uint16_t tag) {
        NetTrailer trailer = PeerTrailer(0, false);
        trailer.gameTag = tag;
        return GameBytes({NT_COMMAND_CONNECT, 0, 0}, trailer);
    };
    const uint16_t left = kPeerTag + 5, current = kPeerTag + 9;
    Open(1, 0, true);
    SendSelectInput();
    DeliverBytes(connectOf(left), 100);
    ReceiveSelectInput();
    ASSERT_TRUE(netSelectPeerRestarted);
    DeliverBytes(connectOf(current));
    ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
    EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(current));
    EXPECT_EQ(netGameTag, AnswerTag(current));
    const size_t before = net().sent.size();
    SendSelectInput();
    ASSERT_GT(net().sent.size(), before);
    EXPECT_EQ(DecodeNetDatagram(net().sent.back().bytes.data(), NET_DATAGRAM_SIZE).trailer.gameTag, AnswerTag(current));
}

// Side 0 met the answer to its run after it had given words in it (the peer
// may have taken them): the exchange begins again under the same tag, and
// gives those words again, whatever the keys hold now. A peer some periods
// behind (it began again later) is answered the words of the periods it
// names.
TEST_F(NetFaults, AnExchangeBegunAgainUnderTheSameTagGivesTheSameWords) {
    Open(0, 0, true);
    zPressed = true;
    SendSelectInput();  // period 1: Z
    zPressed = false;
    DeliverBytes(SelectWord(0, 1));
    ReceiveSelectInput();
    SendSelectInput();  // period 2: nothing
    NetTrailer answer = PeerTrailer(2, true);
    answer.gameTag = AnswerTag(netGameTag);
    DeliverBytes(GameBytes({NT_COMMAND_INPUT, INPUT_DOWN, 0}, answer), 50);
    ReceiveSelectInput();
    ASSERT_TRUE(netSelectPeerRestarted);
    ASSERT_EQ(PollNetConnect(), NetConnect::CONNECTED);
    const size_t before = net().sent.size();
    SendSelectInput();  // period 1 again, no key held
    EXPECT_EQ(Sent(before).back(), (NetPacket{NT_COMMAND_INPUT, INPUT_Z, 0}));
    NetTrailer request = answer;
    request.tag = 1;
    SendSelectWord(INPUT_UP);  // period 2
    SendSelectWord(INPUT_UP);  // period 3
    const size_t asked = net().sent.size();
    DeliverBytes(GameBytes({NT_COMMAND_WRECK, 0, 0}, request), 10);
    DeliverBytes(GameBytes({NT_COMMAND_INPUT, INPUT_DOWN, 0}, [&] {
                     NetTrailer t = answer;
                     t.tag = 3;
                     return t;
                 }()),
                 20);
    ReceiveSelectInput();
    const std::vector<NetDatagram> answered = SentDatagrams(asked);
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.front().packet, (NetPacket{NT_COMMAND_INPUT, INPUT_Z, 0}));
    EXPECT_EQ(answered.front().trailer.tag, 1) << "the word of period 1, as the request names it";
}

// Once this side has taken up a restart and taken no word since, no plain
// datagram connects it: a plain peer cannot follow a restart nor be told
// from a stray, and its word names no period and may come from the middle of
// an exchange that this side has left. A run of this game's still does.
TEST_F(NetFaults, NoPlainDatagramConnectsThisSideWhileItReopens) {
    Open(0, 0, true);
    SendSelectInput();
    NetTrailer newRun = PeerTrailer();
    newRun.gameTag = kPeerTag + 1;
    DeliverBytes(GameBytes({NT_COMMAND_CONNECT, 0, 0}, newRun), 10);
    ReceiveSelectInput();
    ASSERT_TRUE(netSelectPeerRestarted);
    netExchangeGlobals.restartOpening.reset();  // that run's connect packet is not at hand here
    DeliverBytes(PlainBytes({NT_COMMAND_INPUT, INPUT_UP, 0}));
    DeliverBytes(PlainBytes({NT_COMMAND_CONNECT, 0, 0}));
    EXPECT_EQ(PollNetConnect(), NetConnect::WAITING);
    DeliverBytes(GameBytes({NT_COMMAND_CONNECT, 0, 0}, newRun));
    EXPECT_EQ(PollNetConnect(), NetConnect::CONNECTED);
    EXPECT_EQ(netExchangeGlobals.netPeerDialect, NetDialect::Game(kPeerTag + 1));
}

// A datagram shaped as a connect packet (six bytes, or this game's with
// another tag) from the peer's address, in the start handshake or the
// battle's first seconds: it changes nothing, and both machines play on.
TEST_F(NetFaults, AStrayConnectPacketChangesNothingInTheHandshakeOrTheBattle) {
    const Bytes stray[] = {PlainBytes({NT_COMMAND_CONNECT, 0, 0}), PlainBytes({NT_COMMAND_CONNECT, 0, 0xF555}),
                           [] {
                               NetTrailer trailer;
                               trailer.side = 1;
                               trailer.gameTag = kPeerTag + 9;
                               return GameBytes({NT_COMMAND_CONNECT, 0, 0}, trailer);
                           }()};
    for (const Bytes& datagram : stray) {
        Open(0, 0, true);
        DeliverBytes(datagram, 10);
        Deliver({NT_COMMAND_START, 0, 0}, 40);
        Deliver({NT_COMMAND_START, 0, 0}, 72);
        int pumps = 0;
        ASSERT_TRUE(RunStartHandshake([&pumps] { return ++pumps < 100; }));
        DeliverBytes(datagram, 5);
        DeliverSample(0, 10);
        RunFrame(0);
        RunFrame(1);
        EXPECT_EQ(inputWords[1], PeerWord(0));
        EXPECT_EQ(netConnected, 1);
        EXPECT_TRUE(NetIsOpen());
        Reset();
    }
}

// A battle sample from the peer's address that is not of the peer's run (a
// run of its game it has left, or the other dialect) comes before the
// peer's own: only the peer's own is taken.
TEST_F(NetFaults, ASampleOfAnotherRunOrDialectIsNotTakenInTheBattle) {
    NetTrailer otherRun;
    otherRun.side = 1;
    otherRun.gameTag = kPeerTag + 9;
    const Bytes stray[] = {PlainBytes(Plain(0, 0x0777)), GameBytes(Plain(0, 0x0777), otherRun)};
    for (const Bytes& datagram : stray) {
        Open(0, 0, true);
        DeliverBytes(datagram, 5);
        DeliverSample(0, 10);
        RunFrame(0);
        RunFrame(1);
        EXPECT_EQ(inputWords[1], PeerWord(0));
        Reset();
    }
}

// A faithful plain peer lost this side's first sample (it came while the
// peer was still in its handshake) and waits for it; this side waits for the
// peer's next sample, which the peer cannot send yet. The peer's wait would
// run out and ask, but each of this side's requests cuts it short. So each
// request goes with this side's last samples, and the peer goes on.
TEST_F(NetFaults, EachRequestCarriesThisSidesLastSamplesSoAStuckPeerGoesOn) {
    Open(0, 0);
    bool peerHasFrame0 = false;
    net().onSend = [this, &peerHasFrame0](const test::SentDatagram& d) {
        const NetPacket p = DecodeNetPacket(d.bytes.data());
        if (p.frame != 0) return;
        if (d.timeMs == 0) return;  // the first copy is lost in the peer's handshake
        if (!peerHasFrame0) DeliverSample(2, 20);
        peerHasFrame0 = true;
    };
    DeliverSample(0);
    RunFrame(0);
    RunFrame(1);
    RunFrame(2);
    RunFrame(3);
    EXPECT_TRUE(peerHasFrame0);
    EXPECT_EQ(inputWords[1], PeerWord(2));
    EXPECT_EQ(netConnected, 1);
    EXPECT_EQ(net().nowMs, 1020u) << "freed by the first request";
}

// When the connection is made, the peer's connect packets of the seconds
// before (155 of them, queued) are answered once, not once each.
TEST_F(NetFaults, AQueueOfStaleConnectPacketsIsAnsweredOnce) {
    for (const bool taggedPeer : {false, true}) {
        SCOPED_TRACE(taggedPeer);
        Open(0, 0, taggedPeer);
        SendSelectInput();
        const size_t before = net().sent.size();
        for (int i = 0; i < 155; ++i) Deliver({NT_COMMAND_CONNECT, 0, 0});
        DeliverBytes(SelectWord(INPUT_UP, 1), 50);
        ReceiveSelectInput();
        EXPECT_EQ(inputWords[1], INPUT_UP);
        EXPECT_EQ(Sent(before).size(), 1u);
        Reset();
    }
}

}  // namespace
