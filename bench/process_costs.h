#pragma once
// What the whole process spends, beside the main thread's CPU time that
// Google Benchmark reports: work moved to other threads is no gain. Shared by
// the load benchmarks and the battle's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <time.h>

namespace bench {

// Adds up the CPU time of every thread of the process and its page faults
// over the parts of a benchmark it is told of.
class ProcessCosts {
public:
    void Start() {
        cpuStart_ = ProcessCpuSeconds();
        faultsStart_ = PageFaults();
    }
    void Stop() {
        cpu_ += ProcessCpuSeconds() - cpuStart_;
        faults_ += PageFaults() - faultsStart_;
    }
    // Per iteration: "process_cpu_ms", the CPU time of all threads, and
    // "page_faults", minor and major.
    void Report(benchmark::State& state) const {
        const double iterations = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
        state.counters["process_cpu_ms"] = 1000.0 * cpu_ / iterations;
        state.counters["page_faults"] = static_cast<double>(faults_) / iterations;
    }

private:
    static double ProcessCpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    static int64_t PageFaults() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }
    double cpu_ = 0.0, cpuStart_ = 0.0;
    int64_t faults_ = 0, faultsStart_ = 0;
};

// A line of /proc/self/status in MB ("VmRSS:" the resident size, "RssAnon:"
// its heap and other unnamed memory); 0 when it cannot be read.
inline double StatusMegabytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0.0;
    char line[256];
    double kilobytes = 0.0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, std::strlen(field)) == 0) {
            std::sscanf(line + std::strlen(field), "%lf", &kilobytes);
            break;
        }
    }
    std::fclose(status);
    return kilobytes / 1024.0;
}

}  // namespace bench
