/*
 * Draws the head-up display from the player records: side 0's panel, then side 1's, then the
 * timer. A Panel pairs a side with its record and mirrors x coordinates about 640 for side 1, so
 * each drawing function gives side 0's coordinates once. The numbers shown come from the public
 * helpers (LifeLayerOf, DialLevels, BoostColour, ComboOffset, ComboAlpha, TimerColour), which keep
 * the arithmetic apart from the drawing. Two pulse phases in battleHudGlobals advance whenever
 * their picture is drawn and are zeroed only by ResetBattleHudState. Nothing is drawn from a null
 * sheet.
 */
#include "game/battle/battle_hud.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/fresh_state.h"
#include "engine/core/math.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "game/arena/battle_assets.h"
#include "game/arena/battle_state.h"
#include "game/arena/hud_sheets.h"
#include "game/arena/player_record.h"
#include "game/arena/screen_mapping.h"
#include "game/flow/numeric_helpers.h"

BattleHudGlobals battleHudGlobals;

namespace {

using hud_sheets::Cell;
constexpr int32_t DIAL_STRIPS = hud_sheets::kDialStrips;

// Packs 8-bit channels as 0xAARRGGBB.
constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
constexpr uint32_t Grey(uint32_t g) { return Argb(255, g, g, g); }
constexpr uint32_t OPAQUE = 0xffffffffu;
constexpr uint32_t FAINT_LEVEL = Argb(200, 200, 200, 200);

gpu::RECT Source(const Cell& c) { return {c.left, c.top, c.right, c.bottom}; }

void Picture(Texture* sheet, const gpu::RECT& destination, const gpu::RECT& source, uint32_t colour,
             int mode = BLEND_ALPHA) {
    if (sheet) sheet->Draw(&destination, 0.0f, &source, colour, mode);
}
void Picture(const gpu::RECT& destination, const Cell& source, uint32_t colour, int mode = BLEND_ALPHA) {
    Picture(battleSystemTexture, destination, Source(source), colour, mode);
}

// The four corners top-left, top-right, bottom-right, bottom-left.
void Quad(const std::array<int, 8>& corners, const Cell& cell, uint32_t colour) {
    const gpu::RECT source = Source(cell);
    if (battleSystemTexture) battleSystemTexture->DrawQuad(corners.data(), 0.0f, &source, colour, BLEND_ALPHA);
}

// Side 1's panel is side 0's seen in a mirror, except where a picture keeps
// its own orientation (Box) or the block only moves over (the boost value).
struct Panel {
    int32_t side;
    const PlayerRecord& p;

    // Example: on side 1, x 20 becomes 620.
    int32_t X(int32_t x) const { return side ? 640 - x : x; }
    // A rectangle mirrored in place but drawn the right way round.
    gpu::RECT Box(int32_t l, int32_t t, int32_t r, int32_t b) const {
        // Example: on side 1, Box(98,6,162,26) gives {478,6,542,26}, so left stays below right.
        return side ? gpu::RECT{640 - r, t, 640 - l, b} : gpu::RECT{l, t, r, b};
    }
    // A source strip read right to left on side 1.
    gpu::RECT Strip(const Cell& c) const {
        // For a cell spanning L..R, side 1 reads from R+1 to L+1, flipping the strip horizontally.
        return side ? gpu::RECT{c.right + 1, c.top, c.left + 1, c.bottom} : gpu::RECT{c.left, c.top, c.right, c.bottom};
    }
    std::array<int, 8> Corners(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                               int32_t y3) const {
        return {X(x0), y0, X(x1), y1, X(x2), y2, X(x3), y3};
    }
    // On side 1 the angle is negated, so the dial turns the mirrored way.
    Angle16 Turn(double radians) const { return RadianToAngle(static_cast<float>(side ? -radians : radians)); }
};

void DrawCharacterTab(const Panel& panel) {
    const int32_t c = panel.p.characterId;
    // On side 1 the tab spans x 620 to 540.
    const gpu::RECT destination{panel.X(20), 5, panel.X(100), 26};
    Picture(destination, hud_sheets::CharacterTab(c), OPAQUE);
}

void DrawLifeBar(const Panel& panel) {
    // The frame is a parallelogram slanted by 10 pixels.
    Quad(panel.Corners(30, 34, 230, 34, 240, 50, 40, 50), hud_sheets::kLifeFrame, OPAQUE);
    for (int32_t i = 0; i < 3; ++i) {
        const LifeLayer layer = LifeLayerOf(panel.p, i);
        if (!layer.drawn) continue;
        // Each third sits 2 pixels higher than the one before: tops at 30, 28 and 26.
        const int32_t top = 30 - 2 * i, bottom = top + 16, w = layer.width, w2 = layer.trailWidth;
        Quad(panel.Corners(30, top, 30 + w, top, 40 + w, bottom, 40, bottom), hud_sheets::LifeLayer(i),
             layer.shade);
        // The trail runs from the life width to the shown-life width, only when the two differ.
        if (w2 > 0 && w2 != w)
            Quad(panel.Corners(30 + w, top, 30 + w2, top, 40 + w2, bottom, 40 + w, bottom), hud_sheets::kLifeTrail,
                 OPAQUE);
    }
}

// Strips k = 0..count-1 of one dial layer, each turned a little further,
// drawn as one batch.
void DrawDialStrips(const Panel& panel, int32_t top, int32_t sourceLeft, int32_t count, uint32_t colour) {
    if (!battleSystemTexture || count <= 0) return;
    // Every strip has the same 60x2 destination; only the rotation spreads them into a dial.
    const gpu::RECT destination = panel.Box(5, top, 65, top + 2);
    std::vector<RotatedSprite> strips(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        // Each strip turns 0.03141593 radians further, so 100 strips span about pi radians from
        // 1.0.
        strips[static_cast<size_t>(k)] = {destination, panel.Strip(hud_sheets::DialStrip(sourceLeft, k)),
                                          panel.Turn(1.0 + 0.03141593 * k), colour};
    }
    battleSystemTexture->DrawRotatedBatch(strips, 0.0f, BLEND_ALPHA);
}

void DrawHyperDial(const Panel& panel) {
    // The face uses the full strip count at top 43. The three level layers go above it at top 39.
    DrawDialStrips(panel, 43, hud_sheets::kDialFaceLeft, DIAL_STRIPS, OPAQUE);
    const std::array<DialLevel, 3> levels = DialLevels(panel.p.hyperGauge);
    for (int32_t level = 0; level < 3; ++level)
        DrawDialStrips(panel, 39, hud_sheets::DialLevelLeft(level), levels[level].strips, levels[level].colour);
}

void DrawLevelBadge(const Panel& panel) {
    // m is the number of whole levels in hyperGauge; below one level no badge is drawn.
    const int32_t m = static_cast<int32_t>(panel.p.hyperGauge);
    if (m < 1) return;
    // The phase advances per drawing, so it gains 0.2 per frame when both sides show a badge.
    hudBadgePhase += 0.1;
    if (hudBadgePhase > TWO_PI_WIDE) hudBadgePhase -= TWO_PI_WIDE;
    // o runs from 12 to 20, so the badge pulses between 24 and 40 pixels square around (X(28),
    // 40).
    const int32_t o = static_cast<int32_t>(std::sin(hudBadgePhase) * 4.0 + 16.0);
    const int32_t x = panel.X(28);
    Picture({x - o, 40 - o, x + o, 40 + o}, hud_sheets::LevelBadge(m), OPAQUE);
}

void DrawNamePlate(const Panel& panel) {
    const int32_t c = panel.p.characterId;
    // The name-plate sheet has 128x40 cells, two per row. Example: c = 3 gives {128,40,255,79}.
    Picture(battleNamePlateTexture, panel.Box(98, 6, 162, 26),
            {128 * (c % 2), 40 * (c / 2), 128 * (c % 2) + 127, 40 * (c / 2) + 39}, OPAQUE);
}

// Three small digits of value, units on the right at x; leading zeros in
// the faint colour.
void DrawSmallDigits(int32_t value, int32_t x, int32_t step, int32_t top, int32_t bottom, uint32_t colour,
                     uint32_t leadingColour) {
    for (int32_t k = 1; k <= 3; ++k) {
        const int32_t d = GetDigit(value, k), left = x - step * (k - 1);
        // Positions beyond the value's digit count are leading zeros. Example: 7 has its tens and
        // hundreds in the leading colour.
        Picture({left, top, left + 16, bottom}, hud_sheets::SmallDigit(d), k > CountDigits(value) ? leadingColour : colour);
    }
}

void DrawBoost(const Panel& panel) {
    // Example: a boostGauge of 1.5 shows 150.
    const int32_t v = static_cast<int32_t>(panel.p.boostGauge * 100.0);
    const uint32_t colour = BoostColour(v);
    // The boost block moves 285 pixels right for side 1 rather than being mirrored.
    const int32_t shift = panel.side ? 285 : 0;
    Picture({120 + shift, 50, 170 + shift, 70}, hud_sheets::kBoostLabel, colour);
    // Leading zeros keep the boost colour at alpha 127.
    DrawSmallDigits(v, 202 + shift, 14, 50, 70, colour, (colour & 0x00ffffffu) | 127u << 24);
    Picture({217 + shift, 54, 233 + shift, 70}, hud_sheets::kBoostUnit, colour);
}

void DrawShieldReady(const Panel& panel) {
    // Written as a negation so a NaN gauge also hides the sign.
    if (!(panel.p.hyperGauge >= 0.5f)) return;
    hudBlinkPhase = static_cast<float>(hudBlinkPhase + 0.1);
    if (hudBlinkPhase > TWO_PI_F) hudBlinkPhase -= TWO_PI_F;
    // The alpha pulses between 150 and 250.
    const int32_t alpha = 200 + static_cast<int32_t>(50.0 * std::sin(static_cast<double>(hudBlinkPhase)));
    Picture(panel.Box(47, 48, 123, 72), hud_sheets::kShieldReady, WhiteWithAlpha(alpha), BLEND_ALPHA_ADD);
}

void DrawCombo(const Panel& panel) {
    const PlayerRecord& p = panel.p;
    // Shown while comboTimer is above -100 and some damage has been dealt.
    if (!(p.comboTimer > -100 && p.comboDamage > 0)) return;
    const int32_t X = ComboOffset(panel.side, p.comboTimer), a = ComboAlpha(p.comboTimer);
    for (int32_t k = 1; k <= 6; ++k) {
        // Six digit places, units at X+123, each next place 22 pixels further left.
        const int32_t d = GetDigit(p.comboDamage, k), x = X + 123 - 22 * (k - 1);
        const Cell source = hud_sheets::ComboDigit(d);
        const gpu::RECT place{x - 3, 74, x + 21, 106};
        if (k <= CountDigits(p.comboDamage)) {
            // A black shadow at alpha a/4, 3 pixels right of and below the digit.
            Picture({x, 77, x + 24, 109}, source, static_cast<uint32_t>(a / 4) << 24);
            Picture(place, source, WhiteWithAlpha(a));
        } else {
            // Leading zeros are drawn faint and without a shadow.
            Picture(place, source, WhiteWithAlpha(a / 4));
        }
    }
    Picture({X + 85, 100, X + 175, 130}, hud_sheets::kComboDamageLabel, WhiteWithAlpha(a));
    DrawSmallDigits(p.comboHits, X + 46, 12, 109, 127, WhiteWithAlpha(a), WhiteWithAlpha(a / 2));
    Picture({X + 55, 110, X + 95, 130}, hud_sheets::kComboHitsLabel, WhiteWithAlpha(a));
}

void DrawPanel(int32_t side) {
    const Panel panel{side, players[side]};
    DrawCharacterTab(panel);
    DrawLifeBar(panel);
    DrawHyperDial(panel);
    DrawLevelBadge(panel);
    DrawNamePlate(panel);
    DrawBoost(panel);
    DrawShieldReady(panel);
    DrawCombo(panel);
}

void DrawTimer() {
    // A negative timer shows as 0.
    const int32_t t = std::max(battleTimer, 0);
    const uint32_t colour = TimerColour(t);
    // Values of 100 and above show the no-limit picture. Example: 45 draws 4 and 5.
    if (t < 100) {
        Picture({296, 16, 320, 51}, hud_sheets::TimerDigit(t / 10, 0), colour);
        Picture({320, 16, 344, 51}, hud_sheets::TimerDigit(t % 10, 1), colour);
    } else {
        Picture({295, 16, 345, 51}, hud_sheets::kTimerNoLimit, colour);
    }
    Picture({280, 0, 360, 20}, hud_sheets::kTimerLabel, colour);
}

// A dial level from its share of the gauge; full levels fade once the next
// one has begun.
DialLevel LevelOf(double share, bool fadesWhenFull) {
    const int32_t n = TruncateScreenValue(share * 100.0);
    // Only a share above one level, meaning the next level has begun, turns faint. Example: share
    // 0.37 gives 37 opaque strips.
    if (n > DIAL_STRIPS) return {DIAL_STRIPS, fadesWhenFull ? FAINT_LEVEL : OPAQUE};
    return {std::max(n, 0), OPAQUE};
}

}  // namespace

void DrawBattleHud() {
    DrawPanel(0);
    DrawPanel(1);
    DrawTimer();
}

LifeLayer LifeLayerOf(const PlayerRecord& p, int32_t layer) {
    // Example: maxLife 1000 gives thirds of 333.
    const int32_t t = p.maxLife / 3;
    // A completed third is full width. Its shade is grey 255 only while life is full.
    if (p.life >= (layer + 1) * t) return {true, 200, 200, p.life == p.maxLife ? Grey(255) : Grey(200)};
    const auto share = [&](int32_t value) {
        // Example: life 500 on layer 1 gives (500-333)/333*200, so the width is 100.
        return TruncateScreenValue(static_cast<double>(value - layer * t) / t * 200.0);
    };
    const int32_t w = share(p.life);
    // A third is drawn only when its width is not negative. The trail is capped at 200.
    return {w >= 0, w, std::min(share(p.shownLife), 200), Grey(255)};
}

std::array<DialLevel, 3> DialLevels(float hyperGauge) {
    const DialLevel none{0, OPAQUE};
    const double g = hyperGauge;
    // Levels 1 and 2 start once the gauge passes 1 and 2, and the top level never fades. Example:
    // 1.4 gives a faint full level 0 and 40 strips of level 1.
    return {LevelOf(g, true), g > 1.0 ? LevelOf(g - 1.0, true) : none, g > 2.0 ? LevelOf(g - 2.0, false) : none};
}

uint32_t BoostColour(int32_t value) {
    // Examples: 100 gives (255,255,155), 200 gives (255,155,55), 300 gives (255,55,0).
    const uint32_t g = static_cast<uint32_t>(std::clamp(355 - value, 0, 255));
    const uint32_t b = static_cast<uint32_t>(std::clamp(255 - value, 0, 255));
    return Argb(255, 255, g, b);
}

int32_t ComboOffset(int32_t side, int32_t comboTimer) {
    // Above 100 the block moves 5 pixels per unit toward its rest position. Side 0: 102 gives 0,
    // 101 gives 5. Side 1: 101 gives 455.
    if (comboTimer <= 100) return side ? 450 : 10;
    return side ? 5 * comboTimer - 50 : (102 - comboTimer) * 5;
}

int32_t ComboAlpha(int32_t comboTimer) {
    // Example: -50 gives 127, and -100 gives 0.
    return comboTimer >= 0 ? 255 : static_cast<int32_t>((comboTimer + 100) * 0.01 * 255);
}

// Below 10 the timer turns pink-red; otherwise it is white.
uint32_t TimerColour(int32_t timer) { return timer < 10 ? Argb(255, 255, 150, 150) : OPAQUE; }

void ResetBattleHudState() { MakeFresh(battleHudGlobals); }
