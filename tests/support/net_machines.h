#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/devices/network.h"
#include "game/net/net_exchange_state.h"
#include "platform/system.h"
#include "platform/udp_socket.h"
#include "tests/support/fibre.h"
#include "tests/support/instant_steps.h"

namespace test {

// Two machines of network play in one process, on a fake clock: each runs as
// a fibre on the one thread, and only one runs at a time. A machine that
// waits on its socket or sleeps hands over to the scheduler, which moves the
// clock to the next event (a datagram's arrival or a wait's end) and resumes
// the machine it is for. The game's network state (its layer's and its
// exchange's records, and the input words) is swapped in and out with the
// machine, and the program's clock reads the fake one while this lives.
// What the line does to a datagram is the derived class's Transmit.
class NetMachines : public platform::Clock {
public:
    using Bytes = std::vector<uint8_t>;
    struct Arrival {
        Bytes bytes;
        uint64_t atMs;
    };
    struct Machine {
        int index = 0;
        std::deque<Arrival> inbox;  // by arrival
        bool socketOpen = false;
        bool finished = true;
        bool gameState = true;  // it runs the game's network code (a plain peer does not)
        uint64_t wakeAtMs = 0;
        bool wakeOnArrival = false;
        // What its socket holds at most, as a kernel's receive buffer does:
        // a datagram that comes to a full one is dropped.
        size_t inboxCapacity = SIZE_MAX;
        InstantSteps steps;
        NetworkGlobals layer;
        NetExchangeGlobals exchange;
        InputWord words[2] = {};
        Fibre* fibre = nullptr;
    };

    NetMachines();
    ~NetMachines() override;
    NetMachines(const NetMachines&) = delete;
    NetMachines& operator=(const NetMachines&) = delete;

    uint32_t Now() override { return static_cast<uint32_t>(nowMs_); }
    void Sleep(uint32_t milliseconds) override { Block(running_, nowMs_ + milliseconds, false); }
    uint64_t now() const { return nowMs_; }
    // The machine whose code runs now.
    int running() const { return running_; }
    Machine& machine(int index) { return machines_[index]; }
    const Machine& machine(int index) const { return machines_[index]; }

    // For the machines' code, on their fibres: hands over until `deadline`,
    // or an arrival when `onArrival`.
    void Block(int index, uint64_t deadline, bool onArrival);
    bool Arrived(int index) const;
    // Takes the first datagram that has arrived.
    virtual Bytes Take(int index);
    // What the line does with a datagram sent by machine `from`.
    virtual void Transmit(int from, const uint8_t* data, size_t length) = 0;
    // A socket of machine `index` on this line.
    std::unique_ptr<platform::UdpSocket> Socket(int index);

protected:
    // Puts `bytes` in machine `to`'s inbox, to arrive at `atMs`; false when
    // its socket is full then.
    bool Deliver(int to, Bytes bytes, uint64_t atMs);
    // Makes machine `index` anew (an empty inbox, fresh network state, its
    // sockets on this line) and sets `play` to run on its fibre.
    void Start(int index, std::function<void()> play);
    // The machine that runs next, and when; null when both have finished.
    Machine* Next(uint64_t* when) const;
    // Runs machine `m` until it hands over or ends.
    void Resume(Machine& m);
    uint64_t WakeTime(const Machine& m) const;
    // The time of an event of the derived class's own that must come before
    // any machine wakes after it (none: UINT64_MAX); Block then hands over.
    virtual uint64_t PendingEventMs() const { return UINT64_MAX; }
    // Called on the machine's fibre each time it is resumed.
    virtual void Resumed(Machine&) {}

    uint64_t nowMs_ = 0;
    uint64_t limitMs_ = UINT64_MAX;  // past this a hand-over always goes to the scheduler

private:
    void SwapState(Machine& m);

    Machine machines_[2];
    int running_ = 0;
};

}  // namespace test
