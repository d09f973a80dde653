/*
 * Reads the process's own state from the kernel and offers it in portable form: a monotonic
 * millisecond clock behind a replaceable Clock pointer, CPU-time and page-fault snapshots, the
 * program's path and folder, memory size, kernel release and user name. The program path is read
 * once and cached; the folder can be overridden at run time. SIGINT and SIGTERM only set one
 * shared atomic flag, which the program later polls with QuitSignalPending or consumes with
 * TakeQuitSignal.
 */
#include "platform/system.h"

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    uint32_t Now() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Milliseconds since an arbitrary monotonic start; the cast to 32 bits wraps about every
        // 49.7 days (2^32 ms).
        uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }
    void Sleep(uint32_t milliseconds) override {
        timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
        // nanosleep writes the unslept time back into rest, so a retry after a signal sleeps only
        // what is left; any other error ends the sleep early.
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
    }
};

SystemClock systemClock;
// SetClock(nullptr) points this back at systemClock, so it is never null.
Clock* activeClock = &systemClock;

std::atomic<bool> quitSignalled{false};

// Only an atomic store is done here, since the handler may interrupt any code.
void OnQuitSignal(int) { quitSignalled.store(true); }

std::string ReadProgramPath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        // readlink writes no terminator and silently truncates, so a result that fills the buffer
        // may be cut: with 4096 bytes and n == 4096 the buffer grows to 8192 and the link is read
        // again.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

uint32_t TimeGetTime() { return activeClock->Now(); }

void Sleep(uint32_t milliseconds) { activeClock->Sleep(milliseconds); }

void SetClock(Clock* clock) { activeClock = clock ? clock : &systemClock; }

// Ticks per second of the nanosecond values ClockNs returns.
int64_t PerformanceFrequency() { return 1000000000; }

namespace {

int64_t ClockNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MinorFaults(int who) {
    rusage usage{};
    // A failed getrusage counts as 0 faults.
    return getrusage(who, &usage) == 0 ? usage.ru_minflt : 0;
}

}  // namespace

CpuUsage ReadCpuUsage() {
    CpuUsage usage;
    usage.wallNs = ClockNs(CLOCK_MONOTONIC);
    usage.threadCpuNs = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    usage.processCpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
    usage.threadMinorFaults = MinorFaults(RUSAGE_THREAD);
    usage.processMinorFaults = MinorFaults(RUSAGE_SELF);
    return usage;
}

const std::string& ProgramPath() {
    // Read on the first call only; an empty path stays empty for the whole run.
    static const std::string path = ReadProgramPath();
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return path;
    // "/a/b" gives "/a", "/game" gives "/" (the root is kept), and "game", with no slash, is
    // returned whole.
    return path.substr(0, slash == 0 ? 1 : slash);
}

namespace {
std::string programFolderOverride;
}  // namespace

const std::string& ProgramFolder() {
    static const std::string folder = FolderOf(ProgramPath());
    // A non-empty override wins; an empty one falls back to the executable's folder.
    return programFolderOverride.empty() ? folder : programFolderOverride;
}

void OverrideProgramFolder(const std::string& folder) { programFolderOverride = folder; }

bool SetCurrentFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

MemoryStatus GetPhysicalMemory() {
    MemoryStatus status;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return status;
    status.totalBytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    status.availableBytes = static_cast<uint64_t>(info.freeram) * info.mem_unit;
    // The kernel's own estimate counts reclaimable caches, as Windows does.
    if (FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kib = 0;
        while (std::fgets(line, sizeof line, meminfo)) {
            if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
                // MemAvailable is in KiB; when the line is absent, the freeram value set above
                // stays.
                status.availableBytes = kib * 1024u;
                break;
            }
        }
        std::fclose(meminfo);
    }
    return status;
}

bool GetOsVersion(OsVersion* version) {
    utsname names{};
    if (uname(&names) != 0) return false;
    version->name = names.sysname;
    version->release = names.release;
    version->build = names.version;
    version->major = version->minor = 0;
    // Only the leading "major.minor" of the release is parsed; numbers that do not parse leave 0.
    std::sscanf(names.release, "%d.%d", &version->major, &version->minor);
    return true;
}

std::string GetUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, hence the 16384-byte fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->pw_name;
}

void InstallQuitSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    // sa_flags stays 0 (no SA_RESTART), so blocking calls return EINTR, which Sleep and
    // WaitReadable retry.
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// exchange clears the flag, so each signal is taken once; QuitSignalPending only looks at it.
bool TakeQuitSignal() { return quitSignalled.exchange(false); }

bool QuitSignalPending() { return quitSignalled.load(); }

}  // namespace platform
