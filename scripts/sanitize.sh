#!/usr/bin/env bash
# Builds every program and test with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs the whole test suite there; any report (memory
# error, leak, undefined behaviour) fails the test that made it. Leaks inside
# system libraries are suppressed by scripts/lsan.supp; the GL driver is
# preloaded (below).
#   scripts/sanitize.sh [ctest arguments...]     e.g. -L unit
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD_DIR:-$root/build-asan}
jobs=${JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAERIAL_SANITIZE=ON >/dev/null
start=$SECONDS
cmake --build "$build" -j "$jobs"
echo "sanitizer build: $((SECONDS - start)) s"

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
cd "$build"
start=$SECONDS
# Mesa's GL driver (swrast_dri.so), which every SDL window loads through EGL
# (offscreen) or GLX (X11), is unloaded again when its display closes. Its
# CPU detection keeps a block that only the driver's own globals point at:
# on AMD Zen processors that report their cache topology (cpuid 0x8000001D)
# it reallocates one 128-byte L3 affinity mask per L3 cache, once, in a
# pthread_once. Once the driver is unmapped LeakSanitizer finds that block
# unreferenced and reports it with no module to name ("<unknown module>"), so
# no suppression can match it; where the processor does not report its
# caches (Intel, or a virtual machine that hides the leaf) the block is never
# made and nothing shows. So every test runs with the driver preloaded (after
# the sanitizer runtime, which must come first): it stays loaded to the end,
# its globals are scanned, and the leak check still covers our code, in the
# tests, in the game their program tests start (which inherits the preload)
# and in every other child built here. The X server and window manager that
# the program tests start are system programs: the test support starts them
# without the preload (tests/support/x_session.cpp).
preload=$(ldd "$build/bin/unit_tests" | awk '/libasan/ {print $3}')
driver=/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so
[[ -f "$driver" ]] || { echo "sanitize.sh: no Mesa driver at $driver (package libgl1-mesa-dri)" >&2; exit 1; }
# The select harness's matches (SelectHarness.*) are left to the normal suite:
# each plays five whole matches in real time, 60 frames a second on both
# peers through a delaying relay, so under the sanitizer's slow-down they
# would measure the machine; the code they run is checked here by the network
# exchange, select-screen and network battle tests.
status=0
LD_PRELOAD=$preload:$driver ctest --output-on-failure --no-tests=error -j "$jobs" -E '^SelectHarness\.' "$@" || status=$?
echo "sanitizer tests: $((SECONDS - start)) s"
exit "$status"
