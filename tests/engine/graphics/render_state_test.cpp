// The state caches, the blend and fill presets, 2D drawing, on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/core/math.h"
#include "engine/graphics/device.h"
#include "engine/graphics/primitives2d.h"
#include "engine/graphics/render_state.h"
#include "tests/support/recording_graphics.h"

namespace {

using namespace gpu;

// Each test starts with the math tables built, graphics running on the recording device, and the
// device's call log emptied. The expectations therefore see only the calls the test itself causes,
// not those made during initialisation.
class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeMathTables();
        // InitializeDirectXGraphics must report 1. The log is cleared only after it, so whatever
        // it sent is not counted against the test.
        ASSERT_EQ(InitializeDirectXGraphics(), 1);
        device().ClearCalls();
    }
    test::RecordingDevice& device() { return *graphics.device(); }
    // Collects the arguments of every recorded SetRenderState call, in order, each as {state,
    // value}, so a whole sequence can be checked with one comparison.
    std::vector<std::vector<uint32_t>> StateCalls() {
        std::vector<std::vector<uint32_t>> out;
        for (const auto& call : device().CallsNamed("SetRenderState")) out.push_back(call.args);
        return out;
    }
    test::RecordingGraphics graphics;
};

// The cache sends a value only when it differs from the cached one: 1, 1, 0 give two device calls.
// The stage cache works the same way per stage and state, so the repeated CLAMP on stage 2 reaches
// the device once.
TEST_F(RenderStateTest, AValueEqualToTheCachedOneIsNotSent) {
    SetRenderState(D3DRS_ZENABLE, 1);
    SetRenderState(D3DRS_ZENABLE, 1);
    SetRenderState(D3DRS_ZENABLE, 0);
    SetTextureStageState(2, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    SetTextureStageState(2, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    EXPECT_EQ(StateCalls(), (std::vector<std::vector<uint32_t>>{{D3DRS_ZENABLE, 1}, {D3DRS_ZENABLE, 0}}));
    EXPECT_EQ(device().CallsNamed("SetTextureStageState").size(), 1u);
}

// The defaults never set ALPHATESTENABLE, so its first value, 0, differs from the cache and is
// sent. FOGCOLOR 0xFFFFFFFF matches the cache's not-sent mark, so the cache takes it as already
// held.
TEST_F(RenderStateTest, AfterTheDefaultsEveryFirstSettingIsSentExceptTheSentinelValue) {
    SetDefaultRenderStates();
    device().ClearCalls();
    SetRenderState(D3DRS_ALPHATESTENABLE, 0);   // never set by the defaults
    SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);  // equals "not sent": the cache skips it
    EXPECT_EQ(StateCalls(), (std::vector<std::vector<uint32_t>>{{D3DRS_ALPHATESTENABLE, 0}}));
}

// Drawing between taking the sent states and restoring them leaves the
// device as it found it: each state it changed is sent back, once; one the
// drawing did not touch and one never sent before are not sent.
TEST_F(RenderStateTest, RestoringTheSentStatesSendsBackWhatTheDrawingBetweenChanged) {
    // ZENABLE, FOGENABLE and stage 1's COLOROP are sent before the snapshot. FOGENABLE is then
    // left alone, so the restore must not send it again.
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_FOGENABLE, 0);
    SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // The snapshot holds the cache as it is now. The restore sends back only the states whose
    // cached value has since moved away from it.
    const SentRenderStates sent = TakeSentRenderStates();
    SetRenderState(D3DRS_ZENABLE, 1);
    SetRenderState(D3DRS_ALPHATESTENABLE, 1);  // never sent before
    SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    // Only what the restore itself sends is checked from here on.
    device().ClearCalls();
    RestoreSentRenderStates(sent);
    EXPECT_EQ(StateCalls(), (std::vector<std::vector<uint32_t>>{{D3DRS_ZENABLE, 0}}));
    const auto stageCalls = device().CallsNamed("SetTextureStageState");
    ASSERT_EQ(stageCalls.size(), 1u);
    EXPECT_EQ(stageCalls[0].args, (std::vector<uint32_t>{1, D3DTSS_COLOROP, D3DTOP_MODULATE}));
    // ALPHATESTENABLE was never sent when the snapshot was taken, so the restore sends nothing for
    // it and the cache keeps the drawing's 1.
    EXPECT_EQ(renderStateCache[D3DRS_ALPHATESTENABLE], 1u);
}

// State 256, and stages 4 and -1, fall outside the cache's ranges. Each of these calls, and
// binding on stage 4, must reach the device not at all.
TEST_F(RenderStateTest, OutOfRangeStatesAndStagesAreIgnored) {
    SetRenderState(static_cast<D3DRENDERSTATETYPE>(256), 1);
    SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_ADD);
    SetTextureStageState(-1, D3DTSS_COLOROP, D3DTOP_ADD);
    SetTexture(nullptr, 4);
    EXPECT_TRUE(device().calls.empty());
}

// The defaults set one 640x480 viewport at the origin, then exactly these render states in this
// order. Stage 0's magnification filter is sent twice, and stage 1's colour operation is read back
// from the device as disabled.
TEST_F(RenderStateTest, DefaultsSetTheViewportStatesAndFiltersInOrder) {
    SetDefaultRenderStates();
    const auto viewport = device().CallsNamed("SetViewport");
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(viewport[0].args, (std::vector<uint32_t>{0, 0, 640, 480}));
    // TEXTUREFACTOR 0xFFFFFFFF equals the "not sent" mark and is left to the
    // device's own default (white).
    const std::vector<std::vector<uint32_t>> expected = {
        {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ZENABLE, 0},          {D3DRS_ZWRITEENABLE, 0},
        {D3DRS_DITHERENABLE, 0},        {D3DRS_LIGHTING, 0},         {D3DRS_FOGENABLE, 0},
        {D3DRS_SPECULARENABLE, 0},      {D3DRS_COLORVERTEX, 0},      {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}};
    EXPECT_EQ(StateCalls(), expected);
    // Only stage 0's MAGFILTER calls are picked out. Their order, NONE then LINEAR, shows that
    // linear is the value the device ends up with.
    std::vector<uint32_t> stage0Filters;
    for (const auto& call : device().CallsNamed("SetTextureStageState")) {
        if (call.args[0] == 0 && call.args[1] == D3DTSS_MAGFILTER) stage0Filters.push_back(call.args[2]);
    }
    EXPECT_EQ(stage0Filters, (std::vector<uint32_t>{D3DTEXF_NONE, D3DTEXF_LINEAR}));
    uint32_t colourOp = 0;
    device().GetTextureStageState(1, D3DTSS_COLOROP, &colourOp);
    EXPECT_EQ(colourOp, static_cast<uint32_t>(D3DTOP_DISABLE));
}

// Each preset is checked by reading both factors back from the device after setting it, rather
// than by counting calls.
TEST_F(RenderStateTest, BlendPresetsSendTheirFactors) {
    const std::map<int, std::pair<uint32_t, uint32_t>> presets = {
        {BLEND_OPAQUE, {D3DBLEND_ONE, D3DBLEND_ZERO}},       {BLEND_ALPHA, {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}},
        {BLEND_ALPHA_ADD, {D3DBLEND_SRCALPHA, D3DBLEND_ONE}}, {BLEND_MULTIPLY, {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}},
        {BLEND_ADD, {D3DBLEND_ONE, D3DBLEND_ONE}},           {BLEND_DEST_ADD, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE}},
        {BLEND_INVERT, {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO}}};
    for (const auto& [mode, factors] : presets) {
        // MULTIPLY (ZERO, SRCCOLOR) and ADD (ONE, ONE) share no factor, so each serves as the
        // other's lead-in. Without the lead-in, a pair left from the previous preset would pass
        // even if SetBlendMode sent nothing.
        SetBlendMode(BLEND_MULTIPLY == mode ? BLEND_ADD : BLEND_MULTIPLY);  // make both factors differ first
        SetBlendMode(mode);
        uint32_t source = 0, destination = 0;
        device().GetRenderState(D3DRS_SRCBLEND, &source);
        device().GetRenderState(D3DRS_DESTBLEND, &destination);
        EXPECT_EQ(source, factors.first) << "mode " << mode;
        EXPECT_EQ(destination, factors.second) << "mode " << mode;
    }
    // With the log cleared, INVERTED_ADD, the out-of-range modes 8 and -1, and fill mode 4 must
    // all send nothing through these setters.
    device().ClearCalls();
    SetBlendMode(BLEND_INVERTED_ADD);
    SetBlendMode(8);
    SetBlendMode(-1);
    SetFillMode(4);
    EXPECT_TRUE(device().calls.empty());
}

// FILL_SOLID_FLAT sends only the flat shade mode, since its solid fill is already cached.
// FILL_WIREFRAME sends wireframe and then puts the shade mode back to Gouraud, in that order.
TEST_F(RenderStateTest, FillPresetsSetFillAndShadeModes) {
    SetFillMode(FILL_SOLID_FLAT);
    SetFillMode(FILL_WIREFRAME);
    EXPECT_EQ(StateCalls(), (std::vector<std::vector<uint32_t>>{{D3DRS_SHADEMODE, D3DSHADE_FLAT},
                                                                  {D3DRS_FILLMODE, D3DFILL_WIREFRAME},
                                                                  {D3DRS_SHADEMODE, D3DSHADE_GOURAUD}}));
}

// Start and end stay in the fog state and come back through the getters. The colour goes through
// the cache with its top byte dropped: 0xFF123456 is cached as 0x123456. FOGSTART stays at the
// not-sent mark, and the device's FOGEND, read back as float bits, is 1.0 rather than 50.
TEST_F(RenderStateTest, FogKeepsItsRangeAndSendsOnlyTheColourThroughTheCache) {
    SetFog(10.0f, 50.0f, 0xFF123456);
    EXPECT_FLOAT_EQ(GetFogStart(), 10.0f);
    EXPECT_FLOAT_EQ(GetFogEnd(), 50.0f);
    EXPECT_EQ(renderStateCache[D3DRS_FOGCOLOR], 0x123456u);
    EXPECT_EQ(renderStateCache[D3DRS_FOGSTART], kStateNotSent);
    uint32_t end = 0;
    device().GetRenderState(D3DRS_FOGEND, &end);
    EXPECT_EQ(BitsToFloat(end), 1.0f);
}

// Engine textures are opaque to this layer: stand-ins at fixed addresses,
// each mapped to a device texture by the accessor.
std::map<::Texture*, gpu::Texture*> deviceTextures;
// This accessor maps engine textures to device textures. Indexing the map inserts null for an
// engine texture it has not seen.
gpu::Texture* DeviceTextureOf(::Texture* texture) { return deviceTextures[texture]; }

// The bound-texture cache keys on the engine texture's address. Unless ForgetBoundTexture drops
// that entry, a new texture at the same address would be skipped as already bound.
TEST_F(RenderStateTest, BoundTextureCacheForgetsAReleasedTexture) {
    gpu::Texture* first = nullptr;
    gpu::Texture* second = nullptr;
    ASSERT_EQ(device().CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &first), D3D_OK);
    ASSERT_EQ(device().CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &second), D3D_OK);
    // Only the address of this static storage matters to the test. alignas keeps the cast pointer
    // suitably aligned.
    alignas(8) static char storage[8];
    ::Texture* engineTexture = reinterpret_cast<::Texture*>(storage);
    SetDeviceTextureAccessor(DeviceTextureOf);
    deviceTextures[engineTexture] = first;
    // The same engine texture bound twice on stage 0 reaches the device once.
    SetTexture(engineTexture, 0);
    SetTexture(engineTexture, 0);
    EXPECT_EQ(device().CallsNamed("SetTexture").size(), 1u);
    // Released, and a new texture lands at the same address.
    ForgetBoundTexture(engineTexture);
    deviceTextures[engineTexture] = second;
    SetTexture(engineTexture, 0);
    const auto binds = device().CallsNamed("SetTexture");
    ASSERT_EQ(binds.size(), 2u);
    // The second bind must carry the new device texture. The cast keeps the low 32 bits of the
    // pointer, which is how the recorder stores its arguments.
    EXPECT_EQ(binds[1].args[1], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(second)));
    // Unbinding and clearing the accessor before the releases leaves no stage holding these
    // textures and no accessor pointing into the test's map.
    SetTexture(nullptr, 0);
    SetDeviceTextureAccessor(nullptr);
    first->Release();
    second->Release();
}

// Matches the pre-transformed vertex the 2D drawing sends: screen x and y, z, rhw and a packed
// colour. That is 20 bytes, the stride seen in the draw calls.
struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// Copies the raw vertex bytes recorded with a draw call into records. The integer division drops
// any tail shorter than a whole vertex.
std::vector<Vertex> VerticesOf(const test::DeviceCall& call) {
    std::vector<Vertex> v(call.vertices.size() / sizeof(Vertex));
    std::memcpy(v.data(), call.vertices.data(), v.size() * sizeof(Vertex));
    return v;
}

// Begin2D must turn depth and culling off, take the preset's factors, and set the vertex shader
// exactly once, to 68. It also forgets the mesh shader key, so the same key then gives 0.
TEST_F(RenderStateTest, Begin2DPreparesPreTransformedDrawingAndForgetsTheShaderKey) {
    ASSERT_EQ(BeginScene(), 1);
    CheckAndSetShaderKey(0x10010801);
    SetRenderState(D3DRS_ZENABLE, 1);
    Begin2D(BLEND_ALPHA);
    EXPECT_EQ(CheckAndSetShaderKey(0x10010801), 0) << "the 2D format replaced the mesh shader";
    EXPECT_EQ(renderStateCache[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(renderStateCache[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
    EXPECT_EQ(renderStateCache[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
    const auto shaders = device().CallsNamed("SetVertexShader");
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_EQ(shaders[0].args[0], 68u);
    EndScene();
}

// For this mode, Begin2D sets SRCALPHA/ONE for the additive draw, and End2D leaves INVDESTCOLOR as
// the source factor. Two fans of 2 triangles each, with 20-byte vertices, make 4 primitives on the
// host.
TEST_F(RenderStateTest, InvertedAddDrawsTheInvertQuadAroundAnAdditiveDraw) {
    Begin2D(BLEND_INVERTED_ADD);
    EXPECT_EQ(renderStateCache[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(renderStateCache[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
    End2D();
    EXPECT_EQ(renderStateCache[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_INVDESTCOLOR));
    const auto draws = device().CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args, (std::vector<uint32_t>{D3DPT_TRIANGLEFAN, 2, 20}));
    EXPECT_EQ(graphics.host.primitives, 4);
}

// The rectangle becomes one fan of 2 triangles, its corners 0.5 up and left: 10 becomes 9.5 and 20
// becomes 19.5. The corners run clockwise from the top left, each with z 0, rhw 1 and the colour
// as given.
TEST_F(RenderStateTest, FillRectCornersSitHalfAPixelUpAndLeft) {
    const RECT r{10, 10, 20, 20};
    FillRect(&r, 0xFF00FF00);
    const auto draws = device().CallsNamed("DrawPrimitiveUP");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<uint32_t>{D3DPT_TRIANGLEFAN, 2, 20}));
    const auto v = VerticesOf(draws[0]);
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][2] = {{9.5f, 9.5f}, {19.5f, 9.5f}, {19.5f, 19.5f}, {9.5f, 19.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]);
        EXPECT_EQ(v[i].y, expected[i][1]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].rhw, 1.0f);
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }
    EXPECT_EQ(graphics.host.primitives, 2);
}

// The segment count is clamped to 1..64: 100 becomes 64, 0 and -5 become 1, and 12 stays 12. The
// strip has one vertex more than its segments, the last repeating the first. The first vertex lies
// one radius to the right of the centre, at (110, 50).
TEST_F(RenderStateTest, DrawCircleClampsItsSegmentsAndClosesTheLoop) {
    for (auto [asked, drawn] : {std::pair{100, 64}, {0, 1}, {-5, 1}, {12, 12}}) {
        device().ClearCalls();
        graphics.host.primitives = 0;
        DrawCircle(100.0f, 50.0f, 10.0f, 0.0f, asked, 0xFFFFFFFF);
        const auto draws = device().CallsNamed("DrawPrimitiveUP");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args[0], static_cast<uint32_t>(D3DPT_LINESTRIP));
        EXPECT_EQ(draws[0].args[1], static_cast<uint32_t>(drawn)) << asked << " segments asked";
        const auto v = VerticesOf(draws[0]);
        ASSERT_EQ(v.size(), static_cast<size_t>(drawn + 1));
        EXPECT_EQ(v.front().x, 110.0f);
        EXPECT_EQ(v.front().y, 50.0f);
        EXPECT_EQ(v.back().x, v.front().x);
        EXPECT_EQ(v.back().y, v.front().y);
        EXPECT_EQ(graphics.host.primitives, drawn);
    }
    // A quarter of a 64-segment circle lies straight below the centre (y down).
    device().ClearCalls();
    // Vertex 16 of 64 is a quarter turn from the start. With y growing downward, it lands at (0,
    // 10), with x only near 0 because of float error.
    DrawCircle(0.0f, 0.0f, 10.0f, 0.0f, 64, 0xFFFFFFFF);
    const auto v = VerticesOf(device().CallsNamed("DrawPrimitiveUP")[0]);
    EXPECT_NEAR(v[16].x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v[16].y, 10.0f);
}

}  // namespace
