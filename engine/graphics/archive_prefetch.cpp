#include "engine/graphics/archive_prefetch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/graphics/kag_archive.h"
#include "platform/paths.h"
#include "platform/safe_file.h"

namespace {

struct PrefetchJob {
    StoredArchiveEntry entry;
    platform::ZeroedBytes unpacked;
    std::atomic<bool> claimed{false};  // a worker or the load unpacks it
    bool done = false;                 // guarded by the state's mutex
    bool taken = false;
};

// The running prefetch: the archive as it was read, its entries by key
// (unpacked in the order they were named), and the workers that unpack them,
// started by the first prefetch and kept for the next ones (a battle's load
// prefetches from several archives). A worker unpacks while `running`, and
// `busy` counts the workers doing so.
struct ArchivePrefetchState {
    std::string path;
    platform::FileVersion version;
    std::vector<std::unique_ptr<PrefetchJob>> jobs;
    std::unordered_map<std::string, PrefetchJob*> byKey;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable unpacked;
    std::vector<std::thread> workers;
    std::condition_variable wake, idle;  // for the workers, for the end
    uint64_t round = 0;                  // counts the prefetches that ran
    bool running = false, stopping = false;
    unsigned busy = 0;

    ~ArchivePrefetchState() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers) worker.join();
    }
};

ArchivePrefetchState prefetch;

// Unpacks the job unless a worker or the load claimed it first.
void Unpack(PrefetchJob& job) {
    if (job.claimed.exchange(true)) return;
    platform::ZeroedBytes bytes = platform::UnclearedBytes(static_cast<size_t>(job.entry.size));
    UnpackArchiveEntry(job.entry, bytes.data());
    std::lock_guard lock(prefetch.mutex);
    job.unpacked = std::move(bytes);
    job.entry.stored.reset();
    job.done = true;
    prefetch.unpacked.notify_all();
}

void UnpackJobs() {
    for (size_t i; (i = prefetch.next.fetch_add(1)) < prefetch.jobs.size();) Unpack(*prefetch.jobs[i]);
}

// A worker unpacks the jobs of each prefetch once, then waits for the next.
void RunWorker() {
    uint64_t done = 0;
    std::unique_lock lock(prefetch.mutex);
    for (;;) {
        prefetch.wake.wait(lock, [&] { return prefetch.stopping || (prefetch.running && prefetch.round != done); });
        if (prefetch.stopping) return;
        done = prefetch.round;
        ++prefetch.busy;
        lock.unlock();
        UnpackJobs();
        lock.lock();
        if (--prefetch.busy == 0) prefetch.idle.notify_all();
    }
}

// Starts the workers not yet running; false when there are none.
bool StartWorkers() {
    if (prefetch.workers.empty()) {
        // The workers allocate in the main thread's arena: an arena of their
        // own would keep the memory of every picture they unpacked after the
        // main thread freed it, for the rest of the program.
        mallopt(M_ARENA_MAX, 1);
    }
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 2u);
    try {
        while (prefetch.workers.size() < std::min(cores - 1, 3u)) prefetch.workers.emplace_back(RunWorker);
    } catch (const std::system_error&) {
        // The workers that started unpack every entry.
    }
    return !prefetch.workers.empty();
}

}  // namespace

void PrefetchArchiveEntries(const char* archive, const std::vector<std::string>& keys) {
    EndArchivePrefetch();
    prefetch.path = platform::ResolvePath(archive);
    if (!platform::VersionOfPath(prefetch.path, &prefetch.version)) return;
    for (const std::string& key : keys) {
        const std::string lowered = LowerArchiveKey(key.c_str());
        auto job = std::make_unique<PrefetchJob>();
        if (prefetch.byKey.count(lowered) || ReadStoredArchiveEntry(archive, lowered.c_str(), &job->entry, nullptr) == 0)
            continue;
        prefetch.byKey.emplace(lowered, job.get());
        prefetch.jobs.push_back(std::move(job));
    }
    // Read from a file that changed meanwhile, the entries would mix two
    // versions: the loads read them themselves.
    platform::FileVersion after;
    if (!platform::VersionOfPath(prefetch.path, &after) || !(after == prefetch.version)) {
        EndArchivePrefetch();
        return;
    }
    // Without workers, the loads unpack their own entries.
    if (prefetch.jobs.empty() || !StartWorkers()) {
        EndArchivePrefetch();
        return;
    }
    {
        std::lock_guard lock(prefetch.mutex);
        prefetch.running = true;
        ++prefetch.round;
    }
    prefetch.wake.notify_all();
}

bool TakePrefetchedEntry(const char* archive, const char* key, platform::ZeroedBytes* unpacked, int* width,
                         int* height, int* format) {
    if (prefetch.jobs.empty()) return false;
    const auto found = prefetch.byKey.find(key);
    if (found == prefetch.byKey.end() || found->second->taken) return false;
    const std::string path = platform::ResolvePath(archive);
    platform::FileVersion version;
    if (path != prefetch.path || !platform::VersionOfPath(path, &version) || !(version == prefetch.version)) {
        return false;
    }
    // An entry no worker has reached yet is unpacked here rather than
    // waited for (on a busy machine the workers may lag far behind).
    PrefetchJob& job = *found->second;
    Unpack(job);
    std::unique_lock lock(prefetch.mutex);
    prefetch.unpacked.wait(lock, [&] { return job.done; });
    job.taken = true;
    *unpacked = std::move(job.unpacked);
    *width = job.entry.width;
    *height = job.entry.height;
    *format = job.entry.format;
    return true;
}

void EndArchivePrefetch() {
    {
        std::unique_lock lock(prefetch.mutex);
        prefetch.running = false;
        prefetch.idle.wait(lock, [] { return prefetch.busy == 0; });
    }
    prefetch.jobs.clear();
    prefetch.byKey.clear();
    prefetch.next = 0;
    prefetch.path.clear();
    prefetch.version = {};
}
