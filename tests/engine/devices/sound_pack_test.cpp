/*
 * Writes small KSD sound packs to a temporary file and checks how lookups, the whole-pack index
 * and the RIFF WAVE parser treat them, both whole and damaged. The offsets used here show the
 * layout: each pack starts with 4 magic bytes, and each entry is a 54-byte header followed by its
 * samples. The first 32 header bytes hold the name, and the u32 at offset 32 holds the sample
 * size. Damage is made by patching bytes in place, truncating the file or rewriting it between
 * lookups. The Riff builder makes WAVE images chunk by chunk for ParseRiffWave.
 */
#include "engine/devices/sound_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/safe_file.h"

#include "platform/little_endian.h"
#include "tests/support/damaged_data.h"
#include "tests/support/settled_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Every sound here is 16-bit mono at 22050 Hz, so a frame is 2 bytes; FindsTheThirdEntry checks
// that this blockAlign of 2 comes back out of the pack.
platform::WaveFormat Mono16() { return platform::PcmFormat(1, 16, 22050); }

KsdSound Entry(const std::string& name, std::vector<uint8_t> data) { return {name, Mono16(), std::move(data)}; }

// Each test writes its pack to pack.dat in a fresh temporary directory, so no test sees another's
// files.
struct KsdTest : ::testing::Test {
    test::TempDir dir;
    std::string path = dir.file("pack.dat");

    // Opens the pack anew for each lookup, so every patch or rewrite made between calls is read.
    // The result is kept past fclose, and `entry` holds whatever FindKsdEntry put there.
    KsdLookup Find(const char* key, KsdEntry* entry) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        KsdLookup result = FindKsdEntry(file, key, entry);
        std::fclose(file);
        return result;
    }
    // Patches the u32 at `offset` of the written pack.
    void PatchU32(long offset, uint32_t value) {
        // r+b overwrites the four bytes in place without truncating the file.
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        std::fseek(file, offset, SEEK_SET);
        uint8_t bytes[4];
        platform::WriteLe32(bytes, value);
        std::fwrite(bytes, 1, 4, file);
        std::fclose(file);
    }
};

TEST_F(KsdTest, FindsTheThirdEntryAndLeavesTheStreamAtItsSamples) {
    // The names and data lengths all differ, so finding the third entry needs the first two sizes
    // to be skipped correctly.
    ASSERT_TRUE(WriteKsdPack(path, {Entry("a", {1, 2}), Entry("bb", {3, 4, 5, 6}), Entry("ccc", {7, 8, 9, 10})}));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    KsdEntry entry;
    // On Found the stream is left at the entry's first sample byte, so the fread below reads 7, 8,
    // 9, 10 directly.
    ASSERT_EQ(FindKsdEntry(file, "ccc", &entry), KsdLookup::Found);
    EXPECT_EQ(entry.dataSize, 4u);
    EXPECT_EQ(entry.format.samplesPerSec, 22050u);
    EXPECT_EQ(entry.format.blockAlign, 2);
    uint8_t data[4];
    ASSERT_EQ(std::fread(data, 1, 4, file), 4u);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(data[3], 10);
    std::fclose(file);
}

TEST_F(KsdTest, FailuresTellWhy) {
    // "empty" has no samples, so it reads as NoData even though its name matches.
    ASSERT_TRUE(WriteKsdPack(path, {Entry("one", {1, 2}), Entry("empty", {}), Entry("Two", {3, 4})}));
    KsdEntry entry;
    EXPECT_EQ(Find("two", &entry), KsdLookup::NoData);  // keys are case-sensitive
    // A key that is only a prefix of a stored name does not match: "on" misses "one".
    EXPECT_EQ(Find("on", &entry), KsdLookup::NoData);
    EXPECT_EQ(Find("empty", &entry), KsdLookup::NoData);
    EXPECT_EQ(Find("Two", &entry), KsdLookup::Found);

    std::ofstream(path, std::ios::binary) << "KSE";
    EXPECT_EQ(Find("one", &entry), KsdLookup::BadMagic);
    // Only the four magic bytes, with nothing after them, are written. The lookup reports Damaged
    // and names the cause in entry.damage.
    std::ofstream(path, std::ios::binary).write("KSD\0", 4);
    EXPECT_EQ(Find("one", &entry), KsdLookup::Damaged);
    EXPECT_STREQ(entry.damage, "it holds no sounds");
}

TEST_F(KsdTest, LyingDataSizesAreBoundedByTheFile) {
    ASSERT_TRUE(WriteKsdPack(path, {Entry("first", {1, 2}), Entry("last", {3, 4, 5, 6})}));
    // The second entry starts after the 4-byte magic, the first entry's 54-byte header and its 2
    // sample bytes. Its size field sits 32 bytes into its header, after the name.
    const long lastEntry = 4 + 54 + 2;
    KsdEntry entry;

    PatchU32(lastEntry + 32, 0xFFFFFFF0u);  // far more than the file holds
    ASSERT_EQ(Find("last", &entry), KsdLookup::Found);
    // The lying size is cut down to the 4 bytes that remain in the file. The entry is still Found,
    // with the damage named.
    EXPECT_EQ(entry.dataSize, 4u);
    EXPECT_STREQ(entry.damage, "an entry runs past the end of the file");
    // The lookup for "first" stops before the bad entry, so `damage` is reset to null rather than
    // left over from the previous call on the same entry.
    ASSERT_EQ(Find("first", &entry), KsdLookup::Found);
    EXPECT_EQ(entry.damage, nullptr) << "a lookup names only the damage it passes";

    PatchU32(4 + 32, 0xFFFFFFF0u);  // a skipped entry that jumps past the end
    // Now the entry that must be skipped to reach "last" claims a size past the end, so "last"
    // cannot be reached and the lookup fails as Damaged.
    EXPECT_EQ(Find("last", &entry), KsdLookup::Damaged);
    EXPECT_STREQ(entry.damage, "an entry runs past the end of the file");
}

// The whole pack is checked once when the game first reads it: damage past
// the sounds that a lookup passes is found too, and a whole pack shows none.
TEST_F(KsdTest, TheWholePacksDamageIsFound) {
    // After the 4-byte magic, the entries take 56, 58 and 56 bytes, making a 174-byte file;
    // "first" ends at byte 60.
    const std::vector<KsdSound> sounds = {Entry("first", {1, 2}), Entry("second", {3, 4, 5, 6}), Entry("last", {7, 8})};
    ASSERT_TRUE(WriteKsdPack(path, sounds));
    const std::vector<uint8_t> whole = test::ReadBinaryFile(path);
    // Dropping 1 byte leaves the last entry's samples one short (173 bytes). Dropping 46 leaves
    // 128 bytes, which ends inside the last entry's header starting at 118. Keeping 4 leaves only
    // the magic.
    const struct {
        std::vector<uint8_t> bytes;
        const char* damage;
    } cases[] = {
        {whole, nullptr},
        {std::vector<uint8_t>(whole.begin(), whole.end() - 1), "an entry runs past the end of the file"},
        {std::vector<uint8_t>(whole.begin(), whole.end() - 46), "it is cut short inside an entry"},
        {std::vector<uint8_t>(whole.begin(), whole.begin() + 4), "it holds no sounds"},
        {{'K', 'S', 'E', 0}, "it is not a sound pack"},
    };
    for (const auto& c : cases) {
        test::WriteBinaryFile(path, c.bytes);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // IndexKsdPack runs first on the same open stream, and the lookup after it must still find
        // "first".
        const char* damage = IndexKsdPack(file).damage;
        KsdEntry entry;
        // "first" is found exactly when the file is longer than 60 bytes, the end of its entry:
        // the whole file and both cut copies, but not the two 4-byte files.
        EXPECT_EQ(FindKsdEntry(file, "first", &entry) == KsdLookup::Found, c.bytes.size() > 60);
        std::fclose(file);
        if (c.damage) EXPECT_STREQ(damage, c.damage) << c.bytes.size();
        else EXPECT_EQ(damage, nullptr);
    }
}

// A pack some moments old is read through the index kept from an earlier
// read; a change of any kind since must be seen.
TEST_F(KsdTest, APackChangedAfterItWasReadIsReadAsItIsNow) {
    namespace fs = std::filesystem;
    // "k" starts with sample byte 1 here and with 2 in `after`, so `found` tells which contents a
    // lookup read.
    const std::vector<KsdSound> before = {Entry("k", {1, 1}), Entry("other", {3, 3})};
    // The same size with the entries swapped: an old index would find "other".
    const std::vector<KsdSound> after = {Entry("other", {4, 4}), Entry("k", {2, 2})};
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
        int found;  // the first sample byte, or -1 when the key is not found
    } cases[] = {
        {"unchanged", [](const std::string&) {}, 1},
        {"replaced by another file",
         [&](const std::string& pack) {
             ASSERT_TRUE(WriteKsdPack(dir.file("next.dat"), after));
             fs::rename(dir.file("next.dat"), pack);
         },
         2},
        {"rewritten in place with its old modification time",
         [&](const std::string& pack) {
             // The length stays the same and the old modification time is put back, so neither the
             // size nor the time shows the rewrite.
             const auto modified = fs::last_write_time(pack);
             ASSERT_TRUE(WriteKsdPack(dir.file("next.dat"), after));
             const std::vector<uint8_t> bytes = test::ReadBinaryFile(dir.file("next.dat"));
             // Opening with ios::in as well as output keeps the file from being truncated, so the
             // new bytes overwrite the old in place.
             std::ofstream(pack, std::ios::binary | std::ios::in)
                 .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
             fs::last_write_time(pack, modified);
         },
         2},
        {"cut short in place", [&](const std::string& pack) { fs::resize_file(pack, 20); }, -1},
    };
    // Each case gets its own pack, all written before the SettledFiles below marks them as old.
    std::vector<std::string> packs;
    for (const auto& c : cases) {
        packs.push_back(dir.file(std::string(c.name) + ".dat"));
        ASSERT_TRUE(WriteKsdPack(packs.back(), before));
    }
    // Opens the pack fresh and looks the key up through the index that KsdPackIndex gives for that
    // path and stream. It returns the entry's first sample byte, -1 when the open or the lookup
    // fails, and -2 when the lookup succeeds but the stream is already at end of file.
    const auto find = [](const std::string& pack, const char* key) {
        platform::FilePtr file = platform::OpenRegularFile(pack);
        KsdEntry entry;
        if (!file || FindKsdEntry(file.get(), *KsdPackIndex(pack, file.get()), key, &entry) != KsdLookup::Found)
            return -1;
        const int first = std::fgetc(file.get());
        return first == EOF ? -2 : first;  // found, but past the end of the file
    };
    // The files count as old enough for their index to be kept.
    const test::SettledFiles settled(packs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Both keys are read before the change, so an index of the old contents has been built
        // when the changed file is read.
        ASSERT_EQ(find(packs[i], "k"), 1);
        ASSERT_EQ(find(packs[i], "other"), 3);
        cases[i].change(packs[i]);
        // After a replacement or an in-place rewrite "k" must give 2. After truncation to 20 bytes
        // no entry fits, and the lookup fails with -1.
        EXPECT_EQ(find(packs[i], "k"), cases[i].found);
    }
}

TEST_F(KsdTest, NamesAreComparedWithinTheirThirtyTwoBytes) {
    // 31 characters plus a terminating NUL fill the 32-byte name field exactly.
    const std::string longest(31, 'x');
    ASSERT_TRUE(WriteKsdPack(path, {Entry(longest, {1, 2})}));
    KsdEntry entry;
    EXPECT_EQ(Find(longest.c_str(), &entry), KsdLookup::Found);
    // A stored name that fills all 32 bytes has no NUL; the compare stops there.
    {
        std::FILE* file = std::fopen(path.c_str(), "r+b");
        // Byte 4 + 31 is the last byte of the first name field, the NUL after the 31 x's.
        std::fseek(file, 4 + 31, SEEK_SET);
        std::fputc('y', file);
        std::fclose(file);
    }
    EXPECT_EQ(Find((longest + "y").c_str(), &entry), KsdLookup::Found);
    // Only the first 32 bytes of the key are compared, so the extra "z" goes unseen.
    EXPECT_EQ(Find((longest + "yz").c_str(), &entry), KsdLookup::Found);
    // The writer refuses a 32-character name, although the reader accepts a stored name that fills
    // the field.
    EXPECT_FALSE(WriteKsdPack(path, {Entry(std::string(32, 'n'), {1, 2})}));
}

// A RIFF image built chunk by chunk.
struct Riff {
    std::vector<uint8_t> bytes;
    Riff() {
        // The RIFF size field is left at zero, and the 12 bytes copied stop before the literal's
        // own NUL.
        static const char kHead[] = "RIFF\0\0\0\0WAVE";
        bytes.assign(kHead, kHead + 12);
    }
    // Appends a tag, a length and a body, with no pad byte after an odd body. `claimed` replaces
    // the written length whenever it differs from UINT32_MAX, so a chunk can claim more bytes than
    // it holds.
    Riff& Chunk(const char* tag, std::vector<uint8_t> body, uint32_t claimed = UINT32_MAX) {
        bytes.insert(bytes.end(), tag, tag + 4);
        uint32_t length = claimed == UINT32_MAX ? static_cast<uint32_t>(body.size()) : claimed;
        // The length is written little-endian, low byte first.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return *this;
    }
    // Encodes the test format with cbSize 7, then cuts or zero-pads the encoding to `size` bytes.
    // A 16-byte body therefore has no room for the cbSize field.
    static std::vector<uint8_t> Fmt(size_t size, uint16_t tag = 1) {
        uint8_t encoded[WAVE_FORMAT_SIZE];
        platform::WaveFormat format = Mono16();
        format.formatTag = tag;
        format.cbSize = 7;
        EncodeWaveFormat(format, encoded);
        std::vector<uint8_t> body(encoded, encoded + std::min(size, WAVE_FORMAT_SIZE));
        body.resize(size, 0);
        return body;
    }
};

TEST(RiffWave, PcmFormatAndFirstDataChunk) {
    Riff riff;
    // The odd 3-byte LIST chunk comes before fmt, and a second data chunk follows the first; only
    // the first data chunk's samples are taken.
    riff.Chunk("LIST", {1, 2, 3}).Chunk("fmt ", Riff::Fmt(16)).Chunk("data", {9, 8, 7, 6}).Chunk("data", {1});
    RiffWave wave = ParseRiffWave(riff.bytes.data(), riff.bytes.size());
    EXPECT_EQ(wave.format.samplesPerSec, 22050u);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    // The 16-byte PCM fmt body cut off the cbSize field, so it reads as 0 although the encoder was
    // given 7.
    EXPECT_EQ(wave.format.cbSize, 0);
    EXPECT_EQ(wave.samples, (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(RiffWave, OtherTagsKeepTheirCbSize) {
    Riff riff;
    riff.Chunk("fmt ", Riff::Fmt(18, 3)).Chunk("data", {1, 2});
    EXPECT_EQ(ParseRiffWave(riff.bytes.data(), riff.bytes.size()).format.cbSize, 7);
}

TEST(RiffWave, DamagedImagesGiveNoSamples) {
    struct Case { const char* what; std::vector<uint8_t> bytes; size_t expected; } cases[] = {
        {"no data chunk", Riff().Chunk("fmt ", Riff::Fmt(16)).bytes, 0},
        {"not WAVE", [] { Riff r; r.bytes[8] = 'X'; r.Chunk("data", {1}); return r.bytes; }(), 0},
        {"too short", {'R', 'I', 'F', 'F'}, 0},
        {"chunk past the end", Riff().Chunk("LIST", {1}, 0x7FFFFFFF).Chunk("data", {1}).bytes, 0},
        {"data past the end", Riff().Chunk("data", {1, 2, 3}, 0xFFFFFFFF).bytes, 3},
        {"truncated chunk header", [] { Riff r; r.bytes.insert(r.bytes.end(), {'d', 'a', 't'}); return r.bytes; }(), 0},
    };
    // A LIST chunk claiming 0x7FFFFFFF bytes hides the data chunk after it. A header cut to 4
    // bytes, a form type other than WAVE, and a chunk header cut to 3 bytes each yield no samples.
    for (const Case& c : cases)
        EXPECT_EQ(ParseRiffWave(c.bytes.data(), c.bytes.size()).samples.size(), c.expected) << c.what;
}

}  // namespace
