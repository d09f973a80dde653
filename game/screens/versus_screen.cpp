/*
 * Runs the versus screen one frame per call. The first call, while sceneInitPending is set, loads
 * the screen's pictures, starts the music, the sound and a fade-in, and begins loading the
 * battle's assets; each later call gives that load a slice of wall time instead. Every call then
 * draws, counts the frame and polls input. Z on either side, or reaching VERSUS_SHOW_FRAMES,
 * starts a fade-out; once that transition stops running, the pictures are released, the rest of
 * the battle load runs and the scene changes to the battle. All motion is a clamped function of
 * versusCounter, so drawing keeps no state of its own.
 */
#include "game/screens/versus_screen.h"

#include <algorithm>

#include "engine/core/fresh_state.h"
#include "engine/core/log.h"
#include "engine/core/resource.h"
#include "engine/graphics/archive_prefetch.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/arena/player_record.h"
#include "game/battle/battle_scene.h"
#include "game/flow/input_words.h"
#include "game/flow/run_state.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/screens/screen_sprites.h"
#include "game/screens/screen_tables.h"

VersusScreenGlobals versusScreenGlobals;

namespace {

auto& versusLeave = versusScreenGlobals.versusLeave;

constexpr const char* kSystemArchive = "gf\\system.dat";
constexpr float kFadeStep = 0.02f;
constexpr uint32_t kShadow = 0x96000000;

// Per side: its frame strip and its stand picture.
auto& frameStrips = versusScreenGlobals.frameStrips;
auto& standPictures = versusScreenGlobals.standPictures;
auto& namePlates = versusScreenGlobals.namePlates;
auto& versusMark = versusScreenGlobals.versusMark;
auto& background = versusScreenGlobals.background;

Texture* LoadPicture(const char* key) { return CreateTextureFromArchive(kSystemArchive, key, 1, nullptr); }

// Each strip holds three characters in 150-pixel rows: ids 0..2 use the first strip, 3..5 the
// second, and 6 and up the third. For example, id 4 gives "select_stand2", row 150.
const char* FrameStripKey(int32_t id) {
    if (id < 3) return "select_stand";
    return id >= 6 ? "select_stand3" : "select_stand2";
}

void InitVersus() {
    // versusLeave is cleared so that a leave from an earlier visit cannot end this one in its
    // first frame.
    versusState = VERSUS_SHOWING;
    versusCounter = 0;
    versusLeave = 0;
    // Unpacked on other threads while the textures are made.
    PrefetchArchiveEntries(kSystemArchive, {FrameStripKey(players[1].characterId), FrameStripKey(players[0].characterId),
                                            StandPictureKey(players[1].characterId),
                                            StandPictureKey(players[0].characterId), "name_plate", "vs_font", "vs_bgp"});
    frameStrips[1] = LoadPicture(FrameStripKey(players[1].characterId));
    frameStrips[0] = LoadPicture(FrameStripKey(players[0].characterId));
    standPictures[1] = LoadPicture(StandPictureKey(players[1].characterId));
    standPictures[0] = LoadPicture(StandPictureKey(players[0].characterId));
    namePlates = LoadPicture("name_plate");
    versusMark = LoadPicture("vs_font");
    background = CreateSurfaceFromArchive(kSystemArchive, "vs_bgp", FORMAT_SCREEN, nullptr);
    // Comes only after every key in the prefetch list has been turned into a picture.
    EndArchivePrefetch();
    PlayBgm(0);
    PlaySe(SE_VS);
    StartTransition(TRANSITION_FADE_IN);
    transitionSpeed = kFadeStep;
    // Cleared here so that every later frame feeds the battle load instead of loading again.
    sceneInitPending = 0;
    StartPreparingBattleAssets();
}

void DrawPicture(Texture* texture, int32_t left, int32_t top, int32_t right, int32_t bottom, const gpu::RECT& src,
                 uint32_t colour) {
    const gpu::RECT dest{left, top, right, bottom};
    texture->Draw(&dest, 0.0f, &src, colour, BLEND_ALPHA);
}

void DrawFrameStrips(int32_t c) {
    for (int side = 0; side < 2; ++side) {
        // The character's row in its strip: id % 3 picks one of three 150-pixel rows.
        const int32_t row = players[side].characterId % 3 * 150;
        const gpu::RECT src{0, row, 511, row + 149};
        // Side 1 fills the top band and slides right as c grows. Side 0 fills the bottom band,
        // slides left, and is mirrored because its left edge lies right of its right edge. Both
        // are drawn at alpha 100.
        if (side == 1)
            DrawPicture(frameStrips[1], 320 + c - 384, 20, 320 + c + 384, 220, src, 0x64FFFFFF);
        else  // mirrored
            DrawPicture(frameStrips[0], 320 - c + 384, 260, 320 - c - 384, 460, src, 0x64FFFFFF);
    }
}

void DrawStandPictures(int32_t c) {
    const gpu::RECT src{0, 0, 511, 511};
    // Side 0 mirrored, side 1 as it is; each first its shadow.
    const int32_t y0 = static_cast<int32_t>(250 - 0.1 * c);
    const int32_t y1 = static_cast<int32_t>(0.1 * c + 230);
    // A left edge greater than the right mirrors side 0. Each shadow is the same quad moved 5
    // pixels right and down.
    DrawPicture(standPictures[0], 421, y0 + 5 - 256, -91, y0 + 5 + 256, src, kShadow);
    DrawPicture(standPictures[0], 416, y0 - 256, -96, y0 + 256, src, 0xFFFFFFFF);
    DrawPicture(standPictures[1], 229, y1 + 5 - 256, 741, y1 + 5 + 256, src, kShadow);
    DrawPicture(standPictures[1], 224, y1 - 256, 736, y1 + 256, src, 0xFFFFFFFF);
}

void DrawLetter(int32_t x, int32_t y, int32_t w, int32_t h, int letter, uint32_t colour) {
    // Glyphs are 100-pixel cells in a row: letter 0 and letter 1. w and h are half sizes.
    const gpu::RECT src{100 * letter, 0, 100 * letter + 99, 99};
    DrawPicture(versusMark, x - w, y - h, x + w, y + h, src, colour);
}

void DrawVersusMark(int32_t c) {
    // The width grows 1 a frame up to 50, and the height shrinks from 150 down to 50. Both settle
    // at c = 50.
    const int32_t w = std::min(c, 50), h = std::max((75 - c) * 2, 50);
    // Letter 0 drops from 190 to 240 and letter 1 rises from 290 to 240. Their shadows start
    // farther out (145 and 345) and move twice as fast, so all four meet at frame 50, with each
    // shadow 5 pixels lower.
    DrawLetter(285, std::min(2 * c + 140, 240) + 5, w, h, 0, kShadow);
    DrawLetter(280, std::min(c + 190, 240), w, h, 0, 0xFFFFFFFF);
    DrawLetter(365, std::max((170 - c) * 2, 240) + 5, w, h, 1, kShadow);
    DrawLetter(360, std::max(290 - c, 240), w, h, 1, 0xFFFFFFFF);
}

void DrawPlate(int32_t id, int32_t x, int32_t y, int32_t h, uint32_t colour) {
    // Plates are 128 by 40 cells, two to a row: id 5, for example, is the cell at (128, 80). The
    // quad is 256 wide and 2h high.
    const gpu::RECT src = SheetCell(id % 2 * 128, id / 2 * 40, 128, 40);
    DrawPicture(namePlates, x - 128, y - h, x + 128, y + h, src, colour);
}

void DrawNamePlates(int32_t c) {
    // Plates open vertically over 40 frames. The top plate slides from 520 to 460 and the bottom
    // one from 120 to 180, both settling at c = 120. Character 6's top plate sits 20 pixels
    // higher.
    const int32_t h = std::min(c, 40);
    const int32_t id1 = players[1].characterId, id0 = players[0].characterId;
    const int32_t x1 = std::max(520 - c / 2, 460), lift = id1 == 6 ? 20 : 0;
    DrawPlate(id1, x1 + 5, 55 - lift, h, kShadow);
    DrawPlate(id1, x1, 50 - lift, h, 0xFFFFFFFF);
    const int32_t x0 = std::min(c / 2 + 120, 180);
    DrawPlate(id0, x0 + 5, 435, h, kShadow);
    DrawPlate(id0, x0, 430, h, 0xFFFFFFFF);
}

void DrawVersus() {
    const int32_t c = versusCounter;
    SetBlendMode(BLEND_ALPHA);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
    SetRenderState(gpu::D3DRS_FOGENABLE, 0);
    if (BeginScene()) {
        // Draw order sets layering: background, then the dark bands (a cell of transitionSprite at
        // alpha 200), then strips, stand pictures, mark and plates. The transition comes last so
        // that a fade covers everything.
        ClearTarget(0xFF111111);
        background->CopyToRenderTarget(0, 0, 0, 0, 640, 480);
        const gpu::RECT dark{40, 0, 50, 10};
        DrawPicture(transitionSprite, 0, 20, 640, 220, dark, 0xC8000000);
        DrawPicture(transitionSprite, 0, 260, 640, 460, dark, 0xC8000000);
        DrawFrameStrips(c);
        DrawStandPictures(c);
        DrawVersusMark(c);
        DrawNamePlates(c);
        DrawTransition();
        EndScene();
    }
    // Runs even when BeginScene fails, so every call presents a frame.
    PresentFrame();
}

void StartFadeOut() {
    StartTransition(TRANSITION_FADE_OUT);
    transitionSpeed = kFadeStep;
    versusState = VERSUS_FADING;
}

void LeaveVersus() {
    // Releases every picture that InitVersus loaded.
    for (Texture*& strip : frameStrips) ReleaseResource(strip);
    for (Texture*& picture : standPictures) ReleaseResource(picture);
    ReleaseResource(namePlates);
    ReleaseResource(versusMark);
    ReleaseResource(background);
    // The battle's pictures and models have loaded a few a frame while the
    // screen showed: what is left loads now rather than in its first frame.
    PrepareBattleAssets();
    ChangeScene(SCENE_BATTLE);
}

}  // namespace

void RunVersusScene() {
    WriteLog("LOOP_START\n");
    // The first frame loads the screen's own pictures; each later one a
    // part of the battle's, before its picture is drawn over whatever the
    // load drew.
    if (sceneInitPending) InitVersus();
    else ContinuePreparingBattleAssets(versusScreenGlobals.loadBudgetUs);
    WriteLog("SE_RESET\n");
    ClearSePlayedFlags();
    WriteLog("MUSIC_CHECK\n");
    UpdateBgm();
    WriteLog("DRAW_START\n");
    DrawVersus();
    WriteLog("DRAW_END\n");
    // Counted after drawing, so the first frame is drawn at c = 0.
    ++versusCounter;
    WriteLog("Vs_Count[%d] = %d\n", versusCounter, versusState);
    PollInput();
    const bool z = buttonStates[0][BUTTON_Z] == BUTTON_STATE_PRESSED || buttonStates[1][BUTTON_Z] == BUTTON_STATE_PRESSED;
    // Ignored once fading, so that a held or repeated Z cannot restart the fade-out.
    if (versusState != VERSUS_FADING && z) StartFadeOut();
    // If Z and the frame limit come in the same frame, the state is already FADING here, and only
    // the else branch is checked.
    if (versusState == VERSUS_SHOWING && versusCounter >= VERSUS_SHOW_FRAMES) {
        StartFadeOut();
    } else if (versusState == VERSUS_FADING && !transitionRunning) {
        WriteLog("EXIT");
        versusLeave = 1;
    }
    // Releases everything and changes scene within this same call. Nothing after it uses the
    // pictures.
    if (versusLeave) LeaveVersus();
    WriteLog("LOOP_END\n");
}

void ResetVersusScreenState() { MakeFresh(versusScreenGlobals); }
