/*
 * Builds and drives the title menu's replay list. ScanReplays fills three parallel lists (headers,
 * file names and paths) in the folder's sorted name order, up to REPLAY_LIST_MAX entries. The
 * screen's position is replayPage plus titleCursor, which together give the entry index. Each
 * cursor or page move re-renders commentSheet for the highlighted entry. StartReplayPlayback loads
 * the chosen file and goes to battle, or back to the title. Both paths set replayListReturn and
 * playedReplayIndex, which ReopenReplayList uses to put the cursor back on that entry.
 */
#include "game/screens/replay_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/fresh_state.h"
#include "engine/graphics/font.h"
#include "engine/graphics/texture.h"
#include "game/arena/battle_state.h"
#include "game/arena/player_record.h"
#include "game/flow/numeric_helpers.h"
#include "game/flow/replay_file.h"
#include "game/flow/run_state.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/screens/title_menu.h"
#include "game/screens/title_ui.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
#include "platform/safe_file.h"

ReplayListGlobals replayListGlobals;

namespace {

namespace fs = std::filesystem;

int32_t ReplayCount() { return static_cast<int32_t>(replayHeaders.size()); }

bool HasReplaySuffix(const std::string& name) {
    constexpr char suffix[] = ".rpl";
    constexpr size_t length = sizeof suffix - 1;
    if (name.size() < length) return false;
    // Only the name's letters are lowered, so ".RPL" and ".Rpl" match. A name of exactly ".rpl"
    // also counts.
    return std::equal(name.end() - length, name.end(), suffix,
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// The names of the regular "*.rpl" files of the folder, sorted. What replay
// saves killed before their rename left there goes on the way: temporaries
// of the names the game's writer gives and of the replays listed, which the
// replay tool rewrites. A user's own file that only looks like one stays.
std::vector<std::string> ListReplayNames() {
    std::vector<std::string> names;
    const std::string folder = platform::ResolvePath("replay");
    std::error_code error;
    // Iteration stops silently at the first error instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code statusError;
        // symlink_status does not follow links, so symbolic links are skipped. An entry whose
        // status cannot be read also fails the test and is skipped.
        if (!fs::is_regular_file(it->symlink_status(statusError))) continue;
        if (HasReplaySuffix(name)) names.push_back(std::move(name));
    }
    // Sorting must come before the removal below, because its binary_search needs a sorted range.
    // The sort also fixes the list's display order.
    std::sort(names.begin(), names.end());
    platform::RemoveLeftoverTemporariesIn(folder, [&names](const std::string& target) {
        return IsMadeReplayFileName(target) || std::binary_search(names.begin(), names.end(), target);
    });
    return names;
}

// The header of a listed replay, or false when the file cannot be opened or
// read whole or is no replay.
bool ReadListedHeader(const std::string& path, ReplayHeader& header) {
    const platform::FilePtr file = platform::OpenRegularFile(path);
    if (!file) return false;
    uint8_t bytes[REPLAY_HEADER_SIZE] = {};
    // A file shorter than the header fails here, before any parsing.
    if (std::fread(bytes, 1, sizeof bytes, file.get()) != sizeof bytes) return false;
    header = ReadReplayHeader(bytes);
    return header.formatId == REPLAY_FORMAT_ID;
}

// The entry of a page and row when it exists.
bool EntryExists(int32_t page, int32_t row) { return page * REPLAY_ROWS_PER_PAGE + row <= ReplayCount() - 1; }

// Both callers are reached only through UpdateReplayList, which returns first when the list is
// empty.
int32_t LastPage() { return (ReplayCount() - 1) / REPLAY_ROWS_PER_PAGE; }
int32_t LastRow() { return (ReplayCount() - 1) % REPLAY_ROWS_PER_PAGE; }

// A row kept across a page change, or the last row when it has no entry there.
void KeepRowOnPage() {
    if (!EntryExists(replayPage, titleCursor)) titleCursor = LastRow();
}

void MoveUp() {
    // Leaving the top row goes to the previous page's bottom row, or from page 0 to the last page.
    // KeepRowOnPage then pulls the row up when that page is partial.
    if (--titleCursor >= 0) return;
    replayPage = replayPage == 0 ? LastPage() : replayPage - 1;
    titleCursor = REPLAY_ROWS_PER_PAGE - 1;
    KeepRowOnPage();
    // Resetting the alpha restarts the rows' slide-in on each page change.
    replayListAlpha = 0.0f;
}

void MoveDown() {
    ++titleCursor;
    // Stepping past the last entry wraps to page 0, row 0.
    if (!EntryExists(replayPage, titleCursor)) {
        replayPage = 0;
        titleCursor = 0;
        replayListAlpha = 0.0f;
    } else if (titleCursor >= REPLAY_ROWS_PER_PAGE) {
        replayPage = replayPage == LastPage() ? 0 : replayPage + 1;
        titleCursor = 0;
        replayListAlpha = 0.0f;
    }
}

void TurnPage(int32_t step) {
    const int32_t pages = LastPage() + 1;
    // The double modulo keeps a negative step in range. With 3 pages, page 0 and step -1 give ((-1
    // % 3) + 3) % 3 = 2.
    replayPage = ((replayPage + step) % pages + pages) % pages;
    KeepRowOnPage();
    replayListAlpha = 0.0f;
}

// ---- Drawing ---------------------------------------------------------------

using title_sheets::Cell;

constexpr int kRowLeft = 20;
constexpr int kRowRight = 360;

void DrawDigit(int left, int top, int width, int height, int digit, int alpha) {
    DrawSheetCell(replayFontTexture, {left, top, left + width, top + height},
                  title_sheets::ReplayDigit(std::clamp(digit, 0, 9)), alpha);
}

// A number in `count` digits, leading zeros shown.
void DrawNumber(int32_t value, int count, int left, int top, int alpha) {
    // Draws `count` cells 12 pixels apart, for k from count down to 1. Negative values are drawn
    // as 0.
    for (int k = count; k >= 1; --k, left += 12) DrawDigit(left, top, 12, 18, GetDigit(std::max(value, 0), k), alpha);
}

// "yyyy/mm/dd hh:mm" from the stored digits; a blank tens digit is left out.
void DrawDate(const uint8_t (&digits)[REPLAY_DATE_DIGITS], int left, int top, int alpha) {
    for (int i = 0; i < static_cast<int>(REPLAY_DATE_DIGITS); ++i) {
        if (i == 4 || i == 6) {
            DrawSheetCell(replayFontTexture, {left, top, left + 10, top + 16}, title_sheets::kReplaySlash, alpha);
            left += 10;
        } else if (i == 8) {
            left += 6;
        } else if (i == 10) {
            DrawSheetCell(replayFontTexture, {left, top, left + 10, top + 16}, title_sheets::kReplayColon, alpha);
            left += 10;
        }
        // A digit above 9 is skipped but still takes its 10 pixels, so the later fields stay
        // aligned.
        if (digits[i] <= 9) DrawDigit(left, top, 10, 16, digits[i], alpha);
        left += 10;
    }
}

void DrawFace(int32_t id, int left, int top, int alpha) {
    // Ids outside 1 to 8 draw no face.
    if (id < 1 || id > 8) return;
    DrawSheetCell(replayFontTexture, {left, top, left + 40, top + 40}, title_sheets::ReplayFace(id), alpha);
}

void DrawReplayRow(int32_t index, int top, bool lit) {
    const ReplayHeader& h = replayHeaders[static_cast<size_t>(index)];
    // The row slides in from the right: 60 pixels at alpha 0, 30 at 0.5, none at 1.
    const int slide = static_cast<int>((1.0f - replayListAlpha) * 60.0f);
    const int x = kRowLeft + slide;
    FillBar({x, top, kRowRight + slide, top + 60},
            static_cast<uint32_t>(AlphaLevel(replayListAlpha * (lit ? 100.0f : 50.0f) / 255.0f)) << 24 | 0x203040);
    // The highlighted row's contents stay fully opaque while the rest follow the fade.
    const int alpha = lit ? 255 : AlphaLevel(replayListAlpha * 100.0f / 255.0f);
    DrawNumber(index + 1, 3, x + 4, top + 4, alpha);
    DrawFace(h.p1CharacterId, x + 44, top + 10, alpha);
    DrawSheetCell(replayFontTexture, {x + 86, top + 24, x + 110, top + 36}, title_sheets::kReplayVersus, alpha);
    DrawFace(h.p2CharacterId, x + 112, top + 10, alpha);
    // The winner mark goes under the face of side 0 or side 1. Any other value draws none.
    if (h.winnerSide == 0 || h.winnerSide == 1) {
        const int faceLeft = h.winnerSide == 0 ? x + 44 : x + 112;
        DrawSheetCell(replayFontTexture, {faceLeft, top + 40, faceLeft + 40, top + 56}, title_sheets::kReplayWinner,
                      alpha);
    }
    if (h.gameMode >= MODE_PRACTICE && h.gameMode <= MODE_ARCADE)
        DrawSheetCell(replayFontTexture, {x + 160, top + 2, x + 260, top + 20}, title_sheets::ReplayMode(h.gameMode),
                      alpha);
    if (h.gameMode == MODE_ARCADE && h.difficulty >= 0 && h.difficulty <= 2)
        DrawSheetCell(replayFontTexture, {x + 264, top + 2, x + 324, top + 20},
                      title_sheets::ReplayDifficulty(h.difficulty), alpha);
    DrawSheetCell(replayFontTexture, {x + 160, top + 22, x + 190, top + 40}, title_sheets::kReplayDamageLabel, alpha);
    DrawNumber(h.bestComboDamage, 5, x + 192, top + 22, alpha);
    DrawSheetCell(replayFontTexture, {x + 256, top + 22, x + 286, top + 40}, title_sheets::kReplayHitsLabel, alpha);
    DrawNumber(h.bestComboHits, 3, x + 288, top + 22, alpha);
    DrawDate(h.dateDigits, x + 160, top + 42, alpha);
}

}  // namespace

void ScanReplays() {
    // All three lists are cleared together so that their indices keep matching.
    replayHeaders = {};
    replayFileNames = {};
    replayPaths = {};
    // Names found in the folder are opened as they are, inside it: a
    // backslash in one is part of the name, never a separator.
    const std::string folder = platform::ResolvePath("replay") + "/";
    for (const std::string& name : ListReplayNames()) {
        // Only accepted entries count toward the cap, so unreadable or non-replay files do not use
        // it up.
        if (ReplayCount() >= REPLAY_LIST_MAX) break;
        const std::string path = folder + name;
        ReplayHeader header;
        if (!ReadListedHeader(path, header)) continue;
        replayHeaders.push_back(header);
        replayFileNames.push_back(name);
        replayPaths.push_back(path);
    }
}

int32_t HighlightedReplayIndex() { return replayPage * REPLAY_ROWS_PER_PAGE + titleCursor; }

void RenderReplayComment() {
    const int32_t index = HighlightedReplayIndex();
    // Leaves the sheet as it is when there is no sheet or the index has no entry.
    if (!commentSheet || index < 0 || index >= ReplayCount()) return;
    Font* font = CreateFont(platform::GOTHIC_FACE, 16, 0, 0, nullptr);
    if (font->BeginDC()) {
        font->SetTarget(FONT_TARGET_TEXTURE, commentSheet);
        // Cleared first so that no text of the previous entry remains.
        commentSheet->Fill(0);
        const std::string text = "FileName:" + replayFileNames[static_cast<size_t>(index)] + "\nComment :\n" +
                                 std::string(ReplayComment(replayHeaders[static_cast<size_t>(index)]));
        font->DrawTextSmooth(0, 0, 0xFFFFFFFF, "%s", text.c_str());
        font->EndDC();
        commentSheet->Update();
    }
    // The font is made afresh on each call and released even when BeginDC fails.
    font->Release();
}

void UpdateReplayList() {
    if (ReplayCount() == 0) {  // nothing left to show
        titleState = TITLE_NO_REPLAYS;
        return;
    }
    // Up and down pressed on the same frame both apply, each with its own sound and re-render.
    for (auto [button, move] : {std::pair{BUTTON_UP, &MoveUp}, std::pair{BUTTON_DOWN, &MoveDown}}) {
        if (!Pressed(button)) continue;
        move();
        PlaySe(SE_CURSOR);
        RenderReplayComment();
    }
    for (auto [button, step] : {std::pair{BUTTON_RIGHT, 1}, std::pair{BUTTON_LEFT, -1}}) {
        if (!Pressed(button)) continue;
        TurnPage(step);
        PlaySe(SE_CURSOR);
        RenderReplayComment();
    }
    // X is tested first, so it wins when X and Z are pressed together.
    if (Pressed(BUTTON_X)) {
        titleState = TITLE_MAIN;
        titleCursor = MAIN_ITEM_REPLAYS;
        PlaySe(SE_CANCEL);
    } else if (Pressed(BUTTON_Z)) {
        titleAction = TITLE_ACTION_PLAY_REPLAY;
        StartTransition(TRANSITION_KIND_124);
        titleState = TITLE_LEAVING;
        PlaySe(SE_DECIDE);
    }
}

void UpdateNoReplays() {
    if (Pressed(BUTTON_Z) || Pressed(BUTTON_X)) {
        titleState = TITLE_MAIN;
        titleCursor = MAIN_ITEM_REPLAYS;
        PlaySe(SE_CANCEL);
    }
}

void ReopenReplayList() {
    replayListReturn = 0;
    StartTransition(TRANSITION_WIPE_14);
    if (ReplayCount() == 0) {
        titleState = TITLE_NO_REPLAYS;
        titleCursor = 0;
        replayPage = 0;
        return;
    }
    // The list may have changed size since playedReplayIndex was taken. If index 12 was played and
    // ten entries remain, the cursor goes to entry 9.
    const int32_t index = std::clamp(playedReplayIndex, 0, ReplayCount() - 1);
    titleState = TITLE_REPLAY_LIST;
    replayPage = index / REPLAY_ROWS_PER_PAGE;
    titleCursor = index % REPLAY_ROWS_PER_PAGE;
    RenderReplayComment();
}

bool StartReplayPlayback() {
    playedReplayIndex = HighlightedReplayIndex();
    // The index is checked before it is used on replayPaths. A nonzero result from
    // ReadReplayFileAt counts as failure.
    const bool listed = playedReplayIndex >= 0 && playedReplayIndex < ReplayCount();
    if (!listed || ReadReplayFileAt(replayPaths[static_cast<size_t>(playedReplayIndex)]) != 0) {
        // The title starts again on the list, rescanned.
        PlaySe(SE_ERROR);
        replayPlayback = 0;
        replayListReturn = 1;
        ChangeScene(SCENE_TITLE);
        return false;
    }
    replayPlayback = 1;
    replayListReturn = 1;
    ApplyPlaybackMatch();
    ChangeScene(SCENE_BATTLE);
    return true;
}

void DrawReplayList() {
    // The notice also shows while the list is still fading with no headers.
    if (titleState == TITLE_NO_REPLAYS || (replayListAlpha > 0.0f && replayHeaders.empty())) {
        DrawSheetCell(menuFontTexture, {140, 220, 500, 260}, title_sheets::kNoReplaysNotice,
                      AlphaLevel(replayListAlpha));
        return;
    }
    if (titleState == TITLE_REPLAY_LIST && replayListAlpha > 0.0f) {
        for (int row = 0; row < REPLAY_ROWS_PER_PAGE; ++row) {
            const int32_t index = replayPage * REPLAY_ROWS_PER_PAGE + row;
            // Rows past the last entry on a partial last page are left empty. The rows are spaced
            // 70 pixels apart.
            if (index < ReplayCount()) DrawReplayRow(index, 85 + 70 * row, row == titleCursor);
        }
    }
    if (commentSheetAlpha > 0.0f) {
        const int alpha = AlphaLevel(commentSheetAlpha);
        // The backdrop's alpha is 150/255 of the sheet's own.
        FillBar({364, 104, 632, 376}, static_cast<uint32_t>(alpha * 150 / 255) << 24);
        DrawSheetCell(commentSheet, {372, 112, 628, 368}, {0, 0, 256, 256}, alpha);
    }
}

void ResetReplayListState() { MakeFresh(replayListGlobals); }
