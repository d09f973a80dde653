/*
 * Puts a cache in renderStateGlobals in front of each device call. A setter stores a new value and
 * sends it only when it differs from the cached one; with no device only the cache changes.
 * SetDefaultRenderStates empties the caches to kStateNotSent and then sends the defaults through
 * the setters. ReplayRenderStateCache sends the cache again after a device reset.
 * TakeSentRenderStates and RestoreSentRenderStates save a snapshot and put back whatever changed
 * since. The blend and fill presets turn the enums into pairs of device values through small
 * tables.
 */
#include "engine/graphics/render_state.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/graphics/device.h"

using namespace gpu;

RenderStateGlobals renderStateGlobals;

namespace {

struct BlendPreset {
    uint32_t source, destination;
};
// By BlendMode; BLEND_INVERTED_ADD (3) has no pair of its own.
constexpr BlendPreset kBlendPresets[8] = {
    {D3DBLEND_ONE, D3DBLEND_ZERO},          {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE},      {0, 0},
    {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},     {D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},     {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},
};

struct FillPreset {
    uint32_t fill, shade;
};
// Indexed by FillModePreset.
constexpr FillPreset kFillPresets[4] = {
    {D3DFILL_POINT, D3DSHADE_GOURAUD},
    {D3DFILL_WIREFRAME, D3DSHADE_GOURAUD},
    {D3DFILL_SOLID, D3DSHADE_FLAT},
    {D3DFILL_SOLID, D3DSHADE_GOURAUD},
};

auto& fogStart = renderStateGlobals.fogStart;
auto& fogEnd = renderStateGlobals.fogEnd;
auto& depthSurface = renderStateGlobals.depthSurface;
auto& deviceTextureOf = renderStateGlobals.deviceTextureOf;
auto& depthSurfaceRestorer = renderStateGlobals.depthSurfaceRestorer;

// Clears only the cache, not the device. The next SetTexture of any texture, or of null at a stage
// holding a pointer, is then sent.
void ForgetTextureBindings() { std::fill(std::begin(boundTextures), std::end(boundTextures), nullptr); }

}  // namespace

void SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    // Right after a reset every entry holds kStateNotSent, so a request for 0xFFFFFFFF is dropped
    // until some other value has been sent.
    if (state >= 256 || renderStateCache[state] == value) return;
    renderStateCache[state] = value;
    if (Device* device = GetDevice()) device->SetRenderState(state, value);
}

void SetTextureStageState(int stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    if (stage < 0 || stage >= kCachedStages || type >= 256) return;
    // One block of 256 entries per stage: stage 2, type 5 uses entry 517.
    uint32_t& cached = textureStageStateCache[stage * 256 + type];
    if (cached == value) return;
    cached = value;
    if (Device* device = GetDevice()) device->SetTextureStageState(stage, type, value);
}

void SetTexture(::Texture* texture, int stage) {
    if (stage < 0 || stage >= kCachedStages || boundTextures[stage] == texture) return;
    boundTextures[stage] = texture;
    Device* device = GetDevice();
    if (!device) return;
    // With no accessor installed, the device gets null even for a real texture, while the cache
    // still records that texture.
    device->SetTexture(stage, texture && deviceTextureOf ? deviceTextureOf(texture) : nullptr);
}

SentRenderStates TakeSentRenderStates() {
    SentRenderStates states;
    std::copy(std::begin(renderStateCache), std::end(renderStateCache), states.renderStates);
    std::copy(std::begin(textureStageStateCache), std::end(textureStageStateCache), states.textureStageStates);
    std::copy(std::begin(boundTextures), std::end(boundTextures), states.boundTextures);
    return states;
}

// Goes through the setters, so only values that differ from the current cache reach the device.
// Entries still marked "not sent" in the snapshot are left alone.
void RestoreSentRenderStates(const SentRenderStates& states) {
    for (uint32_t state = 0; state < 256; ++state) {
        if (states.renderStates[state] != kStateNotSent)
            SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), states.renderStates[state]);
    }
    for (int stage = 0; stage < kCachedStages; ++stage) {
        for (uint32_t type = 0; type < 256; ++type) {
            const uint32_t value = states.textureStageStates[stage * 256 + type];
            if (value != kStateNotSent) SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
        }
        // The snapshot's pointers are compared by address, so a texture freed and reallocated in
        // between would count as already bound.
        SetTexture(states.boundTextures[stage], stage);
    }
}

// The device keeps its binding; only the cache stops matching that address.
void ForgetBoundTexture(const ::Texture* texture) {
    for (::Texture*& bound : boundTextures) {
        if (bound == texture) bound = nullptr;
    }
}

void SetDeviceTextureAccessor(DeviceTextureAccessor accessor) { deviceTextureOf = accessor; }

int SetDefaultRenderStates() {
    ForgetTextureBindings();
    // The textures were forgotten first, so all three caches are empty before the defaults are
    // sent.
    std::fill(std::begin(renderStateCache), std::end(renderStateCache), kStateNotSent);
    std::fill(std::begin(textureStageStateCache), std::end(textureStageStateCache), kStateNotSent);
    Device* device = GetDevice();
    int width = 0, height = 0;
    GetGraphicsHost().ScreenSize(&width, &height);
    // The viewport covers the host's screen size with depth 0 to 1.
    const D3DVIEWPORT8 viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    SetViewport(viewport);

    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetRenderState(D3DRS_ZENABLE, 0);
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    SetRenderState(D3DRS_DITHERENABLE, 0);
    SetRenderState(D3DRS_LIGHTING, 0);
    SetRenderState(D3DRS_FOGENABLE, 0);
    SetRenderState(D3DRS_SPECULARENABLE, 0);
    SetRenderState(D3DRS_COLORVERTEX, 0);
    SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Equal to "not sent": never sent, and right because it is the device's default.
    SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);

    for (int stage = 0; stage < kCachedStages; ++stage) {
        // Sent directly because the bindings were just cleared to null, so SetTexture(nullptr)
        // would be skipped as unchanged.
        if (device) device->SetTexture(stage, nullptr);
        SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        // Stage 0 multiplies the texture by the current colour; the other stages are switched off.
        const uint32_t op = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        SetTextureStageState(stage, D3DTSS_COLOROP, op);
        SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
        SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        // Each filter is sent as NONE and then as LINEAR. Both values reach the device because
        // each differs from the cache in turn, and LINEAR is what stays.
        for (auto filter : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER}) {
            SetTextureStageState(stage, filter, D3DTEXF_NONE);
            SetTextureStageState(stage, filter, D3DTEXF_LINEAR);
        }
    }
    return 1;
}

// The cache already holds these values, so they are sent straight to the device, bypassing the
// comparison. The bindings are forgotten even when there is no device.
void ReplayRenderStateCache() {
    ForgetTextureBindings();
    Device* device = GetDevice();
    if (!device) return;
    for (uint32_t state = 0; state < 256; ++state) {
        if (renderStateCache[state] != kStateNotSent) {
            device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), renderStateCache[state]);
        }
    }
    for (uint32_t type = 0; type < 256; ++type) {
        for (int stage = 0; stage < kCachedStages; ++stage) {
            const uint32_t value = textureStageStateCache[stage * 256 + type];
            if (value != kStateNotSent) {
                device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
            }
        }
    }
}

void SetBlendMode(int mode) {
    // BLEND_INVERTED_ADD and modes outside 0 to 7 send nothing; Begin2D emulates mode 3 instead.
    if (mode < 0 || mode > BLEND_INVERT || mode == BLEND_INVERTED_ADD) return;
    SetRenderState(D3DRS_SRCBLEND, kBlendPresets[mode].source);
    SetRenderState(D3DRS_DESTBLEND, kBlendPresets[mode].destination);
}

void SetFillMode(int preset) {
    // Values outside 0 to 3 are ignored.
    if (preset < FILL_POINT || preset > FILL_SOLID_GOURAUD) return;
    SetRenderState(D3DRS_FILLMODE, kFillPresets[preset].fill);
    SetRenderState(D3DRS_SHADEMODE, kFillPresets[preset].shade);
}

void SetFog(float start, float end, uint32_t colour) {
    // Only the low 24 bits are kept, which drops the alpha byte.
    SetRenderState(D3DRS_FOGCOLOR, colour & 0xFFFFFF);
    if (Device* device = GetDevice()) {
        // These two bypass the cache, so every call sends them again and the cache entries for
        // FOGSTART and FOGEND stay as they were.
        device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.0f));
        device->SetRenderState(D3DRS_FOGEND, FloatBits(1.0f));
    }
    // The caller's range is only stored here, for GetFogStart and GetFogEnd.
    fogStart = start;
    fogEnd = end;
}

float GetFogStart() { return fogStart; }
float GetFogEnd() { return fogEnd; }

// Only records the surface; SetAsDepthBuffer is what binds it.
void SetCurrentDepthSurface(::Surface* surface) { depthSurface = surface; }
::Surface* GetCurrentDepthSurface() { return depthSurface; }

void ForgetDepthSurface(const ::Surface* surface) {
    if (depthSurface == surface) depthSurface = nullptr;
}

void SetDepthSurfaceRestorer(DepthSurfaceRestorer restorer) { depthSurfaceRestorer = restorer; }

void RestoreDepthSurface() {
    // Needs both a recorded surface and an installed restorer; otherwise it does nothing.
    if (depthSurface && depthSurfaceRestorer) depthSurfaceRestorer(depthSurface);
}
