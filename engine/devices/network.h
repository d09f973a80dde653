#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/udp_socket.h"

// The engine's UDP layer for network play: one datagram socket bound to every
// local interface on the configured port, sending to one peer. Plain
// functions on the main thread with time-limited waits; there is no network
// thread. Only datagrams from the peer's IPv4 address (any port) are taken,
// whole, with their length: the protocol tells a plain packet from a longer
// one of this game's by it.

// How long NetReceive waits before it gives the peer up and closes the socket.
constexpr uint32_t NET_RECEIVE_TIMEOUT_MS = 10000;

// What NetOpen needs of the configuration.
struct NetSettings {
    const char* peerHost;  // dotted IPv4 text; anything else reaches no peer
    uint16_t port;         // bound locally and, unless peerPort is set, the peer's
    uint16_t peerPort;     // 0: the same as port (two peers on one machine differ)
    int32_t localSide;     // 0 or 1; any other value is taken as 0
    uint8_t slowLine;      // non-zero: inputs travel every 3 frames instead of 2
};

// Called before each slice, at most NET_WAIT_SLICE_MS long, of every wait
// for the peer, so that what may not wait with them goes on: the window
// keeps its picture. The hook itself tells whether its work is due (a wait
// of a few milliseconds inside a frame needs none). Null (the default) waits
// in one piece.
constexpr uint32_t NET_WAIT_SLICE_MS = 50;
using NetWaitHook = void (*)();
// Makes the socket that NetOpen opens (tests); null: the POSIX one.
using NetSocketFactory = std::function<std::unique_ptr<platform::UdpSocket>()>;

// Everything the layer keeps, in one record: a test may keep several and
// swap them in (two machines in one process).
struct NetworkGlobals {
    std::unique_ptr<platform::UdpSocket> netSocket;  // null until the first NetOpen
    // The bound endpoint, overwritten with the sender of each datagram read.
    platform::Ipv4Endpoint netLocalAddress{};
    platform::Ipv4Endpoint netPeerAddress{};  // every send goes here
    uint8_t netConnected = 0;                 // the match is live; the protocol sets it, this layer clears it
    uint32_t netSendInterval = 2;             // frames between input sends: 2, or 3 on a slow line
    int32_t netLocalSide = 0;                 // this machine's side
    FILE* netLogFile = nullptr;               // the network log; nothing opens it by default
    NetSocketFactory socketFactory;
    NetWaitHook waitHook = nullptr;
};
extern NetworkGlobals networkGlobals;

// The layer's fields under the names the protocol and the screens use.
inline std::unique_ptr<platform::UdpSocket>& netSocket = networkGlobals.netSocket;
inline platform::Ipv4Endpoint& netLocalAddress = networkGlobals.netLocalAddress;
inline platform::Ipv4Endpoint& netPeerAddress = networkGlobals.netPeerAddress;
inline uint8_t& netConnected = networkGlobals.netConnected;
inline uint32_t& netSendInterval = networkGlobals.netSendInterval;
inline int32_t& netLocalSide = networkGlobals.netLocalSide;
inline FILE*& netLogFile = networkGlobals.netLogFile;

// Opens the socket and sets the peer, the interval and the side; clears
// `netConnected`. False when the socket cannot be bound (logged): the layer
// then stays closed, so sends do nothing and receives find nothing.
bool NetOpen(const NetSettings& settings);
// Closes the socket and clears `netConnected`; harmless when nothing is open.
void NetClose();
bool NetIsOpen();
// Whether the last NetOpen could not bind its port because another socket
// (another program, or a second copy of the game) holds it.
bool NetPortInUse();
// Sends one datagram to the peer; does nothing on a closed socket. Always true:
// a failed send is only logged.
bool NetSend(const void* data, int length);
// Zeroes the buffer and reads the next datagram from the peer into it, up to
// `size` bytes; *length (when given) gets the datagram's whole length, which
// exceeds `size` when it was cut. With checkPending 1 it returns false at once
// when nothing is queued (a poll that reads at most one datagram). Otherwise
// it waits up to NET_RECEIVE_TIMEOUT_MS; when that passes without a datagram
// from the peer the peer is given up: the socket is closed and `netConnected`
// cleared. Datagrams from elsewhere are dropped.
bool NetReceive(void* buffer, int size, int checkPending, int* length = nullptr);
// Like NetReceive's wait, but a time-out closes nothing, and against a
// deadline shared by several reads: waits at most *remainingMs and leaves
// there the part not yet waited, so a caller that reads packets it does not
// want keeps its original deadline.
bool NetReceiveWithin(void* buffer, int size, uint32_t* remainingMs, int* length = nullptr);
// Whether a datagram is queued now (it may still come from elsewhere).
bool NetPending();
// Writes text unchanged to the network log when one is open.
void NetLogLine(const char* text);

void SetNetWaitHook(NetWaitHook hook);
// Replaces the socket that NetOpen creates (tests); null restores the POSIX one.
void SetNetSocketFactory(NetSocketFactory factory);
