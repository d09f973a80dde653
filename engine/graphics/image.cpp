/*
 * Decodes pictures into 32-bit B, G, R, A pixels and writes them out to GPU surfaces or textures.
 * Pictures come from KAG archive entries (or a prefetch that already unpacked them), from DIB
 * rows, or straight from the caller. A 32-bit archive entry may stay packed in stored_ until
 * GetPixels, CopyToSurface or UnpackStored needs it; every other source fills pixels_ at once.
 * Output goes through a per-format row writer: a plain copy for 32-bit surfaces, or a table-driven
 * 4x4 ordered dither for the 16-bit ones.
 */
#include "engine/graphics/image.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/core/application.h"
#include "engine/graphics/archive_prefetch.h"
#include "platform/little_endian.h"

ImageGlobals imageGlobals;

namespace {

// "Can't Load KAG File" and, in CP932, "memory could not be allocated; free
// memory may be short".
constexpr const char* LOAD_FAILED_TEXT = "Can't Load KAG File";
// Errors are returned as pointers into imageErrorText or susieErrorText, so each text stays valid
// only until the next error of the same kind.
constexpr const char* OUT_OF_MEMORY_TEXT =
    "\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB\x82\xC9\x8E\xB8\x94s \x8B\xF3\x82\xAB\x83\x81\x83\x82"
    "\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x89\xC2\x94\x5C\x90\xAB\x82\xAA"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
// Susie reader texts: the file cannot be opened; the picture is too small; no
// plug-in was found.
constexpr const char* SUSIE_OPEN_FAILED_TEXT =
    "\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8AJ\x82\xAF\x82\xDC\x82\xB9\x82\xF1";
constexpr const char* SUSIE_TOO_SMALL_TEXT =
    "\x89\xE6\x91\x9C\x82\xAA\x8F\xAC\x82\xB3\x82\xB7\x82\xAC\x82\xDC\x82\xB7";
constexpr const char* SUSIE_NO_PLUGIN_TEXT =
    "SUSIE-Plugin\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// Smaller files are reported as too small; larger ones still get the no-plug-in text. A failed
// ftell yields -1 and also lands in the too-small case.
constexpr long SUSIE_MIN_FILE_SIZE = 2048;

char imageErrorText[256];
char susieErrorText[256];

// snprintf truncates to 255 characters and always NUL-terminates the buffer.
const char* SetError(char (&buffer)[256], const char* text) {
    std::snprintf(buffer, sizeof buffer, "%s", text);
    return buffer;
}

// Dither offsets added by Dither5 (0-7) and Dither4 (0-14, even), indexed [y & 3][x & 3].
constexpr int M5[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};
constexpr int M4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {2, 10, 0, 8}, {14, 6, 12, 4}};

// ---- Pixel formats -------------------------------------------------------

constexpr uint32_t CHANNEL_MAX[3] = {15, 255, 65535};
// Each scale is about 1 / CHANNEL_MAX of the same kind, so the maximum integer value maps to about
// 1.0f, e.g. 255 * 0.003921569 ≈ 1.0.
constexpr float CHANNEL_SCALE[3] = {0.06666667f, 0.003921569f, 1.5259022e-05f};
constexpr int PIXEL_BYTES[4] = {2, 4, 8, 16};
constexpr int KIND_FLOAT = IMAGE_PIXEL_FLOAT;

using platform::ReadLe16;
using platform::WriteLe16;

// Integer channel c (0 blue .. 3 alpha) of one pixel of an integer format.
uint32_t LoadChannel(int kind, const uint8_t* pixel, int c) {
    switch (kind) {
    // Blue sits in the top nibble and alpha in the bottom one: c = 0 shifts by 12, c = 3 shifts by
    // 0.
    case IMAGE_PIXEL_16: return (ReadLe16(pixel) >> (12 - 4 * c)) & 15;
    case IMAGE_PIXEL_32: return pixel[c];
    default: return ReadLe16(pixel + 2 * c);
    }
}

void StoreChannel(int kind, uint8_t* pixel, int c, uint32_t v) {
    switch (kind) {
    case IMAGE_PIXEL_16: {
        int shift = 12 - 4 * c;
        // Only the target nibble is cleared before v is ORed in, so the word's other three
        // channels survive.
        uint32_t word = (ReadLe16(pixel) & ~(15u << shift)) | (v << shift);
        WriteLe16(pixel, word);
        break;
    }
    case IMAGE_PIXEL_32: pixel[c] = static_cast<uint8_t>(v); break;
    default: WriteLe16(pixel + 2 * c, v); break;
    }
}

float LoadFloat(const uint8_t* pixel, int c) {
    float v;
    std::memcpy(&v, pixel + 4 * c, sizeof v);
    return v;
}

void StoreFloat(uint8_t* pixel, int c, float v) { std::memcpy(pixel + 4 * c, &v, sizeof v); }

void ConvertChannel(int from, const uint8_t* src, int to, uint8_t* dst, int c) {
    if (from == KIND_FLOAT && to == KIND_FLOAT) {
        StoreFloat(dst, c, LoadFloat(src, c));
    } else if (from == KIND_FLOAT) {
        float v = LoadFloat(src, c);
        v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
        // Truncates rather than rounds: 0.5 gives 127 in an 8-bit channel.
        StoreChannel(to, dst, c, static_cast<uint32_t>(v * static_cast<float>(CHANNEL_MAX[to])));
    } else if (to == KIND_FLOAT) {
        StoreFloat(dst, c, static_cast<float>(LoadChannel(from, src, c)) * CHANNEL_SCALE[from]);
    } else {
        // Rescales by integer division, which truncates: 8-bit 200 becomes 200 * 15 / 255 = 11 in
        // 4 bits. A 4-bit 15 becomes exactly 65535.
        StoreChannel(to, dst, c, LoadChannel(from, src, c) * CHANNEL_MAX[to] / CHANNEL_MAX[from]);
    }
}

// ---- Surface writers -----------------------------------------------------

// dither(c, x, y) >> shift for each cell (y & 3, x & 3) of the dither matrix
// and each channel value c, so that a packed pixel costs a look-up per channel.
class DitherCut {
public:
    // Cell index i holds x = i & 3 and y = i >> 2, matching the (y & 3) * 4 + (x & 3) that At
    // uses.
    DitherCut(int (*dither)(int, int, int), int shift) {
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 256; ++c) cells_[i][c] = static_cast<uint8_t>(dither(c, i & 3, i >> 2) >> shift);
    }
    const uint8_t* At(int x, int y) const { return cells_[(y & 3) * 4 + (x & 3)]; }

private:
    uint8_t cells_[16][256];
};

// Shifting by 3, 2 and 4 cuts the 0-255 dithered value to 0-31, 0-63 and 0-15.
const DitherCut CUT_TO_5(Dither5, 3);
const DitherCut CUT_TO_6(Dither5, 2);
const DitherCut CUT_TO_4(Dither4, 4);

uint32_t PackR5G6B5(const uint8_t* p, int x, int y) {
    const uint8_t* five = CUT_TO_5.At(x, y);
    // Green uses the 6-bit table, taken at the same dither cell as the two 5-bit channels.
    return (five[p[2]] << 11) | (CUT_TO_6.At(x, y)[p[1]] << 5) | five[p[0]];
}

uint32_t PackA1R5G5B5(const uint8_t* p, int x, int y) {
    const uint8_t* five = CUT_TO_5.At(x, y);
    // Alpha becomes one bit, set when alpha is 128 or more; X1R5G5B5 shares this packer, so its
    // unused top bit gets the same value.
    return (p[3] >= 128 ? 0x8000u : 0u) | (five[p[2]] << 10) | (five[p[1]] << 5) | five[p[0]];
}

uint32_t PackA4R4G4B4(const uint8_t* p, int x, int y) {
    const uint8_t* four = CUT_TO_4.At(x, y);
    return (four[p[3]] << 12) | (four[p[2]] << 8) | (four[p[1]] << 4) | four[p[0]];
}

// One row of the picture into a row of a 16-bit surface. The packer is a
// template argument so that it is inlined into the pixel loop.
template <uint32_t (*Pack)(const uint8_t*, int, int)>
void PackRow(const uint8_t* in, uint8_t* out, int width, int y) {
    for (int x = 0; x < width; ++x) WriteLe16(out + 2 * x, Pack(in + 4 * x, x, y));
}

void CopyRow(const uint8_t* in, uint8_t* out, int width, int /*y*/) {
    std::memcpy(out, in, static_cast<size_t>(width) * 4);
}

using RowWriter = void (*)(const uint8_t* in, uint8_t* out, int width, int y);

// A null writer marks a format CopyToSurface refuses. CopyRow doubles as the marker for 32-bit
// formats, which MoveToTexture and the fast path in CopyToSurface test for.
RowWriter RowWriterFor(uint32_t format) {
    switch (format) {
    case IMAGE_SURFACE_A8R8G8B8:
    case IMAGE_SURFACE_X8R8G8B8: return CopyRow;
    case IMAGE_SURFACE_R5G6B5: return PackRow<PackR5G6B5>;
    case IMAGE_SURFACE_X1R5G5B5:
    case IMAGE_SURFACE_A1R5G5B5: return PackRow<PackA1R5G5B5>;
    case IMAGE_SURFACE_A4R4G4B4:
    case IMAGE_SURFACE_X4R4G4B4: return PackRow<PackA4R4G4B4>;
    default: return nullptr;
    }
}

// Rows of the picture are padded to a multiple of this many pixels.
int DibPitchAlignment(int bitCount) {
    // Example: at 4 bits a width of 10 rounds up to 16 pixels, giving a pitch of 64 bytes in
    // ConvertDib.
    if (bitCount <= 4) return 8;
    return bitCount <= 16 ? 2 : 4;
}

}  // namespace

// Every supported format makes CopyToSurface write each row of the picture, so the discard flag is
// given only for those; an unsupported format gets 0.
uint32_t LockToCopyInto(uint32_t format) { return RowWriterFor(format) ? gpu::D3DLOCK_DISCARD : 0; }

// Keeps the result within 0-255: 255 * 249 / 256 = 248, and 248 + 7 = 255. For Dither4, 241 + 14 =
// 255.
int Dither5(int c, int x, int y) { return c * 249 / 256 + M5[y & 3][x & 3]; }
int Dither4(int c, int x, int y) { return c * 242 / 256 + M4[y & 3][x & 3]; }

void ConvertPixels(int width, int height, int from, const void* src, int to, void* dst,
                   ProgressCallback progress) {
    // The LZSS formats 4-7 share the pixel layout of 0-3, so only the layout matters here.
    from %= 4;
    to %= 4;
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    int64_t count = static_cast<int64_t>(width) * height;
    if (from == to) {
        // Identical layouts copy the bytes unchanged, and no progress is reported.
        std::memcpy(out, in, static_cast<size_t>(count * PIXEL_BYTES[from]));
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (from == IMAGE_PIXEL_16 && to == IMAGE_PIXEL_32) {
            // The pictures' common case, kept out of the per-channel switches:
            // a nibble n widens to n * 255 / 15.
            const uint32_t word = ReadLe16(in + 2 * i);
            // Multiplying by 17 is exact for nibbles: 15 * 17 = 255 and 8 * 17 = 136 = 8 * 255 /
            // 15.
            for (int c = 0; c < 4; ++c) out[4 * i + c] = static_cast<uint8_t>((word >> (12 - 4 * c) & 15) * 17);
        } else {
            for (int c = 0; c < 4; ++c)
                ConvertChannel(from, in + i * PIXEL_BYTES[from], to, out + i * PIXEL_BYTES[to], c);
        }
        // Progress is reported once per 2048 pixels, with none for a trailing partial batch.
        if ((i + 1) % 2048 == 0) ReportProgress(progress);
    }
}

Image::Image() { imageList.PushBack(this); }

Image::~Image() = default;

Image* CreateImage() { return new (std::nothrow) Image(); }

const char* Image::LoadFromArchive(const char* archive, const char* key, ProgressCallback progress) {
    // snprintf cuts keys longer than 255 characters before they are lowered.
    char truncated[256];
    std::snprintf(truncated, sizeof truncated, "%s", key);
    const std::string lowered = LowerArchiveKey(truncated);
    // Archive paths are relative to the program's folder.
    SetCurrentFolderToApp();
    try {
        // A prefetched entry wins: it is already unpacked, so the archive is not read again.
        if (TakePrefetched(archive, lowered.c_str(), progress)) return nullptr;
        StoredArchiveEntry entry;
        if (ReadStoredArchiveEntry(archive, lowered.c_str(), &entry, progress) == 0)
            return SetError(imageErrorText, LOAD_FAILED_TEXT);
        ReportProgress(progress);
        const int width = entry.width, height = entry.height;
        platform::ZeroedBytes pixels;
        if (entry.format % 4 == IMAGE_PIXEL_32) {
            // A picture stored in the image's own layout is unpacked where it
            // is first needed.
            ReportProgress(progress);
        } else {
            // Holds the packed bytes just long enough to unpack them into a buffer of the entry's
            // own format, which is then widened into pixels.
            platform::ZeroedBytes data = platform::UnclearedBytes(static_cast<size_t>(entry.size));
            UnpackArchiveEntry(entry, data.data());
            pixels = platform::UnclearedBytes(static_cast<size_t>(GetDataSize(width, height, IMAGE_PIXEL_32)));
            ReportProgress(progress);
            ConvertPixels(width, height, entry.format, data.data(), IMAGE_PIXEL_32, pixels.data(), nullptr);
            // Clearing the entry makes stored_ empty after the move below, which marks pixels_ as
            // the picture.
            entry = {};
        }
        ReportProgress(progress);
        stored_ = std::move(entry);
        pixels_ = std::move(pixels);
        width_ = width;
        height_ = height;
        pitch_ = width * 4;
        return nullptr;
    } catch (const std::bad_alloc&) {
        return SetError(imageErrorText, OUT_OF_MEMORY_TEXT);
    }
}

bool Image::TakePrefetched(const char* archive, const char* key, ProgressCallback progress) {
    platform::ZeroedBytes data;
    int width = 0, height = 0, format = 0;
    if (!TakePrefetchedEntry(archive, key, &data, &width, &height, &format)) return false;
    ReportProgress(progress);
    platform::ZeroedBytes pixels;
    if (format % 4 == IMAGE_PIXEL_32) {
        // The unpacked data is already 32-bit, so it is moved in without a copy.
        pixels = std::move(data);
    } else {
        pixels = platform::UnclearedBytes(static_cast<size_t>(GetDataSize(width, height, IMAGE_PIXEL_32)));
        ConvertPixels(width, height, format, data.data(), IMAGE_PIXEL_32, pixels.data(), nullptr);
    }
    ReportProgress(progress);
    stored_ = {};
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    pitch_ = width * 4;
    return true;
}

void Image::UnpackStored() {
    if (!stored_.stored) return;
    // stored_.size is the unpacked byte count, not storedSize.
    pixels_ = platform::UnclearedBytes(static_cast<size_t>(stored_.size));
    UnpackArchiveEntry(stored_, pixels_.data());
    stored_ = {};
}

// No plug-in library can be loaded on this system, so the folder is not searched.
const char* Image::LoadSusie(const char* fileName, const char* /*pluginFolder*/, ProgressCallback progress) {
    FILE* f = platform::OpenRegularFile(fileName).release();
    if (!f) return SetError(susieErrorText, SUSIE_OPEN_FAILED_TEXT);
    ReportProgress(progress);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    if (size < SUSIE_MIN_FILE_SIZE) return SetError(susieErrorText, SUSIE_TOO_SMALL_TEXT);
    return SetError(susieErrorText, SUSIE_NO_PLUGIN_TEXT);
}

int Image::ConvertDib(const platform::DibInfo& info, const uint8_t* bits, size_t bitsSize,
                      ProgressCallback progress) {
    // The sides are checked before the multiplications below, which keeps the pitch times the
    // height within size_t.
    if (info.width <= 0 || info.height <= 0 || info.width > KAG_MAX_SIDE || info.height > KAG_MAX_SIDE) return 0;
    // A bit count of no DIB, or too few bits for the rows, is refused before
    // the picture's memory (up to 1 GiB) is taken.
    if (info.bitCount < 1 || info.bitCount > 32 ||
        platform::DibRowBytes(info) * static_cast<size_t>(info.height) > bitsSize)
        return 0;
    int align = DibPitchAlignment(info.bitCount);
    int pitch = (info.width + align - 1) / align * align * 4;
    platform::ZeroedBytes pixels;
    try {
        pixels.resize(static_cast<size_t>(pitch) * info.height);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    platform::DibInfo susie = info;
    // This changes a copy, so the caller's info is left as it was.
    susie.monoIgnoresPalette = true;
    if (!platform::DecodeDibRows(susie, bits, bitsSize, pixels.data(), pitch)) return 0;
    ReportProgress(progress);
    stored_ = {};
    pixels_ = std::move(pixels);
    width_ = info.width;
    height_ = info.height;
    pitch_ = pitch;
    return 1;
}

// The pixel count is not checked against width and height; the caller must pass width * height * 4
// bytes.
void Image::SetPixels(int width, int height, const std::vector<uint8_t>& pixels) {
    stored_ = {};
    pixels_.assign(pixels.begin(), pixels.end());
    width_ = width;
    height_ = height;
    pitch_ = width * 4;
}

void Image::GetPixels(uint8_t** pixels, int* pitch) {
    // Unpacks first, so the pointer handed out always refers to real pixels; an image with no
    // pixels gives null.
    UnpackStored();
    if (pixels) *pixels = pixels_.empty() ? nullptr : pixels_.data();
    if (pitch) *pitch = pitch_;
}

void Image::GetSize(int* width, int* height) const {
    if (width) *width = width_;
    if (height) *height = height_;
}

bool Image::MoveToTexture(gpu::Texture* texture, uint32_t format) {
    // Checks run left to right, so AdoptLevelPixels is only called once every cheaper condition
    // has passed. A stored picture, or a padded pitch from ConvertDib, refuses the move.
    if (RowWriterFor(format) != CopyRow || stored_.stored || pixels_.empty() || pitch_ != width_ * 4 ||
        gpu::Failed(texture->AdoptLevelPixels(&pixels_, static_cast<uint32_t>(pitch_)))) {
        return false;
    }
    // Zeroes the sizes so GetSize reports an empty image once the texture has the pixels.
    width_ = height_ = pitch_ = 0;
    return true;
}

int Image::CopyToSurface(void* bits, int pitch, uint32_t format, ProgressCallback progress) {
    const RowWriter write = RowWriterFor(format);
    if (!write) return 0;
    bool wide = write == CopyRow;
    auto* dst = static_cast<uint8_t*>(bits);
    // Rounds the surface pitch down to whole pixels: a multiple of 4 bytes for 32-bit surfaces, 2
    // bytes for 16-bit ones.
    size_t dstStep = static_cast<size_t>(pitch & (wide ? ~3 : ~1));
    // A picture kept as stored whose rows lie in the surface as they follow
    // each other in the picture is unpacked straight into it.
    if (stored_.stored && wide && dstStep == static_cast<size_t>(pitch_)) {
        UnpackArchiveEntry(stored_, dst);
        // Reports once per full 65536 pixels, as the row loop below does: 640 x 480 = 307200 gives
        // 4 reports.
        for (int64_t done = int64_t{width_} * height_; done >= 65536; done -= 65536) ReportProgress(progress);
        return 1;
    }
    UnpackStored();
    // pitch_ is always a multiple of 4 here (width * 4, or the rounded DIB pitch), so the mask
    // does not change it.
    size_t srcStep = static_cast<size_t>(pitch_ & ~3);
    int64_t done = 0;
    for (int y = 0; y < height_; ++y) {
        write(pixels_.data() + srcStep * y, dst + dstStep * y, width_, y);
        done += width_;
        if (done >= 65536) {
            done -= 65536;
            ReportProgress(progress);
        }
    }
    return 1;
}
