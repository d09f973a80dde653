#pragma once
// The title menu, hub of the game: the arcade with its difficulty, the four
// versus modes, the replay list, the ranking with its name entry, the extra
// menu of story pages and the animation, and quit. One scene with one
// per-frame function over global state.
#include <cstdint>

#include "game/flow/run_state.h"
#include "game/flow/save_files.h"

class Font;
class Surface;
class Texture;

enum TitleState : int32_t {
    TITLE_INTRO = 5,
    TITLE_MAIN = 10,
    TITLE_VERSUS = 20,
    TITLE_REPLAY_LIST = 30,
    TITLE_NO_REPLAYS = 35,
    TITLE_RANKING = 40,
    TITLE_NAME_ENTRY = 50,
    TITLE_EXTRA = 60,
    TITLE_ARCADE_DIFFICULTY = 70,
    TITLE_LEAVING = 90,
};

// What the scene does when it is left; 2 and 3 only record the last main-menu
// choice.
enum TitleAction : int32_t {
    TITLE_ACTION_NONE = 0,
    TITLE_ACTION_SELECT = 1,
    TITLE_ACTION_REPLAYS = 2,
    TITLE_ACTION_RANKING = 3,
    TITLE_ACTION_PLAY_REPLAY = 4,
    TITLE_ACTION_EXTRA = 10,
    TITLE_ACTION_QUIT = 99,
};

// Main-menu items; the last is listed only once the extra is unlocked.
enum TitleMainItem : int32_t {
    MAIN_ITEM_ARCADE,
    MAIN_ITEM_VERSUS,
    MAIN_ITEM_REPLAYS,
    MAIN_ITEM_RANKING,
    MAIN_ITEM_QUIT,
    MAIN_ITEM_EXTRA,
};

// The extra menu's gameMode: a story page or the animation, no match.
constexpr int32_t MODE_EXTRA = 6;
// extraItem for the animation.
constexpr int32_t EXTRA_ITEM_ANIMATION = 8;
// The extra entry that the menu skips and never draws: character 7's story
// is never shown.
constexpr int32_t EXTRA_ITEM_HIDDEN = 7;

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct TitleMenuGlobals {
    int32_t titleState = TITLE_INTRO;
    int32_t replayPage = 0;
    int32_t titleAction = TITLE_ACTION_NONE;
    int32_t rankingTab = 0;  // Difficulty of the ranking table shown

    // Fades, 0..1, each moved by 0.05 a frame toward 1 while its menu is open.
    float replayListAlpha = 0.0f;
    float commentSheetAlpha = 0.0f;
    float rankingAlpha = 0.0f;
    float rankingRowAlpha[10] = {};
    // 2.0 at a cold start, falling to 0: the letterbox of the intro.
    float introTimer = 0.0f;

    // The chosen extra entry (character id 1..8, 8 the animation) for the story
    // viewer, and where the animation viewer goes when it ends.
    int32_t extraItem = 1;
    int32_t animationNextScene = SCENE_TITLE;
    // The ranking place of the last arcade score, 10 and above for none.
    int32_t rankingPlace = RANKING_NOT_ENTERED;

    // Pictures held while the scene runs.
    Texture* menuFontTexture = nullptr;
    Texture* replayFontTexture = nullptr;
    Texture* namePlateTexture = nullptr;

    // The module's own, named in its .cpp alone.
    uint8_t titleLeavePending = 0;
    float mainMenuAlpha = 0.0f;
    float versusMenuAlpha = 0.0f;
    float menuFrameAlpha = 0.0f;
    float nameEntryAlpha = 0.0f;
    float extraMenuAlpha = 0.0f;
    float difficultyMenuAlpha = 0.0f;
    Font* smallTitleFont = nullptr;
    Texture* titleLogoTexture = nullptr;
    Texture* rankingFontTexture = nullptr;
    Texture* menuBackgroundTexture = nullptr;
    Surface* menuBackgroundSurface = nullptr;
    float backgroundPhase1 = 0.0f;
    float backgroundPhase2 = 0.0f;
    float highlightPhase = 0.0f;
};
extern TitleMenuGlobals titleMenuGlobals;
inline int32_t& titleState = titleMenuGlobals.titleState;
inline int32_t& replayPage = titleMenuGlobals.replayPage;
inline int32_t& titleAction = titleMenuGlobals.titleAction;
inline int32_t& rankingTab = titleMenuGlobals.rankingTab;
inline float& replayListAlpha = titleMenuGlobals.replayListAlpha;
inline float& commentSheetAlpha = titleMenuGlobals.commentSheetAlpha;
inline float& rankingAlpha = titleMenuGlobals.rankingAlpha;
inline auto& rankingRowAlpha = titleMenuGlobals.rankingRowAlpha;
inline float& introTimer = titleMenuGlobals.introTimer;
inline int32_t& extraItem = titleMenuGlobals.extraItem;
inline int32_t& animationNextScene = titleMenuGlobals.animationNextScene;
inline int32_t& rankingPlace = titleMenuGlobals.rankingPlace;
inline Texture*& menuFontTexture = titleMenuGlobals.menuFontTexture;
inline Texture*& replayFontTexture = titleMenuGlobals.replayFontTexture;
inline Texture*& namePlateTexture = titleMenuGlobals.namePlateTexture;

void RunTitleScene();
void InitTitle();
void DrawTitle();
void UpdateTitle();
void LeaveTitle();

// Shows the ranking anew: every row fades in again, row k 4k frames after
// the first.
void ResetRankingRows();

// The menu positions as they are at program start.
void ResetTitlePositions();
// Puts the whole scene's state back as it is at program start, the
// positions above included; its pictures and font are forgotten, not
// released (the device lists free them).
void ResetTitleMenuState();
