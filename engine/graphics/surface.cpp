/*
 * Wraps a device surface in an engine Surface that the constructor puts on surfaceList and the
 * destructor releases. Surfaces come from two factories: image surfaces filled from archive
 * pictures, and 16-bit depth buffers. Render-target and depth surfaces are released before a
 * device reset and recreated after it by the walks InitSurfaceList installs. Image surfaces are
 * left alone by these walks. The ready flag gates locking and copying. Every copy is clipped by
 * ClipSurfaceCopy before CopyRects runs.
 */
#include "engine/graphics/surface.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/graphics/device.h"
#include "engine/graphics/image.h"
#include "engine/graphics/render_state.h"

using gpu::D3D_OK;
using gpu::D3DFORMAT;
using gpu::D3DLOCKED_RECT;
using gpu::D3DSURFACE_DESC;
using gpu::Device;
using gpu::E_FAIL;
using gpu::Failed;
using gpu::HRESULT;
using gpu::POINT;
using gpu::RECT;

SurfaceGlobals surfaceGlobals;

namespace {

// The object size the creation log prints.
constexpr unsigned kSurfaceObjectBytes = 52;

// 1048576 bytes per MB.
double VideoMemoryMB() { return GetVideoMemoryUse() / 1048576.0; }

// Any other kind gives D3DFMT_UNKNOWN, which CreateSurfaceFromArchive treats as a creation
// failure.
D3DFORMAT FormatOfKind(int formatKind) {
    switch (formatKind) {
    case FORMAT_SCREEN: return GetBackBufferFormat();
    case FORMAT_NORMAL: return GetNormalTextureFormat();
    case FORMAT_ALPHA: return GetAlphaTextureFormat();
    case FORMAT_WIDEUSE: return gpu::D3DFMT_A8R8G8B8;
    default: return gpu::D3DFMT_UNKNOWN;
    }
}

// Returns 0 when GetDesc fails, so the clip then leaves an empty rectangle and nothing is copied.
int SurfaceWidth(gpu::Surface* s) {
    D3DSURFACE_DESC desc{};
    return Failed(s->GetDesc(&desc)) ? 0 : static_cast<int>(desc.Width);
}
int SurfaceHeight(gpu::Surface* s) {
    D3DSURFACE_DESC desc{};
    return Failed(s->GetDesc(&desc)) ? 0 : static_cast<int>(desc.Height);
}

// Adapts SetAsDepthBuffer to the DepthSurfaceRestorer signature for SetDepthSurfaceRestorer.
int RestoreAsDepthBuffer(Surface* surface) { return surface->SetAsDepthBuffer(); }

}  // namespace

// Example: rect {-2, 0, 6, 4}, destX 1, a 5x5 source and a 4x4 destination. The negative left
// moves destX to 3 with left 0. The right edge becomes min(6, 5) = 5 and then min(5, 0 + (4 - 3))
// = 1. The copy is the single column {0, 0, 1, 4} placed at (3, 0).
bool ClipSurfaceCopy(int* destX, int* destY, RECT* rect, int sourceWidth, int sourceHeight, int destWidth,
                     int destHeight) {
    // Cut the source to its surface first, moving the destination with it.
    if (rect->left < 0) { *destX -= rect->left; rect->left = 0; }
    if (rect->top < 0) { *destY -= rect->top; rect->top = 0; }
    rect->right = std::min(rect->right, sourceWidth);
    rect->bottom = std::min(rect->bottom, sourceHeight);
    if (*destX < 0) { rect->left -= *destX; *destX = 0; }
    if (*destY < 0) { rect->top -= *destY; *destY = 0; }
    rect->right = std::min(rect->right, rect->left + (destWidth - *destX));
    rect->bottom = std::min(rect->bottom, rect->top + (destHeight - *destY));
    // An empty or inverted result returns false and the caller copies nothing.
    return rect->right > rect->left && rect->bottom > rect->top;
}

// The rectangle is taken by value, so the caller's copy is not clipped. The source size is read
// from the surface, while the destination size comes from the caller.
void CopyDeviceSurfaceRect(gpu::Surface* source, gpu::Surface* destination, int destX, int destY, RECT rect,
                           int destWidth, int destHeight) {
    Device* device = GetDevice();
    if (!device || !source || !destination) return;
    if (!ClipSurfaceCopy(&destX, &destY, &rect, SurfaceWidth(source), SurfaceHeight(source), destWidth, destHeight))
        return;
    const POINT point{destX, destY};
    device->CopyRects(source, &rect, 1, destination, &point);
}

Surface::Surface() {
    // No newline: the factory's WriteLog calls finish this log line.
    WriteLogText("○ CreateSurface / ID [0x%08X] / ", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
    // Every surface joins the list, including those whose creation then fails.
    surfaceList.PushFront(this);
}

Surface::~Surface() {
    // Clears the depth record so RestoreDepthSurface cannot reach a destroyed surface.
    ForgetDepthSurface(this);
    if (surface) surface->Release();
    // Among the shown code, only CreateDepthBuffer sets countedVideoMemory, so for other surfaces
    // this subtracts zero.
    AddVideoMemoryUse(-countedVideoMemory);
    WriteLogText("● ReleaseSurface / ID [0x%08X] / [VRAM %.3lfMB]\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), VideoMemoryMB());
}

void Surface::ReleaseDeviceObjects() {
    // Image surfaces keep their device surface across a reset; only render targets and depth
    // buffers are released.
    if (!(isRenderTarget || isDepthBuffer) || !surface) return;
    surface->Release();
    surface = nullptr;
}

void Surface::RestoreDeviceObjects() {
    Device* device = GetDevice();
    // Runs only for a render target or depth buffer whose device surface was released.
    if (!(isRenderTarget || isDepthBuffer) || surface) return;
    HRESULT result = E_FAIL;
    // With no device the result stays E_FAIL. The failure path then clears both role flags and
    // ready, so later reset walks skip this surface for good.
    if (device && isRenderTarget) result = device->CreateRenderTarget(width, height, format, 0, 1, &surface);
    else if (device) result = device->CreateDepthStencilSurface(width, height, format, 0, &surface);
    if (!Failed(result)) return;
    if (surface) surface->Release();
    surface = nullptr;
    isRenderTarget = isDepthBuffer = 0;
    ready = 0;
}

int Surface::SetAsRenderTarget() {
    Device* device = GetDevice();
    if (!isRenderTarget || !surface || !device) return 0;
    const HRESULT result = device->SetRenderTarget(surface, nullptr);
    if (Failed(result)) {
        WriteLog("  ERROR Can't set RenderTarget [%s]\n", GetD3DErrorText(result));
        return 0;
    }
    return 1;
}

int Surface::SetAsDepthBuffer() {
    Device* device = GetDevice();
    if (!isDepthBuffer || !surface || !device) return 0;
    // A null render target is passed so that only the depth surface is replaced.
    if (Failed(device->SetRenderTarget(nullptr, surface))) return 0;
    // Recorded so that RestoreDepthSurface binds it again after a reset.
    SetCurrentDepthSurface(this);
    return 1;
}

int Surface::Lock(void** bits, int* pitch) {
    // Cleared first, so after a failed Lock, Unlock does nothing.
    locked = 0;
    D3DLOCKED_RECT rect{};
    if (!ready || !surface || Failed(surface->LockRect(&rect, nullptr, 0))) return 0;
    *bits = rect.pBits;
    *pitch = rect.Pitch;
    locked = 1;
    return 1;
}

void Surface::Unlock() {
    if (locked && surface) surface->UnlockRect();
    locked = 0;
}

void Surface::CopyToRenderTarget(int destX, int destY, int left, int top, int right, int bottom) {
    Device* device = GetDevice();
    gpu::Surface* target = nullptr;
    // GetRenderTarget hands back a reference, which is released after the copy.
    if (!ready || !device || Failed(device->GetRenderTarget(&target))) return;
    CopyDeviceSurfaceRect(surface, target, destX, destY, {left, top, right, bottom}, SurfaceWidth(target),
                          SurfaceHeight(target));
    target->Release();
}

void Surface::CopyFromRenderTarget(int destX, int destY, int left, int top, int right, int bottom) {
    Device* device = GetDevice();
    gpu::Surface* target = nullptr;
    if (!ready || !device || Failed(device->GetRenderTarget(&target))) return;
    // The destination bounds here are this surface's own width and height.
    CopyDeviceSurfaceRect(target, surface, destX, destY, {left, top, right, bottom}, width, height);
    target->Release();
}

void Surface::CopyFromBackBuffer(int destX, int destY, int left, int top, int right, int bottom) {
    gpu::Surface* back = nullptr;
    if (!ready || !GetBackBufferSurface(&back)) return;
    CopyDeviceSurfaceRect(back, surface, destX, destY, {left, top, right, bottom}, width, height);
    back->Release();
}

// Always returns a new Surface, even on failure. A failed one has ready 0 and stays on
// surfaceList.
Surface* CreateSurfaceFromArchive(const char* archive, const char* key, int formatKind, ProgressCallback progress) {
    auto* s = new Surface();
    WriteLog("\"%s\" ( \"%s\" ) / ", key, archive);
    SetCurrentFolderToApp();
    Image* image = CreateImage();
    Device* device = GetDevice();
    if (const char* error = image->LoadFromArchive(archive, key, progress)) {
        WriteLog("Error %s\n", error);
    } else {
        image->GetSize(&s->width, &s->height);
        WriteLog("(%d x %d) / ", s->width, s->height);
        ReportProgress(progress);
        s->format = FormatOfKind(formatKind);
        if (!device || s->format == gpu::D3DFMT_UNKNOWN ||
            Failed(device->CreateImageSurface(s->width, s->height, s->format, &s->surface))) {
            s->surface = nullptr;
            WriteLog("Error Can't CreateSurface\n");
        } else {
            ReportProgress(progress);
            D3DLOCKED_RECT rect{};
            if (Failed(s->surface->LockRect(&rect, nullptr, LockToCopyInto(s->format)))) {
                WriteLog("Can't lock surface\n");
            } else {
                image->CopyToSurface(rect.pBits, rect.Pitch, s->format, progress);
                s->surface->UnlockRect();
                ReportProgress(progress);
                // The log prints the object size, not the pixel bytes. No video memory is counted
                // for image surfaces.
                WriteLog("[%dx%d] / [%s] / %u ByteUse / Complete!\n", s->width, s->height, GetFormatName(s->format),
                         kSurfaceObjectBytes);
            }
        }
    }
    image->Release();
    // ready depends only on a device surface existing, so a surface whose lock failed is still
    // ready, with unfilled pixels.
    s->ready = s->surface ? 1 : 0;
    return s;
}

Surface* CreateDepthBuffer(int width, int height, ProgressCallback progress) {
    auto* s = new Surface();
    s->width = width;
    s->height = height;
    s->format = gpu::D3DFMT_D16;
    Device* device = GetDevice();
    // On failure the surface returns without ready or isDepthBuffer set, so reset walks and
    // SetAsDepthBuffer skip it.
    if (!device || Failed(device->CreateDepthStencilSurface(width, height, gpu::D3DFMT_D16, 0, &s->surface))) {
        s->surface = nullptr;
        WriteLog("Error Can't Create DepthBuffer\n");
        return s;
    }
    ReportProgress(progress);
    // At 2 bytes a pixel for D16, a 640 x 480 buffer counts 614400 bytes, which the destructor
    // subtracts again.
    s->countedVideoMemory = GetFormatBytesPerPixel(gpu::D3DFMT_D16) * width * height;
    AddVideoMemoryUse(s->countedVideoMemory);
    WriteLog("[%dx%d] / [%s] / %u ByteUse / Complete! [VRAM %.3lfMB]\n", width, height, GetFormatName(gpu::D3DFMT_D16),
             kSurfaceObjectBytes, VideoMemoryMB());
    // The depth-buffer flag is what lets the reset walks release and recreate this surface.
    s->isDepthBuffer = 1;
    s->ready = 1;
    return s;
}

// Empties the list, then installs the depth restorer and the release and restore walks for
// surfaces.
int InitSurfaceList() {
    surfaceList.Reset();
    SetDepthSurfaceRestorer(RestoreAsDepthBuffer);
    SetDeviceObjectWalks(DEVICE_OBJECTS_SURFACES, ReleaseSurfaceDeviceObjects, RestoreSurfaceDeviceObjects);
    return 1;
}

void DestroySurfaceList() {
    WriteLog("\n============================================== Destroy Surface\n");
    surfaceList.ReleaseAll();
}

void ReleaseSurfaceDeviceObjects() {
    // ReleaseDeviceObjects skips surfaces that are neither render targets nor depth buffers, so
    // image surfaces keep their device surface.
    ForEachResource<Surface>(surfaceList, [](Surface* s) { s->ReleaseDeviceObjects(); });
}

void RestoreSurfaceDeviceObjects() {
    ForEachResource<Surface>(surfaceList, [](Surface* s) { s->RestoreDeviceObjects(); });
}
