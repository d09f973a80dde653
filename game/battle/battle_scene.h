#pragma once
// The battle scene: its start (InitBattle), its frame (RunBattleScene) and its
// end (EndBattle). Every decision of a frame depends only on the two sides'
// InputWords and the one random generator, in a fixed order, so a battle
// replays and runs over the network the same way.
#include <cstdint>
#include <cstddef>

#include "game/arena/battle_assets.h"
#include "game/battle/battle_drawing.h"

enum BattleEndChoice : int32_t {
    BATTLE_END_NORMAL = 0,  // knock-out or time up
    BATTLE_END_RETRY = 10,  // the rest from the in-battle menu
    BATTLE_END_SELECT = 20,
    BATTLE_END_TITLE = 30,
};

// The outcome of a battle as the result screen reads it.
struct BattleResult {
    int32_t winnerCharacter;
    int32_t bestComboHits;
    int32_t bestComboDamage;
    int32_t life;  // the winner's remaining life
    int32_t timeBonus;
    int32_t grade;
    int32_t conclusionLine;
    int32_t score;
    int32_t previousScore;

    bool operator==(const BattleResult&) const = default;
};

using BattleDrawing = void (*)();

// What selects the pictures and models of a battle.
struct BattleAssetKey {
    int32_t characters[2];
    int32_t colours[2];
    int32_t stage;
    bool playback;
    bool operator==(const BattleAssetKey&) const = default;
};

// The assets prepared ahead of the battle, kept until a battle with the same
// key takes them or they are released: the steps of their load not yet run.
struct PreparedBattleAssets {
    bool started = false;
    bool loaded = false;  // every step has run
    int32_t partsDrawn = 0;   // then the parts of its picture drawn unseen
    BattleAssetKey key{};
    AssetLoadSteps steps;
    size_t nextStep = 0;
};

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct BattleSceneGlobals {
    int32_t battleEndChoice = BATTLE_END_NORMAL;
    int32_t winnerSide = 0;
    BattleResult battleResult{};
    // Battles won per side since the title menu last cleared them.
    int32_t winCounts[2] = {0, 0};

    // The module's own, named in its .cpp alone.
    BattleDrawing battleDrawing = DrawBattle;
    PreparedBattleAssets preparedAssets{};
};
extern BattleSceneGlobals battleSceneGlobals;
inline int32_t& battleEndChoice = battleSceneGlobals.battleEndChoice;
inline int32_t& winnerSide = battleSceneGlobals.winnerSide;
inline BattleResult& battleResult = battleSceneGlobals.battleResult;
inline auto& winCounts = battleSceneGlobals.winCounts;

// The start countdown: above this no input passes at all, below it only the
// arrows and V (the masks themselves live in the input exchange).
constexpr int32_t START_COUNTDOWN = 200;
// The countdown at which the battle gives the heap's freed pages back: the
// start's zoom has reached the full view and its music is loaded.
constexpr int32_t HEAP_GIVE_BACK_COUNTDOWN = 100;
// A knocked-out side ends the fight after this many frames.
constexpr int32_t KNOCKOUT_END_FRAMES = 50;
// Frames per unit of the battle timer.
constexpr int32_t FRAMES_PER_TIMER_UNIT = 80;

void RunBattleScene();
void InitBattle();
void EndBattle();
// EndBattle's first step: every picture and model the battle loaded.
void ReleaseBattleAssets();
// Loads the pictures and models of the battle that players[], stageNumber
// and replayPlayback now name, ahead of its start, and hands the pictures to
// the graphics backend; InitBattle takes them when its battle is the one
// named, and loads afresh otherwise. The versus screen starts the load on
// its first frame and runs it a few steps a frame, each frame before its
// picture is drawn, for about `budgetUs` of wall time (at least one step;
// none with a budget of 0), so that no frame carries the whole load. Once
// all is loaded, each later call rehearses one part of the battle's picture
// (DrawBattlePartUnseen), and then each makes the renderer ready for the
// rehearsed states (their shader programs), for about `budgetUs`, as far as
// the renderer's own thread has made them ahead: the battle's first frames
// then find them made. PrepareBattleAssets, on the screen's last frame,
// runs what is left (all of it when nothing was started for that battle)
// and draws nothing.
void StartPreparingBattleAssets();
void ContinuePreparingBattleAssets(int64_t budgetUs);
void PrepareBattleAssets();

// The battle timer's first value: 99, or 100 (no limit) with the setting;
// network matches always have the limit and practice never. A replay plays
// with the limit it was recorded with.
int32_t StartingBattleTimer();
// The side that won: more life, then the greater best combo damage, then
// side 0 only with strictly more best combo hits (a full tie goes to side 1).
int32_t DecideWinner();
// 12000 less 1.5 per frame after the countdown, 0 below 100, at most 10000.
int32_t ComputeTimeBonus(int32_t frames);

// The drawing the battle frame calls between reading and applying input;
// DrawBattle unless replaced. Null restores it.
void SetBattleDrawing(BattleDrawing drawing);
// Puts the scene's results, win counts, zoom and drawing back as they are
// at program start.
void ResetBattleSceneState();
