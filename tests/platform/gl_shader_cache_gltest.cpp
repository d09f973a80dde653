// The OpenGL backend and the driver's shader cache on disk: the machine code
// of a state is cached alike whatever was drawn before it, and the backend's
// helper thread leaves in the cache, for a rehearsed state, what the game's
// own context would, so that the game's context finds it there. The driver
// opens its cache folder once a process, so each drawing runs in a child
// process (this program again, its disabled case) with a fresh folder.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu_device.h"
#include "platform/hidden_window.h"

extern char** environ;

namespace {

using namespace gpu;
namespace fs = std::filesystem;

constexpr const char* kDrawsVariable = "SHADER_CACHE_CHILD_DRAWS";

// The cache's entries by name, its index aside.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().filename() != "index") {
            names.insert(entry.path().lexically_relative(folder).string());
        }
    }
    return names;
}

// Runs the child case with `draws` and a fresh cache folder; the entries it
// left there.
std::set<std::string> RunChild(const std::string& draws) {
    std::string folder = (fs::temp_directory_path() / "gl-shader-cache-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    std::vector<std::string> variables = {std::string(kDrawsVariable) + "=" + draws,
                                          "MESA_SHADER_CACHE_DIR=" + folder};
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=GLShaderCacheChild.DISABLED_Draws";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    std::set<std::string> entries;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << program;
    } else {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child drawing \"" << draws << "\" failed";
        entries = Entries(folder);
    }
    fs::remove_all(folder);
    return entries;
}

struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// A textured quad, opaque or blended: one program's sources either way.
void DrawQuad(Device* device, Texture* texture, bool blended) {
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, blended ? 1 : 0);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const Vertex quad[4] = {{10, 10, 0, 1, 0x80FFFFFF, 0, 0}, {90, 10, 0, 1, 0x80FFFFFF, 1, 0},
                            {90, 90, 0, 1, 0x80FFFFFF, 1, 1}, {10, 90, 0, 1, 0x80FFFFFF, 0, 1}};
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
}

// The child: the words of its variable in turn. "opaque" and "blended" draw
// that quad; "rehearse" rehearses the blended one without preparing it and
// then waits until the cache holds as many entries as the next word says,
// which only the helper thread can have written. Starting a rehearsal sends
// the batch held back, so that every draw reaches the driver.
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
            size_t expected = 0;
            words >> expected;
            device->Rehearse(true);
            DrawQuad(device, texture, true);
            device->Rehearse(false);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (Entries(folder).size() < expected && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // between looks, not a wait for a time
            }
            EXPECT_EQ(Entries(folder).size(), expected) << "the helper thread cached nothing";
        } else {
            DrawQuad(device, texture, word == "blended");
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
    const std::set<std::string> alone = RunChild("blended");
    const std::set<std::string> second = RunChild("opaque blended");
    ASSERT_FALSE(alone.empty()) << "the driver keeps no shader cache";
    for (const std::string& entry : alone) EXPECT_EQ(second.count(entry), 1u) << entry;
}

TEST(GLShaderCache, TheHelperThreadCachesARehearsedStateAsTheGameWould) {
    const std::set<std::string> drawn = RunChild("blended");
    ASSERT_FALSE(drawn.empty()) << "the driver keeps no shader cache";
    EXPECT_EQ(RunChild("rehearse " + std::to_string(drawn.size())), drawn);
}

}  // namespace
