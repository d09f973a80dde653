#pragma once
// The staff roll (scene 16): the strips of "ed_staff" scrolled up the screen
// to the ending music, then back to the title menu. Z on either side ends it;
// X held on either side runs it five times as fast.
#include <cstdint>

class Texture;

enum StaffRollState : int32_t {
    STAFF_ROLL_SCROLLING = 0,
    STAFF_ROLL_LEAVING = 90,
};

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct StaffRollGlobals {
    int32_t staffRollState = STAFF_ROLL_SCROLLING;
    float staffRollScroll = 0.0f;  // s, one a frame (five with X held)

    // The module's own, named in its .cpp alone.
    uint8_t staffRollLeave = 0;
    Texture* staffRollTexture = nullptr;
};
extern StaffRollGlobals staffRollGlobals;
inline int32_t& staffRollState = staffRollGlobals.staffRollState;
inline float& staffRollScroll = staffRollGlobals.staffRollScroll;
// Puts the roll's state back as it is at program start; its picture is
// forgotten, not released (the texture list frees it).
void ResetStaffRollState();

// Where a strip of the roll is at scroll s; shown is false before its start
// value has passed and once it has left the top of the screen.
struct StaffStrip {
    bool shown;
    int32_t y;  // the strip's centre
};
constexpr int kStaffStripCount = 8;
StaffStrip StaffStripAt(int strip, float s);

void RunStaffRollScene();
