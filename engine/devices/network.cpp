/*
 * Runs network play's UDP traffic over one socket held in networkGlobals. NetOpen closes any
 * earlier session, creates the socket once (from the test factory or the platform) and binds it,
 * then fills the peer, the interval and the side. Every receive goes through WaitForPeerDatagram.
 * It alternates a sliced readability wait, which runs the hook before each slice, with a read that
 * keeps only the peer's address. Both spend one shared millisecond budget. NetReceive closes the
 * socket when its budget runs out, while NetReceiveWithin only reports the time-out.
 */
#include "engine/devices/network.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "platform/system.h"

NetworkGlobals networkGlobals;

namespace {

// A factory set by SetNetSocketFactory wins. NetOpen calls this only while netSocket is null, so
// later opens reuse the same socket object.
std::unique_ptr<platform::UdpSocket> CreateNetSocket() {
    return networkGlobals.socketFactory ? networkGlobals.socketFactory() : platform::CreateUdpSocket();
}

enum class ReadResult { TAKEN, DROPPED, FAILED };

// Reads the next datagram; one from the peer's address is taken with its
// whole length, anything else leaves the buffer zeroed.
ReadResult ReadPeerDatagram(void* buffer, int size, int* length) {
    platform::Ipv4Endpoint sender{};
    const int read = netSocket->ReceiveFrom(buffer, static_cast<size_t>(size), &sender);
    // A failed read clears the whole buffer and leaves netLocalAddress untouched.
    if (read < 0) {
        std::memset(buffer, 0, static_cast<size_t>(size));
        return ReadResult::FAILED;
    }
    // Every successful read, dropped or taken, overwrites this with the sender's address and port.
    netLocalAddress = sender;
    if (sender.address != netPeerAddress.address) {
        std::memset(buffer, 0, static_cast<size_t>(size));
        return ReadResult::DROPPED;
    }
    if (length) *length = read;
    return ReadResult::TAKEN;
}

// The socket's wait for readability, in slices with the wait hook before
// each, the first included: a caller that waits in many short waits (a
// handshake's pace) runs the hook as often as one long wait does. The hook's
// time counts as waited.
platform::SocketWait WaitForReadable(uint32_t* remainingMs) {
    uint32_t& remaining = *remainingMs;
    if (!networkGlobals.waitHook) return netSocket->WaitReadable(&remaining);
    for (;;) {
        const uint32_t hookStart = platform::TimeGetTime();
        networkGlobals.waitHook();
        // Hook time is clamped so the budget never wraps. With 30 ms left and a 45 ms hook,
        // remaining becomes 0 and the slice below is a zero-length poll.
        remaining -= std::min(remaining, platform::TimeGetTime() - hookStart);
        const uint32_t slice = std::min(remaining, NET_WAIT_SLICE_MS);
        uint32_t left = slice;
        const platform::SocketWait result = netSocket->WaitReadable(&left);
        // Only the time the socket really waited is charged. With 120 ms left and hooks that cost
        // nothing, the slices are 50, 50 and 20.
        remaining -= slice - left;
        if (result != platform::SocketWait::TIMED_OUT || remaining == 0) return result;
    }
}

enum class WaitResult { TAKEN, TIMED_OUT, FAILED };

// Waits up to *remainingMs for a datagram from the peer, dropping others, and
// leaves the time not waited in *remainingMs.
WaitResult WaitForPeerDatagram(void* buffer, int size, uint32_t* remainingMs, int* length) {
    uint32_t& remaining = *remainingMs;
    for (;;) {
        switch (WaitForReadable(&remaining)) {
        case platform::SocketWait::TIMED_OUT:
            return WaitResult::TIMED_OUT;
        case platform::SocketWait::FAILED:
            return WaitResult::FAILED;
        case platform::SocketWait::READABLE:
            break;
        }
        switch (ReadPeerDatagram(buffer, size, length)) {
        case ReadResult::TAKEN:
            return WaitResult::TAKEN;
        case ReadResult::FAILED:
            return WaitResult::FAILED;
        case ReadResult::DROPPED:
            // Foreign datagrams keep the wait going on what remains. A drop with nothing left
            // counts as a time-out.
            if (remaining == 0) return WaitResult::TIMED_OUT;
            break;
        }
    }
}

}  // namespace

bool NetOpen(const NetSettings& settings) {
    // Closing first lets NetOpen be called again, and the existing socket object is kept.
    NetClose();
    if (!netSocket) netSocket = CreateNetSocket();
    const bool opened = netSocket->Open(settings.port);
    if (!opened) WriteLog("  \x83\x47\x83\x89\x81\x5B : NetOpen / bind port %u\n", settings.port);  // "エラー : "
    // The fields are set even when binding failed. The socket then reports closed, so sends and
    // receives do nothing.
    netLocalAddress = {0, settings.port};
    netPeerAddress = {platform::ParseIpv4Address(settings.peerHost),
                      settings.peerPort != 0 ? settings.peerPort : settings.port};
    netSendInterval = settings.slowLine != 0 ? 3 : 2;
    netConnected = 0;
    netLogFile = nullptr;
    netLocalSide = settings.localSide == 1 ? 1 : 0;
    return opened;
}

void NetClose() {
    // Cleared even when no socket is open.
    netConnected = 0;
    if (!NetIsOpen()) return;
    NetLogLine("[Situation]:Begin Cleanup\n");
    netSocket->Close();
    if (netLogFile) {
        NetLogLine("[Success]:closesocket,WSACleanup\n");
        std::fclose(netLogFile);
        netLogFile = nullptr;
    }
}

bool NetIsOpen() { return netSocket && netSocket->IsOpen(); }

// True only after an open that failed. A socket that is open, or was never created, gives false.
bool NetPortInUse() { return netSocket && !netSocket->IsOpen() && netSocket->PortInUse(); }

bool NetSend(const void* data, int length) {
    // A closed socket or a negative length is ignored, and the call still reports true.
    if (!NetIsOpen() || length < 0) return true;
    if (!netSocket->SendTo(netPeerAddress, data, static_cast<size_t>(length))) WriteLog("ERROR\n");
    return true;
}

bool NetReceive(void* buffer, int size, int checkPending, int* length) {
    // The buffer is cleared before the open check, so even a closed layer returns a zeroed buffer.
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (!NetIsOpen()) return false;
    if (checkPending == 1) {
        // A queued datagram from another address is read and dropped here, and the poll returns
        // false.
        return NetPending() && ReadPeerDatagram(buffer, size, length) == ReadResult::TAKEN;
    }
    // Each call gets a fresh ten-second budget. Foreign datagrams spend it too, so a steady stream
    // of them still ends in a time-out.
    uint32_t remaining = NET_RECEIVE_TIMEOUT_MS;
    switch (WaitForPeerDatagram(buffer, size, &remaining, length)) {
    case WaitResult::TAKEN:
        return true;
    case WaitResult::FAILED:
        return false;
    case WaitResult::TIMED_OUT:
        break;
    }
    // The peer is gone: tear the network down; it must be opened again.
    NetClose();
    return false;
}

bool NetReceiveWithin(void* buffer, int size, uint32_t* remainingMs, int* length) {
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (!NetIsOpen()) return false;
    // The unspent budget is written back even on success, ready for the caller's next read.
    return WaitForPeerDatagram(buffer, size, remainingMs, length) == WaitResult::TAKEN;
}

bool NetPending() {
    if (!NetIsOpen()) return false;
    // A zero budget makes WaitReadable a poll that does not block.
    uint32_t noWait = 0;
    return netSocket->WaitReadable(&noWait) == platform::SocketWait::READABLE;
}

void NetLogLine(const char* text) {
    if (netLogFile) std::fputs(text, netLogFile);
}

void SetNetWaitHook(NetWaitHook hook) { networkGlobals.waitHook = hook; }

void SetNetSocketFactory(NetSocketFactory factory) {
    // The old socket is closed and destroyed, so the next NetOpen builds one from the new factory.
    NetClose();
    netSocket.reset();
    networkGlobals.socketFactory = std::move(factory);
}
