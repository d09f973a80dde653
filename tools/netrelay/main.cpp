// netrelay: forwards datagrams between two network peers with seeded loss,
// duplication, reordering, corruption and delay, for tests of network play. It
// ends by itself once no datagram has come for --idle-ms (counted from the
// first one: peers may take long to start), after --max-ms in all, or on
// SIGTERM, and prints what it did, with the most datagrams each peer sent
// within a second.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/netrelay/relay.h"

namespace {

// Length of one Pump call. The idle and total limits advance in these steps, so --idle-ms 5000
// ends the run after 50 rounds in a row with nothing received. SIGTERM is noticed within about one
// round.
constexpr uint32_t kRoundMs = 100;
// Written only by the SIGTERM handler and read by the loop in main; volatile sig_atomic_t is the
// type a handler may store to.
volatile std::sig_atomic_t stopRequested = 0;

void Usage() {
    std::fprintf(stderr,
                 "usage: netrelay --peer-a PORT --peer-b PORT --relay-a PORT --relay-b PORT\n"
                 "                [--peer-a-host IPV4] [--peer-b-host IPV4]\n"
                 "                [--seed N] [--loss P] [--duplicate P] [--reorder P] [--corrupt P]\n"
                 "                [--hold-ms MS] [--delay-ms MS] [--jitter-ms MS] [--idle-ms MS] [--max-ms MS]\n"
                 "                [--spare-select 0|1] [--spare-frame-field 0|1] [--drop-from-b FIELD[:COUNT[:SKIP]]]...\n"
                 "Peer A sends to the relay's port A, peer B to port B; the peers are on\n"
                 "127.0.0.1 unless their hosts are given (the relay takes datagrams only\n"
                 "from each peer's host).\n"
                 "A port left out or 0 is chosen by the system (relay) or learnt from the\n"
                 "peer's first datagram (peer); the relay's ports are printed first.\n"
                 "--drop-from-b loses datagrams from peer B whose first field (a frame, or a\n"
                 "command such as -13) is FIELD: after the first SKIP of them, COUNT (0: all).\n");
}

// FIELD[:COUNT[:SKIP]], FIELD a 16-bit signed number, COUNT and SKIP 0 or more.
bool ParseDropRule(const char* text, DropRule* rule) {
    // "-13:2:1" gives field -13, count 2, skip 1, and "7" leaves count and skip at 0. "7:" fails
    // because no digits follow the colon. "7:1:2:3" fails at the last check because a colon is
    // left over.
    char* end = nullptr;
    const long field = std::strtol(text, &end, 10);
    if (end == text || field < INT16_MIN || field > INT16_MAX) return false;
    rule->field = static_cast<int16_t>(field);
    for (uint32_t* number : {&rule->count, &rule->skip}) {
        if (*end == '\0') return true;
        if (*end != ':') return false;
        const char* digits = end + 1;
        const long n = std::strtol(digits, &end, 10);
        if (end == digits || n < 0) return false;
        *number = static_cast<uint32_t>(n);
    }
    return *end == '\0';
}

// The whole argument must be a number that is not negative, so "-1", "5ms" and "nan" are refused,
// while "1e3" passes.
bool ParseNumber(const char* text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == '\0' && *out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    RelayOptions options;
    double idleMs = 5000, maxMs = 120000;
    // Host and drop options are matched first. Every other option needs a value that ParseNumber
    // accepts, and the value is checked before the name, so an unknown name reaches the final else
    // only when its value parses.
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // A host option with nothing after it falls through to the numeric path, which refuses it
        // because no value follows.
        if ((name == "--peer-a-host" || name == "--peer-b-host") && i + 1 < argc) {
            const uint32_t host = platform::ParseIpv4Address(argv[++i]);
            if (host == platform::IPV4_ADDRESS_NONE) {
                Usage();
                return 2;
            }
            (name == "--peer-a-host" ? options.peerHostA : options.peerHostB) = host;
            continue;
        }
        if (name == "--drop-from-b" && i + 1 < argc) {
            DropRule rule;
            if (!ParseDropRule(argv[++i], &rule)) {
                Usage();
                return 2;
            }
            options.dropFromB.push_back(rule);
            continue;
        }
        double value = 0;
        if (i + 1 >= argc || !ParseNumber(argv[i + 1], &value)) {
            Usage();
            return 2;
        }
        ++i;
        // The number is truncated into the field's type, so "--seed 2.9" gives 2. The two switches
        // take any nonzero value, such as 2, as on.
        if (name == "--peer-a") options.peerPortA = static_cast<uint16_t>(value);
        else if (name == "--peer-b") options.peerPortB = static_cast<uint16_t>(value);
        else if (name == "--relay-a") options.relayPortA = static_cast<uint16_t>(value);
        else if (name == "--relay-b") options.relayPortB = static_cast<uint16_t>(value);
        else if (name == "--seed") options.seed = static_cast<uint32_t>(value);
        else if (name == "--loss") options.loss = value;
        else if (name == "--duplicate") options.duplicate = value;
        else if (name == "--reorder") options.reorder = value;
        else if (name == "--corrupt") options.corrupt = value;
        else if (name == "--hold-ms") options.holdMs = static_cast<uint32_t>(value);
        else if (name == "--delay-ms") options.delayMs = static_cast<uint32_t>(value);
        else if (name == "--jitter-ms") options.jitterMs = static_cast<uint32_t>(value);
        else if (name == "--spare-select") options.spareSelect = value != 0;
        else if (name == "--spare-frame-field") options.spareFrameField = value != 0;
        else if (name == "--idle-ms") idleMs = value;
        else if (name == "--max-ms") maxMs = value;
        else {
            Usage();
            return 2;
        }
    }
    Relay relay(options);
    // Exit code 1 for a bind failure keeps it apart from 2, which means bad arguments.
    if (!relay.Open()) {
        std::fprintf(stderr, "netrelay: cannot bind the relay ports\n");
        return 1;
    }
    // Printed and flushed before serving, so a test reading the output can learn ports chosen by
    // the system before it starts the peers.
    std::printf("relay ports %u %u\n", relay.relayPortA(), relay.relayPortB());
    std::fflush(stdout);
    // Short rounds, so that SIGTERM ends the relay soon (with its report); a
    // silence of idleMs ends it too, once the first datagram has come.
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    double quietMs = 0;
    // served counts rounds, not clock time, so --max-ms caps the number of Pump calls, including
    // the rounds before the first datagram.
    for (double served = 0; served < maxMs && !stopRequested && quietMs < idleMs; served += kRoundMs) {
        // The silence resets after any round in which Pump saw a datagram. It stays 0 until one
        // has been received, so a relay whose peers never send runs until --max-ms.
        quietMs = relay.Pump(kRoundMs) || relay.counts().received == 0 ? 0 : quietMs + kRoundMs;
    }
    const RelayCounts& c = relay.counts();
    std::printf("received %llu forwarded %llu dropped %llu duplicated %llu reordered %llu corrupted %llu "
                "busiest-second-from-a %llu busiest-second-from-b %llu\n",
                static_cast<unsigned long long>(c.received), static_cast<unsigned long long>(c.forwarded),
                static_cast<unsigned long long>(c.dropped), static_cast<unsigned long long>(c.duplicated),
                static_cast<unsigned long long>(c.reordered), static_cast<unsigned long long>(c.corrupted),
                static_cast<unsigned long long>(c.busiestSecondFromA),
                static_cast<unsigned long long>(c.busiestSecondFromB));
    // The report is printed and 0 returned however the loop ended: the total limit, silence or
    // SIGTERM.
    return 0;
}
