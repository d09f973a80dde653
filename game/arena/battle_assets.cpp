#include "game/arena/battle_assets.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "engine/core/fresh_state.h"
#include "engine/core/resource.h"
#include "engine/graphics/archive_prefetch.h"
#include "engine/graphics/light.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/models/model.h"
#include "engine/models/primitives.h"
#include "engine/models/shader_fragments.h"
#include "engine/models/xfile_loader.h"

BattleAssetGlobals battleAssetGlobals;

namespace {

constexpr const char* kStageArchive = "gf\\model.dat";
constexpr const char* kStageXModel = "gf\\model2.dat";
constexpr const char* kTerrainHeights = "03land";
constexpr float kFramePlaneSize = 40.0f;

bool ValidSide(int32_t side) { return side == 0 || side == 1; }

template <typename T>
void ReleaseEach(std::vector<T*>& list) {
    for (T*& object : list) ReleaseResource(object);
    list.clear();
}

// Frame `k` of one archive's numbered frames key00, key01, ...: a Texture on
// its own upright square plane.
void LoadFramePlane(const std::string& archive, const char* prefix, int32_t k, float planeSize,
                    std::vector<Texture*>& textures, std::vector<Model*>& models) {
    Texture* texture = CreateTextureFromArchive(archive.c_str(), NumberedKey(prefix, k).c_str(), 1, nullptr);
    textures.push_back(texture);
    Model* model = CreatePlaneModelXY(planeSize, planeSize, 2, 2, 1.0f, nullptr);
    model->SetTexture(0, texture, Model::kAll, Model::kAll);
    model->SetMeshLightingMode(LIGHTING_NONE, Model::kAll);
    model->RebuildMeshShaders(Model::kAll);
    models.push_back(model);
}

// A step per frame of LoadFramePlane's, in order.
void AddFramePlaneSteps(const std::string& archive, const char* prefix, int32_t count, float planeSize,
                        std::vector<Texture*>& textures, std::vector<Model*>& models, AssetLoadSteps& steps) {
    for (int32_t k = 0; k < count; ++k)
        steps.push_back([archive, prefix, k, planeSize, &textures, &models] {
            LoadFramePlane(archive, prefix, k, planeSize, textures, models);
        });
}

void RunSteps(AssetLoadSteps& steps) {
    for (AssetLoadStep& step : steps) step();
}

// ---------------------------------------------------------------------------
// Stages

enum class StageShape { Sphere, PlaneXY, PlaneXZ, Billboard, Cube, HeightField };

// One model of a stage: its shape with the generator's arguments, its texture
// key in the stage archive and its transform mode.
struct StageModelRecipe {
    StageShape shape;
    float x, y, z;          // sizes (or radii)
    int32_t columns, rows;  // vertex counts, rings and segments, or cells per axis
    float repeat;
    const char* key;
    uint32_t transformMode;
};

struct StageRecipe {
    float fogStart, fogEnd;
    uint32_t fogColour;
    std::vector<StageModelRecipe> models;
};

constexpr uint32_t P = TRANSFORM_PLAIN;
constexpr uint32_t V = TRANSFORM_VIEW;

const StageRecipe& StageRecipeOf(int32_t stage) {
    using S = StageShape;
    static const StageRecipe kStages[9] = {
        {100, 280, 0xFF829AFA, {{S::Sphere, 1000, 1000, 1000, 20, 20, 0, "00sky", P}}},
        {0, 400, 0xFF829AFA,
         {{S::Sphere, 400, 300, 400, 20, 20, 0, "01sky", P},
          {S::PlaneXZ, 1000, 1000, 0, 20, 20, 20, "01clowd", V},
          {S::PlaneXZ, 1000, 1000, 0, 20, 20, 20, "01forest", V}}},
        {0, 400, 0xFF32C8FF,
         {{S::Sphere, 400, 400, 400, 20, 20, 0, "02sky", P}, {S::PlaneXZ, 1000, 1000, 0, 10, 10, 50, "02pool", V}}},
        {50, 1200, 0xFF967850, {{S::HeightField, 2000, 300, 2000, 16, 16, 10, "03skin", V}}},
        {50, 1200, 0xFF331166, {{S::PlaneXY, 500, 500, 0, 20, 20, 10, "04clowd", V}}},
        {600, 1200, 0xFF829AFA, {{S::Sphere, 400, 400, 400, 20, 20, 0, "05sky", P}}},
        {50, 1200, 0xFF111111, {{S::PlaneXZ, 160, 2000, 0, 4, 20, 20, "06wall", V}}},
        {10, 600, 0xFF0032FF,
         {{S::Sphere, 400, 400, 400, 10, 10, 0, "07sky", P},
          {S::PlaneXY, 40, 30, 0, 2, 2, 1, "07clowd", V},
          {S::Billboard, 80, 80, 0, 0, 0, 0, "07moon", P},
          {S::Billboard, 2, 2, 0, 0, 0, 0, "07star", P}}},
        {600, 1200, 0xFF829AFA,
         {{S::Sphere, 400, 300, 400, 20, 20, 0, "08seal", P},
          {S::Cube, 10, 10, 10, 0, 0, 0, "08block", P},
          {S::Sphere, 400, 300, 400, 20, 20, 0, "08seal2", P}}},
    };
    return kStages[stage];
}

Model* CreateStageShape(const StageModelRecipe& r) {
    switch (r.shape) {
    case StageShape::Sphere: return CreateSphereModel(r.x, r.y, r.z, r.columns, r.rows, nullptr);
    case StageShape::PlaneXY: return CreatePlaneModelXY(r.x, r.y, r.columns, r.rows, r.repeat, nullptr);
    case StageShape::PlaneXZ: return CreatePlaneModelXZ(r.x, r.y, r.columns, r.rows, r.repeat, nullptr);
    case StageShape::Billboard: return CreateBillboardModel(r.x, r.y, nullptr);
    case StageShape::Cube: return CreateCubeModel(r.x, r.y, r.z, nullptr);
    case StageShape::HeightField: break;  // built over steps of its own
    }
    return nullptr;
}

// The newest stage model wearing the newest stage texture.
void AddTexturedStageModel(Model* model) {
    model->SetTexture(0, stageTextures.back(), Model::kAll, Model::kAll);
    stageModels.push_back(model);
}

// Stage 3's terrain from the height image "03land", built a part a step (its
// normals and its 256 cell meshes at once would cost one frame several
// frames' share); the image is released as soon as the build has read it.
void AddStageTerrainSteps(const StageModelRecipe& r, AssetLoadSteps& steps) {
    auto build = std::make_shared<std::optional<HeightFieldBuild>>();
    steps.push_back([&r, build] {
        Surface* heights = CreateSurfaceFromArchive(kStageArchive, kTerrainHeights, FORMAT_WIDEUSE, nullptr);
        build->emplace(heights, r.columns, r.x, r.z, r.y, static_cast<int32_t>(r.repeat), nullptr);
        heights->Release();
    });
    for (int part = 0; part < HeightFieldBuild::kParts; ++part) steps.push_back([build] { (*build)->Continue(); });
    steps.push_back([build] {
        AddTexturedStageModel((*build)->Finish());
        build->reset();
    });
}

// Shading of every stage model: its lighting mode, material colour and
// transform mode, the lights baked in and the shaders rebuilt for them.
void FinishStageModel(Model* model, uint32_t lightingMode, const float diffuse[4], uint32_t transformMode) {
    model->SetMeshLightingMode(lightingMode, Model::kAll);
    model->SetDiffuse(diffuse[0], diffuse[1], diffuse[2], diffuse[3], Model::kAll);
    model->SetMeshTransformMode(transformMode, Model::kAll);
    model->ApplyMeshLights(Model::kAll);
    model->RebuildMeshShaders(Model::kAll);
}

// A stage model in steps: its texture, its shape wearing it, its shading.
void AddStageModelStep(const StageModelRecipe& r, AssetLoadSteps& steps) {
    steps.push_back([&r] { stageTextures.push_back(CreateTextureFromArchive(kStageArchive, r.key, 1, nullptr)); });
    if (r.shape == StageShape::HeightField) AddStageTerrainSteps(r, steps);
    else steps.push_back([&r] { AddTexturedStageModel(CreateStageShape(r)); });
    steps.push_back([&r] {
        static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        FinishStageModel(stageModels.back(), LIGHTING_NONE, kWhite, r.transformMode);
    });
}

// The stage archive's pictures a stage's models load, its terrain's heights
// among them.
std::vector<std::string> StagePictureKeys(const StageRecipe& recipe) {
    std::vector<std::string> keys;
    for (const StageModelRecipe& model : recipe.models) {
        keys.emplace_back(model.key);
        if (model.shape == StageShape::HeightField) keys.emplace_back(kTerrainHeights);
    }
    return keys;
}

// Stage 5's island from the X model file, lit by one dim bluish light; its
// textures come from the stage archive through the materials' names.
void LoadStageXModel() {
    static constexpr float kIslandDiffuse[4] = {0.5f, 0.5f, 0.8f, 1.0f};  // alpha, red, green, blue
    SetAmbientLevel(0.0f);
    SetLightColor(0, 0.2f, 0.2f, 0.3f);
    Vector3 direction{-8.0f, -20.0f, 8.0f};
    SetLightDirection(0, &direction);
    SetDirectionalLight(0, 1);
    SetModelTextureArchive(kStageArchive);
    Model* model = CreateModelFromXFile(kStageXModel, nullptr);
    if (!model) return;  // nothing to draw; the stage goes on without it
    FinishStageModel(model, LIGHTING_VERTEX_COLOUR, kIslandDiffuse, P);
    stageModels.push_back(model);
}

// Stage 7's stars: 200 points on a band in front of the camera. The draws
// come before the battle seeds the generator, so replays do not see them.
void ScatterStagePoints() {
    stageScatterPoints.clear();
    for (int i = 0; i < 200; ++i) {
        const float a = RandomFloat(-2.3561945f, -0.7853982f);
        const float b = RandomFloat(0.1f, 1.5f);
        stageScatterPoints.push_back({std::cos(a) * 200.0f, std::sin(b) * 300.0f, 350.0f});
    }
}

}  // namespace

const CharacterFrameSet* FindCharacterFrameSet(int32_t characterId) {
    const RosterEntry* entry = FindRosterEntry(characterId);
    return entry ? &entry->pictures : nullptr;
}

std::string CharacterArchiveName(int32_t characterId, int32_t colour) {
    return "gf\\mdl_" + std::to_string(characterId) + (colour == 1 ? "2" : "1") + ".dat";
}

std::string NumberedKey(const char* prefix, int32_t n) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%02d", prefix, static_cast<int>(n));
    return key;
}

void LoadCharacterModels(int32_t side, int32_t characterId, int32_t colour) {
    AssetLoadSteps steps;
    AddCharacterModelSteps(side, characterId, colour, steps);
    RunSteps(steps);
}

void AddCharacterModelSteps(int32_t side, int32_t characterId, int32_t colour, AssetLoadSteps& steps) {
    if (!ValidSide(side)) return;
    const CharacterFrameSet* set = FindCharacterFrameSet(characterId);
    const std::string archive = CharacterArchiveName(characterId, colour);
    // The pictures are unpacked on other threads while the planes are made;
    // the two largest, loaded last, are unpacked first.
    std::vector<std::string> keys = {"item", "ring"};
    for (int32_t k = 0; set && k < set->frames; ++k) keys.push_back(NumberedKey("mdl", k));
    for (int32_t k = 0; set && set->actionPrefix && k < set->actions; ++k)
        keys.push_back(NumberedKey(set->actionPrefix, k));
    steps.push_back([side, set, archive, keys] {
        ReleaseCharacterModels(side);
        if (set) PrefetchArchiveEntries(archive.c_str(), keys);
    });
    if (!set) return;
    AddFramePlaneSteps(archive, "mdl", set->frames, kFramePlaneSize, characterFrameTextures[side],
                       characterFrameModels[side], steps);
    if (set->actionPrefix) {
        AddFramePlaneSteps(archive, set->actionPrefix, set->actions, set->actionPlaneSize,
                           characterActionTextures[side], characterActionModels[side], steps);
    }
    steps.push_back([side, archive] {
        playerItemTexture[side] = CreateTextureFromArchive(archive.c_str(), "item", 1, nullptr);
        playerRingTexture[side] = CreateTextureFromArchive(archive.c_str(), "ring", 1, nullptr);
        EndArchivePrefetch();
    });
}

void ReleaseCharacterModels(int32_t side) {
    if (!ValidSide(side)) return;
    ReleaseResource(playerItemTexture[side]);
    ReleaseResource(playerRingTexture[side]);
    ReleaseEach(characterFrameTextures[side]);
    ReleaseEach(characterFrameModels[side]);
    ReleaseEach(characterActionTextures[side]);
    ReleaseEach(characterActionModels[side]);
}

void LoadStageModels(int32_t stage) {
    AssetLoadSteps steps;
    AddStageModelSteps(stage, steps);
    RunSteps(steps);
}

void AddStageModelSteps(int32_t stage, AssetLoadSteps& steps) {
    if (stage < 0 || stage > 8) return;
    const StageRecipe& recipe = StageRecipeOf(stage);
    steps.push_back(ReleaseBattleModels);
    // Unpacked on other threads while the models are made.
    steps.push_back([&recipe] { PrefetchArchiveEntries(kStageArchive, StagePictureKeys(recipe)); });
    for (const StageModelRecipe& model : recipe.models) AddStageModelStep(model, steps);
    if (stage == 5) steps.push_back(LoadStageXModel);
    steps.push_back(EndArchivePrefetch);
}

void SetUpStageScene(int32_t stage) {
    if (stage < 0 || stage > 8) return;
    const StageRecipe& recipe = StageRecipeOf(stage);
    SetFog(recipe.fogStart, recipe.fogEnd, recipe.fogColour);
    if (stage == 7) ScatterStagePoints();
}

void ReleaseBattleModels() {
    ReleaseEach(stageTextures);
    ReleaseEach(stageModels);
}

std::vector<Texture*> LoadedBattleTextures() {
    std::vector<Texture*> textures;
    const auto add = [&textures](Texture* texture) {
        if (texture) textures.push_back(texture);
    };
    for (int side = 0; side < 2; ++side) {
        for (Texture* texture : characterFrameTextures[side]) add(texture);
        for (Texture* texture : characterActionTextures[side]) add(texture);
        add(playerItemTexture[side]);
        add(playerRingTexture[side]);
    }
    for (Texture* texture : stageTextures) add(texture);
    for (Texture* texture : {battleEffectTexture, battlePerticleTexture, battleSystemTexture, battleNamePlateTexture,
                             battleMessageTexture}) {
        add(texture);
    }
    return textures;
}

void PreLoadBattleTextures() {
    for (Texture* texture : LoadedBattleTextures()) texture->PreLoad();
}

void ResetBattleAssetState() { MakeFresh(battleAssetGlobals); }
