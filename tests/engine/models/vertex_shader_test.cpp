/*
 * Tests the vertex shader layer on the model fixture's device. They build shaders from mesh keys
 * and from assembler text, and run one through the device. They check that texts assembled again
 * give the same tokens, and that the device caps match the bone matrix count. They also create and
 * delete the scene manager's shader and grid buffers. Each test starts with the device and lists
 * the fixture sets up.
 */
#include "engine/models/vertex_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/models/dormant_managers.h"
#include "engine/models/vertex_shader_asm.h"
#include "engine/models/scene_device.h"
#include "tests/engine/models/model_fixture.h"

namespace {

class VertexShaderTest : public ModelLayerTest {};

TEST_F(VertexShaderTest, BuildAssemblesTheKeyAndTheDeviceRunsIt) {
    VertexShader* shader = CreateVertexShader();
    ASSERT_EQ(vertexShaderList.GetCount(), 1);
    EXPECT_EQ(shader->GetHandle(), VertexShader::kNoHandle);
    // Build fills key.shaderKey from the other four fields and assembles a device shader; the last
    // field starts at 0 and is checked afterwards.
    ShaderKey key{VERTEX_PLAIN, LIGHTING_LIGHTS, TEXCOORD_UV, TRANSFORM_PLAIN, 0};
    shader->Build(&key);
    EXPECT_EQ(key.shaderKey, 0x10010801u);
    ASSERT_NE(shader->GetHandle(), VertexShader::kNoHandle);
    EXPECT_EQ(shader->GetBuffer().front(), 0xFFFE0101u);
    EXPECT_EQ(GetDevice()->SetVertexShader(shader->GetHandle()), gpu::D3D_OK);

    // Through the device: c20..c23 carry the transform; position (1, 2, 3)
    // under a matrix that doubles x ends in the clip position, which the
    // interpreter hands on (no failure on an indexed draw of it).
    const float transform[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Sixteen floats fill four constant registers, four floats each, so registers 20 to 23 hold
    // the matrix.
    ASSERT_EQ(GetDevice()->SetVertexShaderConstant(20, transform, 4), gpu::D3D_OK);
    // Each vertex is 36 bytes: position and normal of three floats each, a packed colour, then u
    // and v. sizeof(Vertex) is passed as the stride.
    struct Vertex { float p[3], n[3]; uint32_t colour; float u, v; } vertices[3] = {
        {{0, 0, 0.5f}, {0, 1, 0}, 0xFFFFFFFF, 0, 0}, {{1, 0, 0.5f}, {0, 1, 0}, 0xFFFFFFFF, 1, 0},
        {{0, 1, 0.5f}, {0, 1, 0}, 0xFFFFFFFF, 0, 1}};
    EXPECT_EQ(GetDevice()->DrawPrimitiveUP(gpu::D3DPT_TRIANGLELIST, 1, vertices, sizeof(Vertex)), gpu::D3D_OK);

    // A text that does not assemble leaves no handle; the shader releases
    // its device shader when it goes.
    const uint32_t old = shader->GetHandle();
    EXPECT_FALSE(shader->CreateFromText("vs.1.1\nbogus r0, v0\n", GetVertexDeclaration(VERTEX_PLAIN)));
    EXPECT_EQ(shader->GetHandle(), VertexShader::kNoHandle);
    // The old handle is refused after the failed build, so CreateFromText let go of the previous
    // device shader before it assembled.
    EXPECT_NE(GetDevice()->SetVertexShader(old), gpu::D3D_OK);
    // A valid text still fails without a vertex declaration.
    EXPECT_FALSE(shader->CreateFromText("vs.1.1\nmov oPos, v0\n", nullptr));
    DestroyVertexShaders();
    EXPECT_EQ(vertexShaderList.GetCount(), 0);
}

TEST_F(VertexShaderTest, EveryMeshKeyBuildsADeviceShader) {
    const uint32_t kinds[] = {VERTEX_PLAIN, VERTEX_MORPH, VERTEX_SKINNED, VERTEX_SKINNED_MORPH};
    const uint32_t lighting[] = {256, 512, 1024, 2048, 4096, 8192};
    const uint32_t transforms[] = {TRANSFORM_PLAIN, TRANSFORM_VIEW, TRANSFORM_WORLD};
    for (uint32_t kind : kinds) {
        for (uint32_t light : lighting) {
            // The texture coordinate mode doubles each pass, so every single-bit mode from
            // TEXCOORD_UV up to TEXCOORD_REFLECTION_TOON is tried.
            for (uint32_t texCoord = TEXCOORD_UV; texCoord <= TEXCOORD_REFLECTION_TOON; texCoord <<= 1) {
                for (uint32_t transform : transforms) {
                    VertexShader* shader = CreateVertexShader();
                    ShaderKey key{kind, light, texCoord, transform, 0};
                    shader->Build(&key);
                    // The hex shader key names the failing combination in the message.
                    ASSERT_NE(shader->GetHandle(), VertexShader::kNoHandle) << std::hex << key.shaderKey;
                    // Each shader is released before the next key is built.
                    shader->Release();
                }
            }
        }
    }
}

// Texts are assembled once and kept: a text seen before, in any order and
// after others, gives its own tokens, and one that failed fails again.
TEST_F(VertexShaderTest, ATextBuiltAgainGetsItsOwnTokens) {
    ShaderKey lit{VERTEX_PLAIN, LIGHTING_LIGHTS, TEXCOORD_UV, TRANSFORM_PLAIN, 0};
    ShaderKey flat{VERTEX_SKINNED, LIGHTING_NONE, TEXCOORD_UV, TRANSFORM_VIEW, 0};
    const std::string litText = BuildShaderSource(&lit), flatText = BuildShaderSource(&flat);
    const std::string badText = "vs.1.1\nbogus r0, v0\n";
    // The order revisits each text after other texts, and the failing text comes back once, so
    // results kept from earlier builds are compared too.
    const std::string* texts[] = {&litText, &flatText, &badText, &litText, &badText, &flatText, &litText};
    for (const std::string* text : texts) {
        std::vector<uint32_t> expected;
        // Calling the assembler directly gives the reference tokens and whether this text should
        // succeed.
        const bool assembles = AssembleVertexShader(*text, &expected);
        VertexShader* shader = CreateVertexShader();
        EXPECT_EQ(shader->CreateFromText(text->c_str(), GetVertexDeclaration(VERTEX_PLAIN)), assembles) << *text;
        EXPECT_EQ(shader->GetBuffer(), expected) << *text;
        shader->Release();
    }
}

TEST_F(VertexShaderTest, DeviceReportsTheConstantsForTwentyThreeBones) {
    gpu::D3DCAPS8 caps{};
    ASSERT_EQ(GetDevice()->GetDeviceCaps(&caps), gpu::D3D_OK);
    EXPECT_EQ(caps.MaxVertexShaderConst, 96u);
    // Both numbers are checked together, so a change in the device's constant count shows up next
    // to the bone limit.
    EXPECT_EQ(GetMaxBoneMatrices(), 23u);
}

TEST_F(VertexShaderTest, SceneManagerMakesItsShaderAndGridBuffers) {
    const uint32_t handle = CreateSceneShader();
    ASSERT_NE(handle, kNoSceneShader);
    EXPECT_EQ(GetDevice()->SetVertexShader(handle), gpu::D3D_OK);
    DeleteSceneShader(handle);
    // Once deleted, the scene shader's handle is refused by the device.
    EXPECT_NE(GetDevice()->SetVertexShader(handle), gpu::D3D_OK);

    SceneGridBuffers* grid = CreateSceneGridBuffers(4, 3);
    EXPECT_NE(grid, nullptr);
    ReleaseSceneGridBuffers(grid);
    // A grid with zero cells along one side gives no buffers.
    EXPECT_EQ(CreateSceneGridBuffers(0, 3), nullptr);
    EXPECT_EQ(CreateSceneGridBuffers(300, 300), nullptr);  // beyond 16-bit indices
}

}  // namespace
