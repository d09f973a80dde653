/*
 * Wraps the software device on a null rasterizer so that each state, clear, transform and draw
 * call the engine makes is added to `calls` and then passed on to SoftDevice, letting a test read
 * back the order and arguments. Each override records first, then adds the call's payload (matrix
 * floats or vertex bytes) to the entry it just pushed through calls.back(), then defers to the
 * base class. RecordingDirect3D stands in for the adapter: it answers format, mode and capability
 * queries from fields a test sets, logs each CreateDevice request in `attempts`, and keeps a
 * pointer to the last RecordingDevice it made. Scripted fields on both objects (resetFailuresLeft,
 * presentLoses, refuseScenes, capsFail, failingFlags) turn chosen calls into failures.
 */
#include "tests/support/recording_device.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d/backends.h"
#include "platform/d3d/raster.h"

namespace test {

using namespace gpu;

// The null rasterizer means nothing is drawn; softwareProcessing comes from the behaviour flags
// CreateDevice was given.
RecordingDevice::RecordingDevice(const D3DPRESENT_PARAMETERS& parameters, bool softwareProcessing)
    : SoftDevice(CreateNullRasterizer(), parameters, softwareProcessing) {}

// Pushes an entry with empty vertex and matrix fields; overrides that carry more fill them
// afterwards through calls.back(), so they must call Record first.
void RecordingDevice::Record(const char* name, std::vector<uint32_t> args) {
    calls.push_back({name, std::move(args), {}, {}});
}

// Returns copies, so a test may keep them across ClearCalls; a name never called gives an empty
// vector.
std::vector<DeviceCall> RecordingDevice::CallsNamed(const std::string& name) const {
    std::vector<DeviceCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found), [&](const DeviceCall& c) { return c.name == name; });
    return found;
}

// Answers from the scripted caps rather than the base device's, so a test can change what the
// engine sees after the device exists.
HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS8* out) {
    *out = caps;
    return D3D_OK;
}

// Every attempt is counted and recorded, failed ones included; with resetFailuresLeft at 2 the
// first two Resets return DEVICELOST without reaching the base device, and the third goes through.
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    ++resetCount;
    Record("Reset", {});
    if (resetFailuresLeft > 0) {
        --resetFailuresLeft;
        return D3DERR_DEVICELOST;
    }
    return SoftDevice::Reset(parameters);
}

HRESULT RecordingDevice::Present() {
    Record("Present", {});
    // The flag is cleared before LoseDevice so only one Present loses the device; that same
    // Present still reaches SoftDevice::Present after the loss.
    if (presentLoses) {
        presentLoses = false;
        LoseDevice();
    }
    return SoftDevice::Present();
}

// Not recorded, so a refused scene leaves no entry in calls.
HRESULT RecordingDevice::BeginScene() { return refuseScenes ? D3DERR_INVALIDCALL : SoftDevice::BeginScene(); }

HRESULT RecordingDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    uint32_t zBits;
    // The float's bits are copied into an integer so the depth fits in args; 1.0f is recorded as
    // 0x3F800000.
    std::memcpy(&zBits, &z, 4);
    Record("Clear", {flags, colour, zBits});
    return SoftDevice::Clear(flags, colour, z, stencil);
}

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    Record("SetTransform", {state});
    // A null matrix still records the call, with an empty matrix field.
    if (matrix) calls.back().matrix.assign(matrix->m, matrix->m + 16);
    return SoftDevice::SetTransform(state, matrix);
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT8* v) {
    // Only the rectangle is recorded; the depth range of the viewport is not kept.
    Record("SetViewport", {v->X, v->Y, v->Width, v->Height});
    return SoftDevice::SetViewport(v);
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    Record("SetRenderState", {state, value});
    return SoftDevice::SetRenderState(state, value);
}

HRESULT RecordingDevice::SetTexture(uint32_t stage, Texture* texture) {
    // The pointer is cut to 32 bits, so it serves only to tell textures apart between calls; a
    // null texture records 0.
    Record("SetTexture", {stage, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(texture))});
    return SoftDevice::SetTexture(stage, texture);
}

HRESULT RecordingDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    Record("SetTextureStageState", {stage, type, value});
    return SoftDevice::SetTextureStageState(stage, type, value);
}

HRESULT RecordingDevice::SetVertexShader(uint32_t handle) {
    Record("SetVertexShader", {handle});
    return SoftDevice::SetVertexShader(handle);
}

HRESULT RecordingDevice::SetRenderTarget(Surface* renderTarget, Surface* depthStencil) {
    // Records only whether each surface was given, as 1 or 0.
    Record("SetRenderTarget", {renderTarget != nullptr, depthStencil != nullptr});
    return SoftDevice::SetRenderTarget(renderTarget, depthStencil);
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertices,
                                         uint32_t stride) {
    Record("DrawPrimitiveUP", {type, primitiveCount, stride});
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // Copies exactly the bytes the call uses: the vertex count VertexCountOf gives for the type
    // and primitive count, times stride; a count of 6 at stride 24 copies 144 bytes.
    calls.back().vertices.assign(bytes, bytes + VertexCountOf(type, primitiveCount) * stride);
    return SoftDevice::DrawPrimitiveUP(type, primitiveCount, vertices, stride);
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t startIndex, uint32_t primitiveCount) {
    // Only the five numbers are kept; the index data is not captured.
    Record("DrawIndexedPrimitive", {type, minIndex, vertexCount, startIndex, primitiveCount});
    return SoftDevice::DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
}

HRESULT RecordingDevice::SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) {
    Record("SetVertexShaderConstant", {reg, count});
    if (data) {
        const auto* values = static_cast<const float*>(data);
        // Four floats per register, so count 3 copies 12 values; a null data pointer leaves the
        // field empty.
        calls.back().matrix.assign(values, values + 4 * static_cast<size_t>(count));
    }
    return SoftDevice::SetVertexShaderConstant(reg, data, count);
}

// Starts the adapter with six texture formats and one 640x480 mode; a test replaces these fields
// before the engine asks.
RecordingDirect3D::RecordingDirect3D() : caps(StandardCaps()) {
    textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                      D3DFMT_X1R5G5B5};
    modes = {{640, 480, 60, D3DFMT_X8R8G8B8}};
}

uint32_t RecordingDirect3D::GetAdapterModeCount(uint32_t) { return static_cast<uint32_t>(modes.size()); }

HRESULT RecordingDirect3D::EnumAdapterModes(uint32_t, uint32_t mode, D3DDISPLAYMODE* out) {
    // Indexes past the scripted list fail, so an enumeration of modes ends at modes.size().
    if (mode >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT RecordingDirect3D::CheckDeviceFormat(uint32_t, D3DDEVTYPE, D3DFORMAT, uint32_t, uint32_t,
                                             D3DFORMAT checkFormat) {
    // Only checkFormat decides the answer; adapter, device type, usage and resource type are
    // ignored.
    const bool found = std::find(textureFormats.begin(), textureFormats.end(), checkFormat) != textureFormats.end();
    return found ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT RecordingDirect3D::GetDeviceCaps(uint32_t, D3DDEVTYPE, D3DCAPS8* out) {
    // capsFail fails the adapter's query while a device already made still answers its own
    // GetDeviceCaps.
    if (capsFail) return D3DERR_NOTAVAILABLE;
    *out = caps;
    return D3D_OK;
}

HRESULT RecordingDirect3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t flags,
                                        D3DPRESENT_PARAMETERS* parameters, Device** out) {
    // Logged before any check, so refused requests appear in attempts too, in the order asked.
    attempts.push_back({type, flags});
    // Flags match as a whole: an entry of failingFlags fails only a request whose flags equal it
    // exactly.
    if (std::find(failingFlags.begin(), failingFlags.end(), flags) != failingFlags.end()) return D3DERR_NOTAVAILABLE;
    if (adapter != 0 || !parameters || !out) return D3DERR_INVALIDCALL;
    // Each success overwrites `device` with the newest one and copies the adapter's caps into it
    // as they are at creation; the caller receives the device through out.
    device = new RecordingDevice(*parameters, (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0);
    device->caps = caps;
    *out = device;
    return D3D_OK;
}

// Any rasterizer the base class asks for is the null one, as RecordingDevice's is.
std::unique_ptr<Rasterizer> RecordingDirect3D::MakeRasterizer(const D3DPRESENT_PARAMETERS&) {
    return CreateNullRasterizer();
}

}  // namespace test
