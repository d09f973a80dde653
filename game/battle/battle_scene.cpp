#include "game/battle/battle_scene.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/fresh_state.h"
#include "engine/core/math.h"
#include "engine/core/resource.h"
#include "engine/devices/network.h"
#include "engine/graphics/device.h"
#include "engine/graphics/archive_prefetch.h"
#include "engine/graphics/texture.h"
#include "game/arena/battle_assets.h"
#include "game/arena/battle_state.h"
#include "game/arena/input_sync.h"
#include "game/arena/object_lists.h"
#include "game/arena/particles.h"
#include "game/arena/player_record.h"
#include "game/battle/battle_drawing.h"
#include "game/battle/battle_menu.h"
#include "game/battle/match_rules.h"
#include "game/flow/input_words.h"
#include "game/flow/replay_file.h"
#include "game/flow/run_state.h"
#include "game/flow/save_files.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/net/net_exchange.h"
#include "game/shots/collision.h"
#include "game/shots/effects.h"
#include "game/shots/heavy_shots.h"
#include "game/shots/player_objects.h"
#include "game/shots/screen_flashes.h"
#include "game/shots/shots.h"

BattleSceneGlobals battleSceneGlobals;

namespace {

auto& battleDrawing = battleSceneGlobals.battleDrawing;
auto& preparedAssets = battleSceneGlobals.preparedAssets;

constexpr double FADE_STEP = 0.02;
constexpr int32_t NO_TIME_LIMIT = 100;
// The bannerTimer value at which the music after a battle starts.
constexpr int32_t RESULT_MUSIC_BANNER_TIME = 200;

// --- Start ----------------------------------------------------------------

// The battle's own pictures: a step for the start of their unpacking, one
// per picture, and one for the end of the unpacking and the render target.
void AddBattlePictureSteps(bool playback, AssetLoadSteps& steps) {
    static constexpr const char* kArchive = "gf\\system.dat";
    const char* system = playback ? "system_r" : "system";
    // Unpacked on other threads while the textures are made.
    steps.push_back([system] { PrefetchArchiveEntries(kArchive, {"effect", "perticle", system, "name_plate", "message"}); });
    const std::pair<Texture**, const char*> pictures[] = {{&battleEffectTexture, "effect"},
                                                          {&battlePerticleTexture, "perticle"},
                                                          {&battleSystemTexture, system},
                                                          {&battleNamePlateTexture, "name_plate"},
                                                          {&battleMessageTexture, "message"}};
    for (const auto& picture : pictures)
        steps.push_back([picture] { *picture.first = CreateTextureFromArchive(kArchive, picture.second, 1, nullptr); });
    steps.push_back([] {
        EndArchivePrefetch();
        battleRenderTarget = CreateRenderTargetTexture(1024, 1024, nullptr);
    });
}

// The coming battle's key, with the colours InitBattle gives two sides of
// one character and one colour.
BattleAssetKey ComingBattleKey() {
    BattleAssetKey key{{players[0].characterId, players[1].characterId},
                       {players[0].colour, players[1].colour},
                       stageNumber,
                       replayPlayback != 0};
    if (key.characters[0] == key.characters[1] && key.colours[0] == key.colours[1]) {
        key.colours[0] = 0;
        key.colours[1] = 1;
    }
    return key;
}


// Every picture and model of a battle, in the order InitBattle has always
// loaded them, in steps; whatever was held is released before they run.
AssetLoadSteps BattleAssetSteps(const BattleAssetKey& key) {
    AssetLoadSteps steps;
    for (int side = 0; side < 2; ++side) AddCharacterModelSteps(side, key.characters[side], key.colours[side], steps);
    AddBattlePictureSteps(key.playback, steps);
    AddStageModelSteps(key.stage, steps);
    return steps;
}

void LoadBattleAssets(const BattleAssetKey& key) {
    ReleaseBattleAssets();
    for (AssetLoadStep& step : BattleAssetSteps(key)) step();
}

// Hands the loaded pictures to the graphics backend, a step each.
void AddPreLoadSteps(AssetLoadSteps& steps) {
    steps.push_back([] {
        for (Texture* texture : LoadedBattleTextures()) preparedAssets.steps.push_back([texture] { texture->PreLoad(); });
    });
}

// Starts preparing the coming battle's assets: nothing loaded yet.
void StartPreparing(const BattleAssetKey& key) {
    ReleaseBattleAssets();
    preparedAssets.key = key;
    preparedAssets.started = true;
    preparedAssets.steps = BattleAssetSteps(key);
    AddPreLoadSteps(preparedAssets.steps);
}

// Runs the next step; false when none is left, the assets then loaded.
bool RunPreparingStep() {
    if (preparedAssets.nextStep == preparedAssets.steps.size()) {
        preparedAssets.loaded = preparedAssets.started;
        preparedAssets.steps.clear();
        preparedAssets.nextStep = 0;
        return false;
    }
    // A copy: the step may add steps to the list.
    const AssetLoadStep step = preparedAssets.steps[preparedAssets.nextStep++];
    step();
    return true;
}

ReplayMatch LiveMatch(int32_t seed) {
    return {players[0].characterId, players[1].characterId, players[0].colour, players[1].colour, stageNumber,
            gameMode,               difficulty,             seed,               config.noTimeLimit};
}

// --- Frame ----------------------------------------------------------------

// The zoom-in from the start level, or back from a close-up, to 1.0; each
// step is taken in double and rounded once.
void MoveFadeLevel() {
    const double level = battleFadeLevel;
    if (level > 1.0) battleFadeLevel = static_cast<float>(std::max(level - FADE_STEP, 1.0));
    else if (level < 1.0) battleFadeLevel = static_cast<float>(std::min(level + FADE_STEP, 1.0));
}

// Each side's word from its source, then the live pads (which open the menu
// even while a replay is played back).
void ReadInputs() {
    ReadPlayerInput(0);
    ReadPlayerInput(1);
    ReadInputWord(0, &players[0].padInput);
    ReadInputWord(1, &players[1].padInput);
}

void SyncInputs() {
    const SyncFrame frame{battleFrame,           startCountdown,  gameMode == MODE_VS_NETWORK,
                          battlePaused != 0,     battleOver != 0, replayPlayback != 0};
    for (int side = 0; side < 2; ++side) {
        PlayerRecord& p = players[side];
        SyncPlayerRecord record{p.netInput, &p.padInput, p.buttons};
        SyncPlayerInput(side, frame, record);
    }
}

void UpdateBattleWorld() {
    UpdatePlayer(0);
    UpdatePlayer(1);
    UpdatePlayerObjects(0);
    UpdatePlayerObjects(1);
    UpdateHeavyShots();
    UpdateShots();
    UpdateEffects();
    UpdateParticles();
    ResolveHits();
}

void FinishBattle(int32_t banner) {
    battleOver = 1;
    battleEndChoice = BATTLE_END_NORMAL;
    StartTransition(TRANSITION_KIND_1000);
    StartBanner(banner);
}

// A double knock-out finishes twice; the second simply restarts the banner.
void CheckKnockOuts() {
    for (const PlayerRecord& p : players)
        if (p.state == PLAYER_KNOCKED_OUT && p.stateTimer == KNOCKOUT_END_FRAMES) FinishBattle(BANNER_KNOCKOUT);
}

void CountTimer() {
    ++battleFrame;
    if (battleFrame % FRAMES_PER_TIMER_UNIT != 0 || battleTimer >= NO_TIME_LIMIT || battleOver) return;
    if (--battleTimer == 0) FinishBattle(BANNER_TIME_UP);
}

// T opens the menu: the final buttons outside playback and off the network,
// or a live pad unless a network match is connected.
void CheckMenuOpening() {
    const auto pressedT = [](const int32_t* states) { return states[BUTTON_T] == BUTTON_STATE_PRESSED; };
    if ((pressedT(buttonStates[0]) || pressedT(buttonStates[1])) && !replayPlayback && !netConnected) {
        OpenBattleMenu();
    }
    if ((pressedT(players[0].buttons) || pressedT(players[1].buttons)) &&
        (gameMode != MODE_VS_NETWORK || !netConnected) && !battleOver) {
        OpenBattleMenu();
    }
}

void RunFightFrame() {
    MoveFadeLevel();
    ReadInputs();
    battleDrawing();  // the picture shows the state before this frame's updates
    ClearAttackAreas();
    SyncInputs();
    UpdateBattleWorld();
    CheckKnockOuts();
    CountTimer();
    if (battleOver) {
        if (bannerTimer == RESULT_MUSIC_BANNER_TIME) PlayBgm(0);
        if (!transitionRunning) {
            EndBattle();
            return;
        }
    }
    CheckMenuOpening();
}

// While the menu is open only input, drawing and the menu run.
void RunMenuFrame() {
    ReadInputs();
    battleDrawing();
    SyncInputs();
    UpdateBattleMenu();
    if (battleOver && !transitionRunning) EndBattle();
}

// --- End ------------------------------------------------------------------

void FillBattleResult(int32_t w) {
    const PlayerRecord& winner = players[w];
    BattleResult& r = battleResult;
    r.winnerCharacter = winner.characterId;
    r.bestComboHits = winner.bestComboHits;
    r.bestComboDamage = winner.bestComboDamage;
    r.life = winner.life;
    r.timeBonus = ComputeTimeBonus(battleFrame);
    r.score = r.timeBonus + r.bestComboDamage + r.life;
    r.previousScore = 0;
    r.grade = ComputeGrade(w);
    r.conclusionLine = PickConclusionLine(winner.characterId, players[1 - w].characterId, stageNumber);
}

bool RunHadContinue() {
    return std::find(stageGrades.begin(), stageGrades.end(), GRADE_CONTINUE) != stageGrades.end();
}

// The arcade run (the player is side 0): a win adds its grade and score and
// unlocks by stage; a loss is a continue. Runs for every end, menu ones too.
void KeepArcadeBooks(int32_t w) {
    if (w == 1) {
        stageGrades.push_back(GRADE_CONTINUE);
        return;
    }
    stageGrades.push_back(battleResult.grade);
    battleResult.score += arcadeScore;
    battleResult.previousScore = arcadeScore;
    arcadeScore = battleResult.score;
    switch (stageNumber) {
    case 8: systemData.stageUnlocked[8] = 1; break;
    case 7:
        systemData.stageUnlocked[7] = 1;
        if (!RunHadContinue()) systemData.characterUnlocked[7] = 1;
        break;
    case 0:
        systemData.stageUnlocked[0] = 1;
        if (!RunHadContinue()) systemData.characterUnlocked[8] = 1;
        break;
    default: break;
    }
}

void ChooseNextScene(int32_t w) {
    switch (battleEndChoice) {
    case BATTLE_END_NORMAL:
        ChangeScene(SCENE_RESULT);
        if (!replayPlayback) ++winCounts[w];
        break;
    case BATTLE_END_RETRY:
        ChangeScene(SCENE_BATTLE);  // during playback the same replay again
        if (!replayPlayback && gameMode == MODE_ARCADE) StartArcadeRun();
        break;
    case BATTLE_END_SELECT: ChangeScene(replayPlayback ? SCENE_TITLE : SCENE_SELECT); break;
    case BATTLE_END_TITLE:
        ChangeScene(SCENE_TITLE);
        titleStartState = TITLE_START_MAIN;
        titleCursor = 0;
        replayListReturn = 0;  // not back into the replay list
        break;
    default: ChangeScene(SCENE_RESULT); break;
    }
}

// What the load unpacked and the renderer compiled on the way lies freed in
// the heap. Given back at the battle's first frame, much of it would be faulted
// in again by what the start makes next (its music, the renderer's memory of
// the widening view); by now that has its pages, and what is still free goes
// back to the system instead of staying resident through the battle.
void GiveBackFreedHeap() { malloc_trim(0); }

}  // namespace

void ReleaseBattleAssets() {
    ReleaseResource(battleSystemTexture);
    ReleaseResource(battleEffectTexture);
    ReleaseResource(battlePerticleTexture);
    ReleaseResource(battleNamePlateTexture);
    ReleaseResource(battleMessageTexture);
    ReleaseResource(battleRenderTarget);
    ReleaseCharacterModels(0);
    ReleaseCharacterModels(1);
    ReleaseBattleModels();
    preparedAssets = {};
}

void StartPreparingBattleAssets() { StartPreparing(ComingBattleKey()); }

void ContinuePreparingBattleAssets(int64_t budgetUs) {
    if (budgetUs <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(budgetUs);
    const auto inBudget = [end] { return std::chrono::steady_clock::now() < end; };
    if (!preparedAssets.loaded) {
        while (RunPreparingStep() && inBudget()) {
        }
    } else if (preparedAssets.partsDrawn < UNSEEN_BATTLE_PARTS) {
        DrawBattlePartUnseen(preparedAssets.key.stage, preparedAssets.partsDrawn++);
    } else {
        while (PrepareRehearsedState() == gpu::RehearsedState::Prepared && inBudget()) {
        }
    }
}

void PrepareBattleAssets() {
    const BattleAssetKey key = ComingBattleKey();
    if (!preparedAssets.started || !(preparedAssets.key == key)) StartPreparing(key);
    while (RunPreparingStep()) {
    }
}

void SetBattleDrawing(BattleDrawing drawing) { battleDrawing = drawing ? drawing : DrawBattle; }

int32_t StartingBattleTimer() {
    int32_t mode = gameMode;
    uint8_t noTimeLimit = config.noTimeLimit;
    if (replayPlayback) {
        const ReplayMatch match = GetPlaybackMatch();
        mode = match.gameMode;
        noTimeLimit = match.noTimeLimit;
    }
    if (mode == MODE_VS_NETWORK) return 99;
    if (mode == MODE_PRACTICE) return NO_TIME_LIMIT;
    return noTimeLimit ? NO_TIME_LIMIT : 99;
}

int32_t DecideWinner() {
    const PlayerRecord& a = players[0];
    const PlayerRecord& b = players[1];
    if (a.life != b.life) return a.life > b.life ? 0 : 1;
    if (a.bestComboDamage != b.bestComboDamage) return a.bestComboDamage > b.bestComboDamage ? 0 : 1;
    return a.bestComboHits > b.bestComboHits ? 0 : 1;
}

int32_t ComputeTimeBonus(int32_t frames) {
    // In double, so that no battle length overflows the product.
    const double bonus = 12000.0 - std::trunc((static_cast<double>(frames) - 201.0) * 1.5);
    if (bonus < 100.0) return 0;
    if (bonus > 10000.0) return 10000;
    return static_cast<int32_t>(bonus);
}

void InitBattle() {
    if (players[0].characterId == players[1].characterId && players[0].colour == players[1].colour) {
        players[0].colour = 0;
        players[1].colour = 1;
    }
    for (int side = 0; side < 2; ++side) ResetPlayerForBattle(side);
    const BattleAssetKey key = ComingBattleKey();
    if (!preparedAssets.loaded || !(preparedAssets.key == key)) LoadBattleAssets(key);
    preparedAssets = {};
    cameraX = cameraY = viewHeight = viewWidth = 0.0f;
    SetUpStageScene(stageNumber);
    EmptyBattleObjectLists();
    particleList.Free();
    startCountdown = START_COUNTDOWN;
    battleFadeLevel = START_FADE_LEVEL;
    battleOver = 0;
    battleTimer = StartingBattleTimer();
    StartBanner(BANNER_START);  // its draws come before the seed
    sceneInitPending = 0;
    battleFrame = 0;
    const bool drawnSeed = gameMode == MODE_1P_VS_CPU || gameMode == MODE_ARCADE;
    const int32_t seed = drawnSeed ? RandomInt(0, 9999) : 0;
    SeedRandom(static_cast<unsigned>(seed));
    if (replayPlayback) SeedRandom(static_cast<unsigned>(replayHeader.randomSeed));
    else StartReplayRecording(LiveMatch(seed));
    battlePaused = 0;
    PlayStageBgm(stageNumber);
    StartTransition(TRANSITION_WIPE_12);
    if (gameMode == MODE_VS_NETWORK && netConnected) RunStartHandshake([] { return PumpMessages() != 0; });
}

void RunBattleScene() {
    if (sceneInitPending) InitBattle();
    ClearSePlayedFlags();
    UpdateBgm();
    if (startCountdown > 0) --startCountdown;
    if (startCountdown == HEAP_GIVE_BACK_COUNTDOWN) GiveBackFreedHeap();
    if (battlePaused == 0) RunFightFrame();
    else RunMenuFrame();
}

void EndBattle() {
    ReleaseBattleAssets();
    if (gameMode == MODE_VS_NETWORK) {
        if (netConnected) AnswerResendRequestsUntilSilent([] { return PumpMessages() != 0; });
        NetLogLine("[Success]:Scrap needless packet\n");
        NetClose();
    }
    const int32_t w = DecideWinner();
    winnerSide = w;
    FillBattleResult(w);
    MakeReplayFileName(replayFileName);
    if (!replayPlayback && gameMode == MODE_ARCADE) KeepArcadeBooks(w);
    ChooseNextScene(w);
}

void ResetBattleSceneState() { MakeFresh(battleSceneGlobals); }
