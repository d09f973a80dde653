// Pictures unpacked ahead of their loads on other threads.
#include "engine/graphics/archive_prefetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/graphics/kag_archive.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture of `bytes` unpacked bytes whose every byte tells it apart.
Bytes Marked(size_t bytes, uint8_t mark) {
    Bytes px(bytes);
    for (size_t i = 0; i < bytes; ++i) px[i] = static_cast<uint8_t>(i % 7 == 0 ? mark : i / 13);
    return px;
}

class ArchivePrefetchTest : public ::testing::Test {
protected:
    void TearDown() override {
        EndArchivePrefetch();
        ResetKagArchiveState();
    }

    // An archive of a 32-bit LZSS, a 16-bit LZSS and a raw 32-bit picture.
    std::string Write(uint8_t mark, int side = 16) {
        KagWriter w;
        w.Add("big", side, side, IMAGE_PIXEL_32_LZSS, Marked(side * side * 4, mark).data());
        w.Add("small", 4, 2, IMAGE_PIXEL_16_LZSS, Marked(4 * 2 * 2, mark).data());
        w.Add("raw", 3, 3, IMAGE_PIXEL_32, Marked(3 * 3 * 4, mark).data());
        const std::string path = dir.file("a.dat");
        EXPECT_TRUE(w.WriteFile(path));
        return path;
    }

    // The picture as an image loads it: its pixels, or the error text.
    static std::string Load(const std::string& archive, const char* key) {
        Image* image = CreateImage();
        const char* error = image->LoadFromArchive(archive.c_str(), key, nullptr);
        std::string result = error ? error : "";
        uint8_t* pixels = nullptr;
        int pitch = 0, width = 0, height = 0;
        image->GetPixels(&pixels, &pitch);
        image->GetSize(&width, &height);
        if (pixels) result.assign(reinterpret_cast<const char*>(pixels), static_cast<size_t>(pitch) * height);
        image->Release();
        return result;
    }

    test::TempDir dir;
};

// A prefetched entry is taken once, unpacked as the archive holds it; a key
// the archive lacks, or one not named, is not there to take.
TEST_F(ArchivePrefetchTest, EachNamedEntryIsTakenOnceUnpacked) {
    const std::string archive = Write(1);
    PrefetchArchiveEntries(archive.c_str(), {"RAW", "big", "none", "big"});
    const struct {
        const char* key;
        bool taken;
        int width, format;
        Bytes pixels;
    } takes[] = {
        {"big", true, 16, IMAGE_PIXEL_32_LZSS, Marked(16 * 16 * 4, 1)},
        {"raw", true, 3, IMAGE_PIXEL_32, Marked(3 * 3 * 4, 1)},
        {"big", false, 0, 0, {}},
        {"none", false, 0, 0, {}},
        {"small", false, 0, 0, {}},
    };
    for (const auto& t : takes) {
        platform::ZeroedBytes unpacked;
        int width = 0, height = 0, format = 0;
        ASSERT_EQ(TakePrefetchedEntry(archive.c_str(), t.key, &unpacked, &width, &height, &format), t.taken) << t.key;
        if (!t.taken) continue;
        EXPECT_EQ(width, t.width);
        EXPECT_EQ(format, t.format);
        EXPECT_EQ(Bytes(unpacked.begin(), unpacked.end()), t.pixels) << t.key;
    }
}

// Images load the same with and without a prefetch, in any order, an entry
// loaded twice included; a key the archive lacks fails as ever.
TEST_F(ArchivePrefetchTest, PrefetchedPicturesLoadAsTheArchiveHoldsThem) {
    const std::string archive = Write(1);
    const char* keys[] = {"big", "small", "raw", "none"};
    std::vector<std::string> expected;
    for (const char* key : keys) expected.push_back(Load(archive, key));
    EXPECT_EQ(expected[3], "Can't Load KAG File");
    PrefetchArchiveEntries(archive.c_str(), {"RAW", "big", "small", "none"});
    for (int i : {1, 0, 2, 3, 0}) EXPECT_EQ(Load(archive, keys[i]), expected[i]) << keys[i];
}

// An archive rewritten after the prefetch read it is read again: nothing of
// the prefetch is taken, and the loads see the new pictures.
TEST_F(ArchivePrefetchTest, AnArchiveChangedAfterThePrefetchIsLoadedAsItIsNow) {
    const std::string archive = Write(1);
    PrefetchArchiveEntries(archive.c_str(), {"big", "small"});
    Write(2, 24);
    platform::ZeroedBytes unpacked;
    int width = 0, height = 0, format = 0;
    EXPECT_FALSE(TakePrefetchedEntry(archive.c_str(), "small", &unpacked, &width, &height, &format));
    const std::string changed = Load(archive, "big");
    ASSERT_EQ(changed.size(), 24u * 24 * 4);
    EXPECT_EQ(Bytes(changed.begin(), changed.end()), Marked(24 * 24 * 4, 2));
}

// The threads of this process.
size_t ThreadCount() {
    size_t threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

// The workers outlive a prefetch and serve the next: a load that prefetches
// from several archives starts no thread after the first.
TEST_F(ArchivePrefetchTest, TheWorkersStayForTheNextPrefetch) {
    const std::string archive = Write(1, 64);
    PrefetchArchiveEntries(archive.c_str(), {"big", "small", "raw"});
    const size_t during = ThreadCount();
    EndArchivePrefetch();
    EXPECT_EQ(ThreadCount(), during);
    PrefetchArchiveEntries(archive.c_str(), {"big", "small", "raw"});
    EXPECT_EQ(ThreadCount(), during);
    EXPECT_EQ(Load(archive, "big").size(), 64u * 64 * 4);
}

}  // namespace
