#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/system.h"
#include "platform/udp_socket.h"
#include "tests/support/instant_steps.h"

namespace test {

// The peer of every fake network: 127.0.0.1 on the fake port.
constexpr uint16_t kFakePort = 59999;
platform::Ipv4Endpoint FakePeer();

struct FakeDatagram {
    std::vector<uint8_t> bytes;
    platform::Ipv4Endpoint from;
    uint64_t arrivalMs;  // on the fake clock
};

struct SentDatagram {
    std::vector<uint8_t> bytes;
    platform::Ipv4Endpoint to;
    uint64_t timeMs;
};

// Thrown by a fake socket call once the fake clock has passed
// FakeNetwork::kMostMs: a wait that never ends (one whose limit is gone)
// moves the clock on for ever, each pass sending, and would fill the memory
// with what it sent instead of failing its test.
struct FakeClockRanOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the fake socket sees. Datagrams arrive at their time on a fake clock,
// which moves only when a wait runs out or waits for a later arrival, so a
// 10-second time-out costs nothing. `onSend` plays the peer: it sees every
// datagram sent and may deliver answers.
struct FakeNetwork {
    uint64_t nowMs = 0;
    std::deque<FakeDatagram> inbox;  // ordered by arrival
    std::vector<SentDatagram> sent;
    std::function<void(const SentDatagram&)> onSend;
    bool open = false;
    bool bindFails = false;
    bool portInUse = false;  // with bindFails: the bind fails because the port is taken
    bool readFails = false;
    int opens = 0;
    int closes = 0;  // every Close call, also on a closed socket
    int waits = 0;
    InstantSteps steps;  // every socket call, so that a spinning wait fails the test
    // Far beyond every limit of the network code's waits (seconds each).
    static constexpr uint64_t kMostMs = 3600 * 1000;

    // Counts a socket call; throws at a spin at one instant or past kMostMs.
    void Step();

    // Queues a datagram that arrives `delayMs` after now.
    void Deliver(std::vector<uint8_t> bytes, platform::Ipv4Endpoint from, uint64_t delayMs = 0);
    void Deliver(std::vector<uint8_t> bytes) { Deliver(std::move(bytes), FakePeer()); }
    // How many queued datagrams have arrived by now.
    size_t Arrived() const;
};

// The program's clock, while it lives, read from a fake network's: the time
// the network code measures around other work (a wait's hook, the window's
// frame) is then fake time too, which stands still there, so every wait ends
// exactly on the fake clock however slow the machine running the test.
class FakeNetworkClock final : public platform::Clock {
public:
    explicit FakeNetworkClock(FakeNetwork& net) : net_(net) { platform::SetClock(this); }
    ~FakeNetworkClock() override { platform::SetClock(nullptr); }
    FakeNetworkClock(const FakeNetworkClock&) = delete;
    FakeNetworkClock& operator=(const FakeNetworkClock&) = delete;
    uint32_t Now() override { return static_cast<uint32_t>(net_.nowMs); }
    void Sleep(uint32_t milliseconds) override { net_.nowMs += milliseconds; }

private:
    FakeNetwork& net_;
};

// Makes NetOpen use a fake socket over one FakeNetwork while it lives, and
// closes the network layer when it goes.
class FakeTransport {
public:
    FakeTransport();
    ~FakeTransport();
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    FakeNetwork& network() const { return *network_; }

private:
    std::shared_ptr<FakeNetwork> network_;
};

}  // namespace test
