/*
 * Runs the title scene: an intro fade, then menus for the main items, versus modes, arcade
 * difficulty, replays, ranking, name entry and extra characters, and a closing wipe before the
 * chosen scene. Each frame RunTitleScene initialises once, draws, polls input, then lets
 * UpdateTitle dispatch on titleState. UpdateFades then moves every panel's alpha a step toward
 * shown or hidden, so panels cross-fade rather than switch. Leave stores titleAction and starts
 * the wipe; TITLE_LEAVING waits for it to end, and then LeaveTitle releases the init's resources
 * and changes scene.
 */
#include "game/screens/title_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fresh_state.h"
#include "engine/core/resource.h"
#include "engine/graphics/device.h"
#include "engine/graphics/font.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/battle/battle_scene.h"
#include "game/flow/input_words.h"
#include "game/flow/numeric_helpers.h"
#include "game/flow/replay_file.h"
#include "game/flow/run_state.h"
#include "game/flow/save_files.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/screens/replay_list.h"
#include "game/screens/title_sheets.h"
#include "game/screens/title_ui.h"
#include "platform/glyphs.h"

TitleMenuGlobals titleMenuGlobals;

namespace {

// Set when the closing wipe has ended; RunTitleScene then calls LeaveTitle.
auto& titleLeavePending = titleMenuGlobals.titleLeavePending;

auto& mainMenuAlpha = titleMenuGlobals.mainMenuAlpha;
auto& versusMenuAlpha = titleMenuGlobals.versusMenuAlpha;
auto& menuFrameAlpha = titleMenuGlobals.menuFrameAlpha;
auto& nameEntryAlpha = titleMenuGlobals.nameEntryAlpha;
auto& extraMenuAlpha = titleMenuGlobals.extraMenuAlpha;
auto& difficultyMenuAlpha = titleMenuGlobals.difficultyMenuAlpha;

auto& smallTitleFont = titleMenuGlobals.smallTitleFont;
auto& titleLogoTexture = titleMenuGlobals.titleLogoTexture;
auto& rankingFontTexture = titleMenuGlobals.rankingFontTexture;
auto& menuBackgroundTexture = titleMenuGlobals.menuBackgroundTexture;
auto& menuBackgroundSurface = titleMenuGlobals.menuBackgroundSurface;

void ClearMenuFades() {
    // The replay list, comment sheet and ranking alphas are included too, so every panel starts
    // hidden when the scene opens.
    for (float* value : {&mainMenuAlpha, &versusMenuAlpha, &menuFrameAlpha, &replayListAlpha, &commentSheetAlpha,
                         &rankingAlpha, &nameEntryAlpha, &extraMenuAlpha, &difficultyMenuAlpha})
        *value = 0.0f;
}

}  // namespace

void ResetTitlePositions() {
    ResetTitleOpening();
    replayPage = 0;
    extraItem = 1;
    rankingPlace = RANKING_NOT_ENTERED;
    playedReplayIndex = 0;
}

void ResetRankingRows() {
    // Row k starts at -0.2k. Rising 0.05 a frame, row 3 (-0.6) shows after 12 frames and is opaque
    // after 32, so the rows appear one after another.
    for (int k = 0; k < 10; ++k) rankingRowAlpha[k] = -0.2f * static_cast<float>(k);
}

namespace {

constexpr int kMainItems = 5;  // six with the extra item
constexpr int kVersusItems = 4;
constexpr int kDifficultyItems = 3;
// The extra menu's rows; row 6 (character 7) is never offered.
constexpr int kExtraRows = 8;
// Rows are numbered from 0 and extraItem from 1, so the hidden item sits one row up.
constexpr int kExtraHiddenRow = EXTRA_ITEM_HIDDEN - 1;
// It takes 20 frames to go from hidden to shown.
constexpr float kFadeStep = 0.05f;
constexpr float kTwoPi = 6.2831855f;

// The versus menu lists the modes in this order.
constexpr int32_t kVersusModes[kVersusItems] = {MODE_1P_VS_2P, MODE_1P_VS_CPU, MODE_VS_NETWORK, MODE_PRACTICE};

// Background and highlight phases (radians).
auto& backgroundPhase1 = titleMenuGlobals.backgroundPhase1;
auto& backgroundPhase2 = titleMenuGlobals.backgroundPhase2;
auto& highlightPhase = titleMenuGlobals.highlightPhase;

bool CharacterCleared(int32_t id) {
    // Ids outside 1..19 are never cleared; inside that range, any row of systemData.cleared that
    // marks the id counts.
    if (id < 1 || id >= 20) return false;
    for (const auto& row : systemData.cleared)
        if (row[id]) return true;
    return false;
}

int32_t VersusCursorOfMode(int32_t mode) {
    for (int k = 0; k < kVersusItems; ++k)
        if (kVersusModes[k] == mode) return k;
    // A mode missing from the list puts the cursor on the first item.
    return 0;
}

// The menu named by titleStartState, with its cursor and opening wipe.
void OpenStartMenu() {
    // A versus mode reopens the versus menu on that mode's item.
    switch (titleStartState) {
    case MODE_PRACTICE:
    case MODE_1P_VS_2P:
    case MODE_1P_VS_CPU:
    case MODE_VS_NETWORK:
        titleState = TITLE_VERSUS;
        titleCursor = VersusCursorOfMode(titleStartState);
        break;
    case TITLE_START_MAIN:
        titleState = TITLE_MAIN;
        titleCursor = 0;
        break;
    case TITLE_START_RANKING:
        // A place below RANKING_ENTRIES opens the name entry, and one outside the table is passed
        // on to the ranking by UpdateNameEntry. titleStartState goes back to main, so this happens
        // only once.
        titleState = rankingPlace >= RANKING_ENTRIES ? TITLE_RANKING : TITLE_NAME_ENTRY;
        titleCursor = 0;
        rankingTab = std::clamp(difficulty, 0, RANKING_TABLES - 1);
        titleStartState = TITLE_START_MAIN;
        break;
    case TITLE_START_EXTRA:
        titleState = TITLE_EXTRA;
        // The cursor returns to the character last chosen (extraItem 3 gives row 2) unless that is
        // out of range or is the hidden row.
        titleCursor = extraItem >= 1 && extraItem <= kExtraRows && extraItem - 1 != kExtraHiddenRow ? extraItem - 1 : 0;
        break;
    // Any other start plays the intro: a slow fade at 0.0025 with introTimer at 2. It returns
    // before the wipe that the menus open with.
    default:
        titleState = TITLE_INTRO;
        titleCursor = 0;
        StartTransition(TRANSITION_FADE_IN);
        transitionSpeed = 0.0025f;
        introTimer = 2.0f;
        return;
    }
    StartTransition(TRANSITION_WIPE_14);
}

constexpr char kSystemArchive[] = "gf\\system.dat";

void CreateTitleResources() {
    menuFontTexture = CreateTextureFromArchive(kSystemArchive, "menu_font", 1, nullptr);
    replayFontTexture = CreateTextureFromArchive(kSystemArchive, "replay_font", 1, nullptr);
    titleLogoTexture = CreateTextureFromArchive(kSystemArchive, "title_logo", 1, nullptr);
    rankingFontTexture = CreateTextureFromArchive(kSystemArchive, "ranking_font", 1, nullptr);
    // A blank 256x256 texture rather than a picture from the archive.
    commentSheet = CreateTexture(256, 256, 1, nullptr);
    namePlateTexture = CreateTextureFromArchive(kSystemArchive, "name_plate", 1, nullptr);
    menuBackgroundSurface = CreateSurfaceFromArchive(kSystemArchive, "menu_bgpS", FORMAT_SCREEN, nullptr);
    menuBackgroundTexture = CreateTextureFromArchive(kSystemArchive, "menu_bgp", 1, nullptr);
    smallTitleFont = CreateFont(platform::GOTHIC_FACE, 14, 0, 0, nullptr);
}

// Releases everything CreateTitleResources made; it is called from LeaveTitle.
void ReleaseTitleResources() {
    ReleaseResource(menuFontTexture);
    ReleaseResource(replayFontTexture);
    ReleaseResource(titleLogoTexture);
    ReleaseResource(rankingFontTexture);
    ReleaseResource(commentSheet);
    ReleaseResource(namePlateTexture);
    ReleaseResource(menuBackgroundSurface);
    ReleaseResource(menuBackgroundTexture);
    ReleaseResource(smallTitleFont);
}

// ---- Update ------------------------------------------------------------------

// The cursor one step along a ring of `count` items.
int32_t Wrap(int32_t value, int32_t count) { return ((value % count) + count) % count; }

// Up and down over a ring of items, with the cursor sound.
void MoveCursor(int32_t count) {
    // Up and Down pressed together cancel out. Wrap(-1, 5) gives 4, so a step up from the top item
    // wraps to the bottom one.
    if (Pressed(BUTTON_UP)) {
        titleCursor = Wrap(titleCursor - 1, count);
        PlaySe(SE_CURSOR);
    }
    if (Pressed(BUTTON_DOWN)) {
        titleCursor = Wrap(titleCursor + 1, count);
        PlaySe(SE_CURSOR);
    }
}

// Returns the cursor to the main item that opened the submenu.
void BackToMain(int32_t cursor) {
    titleState = TITLE_MAIN;
    titleCursor = cursor;
    PlaySe(SE_CANCEL);
}

// titleAction is read by LeaveTitle after the wipe, and TITLE_LEAVING stops all menu input until
// then.
void Leave(int32_t action) {
    titleAction = action;
    StartTransition(TRANSITION_KIND_124);
    titleState = TITLE_LEAVING;
}

void UpdateIntro() {
    // Z or X skips the intro: setting introTimer to 0 opens the letterbox at once, and clearing
    // transitionRunning ends the fade.
    if (Pressed(BUTTON_Z) || Pressed(BUTTON_X)) {
        introTimer = 0.0f;
        titleState = TITLE_MAIN;
        transitionRunning = 0;
    } else if (!transitionRunning) {
        titleState = TITLE_MAIN;
    }
}

void DecideMainItem() {
    PlaySe(SE_DECIDE);
    switch (titleCursor) {
    case MAIN_ITEM_ARCADE:
        // The difficulty cursor starts on the difficulty last played, clamped to 0..2.
        titleCursor = std::clamp(difficulty, 0, kDifficultyItems - 1);
        titleState = TITLE_ARCADE_DIFFICULTY;
        break;
    case MAIN_ITEM_VERSUS:
        titleCursor = 0;
        titleState = TITLE_VERSUS;
        break;
    case MAIN_ITEM_REPLAYS:
        titleAction = TITLE_ACTION_REPLAYS;
        // An empty replay list opens the no-replays panel instead of the list.
        if (replayHeaders.empty()) {
            titleState = TITLE_NO_REPLAYS;
        } else {
            titleCursor = 0;
            replayPage = 0;
            titleState = TITLE_REPLAY_LIST;
            RenderReplayComment();
        }
        break;
    case MAIN_ITEM_RANKING:
        titleAction = TITLE_ACTION_RANKING;
        rankingTab = 0;
        ResetRankingRows();
        rankingPlace = RANKING_NOT_ENTERED;
        titleState = TITLE_RANKING;
        break;
    case MAIN_ITEM_QUIT: Leave(TITLE_ACTION_QUIT); break;
    case MAIN_ITEM_EXTRA:
        titleCursor = 0;
        titleState = TITLE_EXTRA;
        break;
    default: break;
    }
}

void UpdateMain() {
    // The sixth item, extra, is offered only once systemData.extraUnlocked is set.
    MoveCursor(systemData.extraUnlocked ? kMainItems + 1 : kMainItems);
    if (Pressed(BUTTON_Z)) DecideMainItem();
}

// A match chosen: its select screen after the closing wipe; a playback's
// way back to the replay list is forgotten.
void StartMatch(int32_t mode, int32_t matchDifficulty, int32_t nextStartState) {
    Leave(TITLE_ACTION_SELECT);
    gameMode = mode;
    difficulty = matchDifficulty;
    // This is where the title opens next time: on the mode itself for versus, and on the main menu
    // for arcade.
    titleStartState = nextStartState;
    // Clearing replayListReturn makes the next InitTitle open the start menu rather than the
    // replay list.
    replayListReturn = 0;
    PlaySe(SE_DECIDE);
}

void UpdateVersus() {
    MoveCursor(kVersusItems);
    if (Pressed(BUTTON_Z)) {
        // Every versus mode plays at normal difficulty. The mode also becomes the next start
        // state, so the versus menu reopens on it.
        const int32_t mode = kVersusModes[Wrap(titleCursor, kVersusItems)];
        StartMatch(mode, DIFFICULTY_NORMAL, mode);
    } else if (Pressed(BUTTON_X)) {
        BackToMain(MAIN_ITEM_VERSUS);
    }
}

void UpdateArcadeDifficulty() {
    MoveCursor(kDifficultyItems);
    if (Pressed(BUTTON_Z)) {
        // The cursor, 0..2, is the difficulty itself.
        StartMatch(MODE_ARCADE, titleCursor, TITLE_START_MAIN);
    } else if (Pressed(BUTTON_X)) {
        BackToMain(MAIN_ITEM_ARCADE);
    }
}

void UpdateRanking() {
    // X is handled first and returns, so a tab change in the same frame is ignored.
    if (Pressed(BUTTON_X)) {
        BackToMain(MAIN_ITEM_RANKING);
        return;
    }
    for (auto [button, step] : {std::pair{BUTTON_LEFT, -1}, std::pair{BUTTON_RIGHT, 1}}) {
        if (!Pressed(button)) continue;
        // A new tab restarts the staggered row fade.
        rankingTab = Wrap(rankingTab + step, RANKING_TABLES);
        ResetRankingRows();
        PlaySe(SE_CURSOR);
    }
}

// The entry whose name is typed: the place just reached in the table of the
// run's difficulty.
RankingEntry* NameEntryTarget() {
    // Returns null when the place or the difficulty lies outside the tables. UpdateNameEntry then
    // turns to the ranking, and DrawNameEntry draws nothing.
    if (rankingPlace < 0 || rankingPlace >= RANKING_ENTRIES) return nullptr;
    if (difficulty < 0 || difficulty >= RANKING_TABLES) return nullptr;
    return &rankingTables[difficulty].entries[rankingPlace];
}

void UpdateNameEntry() {
    RankingEntry* entry = NameEntryTarget();
    if (!entry) {  // nothing to name: show the table
        titleState = TITLE_RANKING;
        return;
    }
    // Z accepts a letter and moves on; after the last letter the table is saved and shown.
    if (Pressed(BUTTON_Z)) {
        PlaySe(SE_DECIDE);
        if (++titleCursor >= RANKING_LETTERS) {
            ResetRankingRows();
            titleState = TITLE_RANKING;
            SaveRanking();
            return;
        }
    }
    // X clears the current letter and steps back; at the first letter it does nothing.
    if (Pressed(BUTTON_X) && titleCursor > 0) {
        entry->letters[titleCursor] = 0;
        --titleCursor;
        PlaySe(SE_CANCEL);
    }
    // Up and Down then change the letter under the cursor as it stands after Z and X, wrapping
    // through the alphabet.
    int32_t& letter = entry->letters[titleCursor];
    if (Pressed(BUTTON_UP)) {
        letter = Wrap(letter - 1, RANKING_ALPHABET);
        PlaySe(SE_CURSOR);
    }
    if (Pressed(BUTTON_DOWN)) {
        letter = Wrap(letter + 1, RANKING_ALPHABET);
        PlaySe(SE_CURSOR);
    }
}

// One step of the extra menu's cursor, over the rows that are offered.
int32_t StepExtraRow(int32_t row, int32_t step) {
    row = Wrap(row + step, kExtraRows);
    // One skip is enough because only one row is hidden: with it at row 6, a step down from 5
    // lands on 7 and a step up from 7 lands on 5.
    return row == kExtraHiddenRow ? Wrap(row + step, kExtraRows) : row;
}

void UpdateExtra() {
    for (auto [button, step] : {std::pair{BUTTON_UP, -1}, std::pair{BUTTON_DOWN, 1}}) {
        if (!Pressed(button)) continue;
        titleCursor = StepExtraRow(titleCursor, step);
        PlaySe(SE_CURSOR);
    }
    if (Pressed(BUTTON_Z)) {
        // extraItem is set even for a locked character. Only a cleared character leaves with the
        // extra action; a locked one plays the error sound.
        extraItem = titleCursor + 1;
        if (CharacterCleared(extraItem)) {
            Leave(TITLE_ACTION_EXTRA);
            gameMode = MODE_EXTRA;
            titleStartState = TITLE_START_EXTRA;
            PlaySe(SE_DECIDE);
        } else {
            PlaySe(SE_ERROR);
        }
    } else if (Pressed(BUTTON_X)) {
        BackToMain(MAIN_ITEM_EXTRA);
    }
}

// Moves one 0.05 step toward 1 while open and toward 0 otherwise, clamped to 0..1.
void Fade(float& alpha, bool open) { alpha = std::clamp(alpha + (open ? kFadeStep : -kFadeStep), 0.0f, 1.0f); }

void UpdateFades() {
    const int32_t s = titleState;
    Fade(mainMenuAlpha, s == TITLE_MAIN);
    Fade(versusMenuAlpha, s == TITLE_VERSUS);
    // Main and versus share the frame, so it stays up while moving between them.
    Fade(menuFrameAlpha, s == TITLE_MAIN || s == TITLE_VERSUS);
    Fade(replayListAlpha, s == TITLE_REPLAY_LIST || s == TITLE_NO_REPLAYS);
    Fade(commentSheetAlpha, s == TITLE_REPLAY_LIST);
    Fade(rankingAlpha, s == TITLE_RANKING);
    Fade(nameEntryAlpha, s == TITLE_NAME_ENTRY);
    Fade(extraMenuAlpha, s == TITLE_EXTRA);
    Fade(difficultyMenuAlpha, s == TITLE_ARCADE_DIFFICULTY);
    // Ranking rows rise only during the ranking. Outside it each row falls toward 0, and a row
    // still negative from its staggered start jumps straight to 0.
    for (float& row : rankingRowAlpha)
        row = s == TITLE_RANKING ? std::min(row + kFadeStep, 1.0f) : std::max(row - kFadeStep, 0.0f);
    // The intro timer falls from 2 to 1 in 40 frames, then from 1 to 0 in 400 frames, which paces
    // the letterbox.
    if (introTimer > 1.0f) {
        introTimer -= 0.025f;
    } else if (introTimer > 0.0f) {
        introTimer -= 0.0025f;
    }
}

// ---- Drawing ---------------------------------------------------------------

using title_sheets::Cell;

void AdvancePhase(float& phase, float step) {
    // One subtraction keeps the phase within 0..2pi because every step passed is far below 2pi.
    phase += step;
    if (phase >= kTwoPi) phase -= kTwoPi;
}

void DrawBackground() {
    AdvancePhase(backgroundPhase1, 0.02f);
    AdvancePhase(backgroundPhase2, 0.03f);
    ClearTarget(0xFFAAAACC);
    ClearDepth(1.0f);
    if (menuBackgroundSurface) menuBackgroundSurface->CopyToRenderTarget(0, 0, 0, 0, 640, 480);
    // Two sines of different speeds make the pulse wander between 0 and 80, so the value passed on
    // never exceeds 80/255.
    const float pulse = 40.0f + 20.0f * std::sin(backgroundPhase1) + 20.0f * std::sin(backgroundPhase2);
    DrawSheetCell(menuBackgroundTexture, {0, 0, 640, 480}, {0, 0, 512, 512}, AlphaLevel(pulse / 255.0f));
}

void DrawLetterbox() {
    int height = 240;  // black while the timer is above 1
    // Each bar is 240 high, covering the screen, until the timer reaches 1. It then shrinks by 360
    // per unit of timer: at 0.9 it is 204, and from 0.5 down it stays at 60.
    if (introTimer <= 1.0f) height = std::max(60, static_cast<int>(240.0f - (1.0f - introTimer) * 360.0f));
    FillBar({0, 0, 640, height}, 0xFF000000);
    FillBar({0, 480 - height, 640, 480}, 0xFF000000);
}

void DrawVersionText() {
    if (!smallTitleFont || !smallTitleFont->BeginDC()) return;
    // The text's grey level follows the menu frame's fade.
    const uint32_t grey = static_cast<uint32_t>(AlphaLevel(menuFrameAlpha));
    smallTitleFont->DrawText(30, 440, 0xFF000000 | grey << 16 | grey << 8 | grey, "Ver1.0");
    smallTitleFont->EndDC();
}

// One column of menu items sliding in from the right as `alpha` rises; the
// highlighted item is opaque with a glow while `active`.
void DrawMenuColumn(Cell (*item)(int), int count, float alpha, bool active) {
    if (alpha <= 0.0f) return;
    // The column's right edge slides from 600 at alpha 0 to 550 at alpha 1; items are 40 pixels
    // apart, starting at y 160.
    const int right = 600 - static_cast<int>(alpha * 50.0f);
    for (int k = 0; k < count; ++k) {
        const int top = 160 + 40 * k;
        const Cell dest{right - title_sheets::kItemWidth, top, right, top + title_sheets::kItemHeight};
        const bool lit = active && k == titleCursor;
        if (lit) {
            // The glow is inset by a quarter of the item size on each side and drawn before the
            // item, under it.
            const int w = title_sheets::kItemWidth / 4, h = title_sheets::kItemHeight / 4;
            DrawSheetCell(menuFontTexture, {dest.left + w, dest.top + h, dest.right - w, dest.bottom - h},
                          title_sheets::kItemGlow, 255);
        }
        DrawSheetCell(menuFontTexture, dest, item(k), lit ? 255 : AlphaLevel(alpha * 100.0f / 255.0f));
    }
}

void DrawMenus() {
    if (menuFrameAlpha > 0.0f)
        FillBar({360, 140, 620, 400}, static_cast<uint32_t>(AlphaLevel(menuFrameAlpha * 0.4f)) << 24);
    DrawMenuColumn(title_sheets::MainItem, systemData.extraUnlocked ? kMainItems + 1 : kMainItems, mainMenuAlpha,
                   titleState == TITLE_MAIN);
    DrawMenuColumn(title_sheets::VersusItem, kVersusItems, versusMenuAlpha, titleState == TITLE_VERSUS);
    DrawMenuColumn(title_sheets::DifficultyItem, kDifficultyItems, difficultyMenuAlpha,
                   titleState == TITLE_ARCADE_DIFFICULTY);
}

// A number right-aligned so that its last digit ends at `right`.
void DrawRankingNumber(int32_t value, int right, int top, int alpha) {
    // Negative scores are drawn as 0. Digit k takes the cell from right-18k to right-18(k-1), so a
    // four-digit number spans the 72 pixels left of right.
    value = std::max(value, 0);
    const int digits = CountDigits(value);
    for (int k = 1; k <= digits; ++k) {
        const int left = right - 18 * k;
        DrawSheetCell(rankingFontTexture, {left, top, left + 18, top + 24},
                      title_sheets::RankingDigit(GetDigit(value, k)), alpha);
    }
}

void DrawSymbols(const int32_t (&letters)[RANKING_LETTERS], int left, int top, int size, int alpha) {
    for (int i = 0; i < RANKING_LETTERS; ++i) {
        const int x = left + size * i;
        DrawSheetCell(rankingFontTexture, {x, top, x + size, top + size},
                      title_sheets::RankingSymbol(Wrap(letters[i], RANKING_ALPHABET)), alpha);
    }
}

void DrawRanking() {
    // The highlight phase advances every frame, even while the ranking is hidden.
    AdvancePhase(highlightPhase, 0.1f);
    if (rankingAlpha <= 0.0f) return;
    const int frame = AlphaLevel(rankingAlpha);
    FillBar({60, 60, 580, 420}, static_cast<uint32_t>(frame * 160 / 255) << 24);
    DrawSheetCell(rankingFontTexture, {80, 68, 208, 100}, title_sheets::kRankingHeading, frame);
    const int tab = Wrap(rankingTab, RANKING_TABLES);
    DrawSheetCell(rankingFontTexture, {432, 68, 560, 100}, title_sheets::RankingTab(tab), frame);
    for (int k = 0; k < RANKING_ENTRIES; ++k) {
        const RankingEntry& entry = rankingTables[tab].entries[k];
        const int top = 110 + 30 * k;
        // Only the place just reached is highlighted, only on its difficulty's tab and only in the
        // ranking state. The pulsing bar shows even before its row has faded in.
        if (titleState == TITLE_RANKING && tab == difficulty && k == rankingPlace) {
            const float pulse = 120.0f + 80.0f * std::sin(highlightPhase);
            FillBar({70, top - 3, 570, top + 27}, static_cast<uint32_t>(pulse) << 24 | 0x96DCFF);
        }
        if (rankingRowAlpha[k] <= 0.0f) continue;
        const int alpha = AlphaLevel(rankingRowAlpha[k] * rankingAlpha);
        DrawSheetCell(rankingFontTexture, {80, top, 128, top + 24}, title_sheets::RankingPlace(k), alpha);
        DrawSheetCell(rankingFontTexture, {140, top, 164, top + 24},
                      title_sheets::RankingFace(std::clamp(entry.characterId, 0, 8)), alpha);
        DrawRankingNumber(entry.score, 380, top, alpha);
        DrawSymbols(entry.letters, 410, top, 24, alpha);
    }
}

void DrawNameEntry() {
    if (nameEntryAlpha <= 0.0f) return;
    const RankingEntry* entry = NameEntryTarget();
    if (!entry) return;
    const int alpha = AlphaLevel(nameEntryAlpha);
    FillBar({160, 190, 480, 300}, static_cast<uint32_t>(alpha * 160 / 255) << 24);
    DrawSheetCell(rankingFontTexture, {192, 200, 448, 232}, title_sheets::kNameEntryHeading, alpha);
    const int left = 240;
    // The cursor box is skipped once the cursor is past the last letter.
    if (titleCursor >= 0 && titleCursor < RANKING_LETTERS) {
        const int x = left + 32 * titleCursor;
        FillBar({x, 246, x + 32, 282}, static_cast<uint32_t>(alpha / 2) << 24 | 0x96DCFF);
    }
    DrawSymbols(entry->letters, left, 248, 32, alpha);
}

void DrawExtraMenu() {
    if (extraMenuAlpha <= 0.0f) return;
    // The menu slides left from 550 to 500 as it fades in.
    const int left = 550 - static_cast<int>(extraMenuAlpha * 50.0f);
    for (int k = 0; k < kExtraRows; ++k) {
        // The hidden row is skipped but keeps its 40-pixel slot, which leaves a gap.
        if (k == kExtraHiddenRow) continue;
        const int top = 100 + 40 * k;
        // Uncleared characters show the locked plate.
        const int plate = CharacterCleared(k + 1) ? k + 1 : title_sheets::kLockedPlate;
        const bool lit = titleState == TITLE_EXTRA && k == titleCursor;
        DrawSheetCell(namePlateTexture, {left, top, left + 64, top + 20}, title_sheets::NamePlate(plate),
                      lit ? 255 : AlphaLevel(extraMenuAlpha * 100.0f / 255.0f));
    }
}

// The logo is drawn over everything in every state: large beside the menus,
// and moved into the top letterbox bar while the replay list, the ranking or
// the name entry is open, so it never hides them.
void DrawLogo() {
    // aside is the largest of the three panel alphas. At 0.5 the logo box lies halfway, moving
    // from (20,70,340,230) to (20,36,236,144).
    const float aside = std::clamp(std::max({rankingAlpha, nameEntryAlpha, replayListAlpha}), 0.0f, 1.0f);
    const auto toward = [aside](int large, int small) {
        return large + static_cast<int>(static_cast<float>(small - large) * aside);
    };
    const Cell large{20, 70, 340, 230}, small{20, 2, 132, 58};
    DrawSheetCell(titleLogoTexture,
                  {toward(large.left, small.left), toward(large.top, small.top), toward(large.right, small.right),
                   toward(large.bottom, small.bottom)},
                  {0, 0, 512, 256}, 255);
}

}  // namespace

void InitTitle() {
    titleAction = TITLE_ACTION_NONE;
    introTimer = 0.0f;
    rankingTab = 0;
    // Returning from a replay's playback skips the start menu, and the replay list is reopened
    // only after ScanReplays has run.
    if (!replayListReturn) OpenStartMenu();
    titleLeavePending = 0;
    ClearMenuFades();
    // Win counts and input words from an earlier match are cleared on every return to the title.
    winCounts[0] = winCounts[1] = 0;
    ResetRankingRows();
    CreateTitleResources();
    inputWords[0] = inputWords[1] = 0;
    ScanReplays();
    if (replayListReturn) ReopenReplayList();
    LoadRanking();
    SaveSystemData();
    PlayBgm(0);
    sceneInitPending = 0;
}

void UpdateTitle() {
    switch (titleState) {
    case TITLE_INTRO: UpdateIntro(); break;
    case TITLE_MAIN: UpdateMain(); break;
    case TITLE_VERSUS: UpdateVersus(); break;
    case TITLE_ARCADE_DIFFICULTY: UpdateArcadeDifficulty(); break;
    case TITLE_REPLAY_LIST: UpdateReplayList(); break;
    case TITLE_NO_REPLAYS: UpdateNoReplays(); break;
    case TITLE_RANKING: UpdateRanking(); break;
    case TITLE_NAME_ENTRY: UpdateNameEntry(); break;
    case TITLE_EXTRA: UpdateExtra(); break;
    case TITLE_LEAVING:
        if (!transitionRunning) titleLeavePending = 1;
        break;
    default: break;
    }
    // Fades run after every state's update, the leaving state included.
    UpdateFades();
}

void DrawTitle() {
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
    SetRenderState(gpu::D3DRS_FOGENABLE, 0);
    // Later draws cover earlier ones: the logo sits above every panel, and the transition above
    // everything.
    if (BeginScene()) {
        DrawBackground();
        DrawLetterbox();
        DrawVersionText();
        DrawMenus();
        DrawReplayList();
        DrawRanking();
        DrawNameEntry();
        DrawExtraMenu();
        DrawLogo();
        DrawTransition();
        EndScene();
    }
    PresentFrame();
}

void LeaveTitle() {
    // Resources are released before the scene changes, whatever the action.
    ReleaseTitleResources();
    switch (titleAction) {
    case TITLE_ACTION_SELECT: ChangeScene(SCENE_SELECT); break;
    case TITLE_ACTION_PLAY_REPLAY: StartReplayPlayback(); break;
    case TITLE_ACTION_EXTRA:
        // The next title opens on the extra menu, and the animation scene is told to come back to
        // the title.
        titleStartState = TITLE_START_EXTRA;
        ChangeScene(extraItem == EXTRA_ITEM_ANIMATION ? SCENE_ANIMATION : SCENE_STORY);
        if (extraItem == EXTRA_ITEM_ANIMATION) animationNextScene = SCENE_TITLE;
        break;
    case TITLE_ACTION_QUIT: QuitGame(); [[fallthrough]];
    // Should frames go on, the title starts again with its init.
    default: ChangeScene(sceneNumber); break;
    }
}

void RunTitleScene() {
    if (sceneInitPending) InitTitle();
    ClearSePlayedFlags();
    UpdateBgm();
    DrawTitle();
    PollInput();
    UpdateTitle();
    // Drawing comes before input, so an update's result appears on the next frame.
    if (titleLeavePending) LeaveTitle();
}

void ResetTitleMenuState() { MakeFresh(titleMenuGlobals); }
