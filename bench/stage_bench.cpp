// A battle start's asset loading and the stage scenery per frame, on the null
// backend (so rasterisation costs nothing) with the generated data set and
// the game's default 32-bit textures: loading character 1 for both sides (82
// textures and planes each), loading each stage, both together for every
// stage (the battle's asset load), and drawing each stage through the stage
// camera. Beside the main thread's CPU time, each load reports the CPU time
// of the whole process (the pictures are unpacked on other threads too) and
// its page faults, per iteration. Each load is measured as a first load (nothing kept from an
// earlier one: the archives' indices and the assembled shaders forgotten, as
// in a player's first battle) and repeated; a load whose pictures or models
// did not all come from the data set fails the benchmark rather than time an
// empty load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "engine/graphics/device.h"
#include "engine/graphics/kag_archive.h"
#include "engine/graphics/texture.h"
#include "engine/models/model.h"
#include "engine/models/vertex_shader.h"
#include "game/arena/battle_state.h"
#include "game/battle/stage_drawing.h"
#include "bench/process_costs.h"
#include "tests/game/battle/battle_engine.h"
#include "tests/support/data_set.h"

namespace {

// A program folder holding the data set, for every benchmark of the run.
const test::DataSetFolder& Data() {
    static const test::DataSetFolder data;
    return data;
}

// The engine on the null backend reading the data set with 32-bit textures,
// as the game starts by default.
class BenchEngine {
public:
    BenchEngine() {
        EnableTexture32Bit();
        if (Data().linked()) engine_ = std::make_unique<test::BattleEngine>(Data().path().string());
    }
    ~BenchEngine() {
        engine_.reset();
        ResetGraphicsSettings();
    }
    // Why the engine cannot run the benchmark, or null.
    const char* problem() const {
        if (!engine_) return "no data set (see the message above)";
        return engine_->started() ? nullptr : "no graphics device";
    }

private:
    std::unique_ptr<test::BattleEngine> engine_;
};

// Forgets what loads keep for later ones, as at the program's start.
void ForgetKeptLoads() {
    ResetKagArchiveState();
    DestroyVertexShaders();
    InitializeVertexShaders();
}

bool AllReady(const std::vector<Texture*>& textures) {
    return std::all_of(textures.begin(), textures.end(), [](const Texture* t) { return t && t->IsReady(); });
}

bool AllHaveMeshes(const std::vector<Model*>& models) {
    return std::all_of(models.begin(), models.end(), [](const Model* m) { return m && m->GetMeshCount() > 0; });
}

// Whether both sides hold character 1's 59 frames, 21 action frames, item and
// ring, every picture loaded.
bool CharactersLoaded() {
    for (int side = 0; side < 2; ++side) {
        if (characterFrameTextures[side].size() != 59 || characterActionTextures[side].size() != 21 ||
            !AllReady(characterFrameTextures[side]) || !AllReady(characterActionTextures[side]) ||
            !AllHaveMeshes(characterFrameModels[side]) || !playerItemTexture[side] ||
            !playerItemTexture[side]->IsReady() || !playerRingTexture[side] || !playerRingTexture[side]->IsReady()) {
            return false;
        }
    }
    return true;
}

bool StageLoaded() { return !stageModels.empty() && AllReady(stageTextures) && AllHaveMeshes(stageModels); }

void LoadCharacters() {
    for (int side = 0; side < 2; ++side) LoadCharacterModels(side, 1, side);
}

// The stage as the battle's start loads it: its models, then its scene.
void LoadStage(int stage) {
    LoadStageModels(stage);
    SetUpStageScene(stage);
}

void ReleaseCharacters() {
    ReleaseCharacterModels(0);
    ReleaseCharacterModels(1);
}

// Runs `load` each iteration (timed), checks it with `loaded` and undoes it
// with `release` (not timed); argument 0 of `first` forgets the kept loads
// before each iteration. The process's costs are those of the loads alone.
template <typename Load, typename Loaded, typename Release>
void MeasureLoad(benchmark::State& state, bool first, Load load, Loaded loaded, Release release) {
    BenchEngine engine;
    if (engine.problem()) {
        state.SkipWithError(engine.problem());
        return;
    }
    bench::ProcessCosts costs;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            ForgetKeptLoads();
            state.ResumeTiming();
        }
        costs.Start();
        load();
        costs.Stop();
        state.PauseTiming();
        const bool complete = loaded();
        release();
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the load did not bring every picture and model of the data set");
            break;
        }
    }
    costs.Report(state);
}

void BM_LoadCharacterOneBothSides(benchmark::State& state) {
    MeasureLoad(state, state.range(0) != 0, LoadCharacters, CharactersLoaded, ReleaseCharacters);
}
BENCHMARK(BM_LoadCharacterOneBothSides)->ArgName("first")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LoadStage(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    MeasureLoad(state, state.range(1) != 0, [stage] { LoadStage(stage); }, StageLoaded, ReleaseBattleModels);
}
BENCHMARK(BM_LoadStage)
    ->ArgNames({"stage", "first"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The battle's asset load: both fighters and the stage.
void BM_LoadBattleAssets(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    MeasureLoad(
        state, state.range(1) != 0,
        [stage] {
            LoadCharacters();
            LoadStage(stage);
        },
        [] { return CharactersLoaded() && StageLoaded(); },
        [] {
            ReleaseCharacters();
            ReleaseBattleModels();
        });
}
BENCHMARK(BM_LoadBattleAssets)
    ->ArgNames({"stage", "first"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_DrawStage(benchmark::State& state) {
    BenchEngine engine;
    if (engine.problem()) {
        state.SkipWithError(engine.problem());
        return;
    }
    const int stage = static_cast<int>(state.range(0));
    LoadStage(stage);
    if (!StageLoaded()) {
        state.SkipWithError("the stage did not load from the data set");
        return;
    }
    Camera* camera = CreateCamera();
    battlePaused = 0;
    for (auto _ : state) {
        BeginScene();
        test::ApplyStageView(camera, 960.0f);
        DrawStage(stage);
        EndScene();
    }
}
BENCHMARK(BM_DrawStage)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
