#pragma once
// The shader family of the OpenGL backend: one generated program per
// combination of texture-stage combiners, alpha test, specular, fog and
// shading, compiled on first use and kept.
#include <GL/glcorearb.h>

#include <array>
#include <map>
#include <string>
#include <utility>

#include "platform/gpu_device.h"

namespace gpu {

// A draw's own state that the driver compiles into a program's machine code
// though the sources do not depend on it: the target's and depth buffer's
// formats, depth test and blend, and each stage's texture format, powers of
// two and sampler.
using DrawState = std::array<uint32_t, 10 + 3 * kMaxTextureStages>;

// What selects a program. Stages after the first disabled one are zeroed.
struct ProgramKey {
    struct Stage {
        uint32_t colourOp, colourArg[3], alphaOp, alphaArg[3], resultArg;  // args 1, 2, 0
        uint32_t textured;
    };
    std::array<Stage, kMaxTextureStages> stages{};
    uint32_t alphaFunc = D3DCMP_ALWAYS;  // ALWAYS when the alpha test is off
    uint32_t flat = 0, specular = 0, fog = 0;
    bool operator<(const ProgramKey& other) const;
};

struct Program {
    GLuint id = 0;
    GLint targetSize = -1, textureFactor = -1, fogColour = -1, alphaRef = -1;
};

// The GLSL sources of a key's program (exposed for tests of the generator).
std::string VertexSource(const ProgramKey& key);
std::string FragmentSource(const ProgramKey& key);

// Mesa's llvmpipe (22.3) keys a state's machine code in its shader cache by
// the program as the compiles for its earlier states left it: the same code
// is cached under one key when the state is its program's first and under
// another when it follows one, so that another context, or a later run,
// meeting the states in another order compiles again what the cache holds.
// A program per draw state keeps each state's code its program's first.
class ProgramCache {
public:
    ~ProgramCache();
    // The program of a key for draws in `state`; id 0 when it failed to
    // compile (logged once).
    const Program& Get(const ProgramKey& key, const DrawState& state);

private:
    std::map<std::pair<ProgramKey, DrawState>, Program> programs_;
};

}  // namespace gpu
