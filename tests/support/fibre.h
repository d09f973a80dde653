#pragma once
#include <ucontext.h>

#include <cstddef>
#include <exception>
#include <functional>

namespace test {

// A function run on a stack of its own and switched to and from on the one
// thread that runs it: machines that take turns without threads, so a hand
// over costs a context switch in the process, not a wake-up of the kernel's
// scheduler. Under AddressSanitizer each switch is announced to it. A fibre
// runs one body after another on the same context: keep it for many runs
// (mapping a stack, and the sanitizer's fake stack, costs far more than a
// run). Destroy it only while no body runs.
class Fibre {
public:
    explicit Fibre(size_t stackBytes = size_t{1} << 20);
    ~Fibre();
    Fibre(const Fibre&) = delete;
    Fibre& operator=(const Fibre&) = delete;

    // Sets `body` to run at the next Resume; the last body must have ended.
    void Start(std::function<void()> body);
    // Runs the fibre until it yields or its body ends; an exception that
    // leaves the body is thrown here.
    void Resume();
    // Inside the fibre: back to the caller of Resume.
    void Yield();
    bool Ended() const { return ended_; }

private:
    static void Entry(unsigned low, unsigned high);
    void Run();
    void SwitchIn();
    void SwitchOut();

    ucontext_t caller_{}, own_{};
    char* stack_ = nullptr;  // mapped, with a guard page below it
    size_t stackBytes_;
    std::function<void()> body_;
    std::exception_ptr escaped_;
    bool ended_ = true;
    bool made_ = false;  // the context exists
    // What AddressSanitizer keeps across switches.
    void* callerFakeStack_ = nullptr;
    void* ownFakeStack_ = nullptr;
    const void* callerBottom_ = nullptr;
    size_t callerSize_ = 0;
};

}  // namespace test
