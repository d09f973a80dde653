// The soft device's surface memory: a new surface reads as zero wherever
// something can read it before writing, a lock that overwrites the whole of
// a fresh surface leaves it uncleared, a texture updated from another shares
// its pixels until either is written, and a texture level takes pixels
// handed over instead of copying them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d/soft_resources.h"
#include "tests/support/recording_device.h"

namespace {

using namespace gpu;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSide = 16;  // small: the memory of the texture freed before is handed out again
constexpr uint32_t kPitch = kSide * 4;

class SoftSurfaceTest : public testing::Test {
public:
    SoftSurfaceTest() : device_(new test::RecordingDevice(WindowedPresentParameters(64, 64, nullptr), false)) {}
    ~SoftSurfaceTest() override { device_->Release(); }

    Texture* NewTexture(D3DPOOL pool = D3DPOOL_SYSTEMMEM) {
        Texture* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, pool, &texture), D3D_OK);
        return texture;
    }

    // Every byte of the texture, read through a lock.
    static Bytes Read(Texture* texture) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const auto* bits = static_cast<const uint8_t*>(locked.pBits);
        Bytes bytes(bits, bits + static_cast<size_t>(locked.Pitch) * kSide);
        texture->UnlockRect(0);
        return bytes;
    }

    // Writes `value` into every byte of a texture and frees it, so that the
    // next texture of its size is likely to get its memory.
    void LeaveGarbage(uint8_t value) {
        Texture* texture = NewTexture();
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
        std::memset(locked.pBits, value, static_cast<size_t>(locked.Pitch) * kSide);
        texture->UnlockRect(0);
        texture->Release();
    }

    static const SurfaceData& Level(Texture* texture) { return *static_cast<SoftTexture*>(texture)->level(); }

    Device* device_;
};

// The first uses that read, or write only part: whatever memory the surface
// got, it reads as zero.
TEST_F(SoftSurfaceTest, ANewSurfaceReadsAsZeroWhereverItsFirstUseMayRead) {
    const struct {
        const char* what;
        std::function<Texture*(SoftSurfaceTest&)> use;  // the texture to read afterwards
    } cases[] = {
        {"a lock", [](SoftSurfaceTest& t) { return t.NewTexture(); }},
        {"a discarding lock of a part",
         [](SoftSurfaceTest& t) {
             Texture* texture = t.NewTexture();
             const RECT part{0, 0, 4, 4};
             D3DLOCKED_RECT locked{};
             EXPECT_EQ(texture->LockRect(0, &locked, &part, D3DLOCK_DISCARD), D3D_OK);
             texture->UnlockRect(0);
             return texture;
         }},
        {"an update from a backup never written",
         [](SoftSurfaceTest& t) {
             Texture* backup = t.NewTexture();
             Texture* texture = t.NewTexture(D3DPOOL_DEFAULT);
             EXPECT_EQ(t.device_->UpdateTexture(backup, texture), D3D_OK);
             backup->Release();
             return texture;
         }},
        {"a copy of a part from a fresh surface",
         [](SoftSurfaceTest& t) {
             Texture* source = t.NewTexture();
             Texture* texture = t.NewTexture();
             Surface *from = nullptr, *to = nullptr;
             source->GetSurfaceLevel(0, &from);
             texture->GetSurfaceLevel(0, &to);
             const RECT part{2, 2, 6, 6};
             EXPECT_EQ(t.device_->CopyRects(from, &part, 1, to, nullptr), D3D_OK);
             from->Release();
             to->Release();
             source->Release();
             return texture;
         }},
    };
    for (const auto& c : cases) {
        LeaveGarbage(0xAB);
        Texture* texture = c.use(*this);
        EXPECT_EQ(Read(texture), Bytes(kPitch * kSide, 0)) << c.what;
        texture->Release();
    }
}

// A lock that promises to write the whole of a fresh surface gets memory
// that is not cleared first; any other first use gets cleared memory.
TEST_F(SoftSurfaceTest, OnlyAWholeDiscardingLockTakesUnclearedMemory) {
    const RECT part{0, 0, 4, 4};
    const struct {
        const RECT* rect;
        uint32_t flags;
        bool cleared;
    } cases[] = {{nullptr, D3DLOCK_DISCARD, false}, {nullptr, 0, true}, {&part, D3DLOCK_DISCARD, true}};
    for (const auto& c : cases) {
        Texture* texture = NewTexture();
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, c.rect, c.flags), D3D_OK);
        texture->UnlockRect(0);
        EXPECT_EQ(Level(texture).bytes->get_allocator().zeroed, c.cleared) << c.flags << (c.rect ? " part" : " whole");
        texture->Release();
    }
}

// An update shares the backup's pixels with the device texture; a write to
// either afterwards (a lock, a copy into it) leaves the other as it was.
TEST_F(SoftSurfaceTest, AnUpdatedTextureSharesItsPixelsUntilEitherIsWritten) {
    const Bytes before(kPitch * kSide, 0x11), after(kPitch * kSide, 0x22);
    const auto fill = [](Texture* texture, uint8_t value) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memset(locked.pBits, value, static_cast<size_t>(locked.Pitch) * kSide);
        texture->UnlockRect(0);
    };
    for (const bool writeBackup : {true, false}) {
        SCOPED_TRACE(writeBackup ? "the backup written" : "the device texture written");
        Texture* backup = NewTexture();
        Texture* texture = NewTexture(D3DPOOL_DEFAULT);
        fill(backup, 0x11);
        ASSERT_EQ(device_->UpdateTexture(backup, texture), D3D_OK);
        EXPECT_EQ(Level(texture).bytes, Level(backup).bytes);
        if (writeBackup) {
            fill(backup, 0x22);
        } else {
            Texture* source = NewTexture();
            fill(source, 0x22);
            Surface *from = nullptr, *to = nullptr;
            source->GetSurfaceLevel(0, &from);
            texture->GetSurfaceLevel(0, &to);
            EXPECT_EQ(device_->CopyRects(from, nullptr, 0, to, nullptr), D3D_OK);
            from->Release();
            to->Release();
            source->Release();
        }
        EXPECT_EQ(Read(backup), writeBackup ? after : before);
        EXPECT_EQ(Read(texture), writeBackup ? before : after);
        backup->Release();
        texture->Release();
    }
}

// Pixels handed to a level become its bytes, the same memory; pixels that do
// not fit it, or a locked level, are refused and kept.
TEST_F(SoftSurfaceTest, ALevelAdoptsPixelsThatFitIt) {
    const struct {
        const char* what;
        size_t size;
        uint32_t pitch;
        bool locked;
        bool adopted;
    } cases[] = {
        {"fitting", kPitch * kSide, kPitch, false, true},
        {"a row short", kPitch * (kSide - 1), kPitch, false, false},
        {"another pitch", kPitch * kSide, kPitch / 2, false, false},
        {"locked", kPitch * kSide, kPitch, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Texture* texture = NewTexture();
        platform::ZeroedBytes pixels = platform::UnclearedBytes(c.size);
        for (size_t i = 0; i < c.size; ++i) pixels[i] = static_cast<uint8_t>(i * 7);
        const Bytes expected(pixels.begin(), pixels.end());
        const uint8_t* memory = pixels.data();
        D3DLOCKED_RECT locked{};
        if (c.locked) {
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        }
        EXPECT_EQ(texture->AdoptLevelPixels(&pixels, c.pitch), c.adopted ? D3D_OK : D3DERR_INVALIDCALL);
        if (c.locked) texture->UnlockRect(0);
        if (c.adopted) {
            EXPECT_TRUE(pixels.empty());
            EXPECT_EQ(Level(texture).bytes->data(), memory);
            EXPECT_EQ(Read(texture), expected);
        } else {
            EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), expected);
            EXPECT_EQ(Read(texture), Bytes(kPitch * kSide, 0));
        }
        texture->Release();
    }
}

}  // namespace
