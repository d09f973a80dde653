/*
 * Checks the loaders and savers of config.dat, system.dat and ranking.dat, and the ranking
 * insertion, against files built by hand in a scratch current folder. Expected files are assembled
 * byte by byte with the little-endian helpers. They are written or read raw and compared with the
 * global records config, systemData and rankingTables that the loaders fill. Each test starts from
 * a fresh folder and from records filled with 0xCD, so any field a loader leaves unset shows up.
 * The Load calls come before the Save and Insert calls that work on the records they fill.
 */
#include "game/flow/save_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

using platform::AppendLe16;

// Appends v as four little-endian bytes, the way each int32 field sits in the files.
void PutI32(Bytes& b, int32_t v) { platform::AppendLe32(b, static_cast<uint32_t>(v)); }

// Overwrites the four bytes at offset in place, so offset plus 4 must not pass the end of b.
void SetI32(Bytes& b, size_t offset, int32_t v) { platform::WriteLe32(b.data() + offset, static_cast<uint32_t>(v)); }

// The "config.dat" a first start writes, built byte by byte from the file's layout.
Bytes DefaultConfigBytes() {
    // Eight single-byte settings come first; the tests treat bytes 0, 1 and 2 as full screen,
    // 32-bit colour and sound off.
    Bytes b = {1, 1, 0, 0, 0, 0, 0, 0};
    for (int side = 0; side < 2; ++side) {
        // Each side's pad takes nine int32 values, 36 bytes, so side 0 starts at 8 and side 1 at
        // 44. The third value is buttonZ and the ninth is buttonT, which is why the tests poke 8 +
        // 8 and 44 + 8 + 6 * 4.
        for (int32_t v : {300, 300, 0, 1, 2, 3, 4, 5, 7}) PutI32(b, v);
    }
    const std::string host = "127.0.0.1";
    // The peer host starts at 8 + 2 * 36 = 80, and the resize that follows pads it with NULs.
    b.insert(b.end(), host.begin(), host.end());
    b.resize(336, 0);
    // The port sits at 336 as a 16-bit little-endian value: 59999 is 0xEA5F, stored as 0x5F then
    // 0xEA.
    AppendLe16(b, 59999);
    // Zeros from 338 to 348 cover the local side at 340 and the slow-line byte at 344, both 0 by
    // default.
    b.resize(348, 0);
    return b;
}

Bytes DefaultSystemBytes() {
    Bytes b(101, 0);
    // Bytes 61 to 65 unlock the five stages and bytes 81 to 86 the six characters; all other bytes
    // of the 101 stay 0.
    for (int stage = 1; stage <= 5; ++stage) b[60 + stage] = 1;
    for (int character = 1; character <= 6; ++character) b[80 + character] = 1;
    return b;
}

// Runs each test in a fresh current folder, the program folder of the game.
class SaveFiles : public ::testing::Test {
protected:
    // The folder switch matters because the files are read back by their bare names from the
    // current folder. The 0xCD fill makes any field a loader fails to set differ from the expected
    // value.
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        std::memset(&config, 0xCD, sizeof config);
        std::memset(&systemData, 0xCD, sizeof systemData);
        std::memset(rankingTables, 0xCD, sizeof rankingTables);
    }
    // Restores the folder before dir_ is destroyed, so the temporary folder is not the current one
    // when it goes.
    void TearDown() override { std::filesystem::current_path(previous_); }

    static Bytes ReadFile(const char* name) {
        std::ifstream in(name, std::ios::binary);
        // A missing file gives an empty vector, since the stream fails at once.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const char* name, const Bytes& bytes) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    test::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(SaveFiles, FirstStartCreatesConfigAndSystemDataButNoRanking) {
    LoadConfig();
    LoadSystemData();
    LoadRanking();

    const Bytes configBytes = ReadFile("config.dat");
    ASSERT_EQ(configBytes.size(), 348u);
    EXPECT_EQ(configBytes, DefaultConfigBytes());
    // These two bytes are the port 59999, low byte first, checked apart from the whole-file match.
    EXPECT_EQ(configBytes[336], 0x5F);
    EXPECT_EQ(configBytes[337], 0xEA);
    EXPECT_EQ(ReadFile("system.dat"), DefaultSystemBytes());
    EXPECT_FALSE(std::filesystem::exists("ranking.dat"));

    // The records in memory match what was written.
    EXPECT_EQ(std::memcmp(&config, configBytes.data(), sizeof config), 0);
    EXPECT_EQ(config.port, 59999);
    EXPECT_STREQ(config.peerHost, "127.0.0.1");
    EXPECT_EQ(config.pads[1].buttonT, 7);
    EXPECT_EQ(systemData.characterUnlocked[6], 1);
    EXPECT_EQ(systemData.characterUnlocked[7], 0);
}

TEST_F(SaveFiles, DefaultRankingCountsDownFromTenThousand) {
    LoadRanking();
    for (const RankingTable& table : rankingTables) {
        for (int k = 0; k < RANKING_ENTRIES; ++k) {
            EXPECT_EQ(table.entries[k].characterId, 1);
            EXPECT_EQ(table.entries[k].score, 10000 - 1000 * k);
            for (int32_t letter : table.entries[k].letters) EXPECT_EQ(letter, k + 1);
        }
    }
}

// An existing file is only read: after loading, its bytes still equal those written.
TEST_F(SaveFiles, ExistingConfigIsReadAndNeverRewritten) {
    Bytes custom = DefaultConfigBytes();
    custom[0] = 0;                          // windowed
    custom[344] = 1;                        // slow line
    // 0x3039 is 12345, low byte first.
    custom[336] = 0x39, custom[337] = 0x30;  // port 12345
    SetI32(custom, 340, 1);                  // local side 1
    SetI32(custom, 8 + 8, 11);               // side 0's buttonZ
    // The address ends in a NUL, and the default padding's zeros follow it.
    std::strcpy(reinterpret_cast<char*>(custom.data()) + 80, "192.168.0.7");
    WriteFile("config.dat", custom);

    LoadConfig();
    EXPECT_EQ(config.fullScreen, 0);
    EXPECT_EQ(config.slowLine, 1);
    EXPECT_EQ(config.port, 12345);
    EXPECT_EQ(config.localSide, 1);
    EXPECT_EQ(config.pads[0].buttonZ, 11);
    EXPECT_STREQ(config.peerHost, "192.168.0.7");
    EXPECT_EQ(ReadFile("config.dat"), custom);
}

// Out-of-range values are repaired on load. The unterminated host is cut to 255 characters and a
// local side of 7 falls back to 0. Buttons 99 and -3 become JOYSTICK_BUTTON_UNMAPPED, while 15 is
// kept and untouched buttons keep their values.
TEST_F(SaveFiles, HostileConfigLoadsToSafeValues) {
    Bytes hostile = DefaultConfigBytes();
    std::memset(hostile.data() + 80, 'A', 256);  // host without a NUL
    SetI32(hostile, 340, 7);                    // side 7
    SetI32(hostile, 8 + 8, 99);                 // side 0's buttonZ
    // 44 + 8 + 6 * 4 = 76, the ninth value of side 1.
    SetI32(hostile, 44 + 8 + 6 * 4, -3);        // side 1's buttonT
    SetI32(hostile, 44 + 8 + 5 * 4, 15);        // side 1's buttonS, the last button
    WriteFile("config.dat", hostile);

    LoadConfig();
    EXPECT_EQ(std::strlen(config.peerHost), 255u);
    EXPECT_EQ(config.localSide, 0);
    EXPECT_EQ(config.pads[0].buttonZ, JOYSTICK_BUTTON_UNMAPPED);
    EXPECT_EQ(config.pads[0].buttonX, 1);
    EXPECT_EQ(config.pads[1].buttonT, JOYSTICK_BUTTON_UNMAPPED);
    EXPECT_EQ(config.pads[1].buttonS, 15);
}

// Each loader takes as many bytes as the file has and keeps the defaults for the rest, field by
// field, even inside a ranking entry.
TEST_F(SaveFiles, ShortFilesKeepTheDefaultsBeyondTheirEnd) {
    WriteFile("config.dat", {0, 0, 1});  // windowed, 16-bit colour, sound off
    Bytes system = {1};                  // EASY cleared with "character 0"
    WriteFile("system.dat", system);
    Bytes ranking;
    PutI32(ranking, 3);
    PutI32(ranking, 123456);
    // The character, the score and four letters make 24 bytes, four short of a 28-byte entry.
    for (int32_t letter : {1, 2, 3, 4}) PutI32(ranking, letter);  // the fifth letter is cut off
    WriteFile("ranking.dat", ranking);

    LoadConfig();
    LoadSystemData();
    LoadRanking();
    EXPECT_EQ(config.fullScreen, 0);
    EXPECT_EQ(config.color32, 0);
    EXPECT_EQ(config.soundOff, 1);
    EXPECT_EQ(config.port, 59999);
    EXPECT_EQ(config.pads[0].buttonT, 7);
    EXPECT_STREQ(config.peerHost, "127.0.0.1");
    EXPECT_EQ(systemData.cleared[0][0], 1);
    EXPECT_EQ(systemData.stageUnlocked[5], 1);
    EXPECT_EQ(systemData.characterUnlocked[6], 1);
    const RankingEntry& first = rankingTables[0].entries[0];
    EXPECT_EQ(first.characterId, 3);
    EXPECT_EQ(first.score, 123456);
    EXPECT_EQ(first.letters[3], 4);
    // The cut-off fifth letter keeps the default first entry's letter, 1.
    EXPECT_EQ(first.letters[4], 1);  // the default entry's letter
    EXPECT_EQ(rankingTables[0].entries[1].score, 9000);
    EXPECT_EQ(rankingTables[2].entries[9].score, 1000);
    // Files that exist are not rewritten, however short.
    EXPECT_EQ(ReadFile("system.dat"), system);
}

TEST_F(SaveFiles, HostileRankingAndSystemDataLoadToSafeValues) {
    Bytes ranking;
    for (int entry = 0; entry < 30; ++entry) {
        // Entry 0 has character 0, entry 1 has 9 and the rest have 8: 0 and 9 fall back to 1, and
        // 8 is kept.
        PutI32(ranking, entry == 0 ? 0 : entry == 1 ? 9 : 8);
        PutI32(ranking, -5);
        // Of these letters, 200, -1 and 42 become 0, 41 is kept and 0 stays 0; a score of -5 is
        // kept as it is.
        for (int32_t letter : {200, -1, 41, 42, 0}) PutI32(ranking, letter);
    }
    WriteFile("ranking.dat", ranking);
    Bytes system(101, 0);
    // Flag bytes of 0xFF and 2 both load as 1.
    system[100] = 0xFF;
    system[3] = 2;
    WriteFile("system.dat", system);

    LoadRanking();
    LoadSystemData();
    EXPECT_EQ(rankingTables[0].entries[0].characterId, 1);
    EXPECT_EQ(rankingTables[0].entries[1].characterId, 1);
    EXPECT_EQ(rankingTables[2].entries[9].characterId, 8);
    EXPECT_EQ(rankingTables[1].entries[4].score, -5);
    for (const RankingTable& table : rankingTables) {
        for (const RankingEntry& entry : table.entries) {
            EXPECT_EQ(entry.letters[0], 0);
            EXPECT_EQ(entry.letters[1], 0);
            EXPECT_EQ(entry.letters[2], 41);
            EXPECT_EQ(entry.letters[3], 0);
        }
    }
    EXPECT_EQ(systemData.extraUnlocked, 1);
    EXPECT_EQ(systemData.cleared[0][3], 1);
}

// Thirty entries of seven int32 values make 840 bytes, the file size checked below.
TEST_F(SaveFiles, SavedProgressAndRankingReadBackWhole) {
    LoadSystemData();
    LoadRanking();
    systemData.cleared[2][8] = 1;
    systemData.stageUnlocked[0] = 1;
    systemData.extraUnlocked = 1;
    rankingTables[1].entries[3] = RankingEntry{5, 4321, {41, 0, 7, 8, 9}};
    const SystemData savedSystem = systemData;
    RankingTable savedRanking[RANKING_TABLES];
    std::memcpy(savedRanking, rankingTables, sizeof savedRanking);
    ASSERT_TRUE(SaveSystemData());
    ASSERT_TRUE(SaveRanking());
    EXPECT_EQ(std::filesystem::file_size("ranking.dat"), 840u);

    // Zeroing the records first shows that the load, not leftover memory, brings them back.
    std::memset(&systemData, 0, sizeof systemData);
    std::memset(rankingTables, 0, sizeof rankingTables);
    LoadSystemData();
    LoadRanking();
    EXPECT_EQ(std::memcmp(&systemData, &savedSystem, sizeof systemData), 0);
    EXPECT_EQ(std::memcmp(rankingTables, savedRanking, sizeof savedRanking), 0);
}

// Folders with the save names make each open for writing fail. The savers then return false and
// write the full path, the cause and that the file is unchanged to stderr.
TEST_F(SaveFiles, WritesThatCannotOpenReportFailureAndNameTheFile) {
    std::filesystem::create_directory("system.dat");
    std::filesystem::create_directory("ranking.dat");
    std::filesystem::create_directory("config.dat");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSystemData());
    EXPECT_FALSE(SaveRanking());
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* name : {"system.dat", "ranking.dat"}) {
        const std::string path = (std::filesystem::current_path() / name).string();
        EXPECT_NE(said.find(path + " was not saved: a folder has its name: Is a directory; the file is as it was"),
                  std::string::npos)
            << said;
    }
    // A config that can be neither read nor created still leaves the defaults.
    LoadConfig();
    EXPECT_EQ(config.port, 59999);
    EXPECT_EQ(config.fullScreen, 1);
}

// Starts each test from the default tables, whose scores run from 10000 down to 1000 in every
// difficulty.
class Ranking : public SaveFiles {
protected:
    void SetUp() override {
        SaveFiles::SetUp();
        LoadRanking();
    }
    static std::vector<int32_t> Scores(int difficulty) {
        std::vector<int32_t> scores;
        for (const RankingEntry& entry : rankingTables[difficulty].entries) scores.push_back(entry.score);
        return scores;
    }
};

// An equal score goes below the one already there, and the last entry falls off. A score no better
// than the last, 1000, is not entered.
TEST_F(Ranking, InsertPlacesBelowEqualScores) {
    struct Case {
        int score;
        int place;
        std::vector<int32_t> scores;
    } cases[] = {
        {10001, 0, {10001, 10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000}},
        {10000, 1, {10000, 10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000}},
        {5500, 5, {10000, 9000, 8000, 7000, 6000, 5500, 5000, 4000, 3000, 2000}},
        {1001, 9, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1001}},
        {1000, RANKING_NOT_ENTERED, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}},
        {-7, RANKING_NOT_ENTERED, {10000, 9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000}},
    };
    for (const Case& c : cases) {
        // No ranking.dat exists in the folder, so reloading restores the defaults for each case.
        LoadRanking();
        EXPECT_EQ(InsertRanking(1, 4, c.score), c.place) << c.score;
        EXPECT_EQ(Scores(1), c.scores) << c.score;
        EXPECT_EQ(Scores(0), Scores(2)) << "other difficulties untouched";
        EXPECT_EQ(Scores(0)[9], 1000);
    }
}

TEST_F(Ranking, NewEntryTakesTheCharacterWithAnEmptyName) {
    EXPECT_EQ(InsertRanking(2, 6, 20000), 0);
    const RankingEntry* entries = rankingTables[2].entries;
    EXPECT_EQ(entries[0].characterId, 6);
    for (int32_t letter : entries[0].letters) EXPECT_EQ(letter, 0);
    // The old first entry moved down whole, letters included.
    EXPECT_EQ(entries[1].score, 10000);
    EXPECT_EQ(entries[1].letters[0], 1);
    EXPECT_EQ(entries[9].letters[0], 9);
}

// Difficulties -1 and 3 fall outside the tables and leave every table unchanged.
TEST_F(Ranking, DifficultyOutsideTheTablesEntersNothing) {
    for (int difficulty : {-1, 3}) {
        EXPECT_EQ(InsertRanking(difficulty, 1, 999999), RANKING_NOT_ENTERED);
    }
    for (int d = 0; d < RANKING_TABLES; ++d) EXPECT_EQ(Scores(d)[0], 10000);
}

}  // namespace
