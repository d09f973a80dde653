#include "tests/support/fibre.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define FIBRE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define FIBRE_ASAN 1
#endif
#endif

namespace test {

namespace {

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace

Fibre::Fibre(size_t stackBytes) : stackBytes_(stackBytes) {
    void* mapped = mmap(nullptr, stackBytes_ + PageSize(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    // An overflow faults on the guard page instead of writing past the stack.
    mprotect(mapped, PageSize(), PROT_NONE);
    stack_ = static_cast<char*>(mapped) + PageSize();
}

Fibre::~Fibre() { munmap(stack_ - PageSize(), stackBytes_ + PageSize()); }

void Fibre::Start(std::function<void()> body) {
    body_ = std::move(body);
    ended_ = false;
    if (made_) return;  // the context waits in Run for its next body
    made_ = true;
    getcontext(&own_);
    own_.uc_stack.ss_sp = stack_;
    own_.uc_stack.ss_size = stackBytes_;
    own_.uc_link = nullptr;
    const auto self = reinterpret_cast<uintptr_t>(this);
    makecontext(&own_, reinterpret_cast<void (*)()>(&Fibre::Entry), 2, static_cast<unsigned>(self),
                static_cast<unsigned>(static_cast<uint64_t>(self) >> 32));
}

void Fibre::Resume() {
#ifdef FIBRE_ASAN
    __sanitizer_start_switch_fiber(&callerFakeStack_, stack_, stackBytes_);
#endif
    swapcontext(&caller_, &own_);
#ifdef FIBRE_ASAN
    __sanitizer_finish_switch_fiber(callerFakeStack_, nullptr, nullptr);
#endif
    if (escaped_) std::rethrow_exception(std::exchange(escaped_, nullptr));
}

void Fibre::Yield() {
    SwitchOut();
    SwitchIn();
}

void Fibre::SwitchIn() {
#ifdef FIBRE_ASAN
    __sanitizer_finish_switch_fiber(ownFakeStack_, &callerBottom_, &callerSize_);
#endif
}

void Fibre::SwitchOut() {
#ifdef FIBRE_ASAN
    __sanitizer_start_switch_fiber(&ownFakeStack_, callerBottom_, callerSize_);
#endif
    swapcontext(&own_, &caller_);
}

void Fibre::Entry(unsigned low, unsigned high) {
    reinterpret_cast<Fibre*>(static_cast<uintptr_t>(low) | static_cast<uintptr_t>(high) << 32)->Run();
}

// One context serves every body the fibre runs: made once, it keeps its
// stack and, under the sanitizer, its fake stack, instead of mapping new
// ones for each run.
void Fibre::Run() {
    for (;;) {
        SwitchIn();
        try {
            body_();
        } catch (...) {
            escaped_ = std::current_exception();
        }
        body_ = nullptr;
        ended_ = true;
        SwitchOut();
    }
}

}  // namespace test
