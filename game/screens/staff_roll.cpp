/*
 * Scrolls eight strips of one sheet up the screen to the ending music, then returns to the title
 * scene. Each frame draws at the current scroll, advances the scroll, then reads input.
 * StaffStripAt turns that scroll into each strip's centre from the constant table kStrips, so
 * placement and drawing agree. Leaving always goes through a fade-out; when it ends,
 * staffRollLeave is set, which releases the sheet and changes scene.
 */
#include "game/screens/staff_roll.h"

#include <algorithm>

#include "engine/core/fresh_state.h"
#include "engine/core/resource.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/texture.h"
#include "game/flow/input_words.h"
#include "game/flow/run_state.h"
#include "game/flow/sound_tables.h"
#include "game/flow/transitions.h"
#include "game/screens/viewer_sheets.h"

StaffRollGlobals staffRollGlobals;

namespace {

auto& staffRollLeave = staffRollGlobals.staffRollLeave;

constexpr float kFadeSpeed = 0.02f;
// That is 5000 frames at one a frame, and fewer while X is held.
constexpr float kRollEnd = 5000.0f;

auto& staffRollTexture = staffRollGlobals.staffRollTexture;

// One strip: it appears once the scroll passes start, with its centre at base. It rises half a
// pixel per scroll unit until y is no longer above limit, or until it is held at stopAt.
struct StripPlan {
    float start;
    viewer_sheets::Cell src;
    int32_t left, halfHeight, right;
    float base, limit;  // drawn while y > limit
    int32_t stopAt;     // y never falls below this
};
constexpr int32_t kNoStop = -100000;
using viewer_sheets::StaffLine;
// The picture strip starts with its top at 740-256=484, just under a 480-pixel screen. The last
// line reaches its stop when (s-4000)*0.5=330, at s=4660, and stays there until kRollEnd.
constexpr StripPlan kStrips[kStaffStripCount] = {
    {50, StaffLine(6), 192, 25, 448, 550, -50, kNoStop},
    {900, StaffLine(0), 192, 25, 448, 550, -50, kNoStop},
    {1200, StaffLine(1), 192, 25, 448, 550, -50, kNoStop},
    {1500, StaffLine(2), 192, 25, 448, 550, -50, kNoStop},
    {1800, StaffLine(3), 192, 25, 448, 550, -50, kNoStop},
    {2100, StaffLine(4), 192, 25, 448, 550, -50, kNoStop},
    {2600, viewer_sheets::kStaffPicture, 202, 256, 458, 740, -260, kNoStop},
    {4000, StaffLine(5), 192, 25, 448, 550, -50, 220},  // the last line stays
};

void InitStaffRoll() {
    staffRollLeave = 0;
    staffRollScroll = 0.0f;
    staffRollState = STAFF_ROLL_SCROLLING;
    staffRollTexture = CreateTextureFromArchive("gf\\system.dat", "ed_staff", 1, nullptr);
    PlayBgm(BGM_ENDING);
    StartTransition(TRANSITION_FADE_IN);
    transitionSpeed = kFadeSpeed;
    sceneInitPending = 0;
}

void DrawStaffRoll() {
    SetBlendMode(BLEND_ALPHA);
    SetRenderState(gpu::D3DRS_ZWRITEENABLE, 0);
    SetRenderState(gpu::D3DRS_FOGENABLE, 0);
    if (BeginScene()) {
        ClearTarget(0xFF111111);
        // Strips are stretched between the plan's fixed left and right and centred on y. They are
        // drawn before the transition so that a fade covers them, and the frame is presented even
        // when BeginScene fails.
        for (int i = 0; i < kStaffStripCount; ++i) {
            const StaffStrip strip = StaffStripAt(i, staffRollScroll);
            if (!strip.shown) continue;
            const StripPlan& plan = kStrips[i];
            const gpu::RECT dest{plan.left, strip.y - plan.halfHeight, plan.right, strip.y + plan.halfHeight};
            const gpu::RECT src{plan.src.left, plan.src.top, plan.src.right, plan.src.bottom};
            staffRollTexture->Draw(&dest, 0.0f, &src, 0xFFFFFFFF, BLEND_ALPHA_ADD);
        }
        DrawTransition();
        EndScene();
    }
    PresentFrame();
}

// Pressed holds only on the frame a button goes down, Down for as long as it is held: Z needs a
// fresh press, while X works held.
bool PressedOnEitherSide(int button) {
    return buttonStates[0][button] == BUTTON_STATE_PRESSED || buttonStates[1][button] == BUTTON_STATE_PRESSED;
}
bool DownOnEitherSide(int button) {
    return buttonStates[0][button] > BUTTON_STATE_RELEASED || buttonStates[1][button] > BUTTON_STATE_RELEASED;
}

void StartLeaving() {
    StartTransition(TRANSITION_FADE_OUT);
    transitionSpeed = kFadeSpeed;
    staffRollState = STAFF_ROLL_LEAVING;
}

}  // namespace

StaffStrip StaffStripAt(int strip, float s) {
    // For strip 1 (start 900, base 550) at s=1000, y=550-50=500, so it is shown. It hides once y
    // is no longer above -50, which happens at s=2100.
    const StripPlan& plan = kStrips[strip];
    if (!(s > plan.start)) return {false, 0};
    const float y = std::max(plan.base - (s - plan.start) * 0.5f, static_cast<float>(plan.stopAt));
    return {y > plan.limit, static_cast<int32_t>(y)};
}

void RunStaffRollScene() {
    if (sceneInitPending) InitStaffRoll();
    ClearSePlayedFlags();
    UpdateBgm();
    DrawStaffRoll();
    staffRollScroll += 1.0f;
    PollInput();
    if (staffRollState != STAFF_ROLL_LEAVING) {
        if (PressedOnEitherSide(BUTTON_Z)) {
            StartLeaving();
        } else if (DownOnEitherSide(BUTTON_X)) {
            staffRollScroll += 4.0f;
        }
    }
    // Only a scrolling roll can start leaving, so the fade-out is not restarted while it runs.
    if (staffRollState == STAFF_ROLL_SCROLLING && staffRollScroll > kRollEnd) {
        StartLeaving();
    } else if (staffRollState == STAFF_ROLL_LEAVING && !transitionRunning) {
        staffRollLeave = 1;
    }
    if (staffRollLeave) {
        ReleaseResource(staffRollTexture);
        ChangeScene(SCENE_TITLE);
    }
}

void ResetStaffRollState() { MakeFresh(staffRollGlobals); }
