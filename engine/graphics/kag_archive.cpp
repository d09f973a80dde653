#include "engine/graphics/kag_archive.h"
#include "engine/core/data_files.h"
#include "platform/file_index_cache.h"
#include "platform/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/graphics/lzss.h"
#include "platform/little_endian.h"
#include "platform/paths.h"

namespace {

struct EntryHeader {
    char name[KAG_NAME_SIZE];
    uint32_t width;
    uint32_t height;
    uint32_t format;
    uint32_t storedSize;
};

using platform::AppendLe32;
using platform::ReadLe32;

enum class EntryRead { Whole, End, Cut };

// The next entry header: Whole, End at the end of the file, or Cut when the
// file ends inside it.
EntryRead ReadEntryHeader(FILE* f, EntryHeader* h) {
    uint8_t raw[KAG_ENTRY_HEADER_SIZE];
    const size_t got = std::fread(raw, 1, sizeof raw, f);
    if (got == 0) return EntryRead::End;
    if (got != sizeof raw) return EntryRead::Cut;
    std::memcpy(h->name, raw, KAG_NAME_SIZE);
    h->width = ReadLe32(raw + 16);
    h->height = ReadLe32(raw + 20);
    h->format = ReadLe32(raw + 24);
    h->storedSize = ReadLe32(raw + 28);
    return EntryRead::Whole;
}

// A name fills its field up to a NUL or, at 16 characters, the whole field
// (the game asks for such keys, "select_stagename" among them).
bool NameMatches(const char (&name)[KAG_NAME_SIZE], const char* key) {
    size_t length = strnlen(name, KAG_NAME_SIZE);
    return std::strlen(key) == length && std::memcmp(name, key, length) == 0;
}

// Walks the entry headers from the stream's position to the end of the
// file, calling `visit` (when given) with each entry whose data lies inside
// the file, the stream then at its data; `visit` returns true to stop there.
// The damage met on the way (what no whole archive holds), or null.
const char* WalkEntries(FILE* f, int64_t fileSize, ProgressCallback progress,
                        const std::function<bool(const EntryHeader&)>& visit) {
    EntryHeader h;
    for (int entries = 0;; ++entries) {
        switch (ReadEntryHeader(f, &h)) {
        case EntryRead::End: return entries == 0 ? "it holds no pictures" : nullptr;
        case EntryRead::Cut: return "it is cut short inside an entry";
        case EntryRead::Whole: break;
        }
        if (h.storedSize > fileSize - std::ftell(f)) return "an entry runs past the end of the file";
        if (visit && visit(h)) return nullptr;
        std::fseek(f, h.storedSize, SEEK_CUR);
        ReportProgress(progress);
    }
}

// Rejects what cannot be a picture of this file: absurd sides, unknown
// formats, data that would run past the end of the file, or an LZSS stream
// too short to hold the picture.
bool EntryIsValid(const EntryHeader& h, int64_t bytesLeft) {
    if (h.width > KAG_MAX_SIDE || h.height > KAG_MAX_SIDE) return false;
    if (h.format > IMAGE_PIXEL_FLOAT_LZSS) return false;
    int64_t size = GetDataSize(h.width, h.height, static_cast<int>(h.format));
    if (static_cast<int64_t>(h.storedSize) > bytesLeft) return false;
    if (IsCompressedFormat(static_cast<int>(h.format)))
        return static_cast<uint64_t>(size) <= LzssMaxDecodedSize(h.storedSize);
    return size <= static_cast<int64_t>(h.storedSize);
}

// The stored bytes of an entry, from the stream's position; false on a short
// read.
bool ReadStoredBytes(FILE* f, const EntryHeader& h, StoredArchiveEntry* entry) {
    entry->stored = std::make_unique_for_overwrite<uint8_t[]>(h.storedSize);
    entry->storedSize = h.storedSize;
    return std::fread(entry->stored.get(), 1, h.storedSize, f) == h.storedSize;
}

// An archive's entry chain as one walk from its start finds it: whether the
// file is an archive at all, the entries whose data lies inside the file, in
// file order, and the damage that ended the walk (or null).
struct ArchiveIndex {
    struct Entry {
        EntryHeader header;
        int64_t dataOffset;
    };
    bool isArchive = false;
    std::vector<Entry> entries;
    const char* damage = nullptr;
};

// Reads the magic and walks the whole chain once; the stream is left
// anywhere.
ArchiveIndex IndexArchive(FILE* f, int64_t fileSize, ProgressCallback progress) {
    ArchiveIndex index;
    uint8_t head[KAG_FILE_HEADER_SIZE];
    std::fseek(f, 0, SEEK_SET);
    index.isArchive = std::fread(head, 1, sizeof head, f) == sizeof head &&
                      std::memcmp(head, KAG_MAGIC, sizeof KAG_MAGIC) == 0;
    if (!index.isArchive) return index;
    index.damage = WalkEntries(f, fileSize, progress, [&](const EntryHeader& h) {
        index.entries.push_back({h, std::ftell(f)});
        return false;
    });
    return index;
}

// What the archive reader keeps between reads: the index of each archive
// walked (used while its file keeps its version), and the archive read last,
// left open, since a load reads its pictures from one archive after another.
// The open archive serves a read while its path names the same file in the
// version it was opened in, and only when that version was settled then (a
// change since shows in the version): a stream's buffer may still hold bytes
// read ahead before the file changed, which a seek inside it serves again.
struct KagArchiveState {
    std::mutex mutex;  // over `kept` and each read through it
    platform::FileIndexCache<ArchiveIndex> indices;
    struct {
        std::string path;
        platform::FilePtr file;
        platform::FileVersion version;
        bool settled = false;  // the version, when the file was opened
    } kept;
};

KagArchiveState kagArchiveState;

// The archive file that `path` names now, open, with its version: the kept
// one when the path still names it unchanged, else the file opened afresh
// (and kept). Null (errno telling why) when it cannot be opened.
FILE* OpenArchive(const std::string& path, platform::FileVersion* version) {
    auto& kept = kagArchiveState.kept;
    if (kept.file && kept.settled && kept.path == path && platform::VersionOfPath(path, version) &&
        *version == kept.version) {
        return kept.file.get();
    }
    kept = {};
    platform::FilePtr f = platform::OpenRegularFile(path);
    if (!f || !platform::VersionOf(f.get(), version)) return nullptr;
    kept.path = path;
    kept.file = std::move(f);
    kept.version = *version;
    kept.settled = platform::IsSettled(*version);
    return kept.file.get();
}

}  // namespace

int64_t GetDataSize(int64_t width, int64_t height, int format) {
    static constexpr int64_t BYTES_PER_PIXEL[4] = {2, 4, 8, 16};
    if (format < 0 || format > IMAGE_PIXEL_FLOAT_LZSS || width < 0 || height < 0) return 0;
    return width * height * BYTES_PER_PIXEL[format % 4];
}

bool IsCompressedFormat(int format) {
    return format >= IMAGE_PIXEL_16_LZSS && format <= IMAGE_PIXEL_FLOAT_LZSS;
}

namespace {

// Looks the entry up as ReadArchiveEntry says and, when `read` is given,
// calls it with the archive's stream at the entry's data; a read that fails
// names the entry as unreadable. The unpacked size, or 0.
int64_t LookUpEntry(const char* archive, const char* key, int* width, int* height, int* format,
                    ProgressCallback progress,
                    const std::function<bool(FILE*, const EntryHeader&, int64_t size)>& read) {
    const std::string path = platform::ResolvePath(archive);
    std::lock_guard lock(kagArchiveState.mutex);
    platform::FileVersion version;
    FILE* f = OpenArchive(path, &version);
    if (!f) {
        ReportUnusableDataFile(archive, DataFileOpenFailure(errno));
        return 0;
    }
    const auto damaged = [archive](std::string_view what) {
        ReportUnusableDataFile(archive, std::string("is damaged: ").append(what));
        return int64_t{0};
    };
    const std::shared_ptr<const ArchiveIndex> index =
        kagArchiveState.indices.Get(path, version, [&] { return IndexArchive(f, version.size, progress); });
    if (!index->isArchive) return damaged("it is not a picture archive");
    // The first look names the damage anywhere in the archive; entries before
    // it still load.
    if (FirstLookAtDataFile(archive) && index->damage) damaged(index->damage);
    ReportProgress(progress);
    const auto entry = std::find_if(index->entries.begin(), index->entries.end(),
                                    [key](const ArchiveIndex::Entry& e) { return NameMatches(e.header.name, key); });
    if (entry == index->entries.end()) return index->damage ? damaged(index->damage) : 0;
    const EntryHeader& h = entry->header;
    if (!EntryIsValid(h, version.size - entry->dataOffset)) {
        return damaged(std::string("the entry \"") + key + "\" is no picture");
    }
    int64_t size = GetDataSize(h.width, h.height, static_cast<int>(h.format));
    if (width) *width = static_cast<int>(h.width);
    if (height) *height = static_cast<int>(h.height);
    if (format) *format = static_cast<int>(h.format);
    ReportProgress(progress);
    if (read) {
        if (std::fseek(f, entry->dataOffset, SEEK_SET) != 0 || !read(f, h, size)) {
            return damaged(std::string("the entry \"") + key + "\" cannot be read");
        }
        ReportProgress(progress);
    }
    return size;
}

}  // namespace

int64_t ReadStoredArchiveEntry(const char* archive, const char* key, StoredArchiveEntry* entry,
                               ProgressCallback progress) {
    StoredArchiveEntry read;
    const int64_t size = LookUpEntry(archive, key, &read.width, &read.height, &read.format, progress,
                                     [&](FILE* f, const EntryHeader& h, int64_t) {
                                         if (!ReadStoredBytes(f, h, &read)) return false;
                                         if (IsCompressedFormat(read.format)) ReportProgress(progress);
                                         return true;
                                     });
    if (size == 0) return 0;
    read.size = size;
    *entry = std::move(read);
    return size;
}

void UnpackArchiveEntry(const StoredArchiveEntry& entry, uint8_t* out) {
    const size_t size = static_cast<size_t>(entry.size);
    if (IsCompressedFormat(entry.format)) LzssDecode(entry.stored.get(), entry.storedSize, out, size, nullptr);
    else std::memcpy(out, entry.stored.get(), size);
}

int64_t ReadArchiveEntry(const char* archive, const char* key, int* width, int* height,
                         platform::ZeroedBytes* data, int* format, ProgressCallback progress) {
    if (!data) return LookUpEntry(archive, key, width, height, format, progress, nullptr);
    StoredArchiveEntry entry;
    const int64_t size = ReadStoredArchiveEntry(archive, key, &entry, progress);
    if (size == 0) return 0;
    *data = platform::UnclearedBytes(static_cast<size_t>(size));
    UnpackArchiveEntry(entry, data->data());
    if (width) *width = entry.width;
    if (height) *height = entry.height;
    if (format) *format = entry.format;
    return size;
}

std::string LowerArchiveKey(const char* key) {
    std::string lowered(key);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

void ResetKagArchiveState() {
    std::lock_guard lock(kagArchiveState.mutex);
    kagArchiveState.indices.Clear();
    kagArchiveState.kept = {};
}

KagWriter::KagWriter() {
    bytes_.assign(KAG_MAGIC, KAG_MAGIC + sizeof KAG_MAGIC);
    AppendLe32(bytes_, 0);
}

void KagWriter::Add(const std::string& name, int width, int height, int format, const void* pixels) {
    AddEntry(MakeEntry(name, width, height, format, pixels));
}

std::vector<uint8_t> KagWriter::MakeEntry(const std::string& name, int width, int height, int format,
                                          const void* pixels) {
    uint8_t field[KAG_NAME_SIZE] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), KAG_NAME_SIZE));
    size_t size = static_cast<size_t>(GetDataSize(width, height, format));
    const auto* raw = static_cast<const uint8_t*>(pixels);
    std::vector<uint8_t> stored = IsCompressedFormat(format) ? LzssEncode(raw, size)
                                                             : std::vector<uint8_t>(raw, raw + size);
    std::vector<uint8_t> entry(field, field + KAG_NAME_SIZE);
    AppendLe32(entry, static_cast<uint32_t>(width));
    AppendLe32(entry, static_cast<uint32_t>(height));
    AppendLe32(entry, static_cast<uint32_t>(format));
    AppendLe32(entry, static_cast<uint32_t>(stored.size()));
    entry.insert(entry.end(), stored.begin(), stored.end());
    return entry;
}

bool KagWriter::WriteFile(const std::string& path) const {
    platform::FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    bool written = std::fwrite(bytes_.data(), 1, bytes_.size(), f.get()) == bytes_.size();
    return std::fclose(f.release()) == 0 && written;
}
