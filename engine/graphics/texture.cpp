/*
 * Builds and keeps Textures, each pairing a default-pool device texture with a system-memory
 * backup of the same size and format. Pixels are always written into the backup (from an image, an
 * image surface, a Surface, a lock or a fill), and Update then pushes the whole backup into the
 * device texture. On a device reset ReleaseDeviceObjects drops only the device texture;
 * RestoreDeviceObjects makes it again and refills it from the backup, except for render targets.
 * Drawing turns a rectangle, rotated rectangle or free quad into four pre-transformed vertices
 * with texel-offset coordinates and sends them as a fan, or many rotated sprites as one triangle
 * list.
 */
#include "engine/graphics/texture.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/graphics/archive_prefetch.h"
#include "engine/graphics/bitmap_file.h"
#include "engine/graphics/device.h"
#include "engine/graphics/image.h"
#include "engine/graphics/primitives2d.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "platform/image_file.h"
#include "platform/paths.h"
#include "platform/safe_file.h"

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

// Holds the batch vertex buffer that DrawRotatedBatch grows and reuses between calls.
TextureGlobals textureGlobals;

namespace {

// Reset to 0.5 by InitTextureList; SourceEdges reads it on every draw, so a change affects only
// later draws.
float texelOffset = 0.5f;
// The object size the creation log prints.
constexpr unsigned kTextureObjectBytes = 68;
// A device that rounds sizes up could make the halving cycle for ever.
constexpr int kMaxFitSteps = 32;

// Only the low 32 bits of the address are kept, to fit the %08X the logs print.
unsigned LogId(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
double VideoMemoryMB() { return GetVideoMemoryUse() / 1048576.0; }

// Only these two count as 32-bit; every size and copy rule below falls back to the 16-bit or
// "other" case for anything else.
bool Is32Bit(D3DFORMAT f) { return f == gpu::D3DFMT_A8R8G8B8 || f == gpu::D3DFMT_X8R8G8B8; }
// Relies on enum order: any format whose value lies between R5G6B5 and A4R4G4B4 counts as 16-bit.
bool Is16Bit(D3DFORMAT f) { return f >= gpu::D3DFMT_R5G6B5 && f <= gpu::D3DFMT_A4R4G4B4; }

// Registered through SetDeviceTextureAccessor in InitTextureList.
gpu::Texture* DeviceTextureOf(Texture* t) { return t->GetD3DTexture(); }

// Reads level 0 only; false for a null texture as well as for a failed call.
bool ReadLevelDesc(gpu::Texture* t, D3DSURFACE_DESC* desc) { return t && !Failed(t->GetLevelDesc(0, desc)); }

// Makes the device texture, halving its size until it and a tenth more fit
// the free texture memory. Logs a failure and returns false.
bool FitDeviceTexture(Texture* t, ProgressCallback progress) {
    Device* device = GetDevice();
    // Stops after kMaxFitSteps tries or as soon as a halved side reaches 0, leaving texture null
    // in both cases.
    for (int step = 0; step < kMaxFitSteps && t->width > 0 && t->height > 0; ++step) {
        const HRESULT result = device ? device->CreateTexture(t->width, t->height, 1, 0, t->format, gpu::D3DPOOL_DEFAULT,
                                                              &t->texture)
                                      : E_FAIL;
        if (Failed(result)) {
            t->texture = nullptr;
            WriteLogText("エラー : テクスチャ生成に失敗 [%s]\n", GetD3DErrorText(result));
            return false;
        }
        ReportProgress(progress);
        D3DSURFACE_DESC desc{};
        // The device may make a different size than asked for, so width and height take the size
        // it really made.
        if (ReadLevelDesc(t->texture, &desc)) {
            t->width = static_cast<int>(desc.Width);
            t->height = static_cast<int>(desc.Height);
        }
        const double pixels = static_cast<double>(t->width) * t->height;
        // Example: 2048x2048 A8R8G8B8 needs 2048*2048*4*1.1, about 17.6 MB; with 16 MB free it
        // halves to 1024x1024, about 4.4 MB, which fits. Other formats count as needing nothing,
        // so they pass whenever any free memory is reported.
        const int64_t need = Is32Bit(t->format)   ? static_cast<int64_t>(pixels * 4 * 1.1)
                             : Is16Bit(t->format) ? static_cast<int64_t>(pixels * 2 * 1.1)
                                                  : 0;
        // The free size is widened to 64 bits before scaling to bytes, so large amounts do not
        // overflow an int.
        if (need < static_cast<int64_t>(GetFreeTextureMemoryMB()) * 1048576) return true;
        t->width >>= 1;
        t->height >>= 1;
        // The too-large texture is released before the next, half-size try.
        t->texture->Release();
        t->texture = nullptr;
        ReportProgress(progress);
    }
    WriteLogText("エラー : ビデオメモリが足りないようです\n");
    return false;
}

void FinishCreation(Texture* t, ProgressCallback progress) {
    // Only from here is the texture ready; every earlier failure leaves ready at 0, so draws and
    // locks do nothing.
    t->ready = 1;
    // Remembered so the destructor can subtract exactly what was added.
    t->countedVideoMemory = GetFormatBytesPerPixel(t->format) * t->width * t->height;
    AddVideoMemoryUse(t->countedVideoMemory);
    // The KB figure counts the device texture, the backup and the object itself.
    WriteLog("[%s] / [%dx%d] / %u KByteUse / Complete! [VRAM %.3lfMB]\n", GetFormatName(t->format), t->width,
             t->height, (t->GetMemoryUse() + kTextureObjectBytes) / 1024, VideoMemoryMB());
    ReportProgress(progress);
    // Inverses of the picture's size, not the texture's: source rectangles stay in picture pixels
    // even when the texture was halved. Example: an 800-wide picture in a 512-wide texture maps
    // source x 400 to u of about 0.5.
    t->invImageWidth = 1.0f / t->imageWidth;
    t->invImageHeight = 1.0f / t->imageHeight;
}

// A texture without a picture: size and format as the device made it, a
// zeroed backup.
void FinishEmptyTexture(::Texture* t, ProgressCallback progress) {
    D3DSURFACE_DESC desc{};
    // Takes the format too, since the device decides what it really made.
    if (ReadLevelDesc(t->texture, &desc)) {
        t->width = static_cast<int>(desc.Width), t->height = static_cast<int>(desc.Height), t->format = desc.Format;
    }
    // Needs width, height and format set above; on failure ready stays 0.
    if (!t->CreateBackup()) {
        WriteLogText("エラー : バックアップ用テクスチャの生成に失敗\n");
        return;
    }
    ReportProgress(progress);
    FinishCreation(t, progress);
}

// A picture that the device texture holds at its own size is written
// straight into the backup (its unpacked pixels handed over where the
// backup's format holds them as they are): what the copy from an image
// surface of that size would have put there.
void LoadIntoBackup(Texture* t, Image* image, ProgressCallback progress) {
    // Made at the texture's size, which here equals the picture's.
    if (!t->CreateBackup()) {
        WriteLogText("エラー : バックアップ用テクスチャの生成に失敗\n");
        return;
    }
    ReportProgress(progress);
    // A direct hand-over when the image can; otherwise the pixels are unpacked through a lock
    // below.
    if (image->MoveToTexture(t->backup, t->format)) {
        ReportProgress(progress);
        t->Update();
        FinishCreation(t, progress);
        return;
    }
    D3DLOCKED_RECT locked{};
    // Lock flags come from LockToCopyInto for the format.
    if (Failed(t->backup->LockRect(0, &locked, nullptr, LockToCopyInto(t->format)))) {
        WriteLogText("エラー : テクスチャサーフェイスのロックに失敗\n");
        return;
    }
    ReportProgress(progress);
    const bool filled = image->CopyToSurface(locked.pBits, locked.Pitch, t->format, progress) != 0;
    // Unlocked before the result is checked, so the backup is never left locked.
    t->backup->UnlockRect(0);
    ReportProgress(progress);
    if (!filled) {
        WriteLogText("エラー : サーフェイスへのデータ展開に失敗\n");
        return;
    }
    // Pushes the filled backup into the device texture.
    t->Update();
    FinishCreation(t, progress);
}

// The picture reaches the backup through an image surface of its own size:
// fit the device texture, fill the surface, copy it scaled into the backup.
void LoadThroughImageSurface(Texture* t, int alpha, Image* image, ProgressCallback progress) {
    // Like CreateTexture, the alpha flag alone picks the format.
    t->format = alpha ? GetAlphaTextureFormat() : GetNormalTextureFormat();
    image->GetSize(&t->imageWidth, &t->imageHeight);
    t->width = t->imageWidth;
    t->height = t->imageHeight;
    // May halve width and height; imageWidth and imageHeight keep the picture's size.
    if (!FitDeviceTexture(t, progress)) return;
    // No scaling needed, so the picture skips the temporary surface.
    if (t->width == t->imageWidth && t->height == t->imageHeight) {
        LoadIntoBackup(t, image, progress);
        return;
    }
    Device* device = GetDevice();
    gpu::Surface* surface = nullptr;
    // A surface of the picture's full size in the texture's format, so the picture is unpacked
    // unscaled and scaled only when copied into the smaller backup.
    const HRESULT result = device->CreateImageSurface(t->imageWidth, t->imageHeight, t->format, &surface);
    if (Failed(result)) {
        WriteLogText("エラー : テンポラリサーフェイスの生成に失敗 [%s]\n", GetD3DErrorText(result));
        return;
    }
    ReportProgress(progress);
    D3DLOCKED_RECT locked{};
    bool filled = false;
    if (Failed(surface->LockRect(&locked, nullptr, LockToCopyInto(t->format)))) {
        WriteLogText("エラー : サーフェイスのロックに失敗\n");
    } else {
        ReportProgress(progress);
        filled = image->CopyToSurface(locked.pBits, locked.Pitch, t->format, progress) != 0;
        if (!filled) WriteLogText("エラー : サーフェイスへのデータ展開に失敗\n");
        // Unlocked whether or not the fill worked.
        surface->UnlockRect();
        ReportProgress(progress);
    }
    // The backup is made at the fitted size, smaller than the surface.
    if (filled && !t->CreateBackup()) {
        WriteLogText("エラー : バックアップ用テクスチャの生成に失敗\n");
        filled = false;
    }
    if (filled) {
        ReportProgress(progress);
        // Scales the surface down into the backup and updates the device texture; a non-null
        // return is error text.
        if (const char* error = t->CopyFromD3DSurface(surface)) WriteLogText("エラー : %s\n", error);
        else FinishCreation(t, progress);
    }
    // Reached on every path after the surface was made, so it is released exactly once.
    surface->Release();
}

// Texture coordinates of a source rectangle, the texel offset pulled in.
FloatRect SourceEdges(const FloatRect& src, float invWidth, float invHeight) {
    // Example: on a 64-wide picture with offset 0.5, source 0..32 gives u from 0.5/64 (about
    // 0.008) to 31.5/64 (about 0.492), so sampling stays inside the rectangle.
    return {(src.left + texelOffset) * invWidth, (src.top + texelOffset) * invHeight,
            (src.right - texelOffset) * invWidth, (src.bottom - texelOffset) * invHeight};
}

// The device's current render target (the caller releases it), or null.
gpu::Surface* CurrentRenderTarget() {
    Device* device = GetDevice();
    gpu::Surface* target = nullptr;
    // Null both when there is no device and when the call fails.
    return device && !Failed(device->GetRenderTarget(&target)) ? target : nullptr;
}

FloatRect ToFloat(const RECT& r) {
    return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
            static_cast<float>(r.bottom)};
}

void RectCorners(const FloatRect& d, float x[4], float y[4]) {
    // Corners are shifted half a pixel up and left, and come out top-left, top-right,
    // bottom-right, bottom-left: the order the fan and kFanAsList expect.
    const float l = d.left - 0.5f, t = d.top - 0.5f, r = d.right - 0.5f, b = d.bottom - 0.5f;
    x[0] = l, y[0] = t, x[1] = r, y[1] = t, x[2] = r, y[2] = b, x[3] = l, y[3] = b;
}

// Each corner turned about the centre as RotateByAngle16 turns it, the sine
// and cosine looked up once for the four. The corners share two offsets
// across and two down from the centre, so each product is worked out once.
// Inlined into every rotated draw, which it is a good part of.
[[gnu::always_inline]] inline void RotatedCorners(const FloatRect& d, Angle16 angle, float x[4], float y[4]) {
    // The centre comes from the unshifted edges while the offsets include the half-pixel shift, so
    // the shift turns with the sprite.
    const float cx = (d.left + d.right) * 0.5f, cy = (d.top + d.bottom) * 0.5f;
    const float left = d.left - 0.5f - cx, right = d.right - 0.5f - cx;
    const float top = d.top - 0.5f - cy, bottom = d.bottom - 0.5f - cy;
    const float c = CosAngle(angle), s = SinAngle(angle);
    const float cl = c * left, cr = c * right, sl = s * left, sr = s * right;
    const float ct = c * top, cb = c * bottom, st = s * top, sb = s * bottom;
    // Example: for c = 0 and s = 1, a 0..10 square has cx = 5, left = top = -5.5, so corner 0
    // lands at x = 10.5, y = -0.5.
    x[0] = cl - st + cx, y[0] = sl + ct + cy;
    x[1] = cr - st + cx, y[1] = sr + ct + cy;
    x[2] = cr - sb + cx, y[2] = sr + cb + cy;
    x[3] = cl - sb + cx, y[3] = sl + cb + cy;
}

// Fill's packed pixel, always opaque; 0 for a format without one.
uint32_t PackedFillValue(D3DFORMAT format, uint32_t colour) {
    // Only the low 24 bits of colour are read; any alpha in it is ignored.
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    switch (format) {
    case gpu::D3DFMT_A8R8G8B8:
    // The top byte is forced to 0xFF, so the fill is opaque.
    case gpu::D3DFMT_X8R8G8B8: return colour | 0xFF000000u;
    // Example: colour 0x00FF8040 gives 0xF800 | 0x400 | 0x08 = 0xFC08.
    case gpu::D3DFMT_R5G6B5: return (r & 0xF8) << 8 | (g >> 2) << 5 | b >> 3;
    case gpu::D3DFMT_X1R5G5B5:
    // Bit 15 is set as the opaque alpha bit.
    case gpu::D3DFMT_A1R5G5B5: return 0x8000 | (r & 0xF8) << 7 | (g >> 3) << 5 | b >> 3;
    case gpu::D3DFMT_A4R4G4B4:
    // The top nibble is set as opaque alpha.
    case gpu::D3DFMT_X4R4G4B4: return 0xF000 | (r & 0xF0) << 4 | (g >> 4) << 4 | b >> 4;
    default: return 0;
    }
}

}  // namespace

// Affects texture coordinates of later draws only; existing vertices are not rebuilt.
void SetTexelOffset(float offset) { texelOffset = offset; }
float GetTexelOffset() { return texelOffset; }

Texture::Texture() {
    // Starts a log line that the creation functions finish with the source name, size and result.
    WriteLogText("○ CreateTexture / ID [0x%08X] / ", LogId(this));
    // Every texture joins the list so the reset walks reach it, whether or not creation then
    // works.
    textureList.PushFront(this);
}

Texture::~Texture() {
    // Drops any record of this texture as bound before its device objects go.
    ForgetBoundTexture(this);
    if (texture) texture->Release();
    if (backup) backup->Release();
    // countedVideoMemory is 0 unless FinishCreation ran, so a failed texture subtracts nothing.
    AddVideoMemoryUse(-countedVideoMemory);
    WriteLogText("● ReleaseTexture / ID [0x%08X] / [VRAM %.3lfMB]\n", LogId(this), VideoMemoryMB());
}

// The backup, size, format and ready flag stay, so RestoreDeviceObjects can rebuild from them.
void Texture::ReleaseDeviceObjects() {
    ForgetBoundTexture(this);
    if (texture) texture->Release();
    texture = nullptr;
}

void Texture::RestoreDeviceObjects() {
    Device* device = GetDevice();
    // Skips textures that never finished and those whose device texture still exists, so calling
    // it twice is harmless.
    if (!ready || texture) return;
    const uint32_t usage = isRenderTarget ? gpu::D3DUSAGE_RENDERTARGET : 0;
    const HRESULT result =
        device ? device->CreateTexture(width, height, 1, usage, format, gpu::D3DPOOL_DEFAULT, &texture) : E_FAIL;
    if (Failed(result)) {
        if (texture) texture->Release();
        texture = nullptr;
        // A failed restore turns the texture off for good: it stops drawing and is skipped by
        // later restores.
        ready = 0;
        isRenderTarget = 0;
        WriteLogText("テクスチャの復帰に失敗 [%s]\n", GetD3DErrorText(result));
        return;
    }
    // Render targets get their contents from rendering, so only other textures are refilled from
    // the backup.
    if (!isRenderTarget) Update();
}

int Texture::CreateBackup() {
    // Any earlier backup is replaced, using the current width, height and format.
    if (backup) backup->Release();
    backup = nullptr;
    Device* device = GetDevice();
    // A new device texture reads as zero, so the backup starts cleared.
    if (!device || Failed(device->CreateTexture(width, height, 1, 0, format, gpu::D3DPOOL_SYSTEMMEM, &backup))) {
        backup = nullptr;
        return 0;
    }
    return 1;
}

const char* Texture::CopyFromD3DSurface(gpu::Surface* surface) {
    // Shared between calls: a returned error text is overwritten by the next failing call.
    static char errorText[64];
    const char* error = nullptr;
    D3DLOCKED_RECT to{}, from{};
    // Either copy below writes every pixel of a 16- or 32-bit backup.
    const int bytes = Is32Bit(format) ? 4 : Is16Bit(format) ? 2 : 0;
    // Discard is asked for only when a full copy below will rewrite the backup.
    const uint32_t toFlags = bytes ? gpu::D3DLOCK_DISCARD : 0;
    if (!backup) error = "テクスチャが不正です";
    else if (!surface) error = "サーフェイスが不正です";
    else if (Failed(surface->LockRect(&from, nullptr, 0))) error = "サーフェイスのロックに失敗";
    else if (Failed(backup->LockRect(0, &to, nullptr, toFlags))) {
        surface->UnlockRect();
        error = "テクスチャサーフェイスのロックに失敗";
    }
    if (error) {
        // The device texture is still brought in line with the backup, untouched as it is.
        Update();
        std::snprintf(errorText, sizeof errorText, "%s", error);
        return errorText;
    }
    auto* out = static_cast<uint8_t*>(to.pBits);
    const auto* in = static_cast<const uint8_t*>(from.pBits);
    if (!out || !in) {
        error = "サーフェイスの転送に失敗";
    } else if (to.Pitch == from.Pitch && width == imageWidth && height == imageHeight) {
        std::memcpy(out, in, static_cast<size_t>(to.Pitch) * height);
    } else if (bytes) {
        // Nearest-neighbour scaling in 16.16 fixed point.
        const int64_t stepX = (static_cast<int64_t>(imageWidth) << 16) / width;
        const int64_t stepY = (static_cast<int64_t>(imageHeight) << 16) / height;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = in + static_cast<size_t>((y * stepY) >> 16) * from.Pitch;
            for (int x = 0; x < width; ++x)
                std::memcpy(out + static_cast<size_t>(y) * to.Pitch + x * bytes, row + ((x * stepX) >> 16) * bytes, bytes);
        }
    }
    // Both locks are undone on every path that got past the lock checks.
    surface->UnlockRect();
    backup->UnlockRect(0);
    Update();
    if (!error) return nullptr;
    std::snprintf(errorText, sizeof errorText, "%s", error);
    return errorText;
}

int Texture::SetAsRenderTarget() {
    Device* device = GetDevice();
    // Only textures made as render targets qualify, and only while their device texture exists.
    if (!isRenderTarget || !texture || !device) return 0;
    gpu::Surface* level = nullptr;
    HRESULT result = texture->GetSurfaceLevel(0, &level);
    if (!Failed(result)) {
        result = device->SetRenderTarget(level, nullptr);
        // The level is released whatever SetRenderTarget returned.
        level->Release();
    }
    if (Failed(result)) {
        WriteLogText("  エラー : レンダリングターゲットに設定できませんでした [%s]\n", GetD3DErrorText(result));
        return 0;
    }
    return 1;
}

int Texture::Lock(void** bits, int* pitch) {
    // Cleared first, so a failed lock leaves Unlock doing nothing.
    locked = 0;
    D3DLOCKED_RECT rect{};
    // Locks the backup, not the device texture: writes reach the device only after an Update.
    if (!ready || !backup || Failed(backup->LockRect(0, &rect, nullptr, 0))) return 0;
    *bits = rect.pBits;
    *pitch = rect.Pitch;
    locked = 1;
    return 1;
}

void Texture::Unlock() {
    if (locked && backup) backup->UnlockRect(0);
    locked = 0;
}

void Texture::Update() {
    Device* device = GetDevice();
    if (!texture || !backup || !device) return;
    // Both whole textures are marked dirty so UpdateTexture copies every pixel, not just changed
    // areas.
    backup->AddDirtyRect(nullptr);
    texture->AddDirtyRect(nullptr);
    const HRESULT result = device->UpdateTexture(backup, texture);
    if (Failed(result)) WriteLogText("テクスチャの更新に失敗 [%s]\n", GetD3DErrorText(result));
}

void Texture::PreLoad() {
    if (texture) texture->PreLoad();
}

void Texture::CopyFromDeviceSurface(gpu::Surface* source, int destX, int destY, RECT rect, int limitWidth,
                                    int limitHeight) {
    gpu::Surface* level = nullptr;
    // Callers check texture first; source is taken over and released below on every path.
    if (source && !Failed(texture->GetSurfaceLevel(0, &level))) {
        D3DSURFACE_DESC desc{};
        level->GetDesc(&desc);
        // A negative limit means the level's own size bounds the copy.
        if (limitWidth < 0) limitWidth = static_cast<int>(desc.Width), limitHeight = static_cast<int>(desc.Height);
        CopyDeviceSurfaceRect(source, level, destX, destY, rect, limitWidth, limitHeight);
        level->Release();
    }
    if (source) source->Release();
}

void Texture::CopyFromRenderTarget(int destX, int destY, int left, int top, int right, int bottom) {
    gpu::Surface* target = CurrentRenderTarget();
    // The target's reference is released either by CopyFromDeviceSurface or on the line below.
    if (ready && texture && target) CopyFromDeviceSurface(target, destX, destY, {left, top, right, bottom}, -1, -1);
    else if (target) target->Release();
}

void Texture::CopyFromRenderTargetAlt(int destX, int destY, int left, int top, int right, int bottom) {
    gpu::Surface* target = CurrentRenderTarget();
    // Same as CopyFromRenderTarget, except the copy is bounded by the width and height fields
    // rather than the level's description.
    if (ready && texture && target) CopyFromDeviceSurface(target, destX, destY, {left, top, right, bottom}, width, height);
    else if (target) target->Release();
}

void Texture::CopyFromBackBuffer(int destX, int destY, int left, int top, int right, int bottom) {
    gpu::Surface* back = nullptr;
    // ready and texture are checked before the back buffer is fetched, so no reference is taken
    // that would not be released.
    if (!ready || !texture || !GetBackBufferSurface(&back)) return;
    CopyFromDeviceSurface(back, destX, destY, {left, top, right, bottom}, width, height);
}

void Texture::CopyFromSurface(int destX, int destY, int left, int top, int right, int bottom, Surface* surface) {
    // The texture and the Surface must share a format.
    if (!ready || !surface || !surface->IsReady() || surface->GetFormat() != format) return;
    LockedSurface to{}, from{};
    // Copies into the backup under both locks, then updates the device texture.
    if (!Lock(&to.bits, &to.pitch)) return;
    if (surface->Lock(&from.bits, &from.pitch)) {
        to.width = width, to.height = height;
        from.width = surface->GetWidth(), from.height = surface->GetHeight();
        const POINT point{destX, destY};
        const RECT rect{left, top, right, bottom};
        CopySurfaceRect(&to, &point, &from, &rect, format, nullptr);
        surface->Unlock();
    }
    // Unlock and Update run even when the Surface could not be locked.
    Unlock();
    Update();
}

// Inlined into every draw, which it is a good part of.
[[gnu::always_inline]] inline void Texture::QuadVertices(const float x[4], const float y[4], float z, const FloatRect& src, uint32_t colour,
                           TexturedVertex2D quad[4]) const {
    const FloatRect uv = SourceEdges(src, invImageWidth, invImageHeight);
    // Scales z by 1/65536: z = 32768 gives depth 0.5; rhw 1.0 marks pre-transformed vertices.
    const float depth = z * 1.52587890625e-05f;
    quad[0] = {x[0], y[0], depth, 1.0f, colour, uv.left, uv.top};
    quad[1] = {x[1], y[1], depth, 1.0f, colour, uv.right, uv.top};
    quad[2] = {x[2], y[2], depth, 1.0f, colour, uv.right, uv.bottom};
    quad[3] = {x[3], y[3], depth, 1.0f, colour, uv.left, uv.bottom};
}

void Texture::DrawTriangles(gpu::D3DPRIMITIVETYPE type, uint32_t primitives, const TexturedVertex2D* vertices,
                            int mode) {
    // BLEND_INVERTED_ADD is drawn as BLEND_ALPHA_ADD inside a Begin2D(BLEND_INVERTED_ADD)/End2D
    // pair; other modes go to SetBlendMode as given.
    const bool inverted = mode == BLEND_INVERTED_ADD;
    if (inverted) Begin2D(BLEND_INVERTED_ADD);
    SetTexture(this, 0);
    if (Device* device = GetDevice()) device->SetVertexShader(kTexturedVertex2DFormat);
    ClearShaderKey();
    SetBlendMode(inverted ? BLEND_ALPHA_ADD : mode);
    if (Device* device = GetDevice()) device->DrawPrimitiveUP(type, primitives, vertices, sizeof(TexturedVertex2D));
    if (inverted) End2D();
    // The count is added even when there was no device to draw with.
    GetGraphicsHost().AddPrimitiveCount(static_cast<int>(primitives));
}

void Texture::DrawVertices(const float x[4], const float y[4], float z, const FloatRect& src, uint32_t colour,
                           int mode) {
    // Textures whose creation or restore failed draw nothing.
    if (!ready) return;
    TexturedVertex2D quad[4];
    QuadVertices(x, y, z, src, colour, quad);
    DrawTriangles(gpu::D3DPT_TRIANGLEFAN, 2, quad, mode);
}

// dest and src are dereferenced as they are and must not be null.
void Texture::DrawF(const FloatRect* dest, float z, const FloatRect* src, uint32_t colour, int mode) {
    float x[4], y[4];
    RectCorners(*dest, x, y);
    DrawVertices(x, y, z, *src, colour, mode);
}

void Texture::Draw(const RECT* dest, float z, const RECT* src, uint32_t colour, int mode) {
    const FloatRect d = ToFloat(*dest), s = ToFloat(*src);
    DrawF(&d, z, &s, colour, mode);
}

void Texture::DrawRotatedF(const FloatRect* dest, float z, const FloatRect* src, Angle16 angle, uint32_t colour,
                           int mode) {
    float x[4], y[4];
    RotatedCorners(*dest, angle, x, y);
    DrawVertices(x, y, z, *src, colour, mode);
}

void Texture::DrawRotated(const RECT* dest, float z, const RECT* src, Angle16 angle, uint32_t colour, int mode) {
    const FloatRect d = ToFloat(*dest), s = ToFloat(*src);
    DrawRotatedF(&d, z, &s, angle, colour, mode);
}

void Texture::DrawRotatedBatch(std::span<const RotatedSprite> sprites, float z, int mode) {
    // Example: 3 sprites become 18 vertices drawn as 6 triangles in one call.
    if (!ready || sprites.empty()) return;
    // A quad drawn alone is a fan, which the device turns into the triangles
    // (1, 2, 0) and (2, 3, 0); the list repeats exactly those.
    constexpr int kFanAsList[6] = {1, 2, 0, 2, 3, 0};
    std::vector<TexturedVertex2D>& batchVertices = textureGlobals.batchVertices;
    // The shared buffer only grows; it is never shrunk.
    if (batchVertices.size() < sprites.size() * 6) batchVertices.resize(sprites.size() * 6);
    TexturedVertex2D* out = batchVertices.data();
    for (const RotatedSprite& sprite : sprites) {
        const FloatRect d = ToFloat(sprite.dest), s = ToFloat(sprite.src);
        float x[4], y[4];
        RotatedCorners(d, sprite.angle, x, y);
        TexturedVertex2D quad[4];
        QuadVertices(x, y, z, s, sprite.colour, quad);
        for (const int corner : kFanAsList) *out++ = quad[corner];
    }
    DrawTriangles(gpu::D3DPT_TRIANGLELIST, static_cast<uint32_t>(sprites.size() * 2), batchVertices.data(), mode);
}

void Texture::DrawQuadF(const FloatQuad* corners, float z, const FloatRect* src, uint32_t colour, int mode) {
    float x[4], y[4];
    // Corners are used in the order given, shifted half a pixel like RectCorners; the order
    // top-left, top-right, bottom-right, bottom-left matches the texture corners.
    for (int i = 0; i < 4; ++i) x[i] = corners->corners[i].x - 0.5f, y[i] = corners->corners[i].y - 0.5f;
    DrawVertices(x, y, z, *src, colour, mode);
}

// Corners are read as x0, y0, x1, y1, ... in the same corner order.
void Texture::DrawQuad(const int corners[8], float z, const RECT* src, uint32_t colour, int mode) {
    FloatQuad q;
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {static_cast<float>(corners[2 * i]), static_cast<float>(corners[2 * i + 1])};
    const FloatRect s = ToFloat(*src);
    DrawQuadF(&q, z, &s, colour, mode);
}

// Counts the device texture and the backup: 32-bit 4 + 4 bytes per pixel, 16-bit 2 + 2, and other
// formats 2. Example: 256x256 A8R8G8B8 is 524288 bytes, 512 KB.
uint32_t Texture::GetMemoryUse() const {
    const uint32_t pixels = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    return pixels * (Is32Bit(format) ? 8 : Is16Bit(format) ? 4 : 2);
}

int Texture::SaveBitmap(const char* fileName) {
    // Saves only formats HasBgrConversion accepts.
    if (!HasBgrConversion(format)) return 0;
    void* bits = nullptr;
    int pitch = 0;
    // Saves what the backup holds; rendering into the texture and the CopyFrom*Target and
    // CopyFromBackBuffer calls write the device texture, not the backup.
    if (!Lock(&bits, &pitch)) return 0;
    const std::vector<uint8_t> file = EncodeBitmap(format, bits, pitch, width, height);
    Unlock();
    // 1 when SaveFile returns 0.
    return platform::SaveFile(platform::ResolvePath(fileName), file) == 0 ? 1 : 0;
}

void Texture::Fill(uint32_t colour) {
    void* bits = nullptr;
    int pitch = 0;
    // Writes the backup only; nothing here calls Update.
    if (!Lock(&bits, &pitch)) return;
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const size_t total = static_cast<size_t>(pitch) * height;
    // Black and white fill by byte, pitch padding included.
    if (r == g && g == b && (r == 0 || r == 0xFF)) {
        std::memset(bits, static_cast<int>(r), total);
    } else {
        uint32_t word = PackedFillValue(format, colour);
        // A 16-bit value is doubled to fill two pixels per word: 0xFC08 becomes 0xFC08FC08.
        if (!Is32Bit(format)) word = (word & 0xFFFF) | word << 16;
        auto* out = static_cast<uint8_t*>(bits);
        // Whole 4-byte words only; any trailing bytes of the pitch-by-height area keep their old
        // value.
        for (size_t i = 0; i + 4 <= total; i += 4) std::memcpy(out + i, &word, 4);
    }
    Unlock();
}

Texture* CreateTextureFromArchive(const char* archivePath, const char* key, int alpha, ProgressCallback progress) {
    // A Texture is returned on every path; on failure it stays not ready.
    auto* t = new Texture();
    WriteLog("\"%s\" ( \"%s\" ) / ", key, archivePath);
    SetCurrentFolderToApp();
    Image* image = CreateImage();
    // A non-null return is error text; the image is released on both paths.
    if (const char* error = image->LoadFromArchive(archivePath, key, progress)) {
        WriteLogText("エラー : %s\n", error);
    } else {
        int w = 0, h = 0;
        image->GetSize(&w, &h);
        WriteLog("(%d x %d) / ", w, h);
        ReportProgress(progress);
        LoadThroughImageSurface(t, alpha, image, progress);
    }
    image->Release();
    return t;
}

Texture* CreateTextureFromFile(const char* fileName, int alpha, uint32_t colourKey, ProgressCallback progress) {
    auto* t = new Texture();
    WriteLog("%s / ", fileName);
    SetCurrentFolderToApp();
    const std::string path = platform::ResolvePath(fileName);
    platform::DecodedImage decoded;
    if (platform::OpenRegularFile(path)) {
        // colourKey goes to the file decoder with the path.
        if (platform::LoadImageFile(path, colourKey, &decoded)) {
            Image* image = CreateImage();
            image->SetPixels(decoded.width, decoded.height, decoded.pixels);
            LoadThroughImageSurface(t, alpha, image, progress);
            image->Release();
        } else {
            WriteLogText("エラー : ファイル読み込みに失敗\n");
        }
    } else {
        WriteLogText("エラー : ファイルが見つかりません\n");
    }
    return t;
}

Texture* CreateTexture(int width, int height, int alpha, ProgressCallback progress) {
    auto* t = new Texture();
    // The image size is the requested one, so if fitting halves the texture, coordinates still
    // address the requested size.
    t->width = t->imageWidth = width;
    t->height = t->imageHeight = height;
    t->format = alpha ? GetAlphaTextureFormat() : GetNormalTextureFormat();
    if (FitDeviceTexture(t, progress)) FinishEmptyTexture(t, progress);
    return t;
}

Texture* CreateRenderTargetTexture(int width, int height, ProgressCallback progress) {
    auto* t = new Texture();
    t->width = t->imageWidth = width;
    t->height = t->imageHeight = height;
    t->format = GetBackBufferFormat();
    Device* device = GetDevice();
    // Render targets are not fitted against free memory and take the back buffer's format.
    const HRESULT result = device ? device->CreateTexture(width, height, 1, gpu::D3DUSAGE_RENDERTARGET, t->format,
                                                          gpu::D3DPOOL_DEFAULT, &t->texture)
                                  : E_FAIL;
    if (Failed(result)) {
        t->texture = nullptr;
        WriteLogText("エラー : テクスチャ生成に失敗 [%s]\n", GetD3DErrorText(result));
        return t;
    }
    // Set before FinishEmptyTexture so a later restore makes it again with render-target usage.
    t->isRenderTarget = 1;
    ReportProgress(progress);
    FinishEmptyTexture(t, progress);
    return t;
}

// Empties the list, ends archive prefetch, resets archive state and the texel offset, then
// registers the accessor and the release and restore walks for textures; always 1.
int InitTextureList() {
    textureList.Reset();
    EndArchivePrefetch();
    ResetKagArchiveState();
    texelOffset = 0.5f;
    SetDeviceTextureAccessor(DeviceTextureOf);
    SetDeviceObjectWalks(DEVICE_OBJECTS_TEXTURES, ReleaseTextureDeviceObjects, RestoreTextureDeviceObjects);
    return 1;
}

void DestroyTextureList() {
    WriteLog("\n============================================== Destroy Texture\n");
    // Textures are released through the list, and archive state is then reset as in
    // InitTextureList.
    textureList.ReleaseAll();
    EndArchivePrefetch();
    ResetKagArchiveState();
}

void ReleaseTextureDeviceObjects() {
    // Keeps each backup; only device textures go.
    ForEachResource<Texture>(textureList, [](Texture* t) { t->ReleaseDeviceObjects(); });
}

void RestoreTextureDeviceObjects() {
    // Each ready texture without a device texture is rebuilt and refilled.
    ForEachResource<Texture>(textureList, [](Texture* t) { t->RestoreDeviceObjects(); });
}
