#include "engine/core/frame_trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "platform/system.h"

namespace {

// The developer's switch lives for the program's run: it is not part of the
// engine's state that the tests reset.
struct FrameTrace {
    FILE* file = nullptr;
    int scene = 0;
    int64_t frame = 0;
    platform::CpuUsage last;
};
FrameTrace trace;

}  // namespace

bool StartFrameTrace(const char* path) {
    StopFrameTrace();
    trace.file = std::fopen(path, "w");
    if (!trace.file) {
        std::fprintf(stderr, "frame trace: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::fputs("frame scene interval_us main_cpu_us process_cpu_us main_minflt process_minflt\n", trace.file);
    std::fflush(trace.file);
    trace.frame = 0;
    trace.last = platform::ReadCpuUsage();
    return true;
}

void StopFrameTrace() {
    if (trace.file) std::fclose(trace.file);
    trace.file = nullptr;
}

void SetFrameTraceScene(int scene) { trace.scene = scene; }

void TraceFrame() {
    if (!trace.file) return;
    const platform::CpuUsage now = platform::ReadCpuUsage();
    const platform::CpuUsage& was = trace.last;
    // Flushed a line at a time, so that a reader sees each frame as it comes.
    std::fprintf(trace.file, "%" PRId64 " %d %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n",
                 trace.frame++, trace.scene, (now.wallNs - was.wallNs) / 1000, (now.threadCpuNs - was.threadCpuNs) / 1000,
                 (now.processCpuNs - was.processCpuNs) / 1000, now.threadMinorFaults - was.threadMinorFaults,
                 now.processMinorFaults - was.processMinorFaults);
    std::fflush(trace.file);
    trace.last = now;
}
