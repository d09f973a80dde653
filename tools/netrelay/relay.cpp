/*
 * Forwards each datagram received on one relay socket out of the other, after the drop rules and
 * the seeded faults. Pump drives it all: each pass serves at most one datagram per direction
 * through ServeOne and Forward. It then releases a held datagram that waited too long and any
 * delayed copies now due. Each Direction has its own sockets, peer, held datagram, delay queue and
 * arrival window, while the generator and the counts are shared.
 */
#include "tools/netrelay/relay.h"

#include <algorithm>
#include <chrono>

namespace {

// A longer datagram keeps only its first 512 bytes, since the buffer has this size and the length
// is clamped to it.
constexpr size_t kMaxDatagram = 512;

uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

// toB_ reads peer A's datagrams on socketA_ and sends from socketB_ to peer B; toA_ does the
// reverse. Only toA_ gets the drop rules.
Relay::Relay(const RelayOptions& options)
    : options_(options),
      random_(options.seed),
      socketA_(platform::CreateUdpSocket()),
      socketB_(platform::CreateUdpSocket()),
      toB_{socketA_.get(), socketB_.get(), options.peerHostA, options.peerHostB, options.peerPortB,
           {}, 0, {}, {}, &counts_.busiestSecondFromA, {}},
      toA_{socketB_.get(), socketA_.get(), options.peerHostB, options.peerHostA, options.peerPortA,
           {}, 0, {}, {}, &counts_.busiestSecondFromB, options.dropFromB} {}

bool Relay::Open() { return socketA_->Open(options_.relayPortA) && socketB_->Open(options_.relayPortB); }

namespace {

// Reads field i as little-endian from bytes 2i and 2i+1, so F3 FF gives -13. The caller checks the
// length first.
int16_t Field(const std::vector<uint8_t>& datagram, int i) {
    return static_cast<int16_t>(datagram[2 * i] | datagram[2 * i + 1] << 8);
}

bool IsSelectPacket(const std::vector<uint8_t>& datagram) {
    if (datagram.size() < 6) return false;
    const int16_t first = Field(datagram, 0);
    return first == -11 || first == -30 || (first == -40 && Field(datagram, 1) == 0);
}

// Whether a drop rule takes the datagram (and counts it).
bool DroppedByRule(std::vector<DropRule>& rules, const std::vector<uint8_t>& datagram) {
    if (datagram.size() < 2) return false;
    for (DropRule& rule : rules) {
        // Take "-13:2:1": the first -13 datagram passes, the next two are dropped, and later ones
        // pass. A rule that passes a datagram lets later rules try it.
        if (rule.field != Field(datagram, 0) || ++rule.seen <= rule.skip) continue;
        if (rule.count != 0 && rule.dropped >= rule.count) continue;
        ++rule.dropped;
        return true;
    }
    return false;
}

}  // namespace

bool Relay::Chance(double probability) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

bool Relay::Pump(uint32_t milliseconds) {
    const uint64_t deadline = NowMs() + milliseconds;
    bool any = false;
    for (;;) {
        // A bitwise or, so the second direction is served even when the first one was.
        const bool served = ServeOne(toB_, toA_) | ServeOne(toA_, toB_);
        any |= served;
        for (Direction* direction : {&toB_, &toA_}) {
            ReleaseStale(*direction);
            ReleaseDue(*direction);
        }
        const uint64_t now = NowMs();
        if (now >= deadline) return any;
        // While datagrams keep coming, the loop drains them without waiting. The deadline is
        // checked only after a full pass, so 0 milliseconds still serves once.
        if (served) continue;
        // Short waits on one socket keep both directions and the held
        // datagrams moving.
        uint32_t slice = 1;
        socketA_->WaitReadable(&slice);
    }
}

// `back` is the way to the peer that sent to direction.in.
bool Relay::ServeOne(Direction& direction, Direction& back) {
    uint32_t noWait = 0;
    if (direction.in->WaitReadable(&noWait) != platform::SocketWait::READABLE) return false;
    std::vector<uint8_t> datagram(kMaxDatagram);
    platform::Ipv4Endpoint from{};
    const int length = direction.in->ReceiveFrom(datagram.data(), datagram.size(), &from);
    if (length < 0) return false;
    // A datagram from another host is discarded uncounted, yet true still tells Pump there was
    // activity.
    if (from.address != direction.fromHost) return true;
    // The first datagram fixes where the other direction sends to this peer; a later datagram from
    // another port does not change it.
    if (back.toPort == 0) back.toPort = from.port;
    datagram.resize(std::min(static_cast<size_t>(length), kMaxDatagram));
    CountArrival(direction);
    Forward(direction, std::move(datagram));
    return true;
}

void Relay::CountArrival(Direction& direction) {
    const uint64_t now = NowMs();
    // Times 1000 ms old or more are popped: arrivals at 0, 400 and 999 give 3, and one at 1000
    // pops the one at 0, so the count is still 3.
    direction.lastSecond.push_back(now);
    while (now - direction.lastSecond.front() >= 1000) direction.lastSecond.pop_front();
    *direction.busiestSecond = std::max<uint64_t>(*direction.busiestSecond, direction.lastSecond.size());
}

void Relay::Forward(Direction& direction, std::vector<uint8_t> datagram) {
    ++counts_.received;
    // Every datagram draws the same four chances, whatever happens to it.
    const bool lose = Chance(options_.loss);
    const bool damage = Chance(options_.corrupt);
    const bool twice = Chance(options_.duplicate);
    const bool hold = Chance(options_.reorder);
    // All draws happen before any early return, so a datagram dropped by a rule or spared as a
    // select packet uses the same draws.
    const uint32_t flip = random_();
    // Rules come before the select check, so a rule drops even select packets that spareSelect
    // would spare.
    if (DroppedByRule(direction.drops, datagram)) {
        ++counts_.dropped;
        return;
    }
    if (options_.spareSelect && IsSelectPacket(datagram)) {
        Send(direction, datagram);
        return;
    }
    if (lose) {
        ++counts_.dropped;
        return;
    }
    const size_t firstDamaged = options_.spareFrameField ? 2 : 0;
    if (damage && datagram.size() > firstDamaged) {
        const size_t span = datagram.size() - firstDamaged;
        // With 10 bytes and the frame field spared, the span is 8. A flip of 21 hits byte 2 + 21 %
        // 8 = 7 at bit 21 / 8 % 8 = 2.
        datagram[firstDamaged + flip % span] ^= static_cast<uint8_t>(1u << (flip / span % 8));
        ++counts_.corrupted;
    }
    // One datagram at most is held per direction. While one is held, the next goes on at once and
    // the held one follows it below.
    if (hold && !direction.held) {
        direction.held = std::move(datagram);
        direction.heldSinceMs = NowMs();
        ++counts_.reordered;
        return;
    }
    Send(direction, datagram);
    if (twice) {
        Send(direction, datagram);
        ++counts_.duplicated;
    }
    if (direction.held) {
        Send(direction, *direction.held);
        direction.held.reset();
    }
}

void Relay::Send(Direction& direction, const std::vector<uint8_t>& datagram) {
    if (options_.delayMs == 0 && options_.jitterMs == 0) {
        SendNow(direction, datagram);
        return;
    }
    // Jitter below zero is clamped to no wait, so delay 5 with jitter 10 gives 0 to 15 ms.
    int64_t wait = options_.delayMs;
    if (options_.jitterMs > 0) {
        const auto jitter = static_cast<int64_t>(options_.jitterMs);
        wait += std::uniform_int_distribution<int64_t>(-jitter, jitter)(random_);
    }
    direction.delayed.emplace(NowMs() + static_cast<uint64_t>(std::max<int64_t>(wait, 0)), datagram);
}

void Relay::SendNow(Direction& direction, const std::vector<uint8_t>& datagram) {
    if (direction.toPort == 0) return;  // that peer has not been heard from yet
    direction.out->SendTo({direction.toHost, direction.toPort}, datagram.data(), datagram.size());
    ++counts_.forwarded;
}

void Relay::ReleaseDue(Direction& direction) {
    const uint64_t now = NowMs();
    while (!direction.delayed.empty() && direction.delayed.begin()->first <= now) {
        SendNow(direction, direction.delayed.begin()->second);
        direction.delayed.erase(direction.delayed.begin());
    }
}

void Relay::ReleaseStale(Direction& direction) {
    // A held datagram with nothing behind it goes on after holdMs, through Send, so it still gets
    // its delay.
    if (!direction.held || NowMs() - direction.heldSinceMs < options_.holdMs) return;
    Send(direction, *direction.held);
    direction.held.reset();
}
