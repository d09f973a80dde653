// A battle whose pictures and models the versus screen loaded a few a frame
// while it showed starts exactly as one that loads them all at once itself:
// the same state hash every frame, the same random draws, the same
// pictures; it takes what was loaded instead of loading again, and a battle
// other than the one prepared loads its own without keeping the prepared
// one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/resource.h"
#include "engine/graphics/texture.h"
#include "game/arena/battle_assets.h"
#include "game/arena/battle_state.h"
#include "game/arena/player_record.h"
#include "game/battle/battle_scene.h"
#include "game/flow/run_state.h"
#include "tests/support/battle_hash.h"
#include "tests/support/scene_harness.h"

namespace {

struct BattleSetup {
    const char* name;
    int32_t characters[2], colours[2];
    int32_t stage;
    int32_t stageAtBattle;  // stageNumber when the battle starts
};

// What a battle's start left: a hash per frame, the generator, the stars and
// the pictures it holds.
struct Start {
    std::vector<uint64_t> hashes;
    uint32_t randomState = 0;
    std::vector<Vector3> stars;
    std::vector<Texture*> textures;  // every picture the battle holds
    int liveTextures = 0;
    bool tookPrepared = false;  // the battle kept what the versus screen loaded
};

// The bytes of a texture's backup; empty when it cannot be read.
std::vector<uint8_t> Pixels(Texture* texture) {
    void* bits = nullptr;
    int pitch = 0;
    if (!texture || !texture->Lock(&bits, &pitch)) return {};
    const auto* bytes = static_cast<const uint8_t*>(bits);
    std::vector<uint8_t> copy(bytes, bytes + static_cast<size_t>(pitch) * texture->GetHeight());
    texture->Unlock();
    return copy;
}

// Runs the versus screen into the battle and 40 battle frames; with
// `dropPrepared` the assets the versus screen loaded are released before the
// battle starts, so that the battle loads its own as it always did.
Start RunIntoBattle(const BattleSetup& s, bool dropPrepared, test::SceneHarness& harness) {
    for (int side = 0; side < 2; ++side) {
        players[side].characterId = s.characters[side];
        players[side].colour = s.colours[side];
    }
    stageNumber = s.stage;
    gameMode = MODE_1P_VS_2P;
    sceneNumber = SCENE_VERSUS;
    sceneInitPending = 1;
    Start start;
    if (harness.RunUntilScene(SCENE_BATTLE, 1000) < 0) {
        ADD_FAILURE() << "the versus screen was not left";
        return start;
    }
    if (dropPrepared) ReleaseBattleAssets();
    stageNumber = s.stageAtBattle;
    const std::vector<Texture*> prepared = LoadedBattleTextures();
    const int live = textureList.GetCount();
    for (int frame = 0; frame < 40; ++frame) {
        harness.RunFrames(1);
        start.hashes.push_back(test::HashBattleState());
        if (frame == 0) {
            start.randomState = GetRandomState();
            start.stars = stageScatterPoints;
            start.textures = LoadedBattleTextures();
            start.liveTextures = textureList.GetCount();
            start.tookPrepared = start.textures == prepared && start.liveTextures == live;
        }
    }
    return start;
}

TEST(PreparedBattle, StartsAsABattleThatLoadsItsOwnAndTakesWhatWasPrepared) {
    const BattleSetup setups[] = {
        {"two characters, stage 1", {1, 6}, {0, 1}, 1, 1},
        {"one character in one colour, split into two", {3, 3}, {0, 0}, 7, 7},
        {"stage 5's island lit by its own light", {2, 8}, {1, 0}, 5, 5},
        {"stage 3's terrain, made a part a frame", {5, 2}, {1, 1}, 3, 3},
        {"another stage when the battle starts", {4, 5}, {0, 0}, 2, 3},
    };
    for (const BattleSetup& s : setups) {
        SCOPED_TRACE(s.name);
        Start prepared;
        std::vector<std::vector<uint8_t>> preparedPixels;
        {
            test::SceneHarness harness(test::OnTheDataSet());
            prepared = RunIntoBattle(s, false, harness);
            for (Texture* texture : prepared.textures) {
                ASSERT_NE(texture, nullptr);
                preparedPixels.push_back(Pixels(texture));
            }
        }
        test::SceneHarness harness(test::OnTheDataSet());
        const Start loaded = RunIntoBattle(s, true, harness);
        EXPECT_EQ(prepared.tookPrepared, s.stage == s.stageAtBattle);
        EXPECT_FALSE(loaded.tookPrepared);
        EXPECT_EQ(prepared.hashes, loaded.hashes);
        EXPECT_EQ(prepared.randomState, loaded.randomState);
        ASSERT_EQ(prepared.stars.size(), loaded.stars.size());
        for (size_t i = 0; i < prepared.stars.size(); ++i) {
            EXPECT_EQ(std::memcmp(&prepared.stars[i], &loaded.stars[i], sizeof(Vector3)), 0) << "star " << i;
        }
        // Nothing of a prepared battle that did not start is kept.
        EXPECT_EQ(prepared.liveTextures, loaded.liveTextures);
        ASSERT_EQ(preparedPixels.size(), loaded.textures.size());
        for (size_t i = 0; i < loaded.textures.size(); ++i) {
            EXPECT_FALSE(preparedPixels[i].empty()) << "texture " << i;
            EXPECT_EQ(preparedPixels[i], Pixels(loaded.textures[i])) << "texture " << i;
        }
    }
}

// The process's resident size in bytes.
size_t ResidentBytes() {
    size_t pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// This thread's minor page faults so far.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Writes `count` heap blocks of `size` bytes, kept until `blocks` goes.
void AllocateWritten(std::vector<std::unique_ptr<char[]>>& blocks, size_t count, size_t size) {
    for (size_t i = 0; i < count; ++i) {
        blocks.emplace_back(new char[size]);
        std::memset(blocks.back().get(), 1, size);
    }
}

// What a load frees in the middle of the heap stays resident through the
// battle's start, for what the start makes next to take without faulting its
// pages in again; once the start is over, what is still free goes back.
TEST(PreparedBattle, TheBattlesStartKeepsTheHeapsFreedPagesAndGivesBackWhatItLeftFree) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    test::SceneHarness harness(test::OnTheDataSet());
    players[0].characterId = 1;
    players[1].characterId = 6;
    stageNumber = 1;
    gameMode = MODE_1P_VS_2P;
    sceneNumber = SCENE_VERSUS;
    sceneInitPending = 1;
    ASSERT_GE(harness.RunUntilScene(SCENE_BATTLE, 1000), 0);
    // What the load left: 64 MB in heap blocks, written; all but every
    // sixteenth freed, so that the freed ones lie between blocks that stay
    // and the heap cannot shrink from its top.
    constexpr size_t kBlock = 32 << 10, kBlocks = 2048;
    std::vector<std::unique_ptr<char[]>> blocks;
    AllocateWritten(blocks, kBlocks, kBlock);
    for (size_t i = 0; i < kBlocks; ++i) {
        if (i % 16 != 15) blocks[i].reset();
    }
    for (int frame = 0; frame < START_COUNTDOWN && startCountdown != HEAP_GIVE_BACK_COUNTDOWN + 1; ++frame) {
        harness.RunFrames(1);
    }
    ASSERT_EQ(startCountdown, HEAP_GIVE_BACK_COUNTDOWN + 1);
    // What the start makes before it is over takes freed pages that are
    // still resident: 8 MB cost far fewer faults than their 2048 pages.
    constexpr size_t kTaken = 256;
    const long faults = MinorFaults();
    AllocateWritten(blocks, kTaken, kBlock);
    EXPECT_LT(MinorFaults() - faults, static_cast<long>(kTaken * kBlock / 4096 / 4));
    const size_t before = ResidentBytes();
    harness.RunFrames(1);
    ASSERT_EQ(startCountdown, HEAP_GIVE_BACK_COUNTDOWN);
    const size_t stillFree = kBlocks * kBlock * 15 / 16 - kTaken * kBlock;
    EXPECT_LT(ResidentBytes() + stillFree / 2, before);
}

}  // namespace
