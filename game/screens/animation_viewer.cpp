/*
 * Runs the animation viewer one frame at a time. RunAnimationScene initialises on the frame
 * sceneInitPending asks for it, then draws, polls input, lets side 0's Z jump to the closing fade,
 * advances the phase machine, and leaves once animationLeave is set. The phases run title, first
 * sequence, second sequence, closing, leaving; animationTimer counts frames within the current
 * phase and is reset at each change. Drawing reads only the phase, timer and scroll.
 * AnimationStills picks the cross-fading stills and AnimationLineAlpha fades the text lines.
 * LeaveAnimation releases the textures that InitAnimation loaded.
 */
#include "game/screens/animation_viewer.h"

#include <algorithm>
#include <array>

#include "engine/core/fresh_state.h"
#include "engine/core/resource.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "game/flow/input_words.h"
#include "game/flow/run_state.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/screens/title_menu.h"
#include "game/screens/viewer_sheets.h"

AnimationViewerGlobals animationViewerGlobals;

namespace {

auto& animationLeave = animationViewerGlobals.animationLeave;

constexpr const char* kArchive = "gf\\animation.dat";
constexpr float kFadeSpeed = 0.01f;  // each fade takes 100 frames
// The title's alpha curve in DrawPhase reaches 0 at t = 511, one frame before this length ends the
// phase.
constexpr int32_t kTitleFrames = 512;
constexpr int32_t kFirstFrames = 480;
constexpr int32_t kSecondFrames = 600;
constexpr int32_t kClosingFrames = 350;
// Index of "anm00" in animationStills, since that key is loaded last.
constexpr int32_t kTitleStill = 11;

auto& animationFont = animationViewerGlobals.animationFont;
// "anm01" to "anm11" as entries 0 to 10, then "anm00", the title picture.
auto& animationStills = animationViewerGlobals.animationStills;

// A text line of the still sequences: shown while from < t < to, drifting
// right from x0 by a pixel every 10 frames.
struct TextLine {
    int32_t phase, from, to;
    int32_t x0, halfWidth, top, bottom;
};
// Entry i is drawn from the font sheet cell viewer_sheets::kAnimationLines[i]. For example, the
// first line at t = 200 has x = 150 + 100 / 10 = 160 and is drawn from 10 to 310.
constexpr TextLine kLines[viewer_sheets::kAnimationLineCount] = {
    {ANIMATION_FIRST, 100, 300, 150, 150, 150, 210},  {ANIMATION_FIRST, 300, 500, 250, 150, 230, 290},
    {ANIMATION_SECOND, 50, 200, 150, 120, 165, 195},  {ANIMATION_SECOND, 200, 350, 180, 120, 205, 235},
    {ANIMATION_SECOND, 350, 500, 210, 120, 245, 275}, {ANIMATION_SECOND, 500, 650, 240, 120, 285, 315},
};

gpu::RECT Rect(const viewer_sheets::Cell& c) { return {c.left, c.top, c.right, c.bottom}; }
uint32_t White(int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | 0xFFFFFF; }

void Draw(Texture* texture, const gpu::RECT& dest, const gpu::RECT& src, uint32_t colour, int mode) {
    texture->Draw(&dest, 0.0f, &src, colour, mode);
}

// Clears sceneInitPending at the end, so the textures are loaded once for each entry into the
// scene.
void InitAnimation() {
    animationLeave = 0;
    animationPhase = ANIMATION_TITLE;
    animationTimer = 0;
    animationFont = CreateTextureFromArchive(kArchive, "anm_font", 1, nullptr);
    const char* keys[] = {"anm01", "anm02", "anm03", "anm04", "anm05", "anm06",
                          "anm07", "anm08", "anm09", "anm10", "anm11", "anm00"};
    // keys has twelve entries, one for each slot of animationStills.
    for (size_t i = 0; i < animationStills.size(); ++i)
        animationStills[i] = CreateTextureFromArchive(kArchive, keys[i], 1, nullptr);
    animationScroll = 0.0f;
    PlayBgm(0);
    sceneInitPending = 0;
}

void LeaveAnimation() {
    // Releases the stills in reverse order of loading, then the font.
    for (auto it = animationStills.rbegin(); it != animationStills.rend(); ++it) ReleaseResource(*it);
    ReleaseResource(animationFont);
    ChangeScene(animationNextScene);
    // Tested after ChangeScene, so it reads sceneNumber as that call leaves it.
    if (sceneNumber == SCENE_TITLE) titleStartState = TITLE_START_EXTRA;
}

void StartFade(int kind) {
    StartTransition(kind);
    // Set after StartTransition, so every fade in this scene moves 0.01 a frame.
    transitionSpeed = kFadeSpeed;
}

void DrawStills(int32_t centre) {
    const StillPair pair = AnimationStills(animationPhase, animationTimer);
    // The 512-pixel picture is centred on `centre` and runs from -16 to 496, 16 pixels past each
    // edge of the 480-high frame.
    const gpu::RECT src{0, 0, 511, 511}, dest{centre - 256, -16, centre + 256, 496};
    Draw(animationStills[pair.base], dest, src, 0xFFFFFFFF, BLEND_ALPHA);
    Draw(animationStills[pair.next], dest, src, White(pair.nextAlpha), BLEND_ALPHA);
}

void DrawTextLines() {
    const int32_t t = animationTimer;
    for (int i = 0; i < viewer_sheets::kAnimationLineCount; ++i) {
        const TextLine& line = kLines[i];
        // A line shows only strictly between from and to, so at t == from it is not drawn.
        if (line.phase != animationPhase || t <= line.from || t >= line.to) continue;
        const int32_t x = line.x0 + (t - line.from) / 10;
        const gpu::RECT dest{x - line.halfWidth, line.top, x + line.halfWidth, line.bottom};
        Draw(animationFont, dest, Rect(viewer_sheets::kAnimationLines[i]),
             White(AnimationLineAlpha(t, line.from, line.to)), BLEND_ALPHA);
    }
}

// The closing screen's columns open one after the other.
void DrawColumns() {
    const int32_t t = animationTimer;
    // The right column fades in from t = 101 at 6 a step (234 at t = 139), then holds at 240. The
    // left column does the same 100 frames later.
    if (t > 100) {
        Draw(animationFont, {345, 60, 395, 460}, Rect(viewer_sheets::kClosingRightColumn),
             White(t < 140 ? 6 * (t - 100) : 240), BLEND_ALPHA);
    }
    if (t > 200) {
        Draw(animationFont, {255, 45, 305, 445}, Rect(viewer_sheets::kClosingLeftColumn),
             White(t < 240 ? 6 * (t - 200) : 240), BLEND_ALPHA);
    }
}

void DrawPhase() {
    const int32_t t = animationTimer;
    switch (animationPhase) {
    case ANIMATION_TITLE: {
        ClearTarget(0xFF000000);
        // Rises 5 a frame and is capped at 255 from t = 51. From t = 256 it is 511 - t, which
        // falls to 0 at t = 511.
        const int32_t alpha = t < 256 ? std::min(5 * t, 255) : 511 - t;
        Draw(animationStills[kTitleStill], {64, -16, 576, 496}, {0, 0, 511, 511}, White(alpha), BLEND_ALPHA_ADD);
        break;
    }
    case ANIMATION_FIRST:
        // The centre drifts left as scroll grows 0.2 a frame. At t = 480 scroll is 96, so the
        // centre is 404.
        DrawStills(500 - static_cast<int32_t>(animationScroll));
        DrawTextLines();
        break;
    case ANIMATION_SECOND:
        DrawStills(540 - static_cast<int32_t>(animationScroll));
        DrawTextLines();
        break;
    // Reached by both the closing and the leaving phases, so the columns stay up under the final
    // fade.
    default: DrawColumns(); break;
    }
}

// The closing fade and the opening fade of the first sequence cover the
// letterbox bars; the other fades stay between them.
bool FadeOverBars() {
    // The first sequence's fade-in starts with the phase and lasts 100 frames, well inside t <
    // 300.
    return animationPhase == ANIMATION_LEAVING || (animationPhase == ANIMATION_FIRST && animationTimer < 300);
}

void DrawAnimation() {
    SetBlendMode(BLEND_ALPHA);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
    SetRenderState(gpu::D3DRS_FOGENABLE, 0);
    if (BeginScene()) {
        ClearTarget(0xFFFFFFFF);
        DrawPhase();
        // Drawing the transition before the bars keeps it between them; drawing it after puts it
        // over them.
        if (!FadeOverBars()) DrawTransition();
        const gpu::RECT bar{0, 0, 10, 10};
        Draw(transitionSprite, {0, 0, 640, 50}, bar, 0xFF000000, BLEND_ALPHA);
        Draw(transitionSprite, {0, 430, 640, 480}, bar, 0xFF000000, BLEND_ALPHA);
        if (FadeOverBars()) DrawTransition();
        EndScene();
    }
    // Presents even when BeginScene fails.
    PresentFrame();
}

// A still sequence: `frames` long, then a fade out, then the next phase once
// the fade has finished.
void UpdateSequence(int32_t frames, int32_t nextPhase) {
    ++animationTimer;
    animationScroll += 0.2f;
    // The timer keeps counting past `frames` while the fade runs.
    if (animationTimer == frames) StartFade(TRANSITION_FADE_OUT);
    // The phase changes on the first frame after `frames` on which the fade has finished.
    if (animationTimer > frames && !transitionRunning) {
        animationPhase = nextPhase;
        animationScroll = 0.0f;
        animationTimer = 0;
    }
}

void UpdateAnimation() {
    switch (animationPhase) {
    case ANIMATION_TITLE:
        // The title phase plays the wind music and fades in the first sequence at 512 frames.
        if (++animationTimer == kTitleFrames) {
            animationPhase = ANIMATION_FIRST;
            animationTimer = 0;
            PlayBgm(BGM_WIND);
            StartFade(TRANSITION_FADE_IN);
        }
        break;
    case ANIMATION_FIRST: UpdateSequence(kFirstFrames, ANIMATION_SECOND); break;
    case ANIMATION_SECOND: UpdateSequence(kSecondFrames, ANIMATION_CLOSING); break;
    case ANIMATION_CLOSING:
        if (++animationTimer == kClosingFrames) {
            StartFade(TRANSITION_FADE_OUT);
            animationPhase = ANIMATION_LEAVING;
        }
        break;
    case ANIMATION_LEAVING:
        // Sets the leave flag only once the closing fade has finished; RunAnimationScene then
        // calls LeaveAnimation in the same frame.
        if (!transitionRunning) animationLeave = 1;
        break;
    default: break;
    }
}

}  // namespace

StillPair AnimationStills(int32_t phase, int32_t t) {
    if (phase == ANIMATION_FIRST) {
        constexpr int32_t kPairs[4][2] = {{0, 1}, {1, 2}, {2, 1}, {1, 0}};
        // Cycles every 20 frames through 0→1, 1→2, 2→1, 1→0, with the top still's alpha at 12 × (t
        // mod 20), at most 228. At t = 45, k = 2, so still 1 is drawn over still 2 at alpha 60.
        const int32_t k = t / 20 % 4;
        return {kPairs[k][0], kPairs[k][1], 12 * (t % 20)};
    }
    // Stills 3 to 10, then 7 to 10 over and over.
    const int32_t k = t / 30;
    // For k ≤ 7 the base is k + 3. From k = 8 it is 7 + (k - 8) mod 4. At t = 250, k = 8, which
    // gives base 7, next 8 and alpha 8 × 10 = 80. Base 10 cross-fades back into 7.
    const int32_t base = k + 3 > 10 ? 7 + (k + 3 - 11) % 4 : k + 3;
    return {base, base == 10 ? 7 : base + 1, 8 * (t % 30)};
}

int32_t AnimationLineAlpha(int32_t t, int32_t a, int32_t b) {
    // With a = 100, t = 105 gives 60. With b = 300, t = 290 gives 120.
    if (t < a + 20) return 12 * (t - a);
    if (t > b - 20) return 12 * (b - t);
    return 240;
}

void RunAnimationScene() {
    // Drawing comes before input and update, so each frame shows the state left by the previous
    // frame's update.
    if (sceneInitPending) InitAnimation();
    ClearSePlayedFlags();
    UpdateBgm();
    DrawAnimation();
    PollInput();
    // The test on the leaving phase keeps a second Z press from restarting the fade.
    if (animationPhase != ANIMATION_LEAVING && buttonStates[0][BUTTON_Z] == BUTTON_STATE_PRESSED) {
        StartFade(TRANSITION_FADE_OUT);
        animationPhase = ANIMATION_LEAVING;
    }
    UpdateAnimation();
    if (animationLeave) LeaveAnimation();
}

void ResetAnimationViewerState() { MakeFresh(animationViewerGlobals); }
