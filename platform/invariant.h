#pragma once
// The project's assert, for what must never happen: a broken invariant that
// would otherwise pass in silence (a table never filled, an index a caller
// promised to keep in range). Unlike assert() it is on in every build type:
// it prints the file, the line, the expression and why it must hold on
// standard error, and aborts. Bad input (files, packets, settings) is never
// asserted: it gets an error or a safe default.
//   INVARIANT(characterCalls.update, "InitCharacterParams fills the calls before a battle");
#include <cstdio>
#include <cstdlib>

#define INVARIANT(condition, why) \
    ((condition) ? static_cast<void>(0) : ::platform::InvariantBroken(#condition, why, __FILE__, __LINE__))

namespace platform {

[[noreturn]] inline void InvariantBroken(const char* condition, const char* why, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, condition, why);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
