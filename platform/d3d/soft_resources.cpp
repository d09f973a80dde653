/*
 * Implements surfaces and single-level textures for the soft device, both sharing SurfaceData. A
 * lock flushes the rasterizer and, if the backend holds newer pixels, downloads them before
 * returning a pointer into the CPU copy. An unlock marks the backend's copy stale. Constructors
 * and destructors hold a device reference and report default-pool objects, which Reset checks have
 * all been released. A texture's surface shares the level's data and keeps the texture alive as
 * its container.
 */
#include "platform/d3d/soft_resources.h"

namespace gpu {

namespace {

void Describe(const SurfaceData& data, D3DSURFACE_DESC* desc) {
    desc->Format = data.format;
    desc->Usage = data.usage;
    desc->Pool = data.pool;
    // Size includes any row padding: a pitch of 2560 and a height of 480 give 1228800 bytes.
    desc->Size = data.pitch * data.height;
    desc->Width = data.width;
    desc->Height = data.height;
}

// Locks a rectangle of the CPU copy, first fetching the backend's newer pixels.
HRESULT LockData(SoftDevice& device, SurfaceData& data, D3DLOCKED_RECT* out, const RECT* rect, uint32_t flags) {
    if (!out || data.locked) return D3DERR_INVALIDCALL;
    // Of the depth-stencil surfaces, only those in D16_LOCKABLE format can be locked.
    if (data.kind == SurfaceData::Kind::DepthStencil && data.format != D3DFMT_D16_LOCKABLE) return D3DERR_INVALIDCALL;
    RECT r = rect ? *rect : RECT{0, 0, static_cast<int32_t>(data.width), static_cast<int32_t>(data.height)};
    // The rectangle must be non-empty and inside the surface; right and bottom are exclusive, so
    // {0,0,width,height} covers the whole surface.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > static_cast<int32_t>(data.width) || r.bottom > static_cast<int32_t>(data.height)) {
        return D3DERR_INVALIDCALL;
    }
    // Flushing first makes pending draws write their pixels before the CPU copy is read or handed
    // out.
    device.rasterizer().Flush();
    if (data.cpuStale) device.rasterizer().Download(data);
    out->Pitch = static_cast<int32_t>(data.pitch);
    // Only a lock that overwrites the whole surface may leave it uncleared.
    const bool whole = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(data.width) &&
                       r.bottom == static_cast<int32_t>(data.height);
    uint8_t* pixels = whole && (flags & D3DLOCK_DISCARD) ? data.PixelsToOverwrite() : data.Pixels();
    // Offset of the rectangle's corner: top 2 and left 10 in a 4-byte format with pitch 2560 give
    // 2*2560+10*4 = 5160 bytes.
    out->pBits = pixels + r.top * data.pitch + r.left * FormatBytesPerPixel(data.format);
    data.locked = true;
    return D3D_OK;
}

HRESULT UnlockData(SurfaceData& data) {
    if (!data.locked) return D3DERR_INVALIDCALL;
    data.locked = false;
    // After an unlock the CPU copy is the newer one, so the backend's copy is flagged stale.
    data.gpuStale = true;
    return D3D_OK;
}

}  // namespace

SoftSurface::SoftSurface(SoftDevice* device, std::shared_ptr<SurfaceData> data, Unknown* container)
    : device_(device), data_(std::move(data)), container_(container) {
    device_->AddRef();
    if (container_) container_->AddRef();
    // A texture's surfaces (those with a container) and the back buffer are not counted; the
    // texture counts its level once.
    countsAsDefault_ = !container_ && data_->pool == D3DPOOL_DEFAULT && data_->kind != SurfaceData::Kind::BackBuffer;
    if (countsAsDefault_) device_->AddDefaultPoolObject(1);
}

SoftSurface::~SoftSurface() {
    if (countsAsDefault_) device_->AddDefaultPoolObject(-1);
    data_.reset();
    if (container_) container_->Release();
    device_->Release();
}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    Describe(*data_, desc);
    return D3D_OK;
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    return LockData(*device_, *data_, locked, rect, flags);
}

HRESULT SoftSurface::UnlockRect() { return UnlockData(*data_); }

SoftTexture::SoftTexture(SoftDevice* device, std::shared_ptr<SurfaceData> level)
    : device_(device), level_(std::move(level)) {
    device_->AddRef();
    if (level_->pool == D3DPOOL_DEFAULT) device_->AddDefaultPoolObject(1);
}

SoftTexture::~SoftTexture() {
    if (level_->pool == D3DPOOL_DEFAULT) device_->AddDefaultPoolObject(-1);
    level_.reset();
    device_->Release();
}

HRESULT SoftTexture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) {
    // A texture here holds only level 0; any other level is refused.
    if (level != 0 || !desc) return D3DERR_INVALIDCALL;
    Describe(*level_, desc);
    return D3D_OK;
}

HRESULT SoftTexture::GetSurfaceLevel(uint32_t level, Surface** surface) {
    if (level != 0 || !surface) return D3DERR_INVALIDCALL;
    *surface = new SoftSurface(device_, level_, this);
    return D3D_OK;
}

HRESULT SoftTexture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return LockData(*device_, *level_, locked, rect, flags);
}

HRESULT SoftTexture::UnlockRect(uint32_t level) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return UnlockData(*level_);
}

HRESULT SoftTexture::AdoptLevelPixels(platform::ZeroedBytes* pixels, uint32_t pitch) {
    SurfaceData& data = *level_;
    // The adopted bytes must match the level's pitch and total size exactly, and the level must be
    // unlocked.
    if (!pixels || data.locked || pitch != data.pitch || pixels->size() != data.Size()) return D3DERR_INVALIDCALL;
    device_->rasterizer().Flush();
    data.bytes = std::make_shared<platform::ZeroedBytes>(std::move(*pixels));
    // The moved-from buffer is cleared, so the caller is left with an empty buffer.
    pixels->clear();
    data.cpuStale = false;
    data.gpuStale = true;
    return D3D_OK;
}

void SoftTexture::PreLoad() {
    // A locked level is skipped, since its CPU bytes may be partly written.
    if (!level_->locked) device_->rasterizer().PreLoad(*level_);
}

}  // namespace gpu
