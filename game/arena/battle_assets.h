#pragma once
// The pictures and models a battle loads at its start and releases at its end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/arena/roster.h"

class Model;
class Texture;

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct BattleAssetGlobals {
    // Per side, filled by LoadCharacterModels, released by EndBattle.
    std::vector<Texture*> characterFrameTextures[2] = {};
    std::vector<Model*> characterFrameModels[2] = {};
    std::vector<Texture*> characterActionTextures[2] = {};
    std::vector<Model*> characterActionModels[2] = {};
    Texture* playerItemTexture[2] = {};
    Texture* playerRingTexture[2] = {};

    // The stage, filled by LoadStageModels, released by ReleaseBattleModels.
    std::vector<Texture*> stageTextures;
    std::vector<Model*> stageModels;
    std::vector<Vector3> stageScatterPoints;

    // The battle's own pictures, loaded by InitBattle and released by EndBattle.
    Texture* battleEffectTexture = {};
    Texture* battlePerticleTexture = {};
    Texture* battleSystemTexture = {};
    Texture* battleNamePlateTexture = {};
    Texture* battleMessageTexture = {};
    Texture* battleRenderTarget = {};
};
extern BattleAssetGlobals battleAssetGlobals;
inline auto& characterFrameTextures = battleAssetGlobals.characterFrameTextures;
inline auto& characterFrameModels = battleAssetGlobals.characterFrameModels;
inline auto& characterActionTextures = battleAssetGlobals.characterActionTextures;
inline auto& characterActionModels = battleAssetGlobals.characterActionModels;
inline auto& playerItemTexture = battleAssetGlobals.playerItemTexture;
inline auto& playerRingTexture = battleAssetGlobals.playerRingTexture;
inline auto& stageTextures = battleAssetGlobals.stageTextures;
inline auto& stageModels = battleAssetGlobals.stageModels;
inline auto& stageScatterPoints = battleAssetGlobals.stageScatterPoints;
inline Texture*& battleEffectTexture = battleAssetGlobals.battleEffectTexture;
inline Texture*& battlePerticleTexture = battleAssetGlobals.battlePerticleTexture;
inline Texture*& battleSystemTexture = battleAssetGlobals.battleSystemTexture;
inline Texture*& battleNamePlateTexture = battleAssetGlobals.battleNamePlateTexture;
inline Texture*& battleMessageTexture = battleAssetGlobals.battleMessageTexture;
inline Texture*& battleRenderTarget = battleAssetGlobals.battleRenderTarget;
// Every texture above that is loaded, in a fixed order.
std::vector<Texture*> LoadedBattleTextures();
// Hands every texture above to the graphics backend ahead of the battle's
// first frame.
void PreLoadBattleTextures();

// A load in steps, each a small part of it (a picture with its plane, a
// stage model), so that a screen can spread a load over its frames: the
// steps run in order, on the thread that draws, make exactly what the load
// makes at once.
using AssetLoadStep = std::function<void()>;
using AssetLoadSteps = std::vector<AssetLoadStep>;

// Empties the lists and clears the pointers above, as at program start;
// what they held is forgotten, not released (the device lists free it).
void ResetBattleAssetState();

// The roster's picture set of CharacterId 1..8; null for any other id.
const CharacterFrameSet* FindCharacterFrameSet(int32_t characterId);
// "gf\\mdl_" + id + (1 for colour 0, 2 for colour 1) + ".dat"; a colour
// other than 1 names the first costume's archive.
std::string CharacterArchiveName(int32_t characterId, int32_t colour);
// prefix followed by n in two digits: "mdl00" .. "mdl58", "act_sw20".
std::string NumberedKey(const char* prefix, int32_t n);

// Loads the frames, action frames, "item" and "ring" of a character and
// colour for a side; an id outside 1..8 loads nothing. Whatever the side
// still held is released first.
void LoadCharacterModels(int32_t side, int32_t characterId, int32_t colour);
// That load's steps, added to `steps`: the release and the start of the
// pictures' unpacking, a step per frame plane, then item and ring.
void AddCharacterModelSteps(int32_t side, int32_t characterId, int32_t colour, AssetLoadSteps& steps);
// Releases one side's item and ring textures and every Texture and Model of
// its four lists, clearing each pointer and emptying the lists.
void ReleaseCharacterModels(int32_t side);
// Loads a stage's textures and models (stage 0..8; any other value loads
// nothing), stage 5's light set for its island. A stage still loaded is
// released first.
void LoadStageModels(int32_t stage);
// That load's steps, added to `steps`: the release, then a step per model.
void AddStageModelSteps(int32_t stage, AssetLoadSteps& steps);
// The fog, and on stage 7 the stars (400 random draws), of a stage whose
// models are loaded.
void SetUpStageScene(int32_t stage);
void ReleaseBattleModels();
