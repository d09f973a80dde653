// The select screens' pictures: the sky, the wheels of faces, the stand
// pictures and name plates, the stage ring and, on the network select, its
// strips. What each screen varies is its SelectLook.
#include "game/screens/select_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/network.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "game/battle/battle_scene.h"
#include "game/flow/transitions.h"
#include "game/net/net_exchange.h"
#include "game/screens/screen_sky.h"
#include "game/screens/screen_sprites.h"
#include "game/screens/select_sheets.h"
#include "game/shots/object_rules.h"

namespace {

auto& selectWheelTexture = selectScreenGlobals.selectWheelTexture;
auto& selectWheelTexture2 = selectScreenGlobals.selectWheelTexture2;
auto& onePlayerClock = selectScreenGlobals.onePlayerClock;
auto& twoPlayerClock = selectScreenGlobals.twoPlayerClock;
auto& arcadeClock = selectScreenGlobals.arcadeClock;
auto& networkClock = selectScreenGlobals.networkClock;

constexpr float kPi = 3.1415927f;
constexpr uint32_t kGrey = 0xA0A0A0;

gpu::RECT Rect(const select_sheets::Cell& c) { return SheetCell(c.left, c.top, c.width, c.height); }
gpu::RECT FaceCell(int32_t id) { return Rect(select_sheets::FaceCell(id)); }
gpu::RECT NamePlateCell(int32_t id) { return SheetCell(128 * (id % 2), 40 * (id / 2), 128, 40); }
gpu::RECT StageCell(int32_t id) { return Rect(select_sheets::StageCell(id)); }
gpu::RECT StageNameCell(int32_t id) { return Rect(select_sheets::StageNameCell(id)); }

Texture* StandSheet(int32_t id) {
    const auto sheet = static_cast<size_t>(select_sheets::StandSheet(id));
    return sheet < selectScreen.standSheets.size() ? selectScreen.standSheets[sheet] : nullptr;
}
gpu::RECT StandCell(int32_t id) { return Rect(select_sheets::StandCell(id)); }

// Where a side's wheel, stand picture and plate sit: side 0 from the top-left
// corner, side 1 mirrored from the bottom-right.
struct SideLayout {
    float cornerX, cornerY;
    float faceTurn;  // added to every face angle
};
const SideLayout kSides[2] = {{0.0f, 0.0f, 0.0f}, {640.0f, 480.0f, kPi}};

// What the picture of one select screen varies over the shared drawing.
struct SelectLook {
    SelectDrawClock* clock;
    bool depthTest;            // depth test on over the sky
    int32_t sideOneLitIn;      // the state lighting side 1's face at the cursor
    bool showsWinCounts;       // both sides' won battles beside the wheels
    void (*pictures)(const SelectLook&);
    void (*overTransition)();  // drawn over the transition, or null
};

void DrawBand(int side, Texture* sprite, const gpu::RECT& cell, uint32_t colour, int mode) {
    const float show = selectScreen.wheelShow[side];
    const gpu::RECT band = side == 0 ? gpu::RECT{0, static_cast<int32_t>(30 * show), 640, static_cast<int32_t>(150 + 30 * show)}
                                     : gpu::RECT{0, static_cast<int32_t>(330 - 30 * show), 640,
                                                 static_cast<int32_t>(480 - 30 * show)};
    sprite->Draw(&band, 0.0f, &cell, colour, mode);
}

void DrawStandPicture(int side) {
    const float slide = selectScreen.standSlide[side];
    const float show = selectScreen.wheelShow[side];
    const int32_t id = SelectCursorCharacter(side);
    Texture* sheet = StandSheet(id);
    if (!sheet) return;
    const gpu::RECT cell = StandCell(id);
    const float shadowX = side == 0 ? 640 - 200 * slide : 200 * slide;
    const float pictureX = side == 0 ? std::max(440.0f, shadowX) : std::min(200.0f, shadowX);
    const float y = side == 0 ? 75 + 30 * show : 405 - 30 * show;
    const gpu::RECT shadow = CentredRect(shadowX, y, 256, 75);
    sheet->Draw(&shadow, 0.0f, &cell, BlackAt(std::min(100.0f, 100 * slide)), BLEND_ALPHA);
    const bool decided = selectScreen.cursor[side] >= SELECT_DECIDED_OFFSET;
    const gpu::RECT picture = CentredRect(pictureX, y, 256, 75);
    sheet->Draw(&picture, 0.0f, &cell, ColourAt(std::min(255.0f, 255 * slide), decided ? 0xFFFFFF : kGrey),
                BLEND_ALPHA);
}

// A side's wheel decoration and its twelve faces about the point (cx, cy);
// the face at the cursor is lit in the state litIn.
void DrawWheel(int side, float cx, float cy, int32_t litIn, float decorationAngle) {
    const SideLayout& at = kSides[side];
    const float show = selectScreen.wheelShow[side];
    const gpu::RECT whole = SheetCell(0, 0, 512, 512);
    const float outer = 520 - 200 * show, inner = 280 - 90 * show;
    gpu::RECT dest = CentredRect(cx, cy, outer, outer);
    selectWheelTexture->DrawRotated(&dest, 0.0f, &whole, RadianToAngle(-decorationAngle), WhiteAt(255 * show),
                                    BLEND_ALPHA_ADD);
    dest = CentredRect(cx, cy, inner, inner);
    selectWheelTexture->DrawRotated(&dest, 0.0f, &whole, RadianToAngle(decorationAngle), WhiteAt(255 * show),
                                    BLEND_ALPHA_ADD);
    for (int k = 0; k < SELECT_WHEEL_POSITIONS; ++k) {
        const float a = static_cast<float>(k) * 2 * kPi / 12 - kPi / 4 + selectScreen.wheelSpin[side] + at.faceTurn;
        float centre[2] = {0.0f, 300 - 100 * show};
        RotateVector2(centre, a);
        const float half = 120 - 60 * show;
        const gpu::RECT face = CentredRect(cx + centre[0], cy + centre[1], half, half);
        const gpu::RECT cell = FaceCell(SelectCharacterAt(selectScreen.wheelRing[side][k]));
        const bool lit = k == 0 && selectScreen.state == litIn;
        selectScreen.faceTexture->DrawRotated(&face, 0.0f, &cell, RadianToAngle(a),
                                              ColourAt(255 * show, lit ? 0xFFFFFF : kGrey), BLEND_ALPHA);
    }
}

void DrawNamePlate(int side) {
    const float show = selectScreen.wheelShow[side];
    const float alpha = std::min(255.0f, 255 * selectScreen.standSlide[side]);
    const float x = side == 0 ? 540.0f : 100.0f;
    const float y = side == 0 ? 130 + 30 * show : 460 - 30 * show;
    const float shadowDx = side == 0 ? -6.0f : 6.0f;
    const gpu::RECT cell = NamePlateCell(SelectCursorCharacter(side));
    const gpu::RECT shadow = CentredRect(x + shadowDx, y + 4, 70, 20);
    selectScreen.namePlateTexture->Draw(&shadow, 0.0f, &cell, BlackAt(static_cast<float>(AlphaByte(alpha) / 4)),
                                        BLEND_ALPHA);
    const gpu::RECT plate = CentredRect(x, y, 70, 20);
    selectScreen.namePlateTexture->Draw(&plate, 0.0f, &cell, WhiteAt(alpha), BLEND_ALPHA);
}

void DrawDecideFlash(int side) {
    if (selectScreen.decideFlash[side] > 0.0f)
        DrawBand(side, transitionSprite, SheetCell(32, 0, 31, 31), WhiteAt(150 * selectScreen.decideFlash[side]),
                 BLEND_ALPHA_ADD);
}

void DrawSide(int side, int32_t litIn, float decorationAngle) {
    DrawStandPicture(side);
    DrawWheel(side, kSides[side].cornerX, kSides[side].cornerY, litIn, decorationAngle);
    DrawNamePlate(side);
}

void DrawStageChoice() {
    const float spin = selectScreen.stageSpin;
    for (int j = -2; j <= 2; ++j) {
        const int32_t id = selectScreen.stageIds[static_cast<size_t>(selectScreen.stageCursor + j)];
        const gpu::RECT dest = CentredRect(320 + 130.0f * static_cast<float>(j) + 130 * spin, 240, 64, 64);
        const gpu::RECT cell = StageCell(id);
        selectScreen.stageTexture->Draw(&dest, 0.0f, &cell, WhiteAt(255.0f - 100.0f * static_cast<float>(std::abs(j))),
                                        BLEND_ALPHA);
    }
    const gpu::RECT nameDest{192, 280, 448, 320};
    const gpu::RECT nameCell = StageNameCell(selectScreen.stageIds[static_cast<size_t>(selectScreen.stageCursor)]);
    selectScreen.stageNameTexture->Draw(&nameDest, 0.0f, &nameCell, WhiteAt(255 - 255 * std::fabs(spin)),
                                        BLEND_ALPHA);
}

void DrawLabels() {
    const uint32_t colour = WhiteAt(255 * selectScreen.wheelShow[0]);
    const gpu::RECT first = CentredRect(60, 55, 75, 15), firstCell = Rect(select_sheets::kSideLabels[0]);
    const gpu::RECT second = CentredRect(580, 425, 75, 15), secondCell = Rect(select_sheets::kSideLabels[1]);
    selectScreen.faceTexture->Draw(&first, 0.0f, &firstCell, colour, BLEND_ALPHA);
    selectScreen.faceTexture->Draw(&second, 0.0f, &secondCell, colour, BLEND_ALPHA);
}

// Each side's battles won since the title menu, at most 99, as two digits
// from the stage-name sheet.
void DrawWinCounts() {
    if (winCounts[0] + winCounts[1] <= 0) return;
    const gpu::RECT places[2][2] = {{{27, 73, 52, 108}, {52, 73, 77, 108}}, {{562, 373, 587, 408}, {587, 373, 612, 408}}};
    for (int side = 0; side < 2; ++side) {
        const int32_t count = std::clamp(winCounts[side], 0, 99);
        const int32_t digits[2] = {count / 10, count % 10};
        for (int d = 0; d < 2; ++d) {
            const gpu::RECT cell = Rect(select_sheets::WinDigit(digits[d]));
            selectScreen.stageNameTexture->Draw(&places[side][d], 0.0f, &cell,
                                                WhiteAt(255 * selectScreen.wheelShow[side]), BLEND_ALPHA);
        }
    }
}

void DrawWhiteFlash() {
    const gpu::RECT screen{0, 0, 640, 480}, flashCell = SheetCell(32, 0, 11, 11);
    transitionSprite->Draw(&screen, 0.0f, &flashCell, WhiteAt(255 * selectScreen.whiteFlash), BLEND_ALPHA_ADD);
}

float TurnDecoration(SelectDrawClock& clock) {
    clock.decorationAngle += 0.002f;
    if (clock.decorationAngle > 2 * kPi) clock.decorationAngle -= 2 * kPi;
    return clock.decorationAngle;
}

// Both wheels, the stand sheets and the stage ring: the one-player and the
// two-player pictures.
void DrawSelectPictures(const SelectLook& look) {
    const SelectScreenState& s = selectScreen;
    const float decorationAngle = TurnDecoration(*look.clock);
    if (s.stageShow > 0.0f) {
        const float half = 150 + 200 * s.stageShow;
        const gpu::RECT dest = CentredRect(320, 240, half, half), whole = SheetCell(0, 0, 512, 512);
        selectWheelTexture2->DrawRotated(&dest, 0.0f, &whole, RadianToAngle(-decorationAngle),
                                         WhiteAt(255 * s.stageShow), BLEND_ALPHA_ADD);
    }
    if (s.state >= SELECT_CHARACTER && s.state != SELECT_CANCELLED) {
        const gpu::RECT plain = SheetCell(0, 0, 31, 31);
        DrawBand(0, transitionSprite, plain, 0x64FFFFFF, BLEND_ALPHA);
        DrawBand(1, transitionSprite, plain, 0x64FFFFFF, BLEND_ALPHA);
    }
    DrawSide(0, SELECT_CHARACTER, decorationAngle);
    DrawDecideFlash(0);
    DrawSide(1, look.sideOneLitIn, decorationAngle);
    // Side 1's flash goes under the labels and counts on the two-player screen.
    if (look.showsWinCounts) DrawDecideFlash(1);
    DrawLabels();
    if (look.showsWinCounts)
        DrawWinCounts();
    else
        DrawDecideFlash(1);
    if (s.state == SELECT_STAGE) DrawStageChoice();
    DrawWhiteFlash();
}

// One wheel near the top-left corner and the large stand picture of the
// character under the cursor; no side 1, no stage.
void DrawArcadePictures(const SelectLook& look) {
    const SelectScreenState& s = selectScreen;
    const float decorationAngle = TurnDecoration(*look.clock);
    const gpu::RECT band{0, 400, 640, 465}, plain = SheetCell(0, 0, 31, 31);
    transitionSprite->Draw(&band, 0.0f, &plain, 0x64FFFFFF, BLEND_ALPHA);
    const float slide = s.standSlide[0];
    const float alpha = std::min(255.0f, 255 * slide);
    if (s.arcadeStandTexture) {
        const gpu::RECT whole = SheetCell(0, 0, 513, 513);
        const gpu::RECT shadow{static_cast<int32_t>(640 - 215 * slide - 256), -6,
                               static_cast<int32_t>(640 - 215 * slide + 256), 506};
        s.arcadeStandTexture->Draw(&shadow, 0.0f, &whole, BlackAt(static_cast<float>(AlphaByte(alpha) / 3)),
                                   BLEND_ALPHA);
        const gpu::RECT picture{static_cast<int32_t>(640 - 200 * slide - 256), -16,
                                static_cast<int32_t>(640 - 200 * slide + 256), 496};
        s.arcadeStandTexture->Draw(&picture, 0.0f, &whole, WhiteAt(alpha), BLEND_ALPHA);
    }
    DrawWheel(0, 30.0f, 30.0f, SELECT_CHARACTER, decorationAngle);
    const gpu::RECT cell = NamePlateCell(SelectCursorCharacter(0));
    const gpu::RECT shadow{150 - 110, 430 - 30, 150 + 100, 430 + 40}, plate{150 - 105, 430 - 35, 150 + 105, 430 + 35};
    s.namePlateTexture->Draw(&shadow, 0.0f, &cell, BlackAt(static_cast<float>(AlphaByte(alpha) / 4)), BLEND_ALPHA);
    s.namePlateTexture->Draw(&plate, 0.0f, &cell, WhiteAt(alpha), BLEND_ALPHA);
    DrawDecideFlash(0);
    DrawWhiteFlash();
}

// The network select's strips of "select_face": "connecting" at the bottom
// right and "disconnected" across the middle.
void DrawConnectingStrip() {
    const gpu::RECT dest{475, 435, 625, 465}, cell = Rect(select_sheets::kConnectingStrip);
    selectScreen.faceTexture->Draw(&dest, 0.0f, &cell, 0xFFFFFFFF, BLEND_ALPHA);
}

void DrawDisconnectedStrip() {
    const gpu::RECT dest{200, 225, 440, 255}, cell = Rect(select_sheets::kDisconnectedStrip);
    selectScreen.faceTexture->Draw(&dest, 0.0f, &cell, 0xFFFFFFFF, BLEND_ALPHA);
}

// While connecting, a peer whose settings do not fit this machine's shows as
// "disconnected".
void DrawNetworkPictures(const SelectLook& look) {
    DrawSelectPictures(look);
    const bool connecting = selectScreen.state == SELECT_CONNECTING;
    if (connecting && !netPeerRefused) DrawConnectingStrip();
    if ((connecting && netPeerRefused) || (selectScreen.state > SELECT_CONNECTING && !netConnected)) {
        DrawDisconnectedStrip();
    }
}

// While the screen fades out into the match, over the fade.
void DrawNetworkOverTransition() {
    if (selectScreen.state == SELECT_DECIDED && netConnected) DrawConnectingStrip();
}

const SelectLook kOnePlayerLook{&onePlayerClock, true, SELECT_OPPONENT, false, DrawSelectPictures, nullptr};
const SelectLook kTwoPlayerLook{&twoPlayerClock, false, SELECT_CHARACTER, true, DrawSelectPictures, nullptr};
const SelectLook kArcadeLook{&arcadeClock, true, SELECT_CHARACTER, false, DrawArcadePictures, nullptr};
const SelectLook kNetworkLook{&networkClock, false, SELECT_CHARACTER, true, DrawNetworkPictures,
                              DrawNetworkOverTransition};

void DrawSelectScreen(const SelectLook& look) {
    // A frame the device cannot draw is still presented, which is where a
    // lost device is recovered.
    if (BeginScene()) {
        BeginScreenSkyFrame();
        if (!look.depthTest) SetRenderState(gpu::D3DRS_ZENABLE, 0);
        DrawScreenSky(selectSkyModel, look.clock->skyOffset);
        SetBlendMode(BLEND_ALPHA);
        SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
        SetRenderState(gpu::D3DRS_FOGENABLE, 0);
        look.pictures(look);
        DrawTransition();
        if (look.overTransition) look.overTransition();
        EndScene();
    } else {
        // The screen moves on when its opening or closing transition runs
        // out, which must come on the same frame whether or not this machine
        // could draw: a network peer counts the same frames.
        AdvanceTransition();
    }
    PresentFrame();
}

}  // namespace

void DrawSelect() { DrawSelectScreen(kOnePlayerLook); }
void DrawTwoPlayerSelect() { DrawSelectScreen(kTwoPlayerLook); }
void DrawArcadeSelect() { DrawSelectScreen(kArcadeLook); }
void DrawNetworkSelect() { DrawSelectScreen(kNetworkLook); }
