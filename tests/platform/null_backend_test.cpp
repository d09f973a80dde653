// The null backend's clear on back buffers of every pixel size.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gpu_device.h"
#include "tests/support/recording_device.h"

namespace {

using namespace gpu;

// Each pixel of a locked surface, read in the surface's own size.
std::vector<uint32_t> Pixels(Surface* surface, int bytes) {
    // Locks the whole surface and reads it row by row, left to right. Each row starts `Pitch`
    // bytes after the one before, since a row may be padded past Width times `bytes`.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < desc.Height; ++y) {
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
        for (uint32_t x = 0; x < desc.Width; ++x) {
            uint32_t pixel = 0;
            // Only `bytes` bytes go into a zeroed word, so a 2-byte pixel reads with its upper
            // half zero. The host's byte order decides which half that is.
            std::memcpy(&pixel, row + x * bytes, bytes);
            pixels.push_back(pixel);
        }
    }
    surface->UnlockRect();
    return pixels;
}

// Reads back buffer 0 and drops the reference that GetBackBuffer added, so the device keeps no
// extra count.
std::vector<uint32_t> Pixels(Device& device, int bytes) {
    Surface* surface = nullptr;
    EXPECT_EQ(device.GetBackBuffer(0, &surface), D3D_OK);
    std::vector<uint32_t> pixels = Pixels(surface, bytes);
    surface->Release();
    return pixels;
}

// A viewport at 0,0, 4 wide and 3 high, with depth 0 to 1: it covers the whole of the 4 by 3
// targets below.
constexpr D3DVIEWPORT8 kWhole{0, 0, 4, 3, 0.0f, 1.0f};

TEST(NullBackend, ClearWritesEachPixelInTheTargetsFormat) {
    // One colour, 0x80FF8040 (A 80, R FF, G 80, B 40), is cleared in each format. R5G6B5 keeps the
    // top 5, 6 and 5 bits: 31<<11 | 32<<5 | 8 = 0xFC08. X1R5G5B5 sets the top bit, and A1R5G5B5
    // takes it from alpha 80, giving 0x8000 | 31<<10 | 16<<5 | 8 = 0xFE08 for both. A4R4G4B4 keeps
    // each high nibble: 0x8F84.
    const struct { D3DFORMAT format; int bytes; uint32_t expected; } cases[] = {
        {D3DFMT_X8R8G8B8, 4, 0xFFFF8040}, {D3DFMT_A8R8G8B8, 4, 0x80FF8040}, {D3DFMT_R5G6B5, 2, 0xFC08},
        {D3DFMT_X1R5G5B5, 2, 0xFE08},     {D3DFMT_A1R5G5B5, 2, 0xFE08},     {D3DFMT_A4R4G4B4, 2, 0x8F84},
    };
    for (const auto& c : cases) {
        D3DPRESENT_PARAMETERS parameters = WindowedPresentParameters(3, 2, nullptr);
        parameters.BackBufferFormat = c.format;
        // The back buffer is 3 by 2, hence 6 expected pixels. The device is given up through
        // Release, not delete.
        auto* device = new test::RecordingDevice(parameters, false);
        ASSERT_EQ(device->Clear(D3DCLEAR_TARGET, 0x80FF8040, 0.0f, 0), D3D_OK);
        EXPECT_EQ(Pixels(*device, c.bytes), std::vector<uint32_t>(6, c.expected)) << "format " << static_cast<int>(c.format);
        device->Release();
    }
}

// Clears of the whole target and of parts of it, with reads between them:
// every read shows the clears made before it, in their order.
TEST(NullBackend, ClearsOfWholeAndPartShowInOrder) {
    // Zero marks a read step, so no clear in these cases may use colour 0.
    constexpr uint32_t A = 0xFF0000AA, B = 0xFF0000BB, C = 0xFF0000CC;
    struct Step {
        D3DVIEWPORT8 viewport;
        uint32_t colour;  // 0: read the target here
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"part over whole", {{kWhole, A}, {{1, 1, 2, 1, 0, 1}, B}},
         {A, A, A, A, A, B, B, A, A, A, A, A}},
        {"whole over part", {{{1, 1, 2, 1, 0, 1}, B}, {kWhole, A}}, std::vector<uint32_t>(12, A)},
        {"two wholes, then a column", {{kWhole, A}, {kWhole, B}, {{0, 0, 1, 3, 0, 1}, C}},
         {C, B, B, B, C, B, B, B, C, B, B, B}},
        {"read between", {{kWhole, A}, {kWhole, 0}, {{3, 2, 1, 1, 0, 1}, B}},
         {A, A, A, A, A, A, A, A, A, A, A, B}},
    };
    // Pixel index is y times 4 plus x. For example, viewport {1,1,2,1} covers row 1, columns 1 and
    // 2, which is indices 5 and 6. Viewport {0,0,1,3} is column 0, indices 0, 4 and 8. Viewport
    // {3,2,1,1} is index 11.
    for (const auto& c : cases) {
        auto* device = new test::RecordingDevice(WindowedPresentParameters(4, 3, nullptr), false);
        for (const Step& step : c.steps) {
            if (step.colour == 0) {
                // The read's pixels are dropped. It only places a lock between two clears, which
                // must neither lose nor reorder them.
                Pixels(*device, 4);
                continue;
            }
            // With no rectangles, Clear covers the viewport just set, as each case's expected
            // pixels show.
            device->SetViewport(&step.viewport);
            ASSERT_EQ(device->Clear(D3DCLEAR_TARGET, step.colour, 0.0f, 0), D3D_OK);
        }
        EXPECT_EQ(Pixels(*device, 4), c.expected) << c.what;
        device->Release();
    }
}

TEST(NullBackend, ACopyOfAClearedTargetCarriesTheClear) {
    auto* device = new test::RecordingDevice(WindowedPresentParameters(4, 3, nullptr), false);
    ASSERT_EQ(device->Clear(D3DCLEAR_TARGET, 0xFF123456, 0.0f, 0), D3D_OK);
    Surface* back = nullptr;
    Surface* image = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, &back), D3D_OK);
    ASSERT_EQ(device->CreateImageSurface(4, 3, D3DFMT_X8R8G8B8, &image), D3D_OK);
    // Null rectangles with a count of 0 copy the whole back buffer onto the image of the same
    // size.
    ASSERT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
    EXPECT_EQ(Pixels(image, 4), std::vector<uint32_t>(12, 0xFF123456));
    image->Release();
    back->Release();
    device->Release();
}

// The null backend draws nothing, yet an indexed draw answers as on a backend
// that draws: the indices, read in their format and with the base vertex
// added, must reach only vertices the stream holds.
TEST(NullBackend, IndexedDrawsAreRefusedWhereTheyReachPastTheVertices) {
    // The vertex buffer holds 4 vertices, so each index plus the base must stay below 4. For
    // example, {0,1,2} with base 1 reaches vertex 3 and passes, while base 2 reaches vertex 4 and
    // is refused.
    const struct {
        D3DFORMAT format;
        std::vector<uint32_t> indices;
        uint32_t base;
        HRESULT expected;
    } cases[] = {
        {D3DFMT_INDEX16, {0, 1, 2, 2, 1, 3}, 0, D3D_OK},
        {D3DFMT_INDEX16, {0, 1, 4}, 0, D3DERR_INVALIDCALL},
        {D3DFMT_INDEX16, {0, 1, 2}, 1, D3D_OK},
        {D3DFMT_INDEX16, {0, 1, 2}, 2, D3DERR_INVALIDCALL},
        {D3DFMT_INDEX16, {0xFFFF, 0, 1}, 0, D3DERR_INVALIDCALL},
        {D3DFMT_INDEX32, {3, 2, 1}, 0, D3D_OK},
        {D3DFMT_INDEX32, {1, 2, 0x10000}, 0, D3DERR_INVALIDCALL},  // a 16-bit read would see 0
        {D3DFMT_INDEX32, {0, 1, 2}, 2, D3DERR_INVALIDCALL},
    };
    constexpr uint32_t kStride = 12;  // D3DFVF_XYZ
    for (const auto& c : cases) {
        auto* device = new test::RecordingDevice(WindowedPresentParameters(4, 3, nullptr), false);
        VertexBuffer* vertices = nullptr;
        IndexBuffer* indices = nullptr;
        const uint32_t indexSize = c.format == D3DFMT_INDEX32 ? 4 : 2;
        // Room for exactly 4 vertices of 12 bytes: the numVertices of 4 passed to the draw below.
        ASSERT_EQ(device->CreateVertexBuffer(4 * kStride, 0, 0, D3DPOOL_SYSTEMMEM, &vertices), D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(static_cast<uint32_t>(c.indices.size()) * indexSize, 0, c.format,
                                            D3DPOOL_SYSTEMMEM, &indices),
                  D3D_OK);
        uint8_t* bytes = nullptr;
        indices->Lock(0, 0, &bytes, 0);
        // Stores the first `indexSize` bytes of each value. On a little-endian host that is the
        // low half for a 16-bit buffer.
        for (size_t i = 0; i < c.indices.size(); ++i) std::memcpy(bytes + i * indexSize, &c.indices[i], indexSize);
        indices->Unlock();
        device->SetStreamSource(0, vertices, kStride);
        device->SetIndices(indices, c.base);
        device->SetVertexShader(D3DFVF_XYZ);
        // Three indices per listed triangle, so 6 indices draw 2 triangles.
        const uint32_t triangles = static_cast<uint32_t>(c.indices.size()) / 3;
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, triangles), c.expected)
            << "format " << static_cast<int>(c.format) << ", base " << c.base << ", first index " << c.indices[0];
        // Unbinds the buffers before releasing them, so the device holds no pointer to a freed
        // buffer.
        device->SetIndices(nullptr, 0);
        device->SetStreamSource(0, nullptr, 0);
        vertices->Release();
        indices->Release();
        device->Release();
    }
}

// A stand-in for the shader interpreter: every token stream is a program
// that writes nothing.
class SilentProgram : public VertexProgram {
public:
    // Ignores its inputs and writes no output, so draws through a created shader reach only the
    // stride check.
    void Run(const float[16][4], const float[][4], VertexProgramOutput*) const override {}
};
VertexProgram* CompileSilent(const uint32_t*) { return new SilentProgram; }

// The vertex layout a draw checks its stride against is the one of the vertex
// shader set last, whatever was set or drawn before: a format, a created
// shader's declaration, nothing once that shader is deleted or the device
// reset.
TEST(NullBackend, DrawsCheckTheLayoutOfTheVertexShaderSetLast) {
    auto* device = new test::RecordingDevice(WindowedPresentParameters(4, 3, nullptr), false);
    // The compiler is set for the whole process, so CreateVertexShader can build a program here.
    // It is set back to nullptr at the end so later cases are not affected.
    SetVertexProgramCompiler(CompileSilent);
    // Two FLOAT3 registers on stream 0, 12 bytes each, make the shader's 24-byte layout.
    const uint32_t declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                    D3DVSD_END()};  // 24 bytes
    const uint32_t tokens[] = {0xFFFE0101, 0x0000FFFF};
    uint32_t shader = 0;
    ASSERT_EQ(device->CreateVertexShader(declaration, tokens, &shader, 0), D3D_OK);
    // Kept for the Reset step. After a reset no shader is set, so even the last 12-byte stride is
    // refused.
    D3DPRESENT_PARAMETERS parameters = WindowedPresentParameters(4, 3, nullptr);
    const struct {
        const char* step;
        std::function<void()> act;
        uint32_t stride;
        HRESULT expected;
    } steps[] = {
        {"a 20-byte format", [&] { device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE); }, 20, D3D_OK},
        {"the same format again", [&] { device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE); }, 16,
         D3DERR_INVALIDCALL},
        {"a 28-byte format after a draw of the 20-byte one",
         [&] { device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1); }, 20, D3DERR_INVALIDCALL},
        {"the 28-byte format drawn whole", [] {}, 28, D3D_OK},
        {"a 24-byte shader after the format", [&] { device->SetVertexShader(shader); }, 20, D3DERR_INVALIDCALL},
        {"the shader drawn whole", [] {}, 24, D3D_OK},
        {"the shader deleted while set", [&] { device->DeleteVertexShader(shader); }, 24, D3DERR_INVALIDCALL},
        {"a deleted shader set again", [&] { EXPECT_EQ(device->SetVertexShader(shader), D3DERR_INVALIDCALL); }, 24,
         D3DERR_INVALIDCALL},
        {"a 12-byte format", [&] { device->SetVertexShader(D3DFVF_XYZ); }, 12, D3D_OK},
        {"the device reset", [&] { ASSERT_EQ(device->Reset(&parameters), D3D_OK); }, 12, D3DERR_INVALIDCALL},
    };
    // Zeroed room for one triangle at the largest stride, 3 times 28 bytes.
    const uint8_t vertices[3 * 28] = {};
    for (const auto& s : steps) {
        // Steps run in order on the one device, so each step's draw sees the state left by every
        // step before it.
        s.act();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, s.stride), s.expected) << s.step;
    }
    SetVertexProgramCompiler(nullptr);
    device->Release();
}

}  // namespace
