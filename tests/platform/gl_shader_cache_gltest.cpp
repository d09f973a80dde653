// The OpenGL backend and the driver's shader cache on disk: the machine code
// of a state is cached alike whatever was drawn before it, and the backend's
// helper thread leaves in the cache, for a rehearsed state, what the game's
// own context would, before the game's context prepares the state, so that
// it finds the code there rather than compiling it. The driver opens its
// cache folder once a process, so each drawing runs in a child process (this
// program again, its disabled case) on a cache folder of the test's.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu_device.h"
#include "platform/hidden_window.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace gpu;
namespace fs = std::filesystem;

constexpr const char* kDrawsVariable = "SHADER_CACHE_CHILD_DRAWS";
constexpr const char* kReadsVariable = "SHADER_CACHE_CHILD_READS";

// The cache's entries by name, its index aside. (Their bytes may differ
// from run to run: the driver's code carries its shader's number in the
// process.)
using CacheEntries = std::set<std::string>;
CacheEntries Entries(const fs::path& folder) {
    CacheEntries entries;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().filename() != "index") {
            entries.insert(entry.path().lexically_relative(folder).string());
        }
    }
    return entries;
}

// How many reads the calling thread has made so far. The driver reads a
// cache entry it finds in one; one it misses, it compiles instead.
long ReadsOfThisThread() {
    std::ifstream io("/proc/thread-self/io");
    std::string field;
    long reads = 0;
    while (io >> field) {
        if (field == "syscr:" && io >> reads) return reads;
    }
    ADD_FAILURE() << "no read count in /proc/thread-self/io";
    return 0;
}

// Keeps every processor busy four times over while it lives, as the other
// programs of a loaded machine do: the driver's cache writer, a thread of
// the lowest priority, then falls far behind its compiles.
class BusyProcessors {
public:
    BusyProcessors() {
        for (unsigned i = 0; i < 4 * std::max(1u, std::thread::hardware_concurrency()); ++i) {
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~BusyProcessors() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct ChildRun {
    CacheEntries entries;  // those in the folder once it ended
    long reads = -1;       // what "rehearse" counted
};

// Runs the child case with `draws` on the cache folder `folder`.
ChildRun RunChild(const fs::path& folder, const std::string& draws) {
    const test::TempDir scratch;
    const std::string readsFile = scratch.file("reads");
    std::vector<std::string> variables = {std::string(kDrawsVariable) + "=" + draws,
                                          std::string(kReadsVariable) + "=" + readsFile,
                                          "MESA_SHADER_CACHE_DIR=" + folder.string()};
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=GLShaderCacheChild.DISABLED_Draws";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ChildRun run;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child drawing \"" << draws << "\" failed";
    run.entries = Entries(folder);
    std::ifstream(readsFile) >> run.reads;
    return run;
}

// The same with a fresh cache folder; the entries it left there.
CacheEntries RunChild(const std::string& draws) {
    const test::TempDir folder;
    return RunChild(folder.path(), draws).entries;
}

struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// The blends a quad is drawn with, by name: one program's sources, a state
// each.
struct Blend {
    const char* name;
    uint32_t enable, source, destination, operation;
};
constexpr Blend kBlends[] = {
    {"opaque", 0, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD},
    {"blended", 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
    {"added", 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
    {"multiplied", 1, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD},
    {"screened", 1, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD},
    {"subtracted", 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
};

// A textured quad drawn with the blend `name` names.
void DrawQuad(Device* device, Texture* texture, const std::string& name) {
    const Blend* blend = std::find_if(std::begin(kBlends), std::end(kBlends),
                                      [&name](const Blend& candidate) { return name == candidate.name; });
    ASSERT_NE(blend, std::end(kBlends)) << name;
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend->enable);
    device->SetRenderState(D3DRS_SRCBLEND, blend->source);
    device->SetRenderState(D3DRS_DESTBLEND, blend->destination);
    device->SetRenderState(D3DRS_BLENDOP, blend->operation);
    const Vertex quad[4] = {{10, 10, 0, 1, 0x80FFFFFF, 0, 0}, {90, 10, 0, 1, 0x80FFFFFF, 1, 0},
                            {90, 90, 0, 1, 0x80FFFFFF, 1, 1}, {10, 90, 0, 1, 0x80FFFFFF, 0, 1}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
}

// The child: the words of its variable in turn. A blend's name draws that
// quad with it; "rehearse" rehearses it with every blend on a loaded
// machine, prepares their states as the game does, one a call as soon as
// the backend's helper thread has them ready, and writes how many reads this
// thread made meanwhile into the file of the reads variable. Starting a rehearsal sends the batch held
// back, so that every draw reaches the driver.
TEST(GLShaderCacheChild, DISABLED_Draws) {
    const char* draws = std::getenv(kDrawsVariable);
    const char* folder = std::getenv("MESA_SHADER_CACHE_DIR");
    ASSERT_TRUE(draws && folder) << "run by GLShaderCache's cases only";
    platform::HiddenGLWindow window(640, 480);
    Direct3D* d3d = CreateDirect3D(window.handle());
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = WindowedPresentParameters(640, 480, window.handle());
    Device* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window.handle(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    std::istringstream words(draws);
    for (std::string word; words >> word;) {
        if (word == "rehearse") {
            const BusyProcessors load;
            device->Rehearse(true);
            for (const Blend& blend : kBlends) DrawQuad(device, texture, blend.name);
            device->Rehearse(false);
            const long before = ReadsOfThisThread();
            int prepared = 0;
            for (RehearsedState state; (state = device->PrepareRehearsedState()) != RehearsedState::NoneLeft;) {
                prepared += state == RehearsedState::Prepared;
            }
            std::ofstream(std::getenv(kReadsVariable)) << ReadsOfThisThread() - before;
            EXPECT_EQ(prepared, static_cast<int>(std::size(kBlends)));
        } else {
            DrawQuad(device, texture, word);
        }
        device->Rehearse(true);
        device->Rehearse(false);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
    device->Release();
    d3d->Release();
}

// The game meets its states in an order of its own, frame by frame and run
// by run: a state's code must be found again whether it was its program's
// first or came after another.
TEST(GLShaderCache, AStateIsCachedAlikeWhateverWasDrawnBefore) {
    const CacheEntries alone = RunChild("blended");
    const CacheEntries second = RunChild("opaque blended");
    ASSERT_FALSE(alone.empty()) << "the driver keeps no shader cache";
    for (const std::string& entry : alone) EXPECT_EQ(second.count(entry), 1u) << entry;
}

// The first run's helper thread fills the empty cache while the game's
// context waits; in the second every state is there from the start. The
// game's context looks up the same entries both times, and reads as many
// only when it found them all in the first too.
TEST(GLShaderCache, TheGameContextFindsEveryStateItPreparesInTheCacheTheHelperFilled) {
    std::string every;
    for (const Blend& blend : kBlends) every += std::string(blend.name) + " ";
    const CacheEntries drawn = RunChild(every);
    ASSERT_FALSE(drawn.empty()) << "the driver keeps no shader cache";
    const test::TempDir folder;
    const ChildRun first = RunChild(folder.path(), "rehearse");
    const ChildRun second = RunChild(folder.path(), "rehearse");
    EXPECT_EQ(first.entries, drawn);
    EXPECT_GT(second.reads, 0);
    EXPECT_EQ(first.reads, second.reads) << "the game's context compiled a state it did not find in the cache";
}

}  // namespace
