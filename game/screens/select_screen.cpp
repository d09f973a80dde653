#include "game/screens/select_screen.h"

#include <algorithm>

#include "engine/core/fresh_state.h"
#include "engine/core/math.h"
#include "engine/core/resource.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "engine/models/model.h"
#include "game/arena/battle_state.h"
#include "game/arena/player_record.h"
#include "game/battle/match_rules.h"
#include "game/flow/input_words.h"
#include "game/flow/replay_file.h"
#include "game/flow/run_state.h"
#include "game/flow/save_files.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/screens/screen_sky.h"
#include "game/screens/screen_tables.h"
#include "game/screens/title_menu.h"

SelectScreenGlobals selectScreenGlobals;

void ResetFrontEndPositions() {
    ResetTitlePositions();
    lastSelectedCharacters[0] = 1;
    lastSelectedCharacters[1] = 2;
    lastSelectedStage = 1;
}

namespace {

auto& selectWheelTexture = selectScreenGlobals.selectWheelTexture;
auto& selectWheelTexture2 = selectScreenGlobals.selectWheelTexture2;

constexpr const char* kSystemArchive = "gf\\system.dat";
constexpr float kWheelStep = 0.5235988f;  // pi/6
// The stage strip shows two stages either side of the cursor, so the cursor
// is kept at least this far into the doubled list.
constexpr int32_t kStageMargin = 3;

bool Pressed(int side, int slot) { return buttonStates[side][slot] == BUTTON_STATE_PRESSED; }
bool Held(int side, int slot) { return buttonStates[side][slot] > BUTTON_STATE_RELEASED; }
bool Pressed(int slot) { return Pressed(0, slot); }
bool EitherPressed(int slot) { return Pressed(0, slot) || Pressed(1, slot); }
bool Choosing(int side) { return selectScreen.cursor[side] < SELECT_DECIDED_OFFSET; }

Texture* LoadPicture(const char* key) { return CreateTextureFromArchive(kSystemArchive, key, 1, nullptr); }

int32_t IndexOf(const std::vector<int32_t>& list, int32_t value) {
    const auto at = std::find(list.begin(), list.end(), value);
    return at == list.end() ? 0 : static_cast<int32_t>(at - list.begin());
}

// Brings a stage cursor into [3, m/2 + 3), where the strip around it stays
// inside the doubled list.
int32_t WrapStageCursor(int32_t cursor) {
    const int32_t half = static_cast<int32_t>(selectScreen.stageIds.size()) / 2;
    if (cursor >= half + kStageMargin) cursor -= half;
    if (cursor < kStageMargin) cursor += half;
    return cursor;
}

std::vector<int32_t> ListFlagged(const uint8_t* flags, int32_t first, int32_t last, int32_t defaultFirst,
                                 int32_t defaultLast) {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last; ++id)
        if (flags[id] || (id >= defaultFirst && id <= defaultLast)) ids.push_back(id);
    return ids;
}

}  // namespace

int32_t SelectCursorMoved(int32_t cursor, int32_t step) {
    const int32_t n = static_cast<int32_t>(selectScreen.characterIds.size());
    cursor += step;
    if (cursor >= n) cursor = 0;
    if (cursor < 0) cursor = n - 1;
    return cursor;
}

int32_t StageCursorMoved(int32_t cursor, int32_t step) { return WrapStageCursor(cursor + step); }

// Moves a side's choosing cursor by one (+1 or -1), wrapping, and turns its
// wheel by one step in the same sense.
void MoveSelectCursor(int side, int32_t step) {
    selectScreen.cursor[side] = SelectCursorMoved(selectScreen.cursor[side], step);
    selectScreen.wheelSpin[side] = step > 0 ? kWheelStep : -kWheelStep;
    selectScreen.standSlide[side] = 0.0f;
    PlaySe(SE_CURSOR);
}

void UndecideSelectSide(int side) {
    selectScreen.cursor[side] %= SELECT_DECIDED_OFFSET;
    PlaySe(SE_CANCEL);
}

void CancelSelectScreen() {
    selectScreen.state = SELECT_CANCELLED;
    StartTransition(TRANSITION_KIND_124);
    PlaySe(SE_CANCEL);
}

void MoveSelectStageCursor(int32_t step) {
    selectScreen.stageCursor = StageCursorMoved(selectScreen.stageCursor, step);
    selectScreen.stageSpin = static_cast<float>(step);
    PlaySe(SE_CURSOR);
}

bool TurnStageRingOrTakeBack() {
    if (EitherPressed(BUTTON_RIGHT)) MoveSelectStageCursor(+1);
    if (EitherPressed(BUTTON_LEFT)) MoveSelectStageCursor(-1);
    if (!EitherPressed(BUTTON_X)) return false;
    for (int32_t& cursor : selectScreen.cursor) cursor %= SELECT_DECIDED_OFFSET;
    selectScreen.state = SELECT_CHARACTER;
    PlaySe(SE_CANCEL);
    return true;
}

void DecideSelectStage() {
    selectScreen.state = SELECT_DECIDED;
    StartTransition(TRANSITION_FADE_OUT);
    PlayBgm(0);
    PlaySe(SE_DECIDE);
}

namespace {

// Z: the side decides its character, in colour 1 while S is held on the
// buttons that chose it.
void Decide(int side, int buttons) {
    selectScreen.cursor[side] += Held(buttons, BUTTON_S) ? 2 * SELECT_DECIDED_OFFSET : SELECT_DECIDED_OFFSET;
    selectScreen.decideFlash[side] = 1.0f;
    PlaySe(SE_DECIDE);
}

// C: a random character, always in colour 0.
void DecideAtRandom(int side) {
    const int32_t n = static_cast<int32_t>(selectScreen.characterIds.size());
    selectScreen.cursor[side] = RandomInt(0, n - 1) + SELECT_DECIDED_OFFSET;
    selectScreen.wheelSpin[side] = -kWheelStep;
    selectScreen.standSlide[side] = 0.0f;
    selectScreen.decideFlash[side] = 1.0f;
    PlaySe(SE_DECIDE);
}

void DecideRandomStage() {
    const int32_t m = static_cast<int32_t>(selectScreen.stageIds.size());
    selectScreen.stageCursor = WrapStageCursor(RandomInt(0, m - 1));
    selectScreen.stageSpin = -1.0f;
    DecideSelectStage();
}

// In every select screen, once X has cancelled or undone a decision, the
// decision buttons of that frame are not read: a decision after the cancel
// would move the screen on with a side left undecided.
void UpdateCharacterChoice() {
    if (Pressed(BUTTON_LEFT)) MoveSelectCursor(0, +1);
    if (Pressed(BUTTON_RIGHT)) MoveSelectCursor(0, -1);
    if (Pressed(BUTTON_Z)) {
        Decide(0, 0);
        selectScreen.state = SELECT_OPPONENT;
    }
    if (Pressed(BUTTON_X)) {
        CancelSelectScreen();
    } else if (Pressed(BUTTON_C)) {
        DecideAtRandom(0);
        selectScreen.state = SELECT_OPPONENT;
    }
    LayOutSelectWheel();
}

void UpdateOpponentChoice() {
    if (Pressed(BUTTON_RIGHT)) MoveSelectCursor(1, +1);
    if (Pressed(BUTTON_LEFT)) MoveSelectCursor(1, -1);
    if (Pressed(BUTTON_X)) {
        UndecideSelectSide(0);
        selectScreen.state = SELECT_CHARACTER;
    } else {
        if (Pressed(BUTTON_Z)) Decide(1, 0);
        if (Pressed(BUTTON_C)) DecideAtRandom(1);
        if (!Choosing(1)) selectScreen.state = SELECT_STAGE;
    }
    LayOutSelectWheel();
}

void UpdateStageChoice() {
    if (Pressed(BUTTON_RIGHT)) MoveSelectStageCursor(+1);
    if (Pressed(BUTTON_LEFT)) MoveSelectStageCursor(-1);
    if (Pressed(BUTTON_X)) {
        UndecideSelectSide(1);
        selectScreen.state = SELECT_OPPONENT;
        return;
    }
    if (Pressed(BUTTON_Z)) DecideSelectStage();
    if (Pressed(BUTTON_C)) DecideRandomStage();
}

// Both sides choose at once, each with its own buttons and wheel.
void UpdateTwoPlayerCharacters() {
    if (Pressed(0, BUTTON_LEFT) && Choosing(0)) MoveSelectCursor(0, +1);
    if (Pressed(0, BUTTON_RIGHT) && Choosing(0)) MoveSelectCursor(0, -1);
    if (Pressed(1, BUTTON_RIGHT) && Choosing(1)) MoveSelectCursor(1, +1);
    if (Pressed(1, BUTTON_LEFT) && Choosing(1)) MoveSelectCursor(1, -1);
    for (int side = 0; side < 2; ++side)
        if (Pressed(side, BUTTON_Z) && Choosing(side)) Decide(side, side);
    bool undone[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        if (!Pressed(side, BUTTON_X)) continue;
        undone[side] = true;
        if (Choosing(side))
            CancelSelectScreen();  // either player may leave while undecided
        else
            UndecideSelectSide(side);
    }
    if (selectScreen.state == SELECT_CANCELLED) {
        LayOutSelectWheel();
        return;
    }
    for (int side = 0; side < 2; ++side)  // a decided side may pick again at random
        if (Pressed(side, BUTTON_C) && !undone[side]) DecideAtRandom(side);
    if (!Choosing(0) && !Choosing(1)) selectScreen.state = SELECT_STAGE;
    LayOutSelectWheel();
}

// Either side moves and decides the stage; only side 0 picks one at random.
void UpdateTwoPlayerStage() {
    if (TurnStageRingOrTakeBack()) return;
    if (EitherPressed(BUTTON_Z)) DecideSelectStage();
    if (Pressed(0, BUTTON_C)) DecideRandomStage();
}

void LoadArcadeStandPicture() {
    ReleaseResource(selectScreen.arcadeStandTexture);
    const int32_t id = selectScreen.characterIds[static_cast<size_t>(selectScreen.cursor[0] % SELECT_DECIDED_OFFSET)];
    // Ids without a stand picture load nothing.
    const char* key = StandPictureKey(id);
    if (*key) selectScreen.arcadeStandTexture = LoadPicture(key);
}

// Side 0 alone chooses its character; the ladder brings the rest.
void UpdateArcadeCharacter() {
    if (Pressed(BUTTON_LEFT)) {
        MoveSelectCursor(0, +1);
        LoadArcadeStandPicture();
    }
    if (Pressed(BUTTON_RIGHT)) {
        MoveSelectCursor(0, -1);
        LoadArcadeStandPicture();
    }
    if (Pressed(BUTTON_Z)) {
        selectScreen.cursor[0] = selectScreen.cursor[0] % SELECT_DECIDED_OFFSET + SELECT_DECIDED_OFFSET;
        DecideSelectStage();
    }
    if (Pressed(BUTTON_X)) CancelSelectScreen();
    LayOutSelectWheel();
}

// What a select screen does in its choosing states; the fade-in, the wait
// for the closing transition and the easing are the same on every screen.
struct SelectMachine {
    void (*character)();
    void (*opponent)();
    void (*stage)();
};
const SelectMachine kOnePlayerMachine{UpdateCharacterChoice, UpdateOpponentChoice, UpdateStageChoice};
const SelectMachine kTwoPlayerMachine{UpdateTwoPlayerCharacters, nullptr, UpdateTwoPlayerStage};
const SelectMachine kArcadeMachine{UpdateArcadeCharacter, nullptr, nullptr};

void RunSelectMachine(const SelectMachine& machine) {
    void (*step)() = nullptr;
    switch (selectScreen.state) {
    case SELECT_FADE_IN:
        if (!transitionRunning) selectScreen.state = SELECT_CHARACTER;
        break;
    case SELECT_CHARACTER: step = machine.character; break;
    case SELECT_OPPONENT: step = machine.opponent; break;
    case SELECT_STAGE: step = machine.stage; break;
    case SELECT_DECIDED:
    case SELECT_CANCELLED:
        if (!transitionRunning) selectScreen.leaveRequested = 1;
        break;
    default: break;
    }
    if (step) step();
    EaseSelectScreen();
}

// Eases a value back to 0 by step from either side, stopping at 0.
void EaseToZero(float& value, float step) {
    if (value > 0.0f) {
        value -= step;
        if (value < 0.0f) value = 0.0f;
    } else if (value < 0.0f) {
        value += step;
        if (value > 0.0f) value = 0.0f;
    }
}

}  // namespace

void ReleaseSelectPictures() {
    ReleaseResource(selectSkyModel);
    ReleaseResource(selectScreen.faceTexture);
    ReleaseResource(selectScreen.stageTexture);
    ReleaseResource(selectScreen.stageNameTexture);
    ReleaseResource(selectWheelTexture);
    ReleaseResource(selectWheelTexture2);
    ReleaseResource(selectScreen.namePlateTexture);
    ReleaseResource(selectScreen.arcadeStandTexture);
    for (Texture*& sheet : selectScreen.standSheets) ReleaseResource(sheet);
    selectScreen.standSheets.clear();
}

// Writes the confirmed choice into the two sides and the stage; the same
// character in the same colour on both sides plays in colours 0 and 1.
void ApplySelectChoice() {
    for (int side = 0; side < 2; ++side) {
        players[side].characterId = SelectCursorCharacter(side);
        players[side].colour = selectScreen.cursor[side] / SELECT_DECIDED_OFFSET - 1;
    }
    stageNumber = selectScreen.stageIds[static_cast<size_t>(selectScreen.stageCursor)];
    if (players[0].characterId == players[1].characterId && players[0].colour == players[1].colour) {
        players[0].colour = 0;
        players[1].colour = 1;
    }
}

std::vector<int32_t> ListSelectableCharacters() {
    return ListFlagged(systemData.characterUnlocked, 1, 8, 1, 6);
}

std::vector<int32_t> ListSelectableStages() { return ListFlagged(systemData.stageUnlocked, 0, 8, 1, 5); }

int32_t SelectCharacterAt(int32_t index) { return selectScreen.characterIds[static_cast<size_t>(index)]; }
int32_t SelectCursorCharacter(int side) { return SelectCharacterAt(selectScreen.cursor[side] % SELECT_DECIDED_OFFSET); }

void LayOutSelectWheel() {
    const int32_t n = static_cast<int32_t>(selectScreen.characterIds.size());
    for (int side = 0; side < 2; ++side) {
        const int32_t c = selectScreen.cursor[side] % SELECT_DECIDED_OFFSET;
        for (int32_t k = 0; k <= 5; ++k) {
            selectScreen.wheelRing[side][k] = c + k >= n ? c + k - n : c + k;
            selectScreen.wheelRing[side][(12 - k) % 12] = c - k < 0 ? c - k + n : c - k;
        }
    }
}

namespace {

// The shared init: the sky, the pictures, the lists and both cursors from the
// remembered choice. The arcade select holds one stand picture instead of the
// stand sheets, and has no stage choice.
void InitSelectScreen(bool arcade) {
    SelectScreenState& s = selectScreen;
    s.leaveRequested = 0;
    s.state = SELECT_FADE_IN;
    s.whiteFlash = 1.0f;
    s.stageShow = 0.0f;
    SetFog(1200.0f, 1250.0f, 0xFFFFFFFF);
    selectSkyModel = CreateScreenSky();
    s.faceTexture = LoadPicture("select_face");
    s.stageTexture = LoadPicture("select_stage");
    s.stageNameTexture = LoadPicture("select_stagename");
    selectWheelTexture = LoadPicture("select_wheel");
    selectWheelTexture2 = LoadPicture("select_wheel2");
    s.namePlateTexture = LoadPicture("name_plate");
    if (!arcade) s.standSheets = {LoadPicture("select_stand"), LoadPicture("select_stand2"), LoadPicture("select_stand3")};
    s.characterIds = ListSelectableCharacters();
    for (int side = 0; side < 2; ++side) {
        s.wheelSpin[side] = 0.0f;
        inputWords[side] = 0;
        s.cursor[side] = IndexOf(s.characterIds, lastSelectedCharacters[side]);
        s.standSlide[side] = 0.0f;
        s.decideFlash[side] = 0.0f;
        s.wheelShow[side] = 0.0f;
    }
    LayOutSelectWheel();
    if (arcade) {
        LoadArcadeStandPicture();
    } else {
        s.stageIds = ListSelectableStages();
        const std::vector<int32_t> once = s.stageIds;
        s.stageIds.insert(s.stageIds.end(), once.begin(), once.end());
        s.stageCursor = WrapStageCursor(IndexOf(s.stageIds, lastSelectedStage));
    }
    PlayBgm(BGM_SELECT);
    StartTransition(TRANSITION_WIPE_14);
    sceneInitPending = 0;
}

void LeaveToTitle() { ChangeScene(SCENE_TITLE); }

// The frame of every select screen.
void RunSelectFrame(void (*init)(), void (*draw)(), void (*update)(), void (*leave)()) {
    if (sceneInitPending) init();
    ClearSePlayedFlags();
    UpdateBgm();
    draw();
    PollInput();
    update();
    if (selectScreen.leaveRequested) leave();
}

}  // namespace

void InitSelect() { InitSelectScreen(false); }
void InitArcadeSelect() { InitSelectScreen(true); }

void UpdateSelect() { RunSelectMachine(kOnePlayerMachine); }
void UpdateTwoPlayerSelect() { RunSelectMachine(kTwoPlayerMachine); }
void UpdateArcadeSelect() { RunSelectMachine(kArcadeMachine); }

void EaseSelectScreen() {
    SelectScreenState& s = selectScreen;
    const bool choosing = s.state == SELECT_CHARACTER || s.state == SELECT_OPPONENT;
    const bool hidden = s.state < SELECT_CHARACTER || s.state == SELECT_CANCELLED;
    for (int side = 0; side < 2; ++side) {
        EaseToZero(s.wheelSpin[side], 0.05f);
        if (s.decideFlash[side] > 0.0f) s.decideFlash[side] -= 0.03f;
        if (hidden) {
            if (s.standSlide[side] > 0.1f) s.standSlide[side] -= 0.075f;
            if (s.standSlide[side] < 0.0f) s.standSlide[side] = 0.0f;
        } else if (s.standSlide[side] < 1.05f) {
            s.standSlide[side] += 0.075f;
        }
        if (choosing) {
            if (s.wheelShow[side] < 1.0f) s.wheelShow[side] = std::min(1.0f, s.wheelShow[side] + 0.075f);
        } else if (s.wheelShow[side] > 0.0f) {
            s.wheelShow[side] = std::max(0.0f, s.wheelShow[side] - 0.075f);
        }
    }
    EaseToZero(s.stageSpin, 0.1f);
    if (s.whiteFlash > 0.0f) s.whiteFlash = std::max(0.0f, s.whiteFlash - 0.01f);
    s.stageShow = s.state == SELECT_STAGE ? std::min(1.0f, s.stageShow + 0.1f) : std::max(0.0f, s.stageShow - 0.1f);
}

void LeaveSelect() {
    ReleaseSelectPictures();
    if (selectScreen.state != SELECT_DECIDED) {
        LeaveToTitle();
        return;
    }
    ApplySelectChoice();
    replayPlayback = 0;
    lastSelectedCharacters[0] = players[0].characterId;
    lastSelectedCharacters[1] = players[1].characterId;
    lastSelectedStage = stageNumber;
    ChangeScene(SCENE_VERSUS);
}

// A decided arcade start: side 0's character in colour 0 against the first
// opponent of the ladder, on its stage, with no grades and no score yet.
void LeaveArcadeSelect() {
    ReleaseSelectPictures();
    if (selectScreen.state != SELECT_DECIDED) {
        LeaveToTitle();
        return;
    }
    players[0].characterId = SelectCursorCharacter(0);
    players[0].colour = 0;
    players[1].colour = 0;  // the ladder never pairs a character with itself
    StartArcadeRun();
    stageGrades.shrink_to_fit();
    lastSelectedCharacters[0] = players[0].characterId;
    replayPlayback = 0;
    ChangeScene(SCENE_VERSUS);
}

void RunSelectScene() { RunSelectFrame(InitSelect, DrawSelect, UpdateSelect, LeaveSelect); }
void RunTwoPlayerSelectScene() {
    RunSelectFrame(InitSelect, DrawTwoPlayerSelect, UpdateTwoPlayerSelect, LeaveSelect);
}
void RunArcadeSelectScene() {
    RunSelectFrame(InitArcadeSelect, DrawArcadeSelect, UpdateArcadeSelect, LeaveArcadeSelect);
}

void ResetSelectScreenState() { MakeFresh(selectScreenGlobals); }
