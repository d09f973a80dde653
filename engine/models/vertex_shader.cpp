/*
 * Builds device vertex shaders from assembly text and lets the device run them through the
 * engine's interpreter. CreateFromText takes the tokens from a cache keyed by source text, then
 * asks the device for a shader with the given declaration. CompileInterpreted, installed as the
 * device's compiler, wraps each compiled program so that its outputs land in the device's record.
 * The cache and vertexShaderList are shared module state, emptied by InitializeVertexShaders and
 * DestroyVertexShaders.
 */
#include "engine/models/vertex_shader.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/device.h"
#include "engine/models/vertex_shader_asm.h"
#include "engine/models/vertex_shader_vm.h"
#include "platform/paths.h"
#include "platform/system.h"

VertexShaderListGlobals vertexShaderListGlobals;

namespace {

// The device's view of an interpreted program: the interpreter's outputs are
// copied into the device's output record.
class InterpretedProgram : public gpu::VertexProgram {
public:
    explicit InterpretedProgram(std::unique_ptr<VertexShaderProgram> program) : program_(std::move(program)) {}

    void Run(const float input[16][4], const float constants[][4], gpu::VertexProgramOutput* out) const override {
        VertexShaderOutput result;
        program_->Run(input, constants, &result);
        std::copy_n(result.position, 4, out->position);
        std::copy_n(result.diffuse, 4, out->diffuse);
        std::copy_n(result.specular, 4, out->specular);
        // Only the first kMaxTextureStages coordinate sets are copied.
        for (int t = 0; t < gpu::kMaxTextureStages; ++t) std::copy_n(result.texCoord[t], 4, out->texCoord[t]);
        out->fog = result.fog;
        out->pointSize = result.pointSize;
    }

private:
    std::unique_ptr<VertexShaderProgram> program_;
};

gpu::VertexProgram* CompileInterpreted(const uint32_t* tokens) {
    std::unique_ptr<VertexShaderProgram> program = VertexShaderProgram::Compile(tokens, SIZE_MAX);
    // A program that fails to compile reaches the device as a null.
    return program ? new InterpretedProgram(std::move(program)) : nullptr;
}

// What the shader layer keeps between builds: the tokens each source text
// assembled to (none for a text that failed). Meshes of one key share one
// text, so each combination is assembled once while the layer runs, across
// every load that builds meshes.
struct VertexShaderState {
    std::map<std::string, std::vector<uint32_t>, std::less<>> assembled;
};

VertexShaderState vertexShaderState;

// AssembleVertexShader, once for each text.
bool AssembleOnce(const char* source, std::vector<uint32_t>* tokens) {
    auto& assembled = vertexShaderState.assembled;
    // The transparent std::less<> lets a string_view find a key without building a std::string.
    auto found = assembled.find(std::string_view(source));
    if (found == assembled.end()) {
        std::vector<uint32_t> made;
        AssembleVertexShader(source, &made);
        // A text that assembles to no tokens is cached empty as well, so it is never assembled
        // again and keeps returning false.
        found = assembled.emplace(source, std::move(made)).first;
    }
    *tokens = found->second;
    return !tokens->empty();
}

}  // namespace

VertexShader::~VertexShader() { DeleteDeviceShader(); }

void VertexShader::DeleteDeviceShader() {
    gpu::Device* device = GetDevice();
    // The handle is cleared even with no device, so repeated calls are harmless.
    if (handle != kNoHandle && device) device->DeleteVertexShader(handle);
    handle = kNoHandle;
}

bool VertexShader::CreateFromText(const char* source, const uint32_t* declaration) {
    // The old shader goes first, so a failure below leaves the handle at kNoHandle.
    DeleteDeviceShader();
    buffer.clear();
    gpu::Device* device = GetDevice();
    if (!source || !declaration || !AssembleOnce(source, &buffer)) return false;
    const uint32_t usage = IsSoftwareVertexProcessing() ? gpu::D3DUSAGE_SOFTWAREPROCESSING : 0;
    uint32_t created = kNoHandle;
    // On a missing device or a failed create, the assembled buffer stays filled but no handle is
    // set.
    if (!device || gpu::Failed(device->CreateVertexShader(declaration, buffer.data(), &created, usage))) return false;
    handle = created;
    return true;
}

bool VertexShader::CreateFromFile(const char* fileName, const uint32_t* declaration) {
    if (!fileName) return false;
    // This changes the current folder for the rest of the process, not just for this lookup.
    platform::SetCurrentFolder(platform::ProgramFolder());
    FILE* file = platform::OpenRegularFile(platform::ResolvePath(fileName)).release();
    if (!file) return false;
    std::string text;
    char chunk[4096];
    // Reads 4096-byte chunks until fread returns 0, whether at end of file or on an error.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
    return CreateFromText(text.c_str(), declaration);
}

void VertexShader::Build(ShaderKey* key) {
    const std::string source = BuildShaderSource(key);
    // The result is ignored, so a failed build leaves the shader without a handle.
    CreateFromText(source.c_str(), GetVertexDeclaration(key->vertexKind));
}

VertexShader* CreateVertexShader() {
    auto* shader = new VertexShader;
    // The list owns the shader; DestroyVertexShaders releases it.
    vertexShaderList.PushBack(shader);
    return shader;
}

int InitializeVertexShaders() {
    vertexShaderList.Reset();
    // Emptying the cache makes every start assemble each text afresh.
    vertexShaderState = {};
    gpu::SetVertexProgramCompiler(CompileInterpreted);
    return 1;
}

void DestroyVertexShaders() {
    vertexShaderList.ReleaseAll();
    vertexShaderState = {};
}
