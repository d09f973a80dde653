#include "engine/devices/network.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/fake_transport.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The six bytes fill the buffer exactly. kZeros is what a failed or dropping receive leaves in the
// buffer.
const Bytes kDatagram = {1, 2, 3, 4, 5, 6};
const Bytes kZeros(6, 0);

class NetworkLayer : public ::testing::Test {
protected:
    // The settings are host, local port, peer port, side and slow-line setting, in the order of
    // the Case table below.
    void SetUp() override { ASSERT_TRUE(NetOpen({"127.0.0.1", test::kFakePort, 0, 0, 0})); }
    void TearDown() override { NetClose(); }

    test::FakeNetwork& net() { return transport.network(); }

    test::FakeTransport transport;
    // The clock is built on the same FakeNetwork, so waits in the layer move net().nowMs.
    test::FakeNetworkClock clock{transport.network()};
    // The 0xEE fill shows whether a receive cleared the buffer or never touched it.
    Bytes buffer = Bytes(6, 0xEE);
};

TEST(NetworkOpen, TakesTheSettings) {
    struct Case {
        const char* host;
        uint16_t port, peerPort;
        int32_t side;
        uint8_t slowLine;
        uint32_t address;
        uint16_t expectedPeerPort;
        int32_t expectedSide;
        uint32_t interval;
    } cases[] = {
        {"127.0.0.1", 59999, 0, 0, 0, 0x0100007F, 59999, 0, 2},
        {"127.0.0.1", 40000, 40001, 1, 1, 0x0100007F, 40001, 1, 3},
        {"abc", 59999, 0, 7, 5, 0xFFFFFFFF, 59999, 0, 3},  // a host name reaches no peer
        {"", 59999, 0, -1, 0, 0xFFFFFFFF, 59999, 0, 2},
    };
    for (const Case& c : cases) {
        test::FakeTransport transport;
        // The flag is set first to show that NetOpen clears it.
        netConnected = 1;
        ASSERT_TRUE(NetOpen({c.host, c.port, c.peerPort, c.side, c.slowLine}));
        EXPECT_EQ(netPeerAddress.address, c.address) << c.host;
        EXPECT_EQ(netPeerAddress.port, c.expectedPeerPort) << c.host;
        EXPECT_EQ(netLocalSide, c.expectedSide) << c.host;
        EXPECT_EQ(netSendInterval, c.interval) << c.host;
        EXPECT_EQ(netConnected, 0) << c.host;
        EXPECT_TRUE(NetSend(kDatagram.data(), 6)) << c.host;
        EXPECT_EQ(transport.network().sent.size(), 1u) << c.host;
    }
}

// A socket that cannot be bound leaves the layer closed; the layer tells a
// port that another socket holds from other failures, and forgets it once
// the port binds.
TEST(NetworkOpen, AnUnboundSocketLeavesTheLayerClosed) {
    for (const bool portInUse : {false, true}) {
        SCOPED_TRACE(portInUse);
        test::FakeTransport transport;
        transport.network().bindFails = true;
        transport.network().portInUse = portInUse;
        EXPECT_FALSE(NetOpen({"127.0.0.1", test::kFakePort, 0, 0, 0}));
        EXPECT_FALSE(NetIsOpen());
        // Only a port that another socket holds is reported as in use.
        EXPECT_EQ(NetPortInUse(), portInUse);
        // The closed layer still reports a send as done but sends nothing.
        EXPECT_TRUE(NetSend(kDatagram.data(), 6));
        EXPECT_TRUE(transport.network().sent.empty());
        transport.network().Deliver(kDatagram);
        Bytes buffer(6, 0xEE);
        // Even with a datagram queued, a receive on the closed layer fails and clears the buffer.
        EXPECT_FALSE(NetReceive(buffer.data(), 6, 0));
        EXPECT_EQ(buffer, kZeros);
        transport.network().bindFails = false;
        EXPECT_TRUE(NetOpen({"127.0.0.1", test::kFakePort, 0, 0, 0}));
        // A successful bind clears the port-in-use report.
        EXPECT_FALSE(NetPortInUse());
    }
}

TEST_F(NetworkLayer, PollWithNothingQueuedReturnsAtOnce) {
    // A non-zero last argument only polls, so the clock stays at 0 and the layer stays open.
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 1));
    EXPECT_EQ(buffer, kZeros);
    EXPECT_EQ(net().nowMs, 0u);
    EXPECT_TRUE(NetIsOpen());

    net().Deliver(kDatagram);
    EXPECT_TRUE(NetReceive(buffer.data(), 6, 1));
    EXPECT_EQ(buffer, kDatagram);
}

TEST_F(NetworkLayer, PollDoesNotTakeADatagramStillOnItsWay) {
    // The datagram arrives 5 ms after now, so the poll at time 0 leaves it in the inbox.
    net().Deliver(kDatagram, test::FakePeer(), 5);
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 1));
    EXPECT_EQ(net().inbox.size(), 1u);
}

TEST_F(NetworkLayer, BlockingReceiveGivesThePeerUpAfterTenSeconds) {
    netConnected = 1;
    // A last argument of 0 blocks. With nothing coming the clock runs to 10000 ms, and then the
    // layer closes its socket once and clears netConnected.
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 0));
    EXPECT_EQ(net().nowMs, 10000u);
    EXPECT_EQ(buffer, kZeros);
    EXPECT_FALSE(NetIsOpen());
    EXPECT_EQ(netConnected, 0);
    EXPECT_EQ(net().closes, 1);

    // Closed: sends do nothing but still report success, receives find nothing.
    EXPECT_TRUE(NetSend(kDatagram.data(), 6));
    EXPECT_TRUE(net().sent.empty());
    uint32_t remaining = 1000;
    // The closed layer returns at once without moving the clock.
    EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &remaining));
    EXPECT_EQ(net().nowMs, 10000u) << "a closed layer does not wait";
    NetClose();
    EXPECT_EQ(net().closes, 1);
}

TEST_F(NetworkLayer, BlockingReceiveTakesADatagramThatComesInTime) {
    // At 9999 ms it arrives 1 ms inside the ten-second limit.
    net().Deliver(kDatagram, test::FakePeer(), 9999);
    EXPECT_TRUE(NetReceive(buffer.data(), 6, 0));
    EXPECT_EQ(buffer, kDatagram);
    EXPECT_TRUE(NetIsOpen());
}

TEST_F(NetworkLayer, TimedWaitClosesNothingAndCanBeRepeated) {
    // A timed wait that runs out moves the clock by its whole 3000 ms and zeroes `remaining`, but
    // it keeps the socket open.
    for (uint64_t endMs : {3000u, 6000u}) {
        uint32_t remaining = 3000;
        EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &remaining));
        EXPECT_EQ(buffer, kZeros);
        EXPECT_EQ(remaining, 0u);
        EXPECT_EQ(net().nowMs, endMs);
    }
    EXPECT_TRUE(NetIsOpen());
    EXPECT_EQ(net().closes, 0);
}

// Several reads share one deadline: each leaves the part not yet waited, so
// datagrams the caller does not want never stretch its wait.
TEST_F(NetworkLayer, ATimedWaitLeavesWhatIsNotYetWaited) {
    net().Deliver(kDatagram, test::FakePeer(), 300);
    net().Deliver(kDatagram, test::FakePeer(), 700);
    uint32_t remaining = 1000;
    for (const uint64_t atMs : {300u, 700u}) {
        // The reads return at 300 and 700 with 700 and 300 ms left. The third call then uses up
        // the last 300 ms and ends at 1000.
        EXPECT_TRUE(NetReceiveWithin(buffer.data(), 6, &remaining));
        EXPECT_EQ(buffer, kDatagram);
        EXPECT_EQ(net().nowMs, atMs);
        EXPECT_EQ(remaining, 1000 - atMs);
    }
    EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &remaining));
    EXPECT_EQ(net().nowMs, 1000u);
    EXPECT_EQ(remaining, 0u);
}

// Only the peer's address counts (any port); its datagrams are read whole,
// whatever their size, with their length: a longer one than the buffer is cut
// and tells its whole length.
TEST_F(NetworkLayer, DatagramsFromAnotherAddressAreDroppedAndThePeersAreReadWithTheirLength) {
    // The stranger uses the same port at another address, so only the address tells them apart.
    const platform::Ipv4Endpoint stranger{platform::ParseIpv4Address("192.0.2.7"), test::kFakePort};
    const platform::Ipv4Endpoint peerOtherPort{test::FakePeer().address, 1234};
    net().Deliver({9, 9, 9, 9, 9, 9}, stranger);
    net().Deliver({7, 7, 7, 7, 7});           // short
    net().Deliver({7, 7, 7, 7, 7, 7, 7, 7});  // long
    net().Deliver(Bytes{});                   // empty
    net().Deliver(kDatagram, peerOtherPort, 200);

    // A poll reads one datagram and reports nothing for a dropped one.
    int length = -1;
    // The stranger's datagram is first in the queue. The poll drops it, returns false, clears the
    // buffer and leaves length at -1.
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 1, &length));
    EXPECT_EQ(buffer, kZeros);
    EXPECT_EQ(length, -1);
    const struct {
        Bytes bytes;
        int length;
    } taken[] = {{{7, 7, 7, 7, 7, 0}, 5}, {{7, 7, 7, 7, 7, 7}, 8}, {kZeros, 0}};
    for (const auto& t : taken) {
        EXPECT_TRUE(NetReceive(buffer.data(), 6, 1, &length));
        EXPECT_EQ(buffer, t.bytes);
        EXPECT_EQ(length, t.length);
    }
    // A wait goes on to the peer's datagram (any port).
    uint32_t remaining = 1000;
    // The datagram from the peer's address on port 1234 arrives at 200 ms and is taken, so the
    // port is not checked.
    EXPECT_TRUE(NetReceiveWithin(buffer.data(), 6, &remaining, &length));
    EXPECT_EQ(buffer, kDatagram);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(net().nowMs, 200u);
    EXPECT_TRUE(net().inbox.empty());
}

TEST_F(NetworkLayer, AStrangerCannotKeepTheBlockingReceiveAlive) {
    const platform::Ipv4Endpoint stranger{platform::ParseIpv4Address("192.0.2.7"), test::kFakePort};
    // Stranger datagrams arrive every 500 ms for 20 s. The blocking receive still gives up at
    // 10000, so their arrival does not restart its limit.
    for (uint64_t t = 0; t < 20000; t += 500) net().Deliver(kDatagram, stranger, t);
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 0));
    EXPECT_EQ(net().nowMs, 10000u);
    EXPECT_FALSE(NetIsOpen());
}

// The program's hook (the window keeping its picture) runs before each
// slice of every wait, the first included, NET_WAIT_SLICE_MS apart on the
// clock, so that many short waits run it as one long wait does; the wait
// keeps its length and still ends as soon as the peer's datagram comes.
TEST_F(NetworkLayer, AWaitRunsTheHookBetweenItsSlicesAndKeepsItsLength) {
    // These are static so that the hook lambda can reach them without a capture.
    static std::vector<uint64_t> hookTimes;
    static test::FakeNetwork* network = nullptr;
    hookTimes.clear();
    network = &net();
    // The hook is installed for this scope and removed on the way out, even when an assertion
    // returns early.
    struct Hooked {
        Hooked() {
            SetNetWaitHook([] { hookTimes.push_back(network->nowMs); });
        }
        ~Hooked() { SetNetWaitHook(nullptr); }
    } hooked;
    // The expected hook times run from `from`, one every NET_WAIT_SLICE_MS, up to but not
    // including `to`.
    const auto slices = [](uint64_t from, uint64_t to) {
        std::vector<uint64_t> times;
        for (uint64_t t = from; t < to; t += NET_WAIT_SLICE_MS) times.push_back(t);
        return times;
    };

    uint32_t remaining = 1000;
    EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &remaining));
    EXPECT_EQ(net().nowMs, 1000u);
    EXPECT_EQ(hookTimes, slices(0, 1000));

    hookTimes.clear();
    // The datagram arrives 120 ms after now. The blocking receive ends at 1120, so hooks run only
    // up to then.
    net().Deliver(kDatagram, test::FakePeer(), 120);
    EXPECT_TRUE(NetReceive(buffer.data(), 6, 0));
    EXPECT_EQ(buffer, kDatagram);
    EXPECT_EQ(net().nowMs, 1120u);
    EXPECT_EQ(hookTimes, slices(1000, 1120));

    hookTimes.clear();
    // The 130 ms wait ends at exactly 1250.
    remaining = 130;
    EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &remaining));
    EXPECT_EQ(net().nowMs, 1250u);
    EXPECT_EQ(hookTimes, slices(1120, 1250));

    hookTimes.clear();
    // Each of the four 32 ms waits runs the hook once, at its own start, so the calls are 32 ms
    // apart and end at 1250 + 4 × 32 = 1378.
    for (int i = 0; i < 4; ++i) {
        uint32_t pace = 32;  // a handshake's
        EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &pace));
    }
    EXPECT_EQ(net().nowMs, 1378u);
    EXPECT_EQ(hookTimes, (std::vector<uint64_t>{1250, 1282, 1314, 1346}));
}

TEST_F(NetworkLayer, AFailedReadIsNotASuccess) {
    net().Deliver(kDatagram);
    // With reads failing, the poll, the timed wait and the blocking receive all fail and clear the
    // buffer. The layer stays open, so a failed read does not count as the peer being gone.
    net().readFails = true;
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 1));
    uint32_t remaining = 1000;
    EXPECT_FALSE(NetReceiveWithin(buffer.data(), 6, &remaining));
    EXPECT_FALSE(NetReceive(buffer.data(), 6, 0));
    EXPECT_EQ(buffer, kZeros);
    EXPECT_TRUE(NetIsOpen());
}

TEST_F(NetworkLayer, SendsGoToThePeer) {
    EXPECT_TRUE(NetSend(kDatagram.data(), 6));
    ASSERT_EQ(net().sent.size(), 1u);
    // With peer port 0 the datagram goes to FakePeer's address on the local port kFakePort.
    EXPECT_EQ(net().sent[0].bytes, kDatagram);
    EXPECT_EQ(net().sent[0].to.address, test::FakePeer().address);
    EXPECT_EQ(net().sent[0].to.port, test::kFakePort);
}

TEST(NetworkClose, IsHarmlessWhenNothingIsOpenAndClosesOnce) {
    test::FakeTransport transport;
    // With no socket opened, NetClose closes nothing.
    NetClose();  // before any open
    EXPECT_EQ(transport.network().closes, 0);
    ASSERT_TRUE(NetOpen({"127.0.0.1", test::kFakePort, 0, 0, 0}));
    netConnected = 1;
    NetClose();
    NetClose();
    // The second NetClose finds nothing open, so the socket is closed once.
    EXPECT_EQ(transport.network().closes, 1);
    EXPECT_EQ(netConnected, 0);
}

TEST(NetworkLog, WritesOnlyToAnOpenLogAndClosesItWithTheSocket) {
    test::FakeTransport transport;
    test::TempDir dir;
    ASSERT_TRUE(NetOpen({"127.0.0.1", test::kFakePort, 0, 0, 0}));
    // With no log file open the line goes nowhere, and it is absent from the file later.
    NetLogLine("nowhere\n");  // no log is open
    netLogFile = std::fopen(dir.file("net.log").c_str(), "w");
    ASSERT_NE(netLogFile, nullptr);
    NetLogLine("[Situation]:Wait for\n");
    // NetClose writes its two cleanup lines to the log, then closes the file and sets netLogFile
    // to nullptr.
    NetClose();
    EXPECT_EQ(netLogFile, nullptr);
    std::ifstream file(dir.file("net.log"));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Situation]:Wait for\n[Situation]:Begin Cleanup\n[Success]:closesocket,WSACleanup\n");
}

}  // namespace
