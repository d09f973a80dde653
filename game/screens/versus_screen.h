#pragma once
// The versus screen between the select screens and the battle: the two
// stand pictures slide toward each other on dark bands, the versus mark
// closes in and the name plates grow. It lasts 201 frames, or until Z of
// either side, then fades out into the battle. Meanwhile it loads the
// battle's pictures and models a few a frame.
#include <cstdint>

class Surface;
class Texture;

enum VersusState : int32_t {
    VERSUS_SHOWING = 0,
    VERSUS_FADING = 90,
};

// Frames the screen shows before it fades out by itself.
constexpr int32_t VERSUS_SHOW_FRAMES = 201;
// The wall time (us) each frame gives the coming battle's load while the
// screen shows (ContinuePreparingBattleAssets): with the screen's own
// drawing well inside a 60th of a second.
constexpr int64_t VERSUS_LOAD_BUDGET_US = 3000;

// The module's state in one struct, so that its reset, which makes a fresh
// one in its place, puts every field back as at program start; the code names the fields
// by the references below.
struct VersusScreenGlobals {
    int32_t versusState = VERSUS_SHOWING;
    int32_t versusCounter = 0;  // frames since the screen began
    // 0 leaves the whole load to the screen's last frame.
    int64_t loadBudgetUs = VERSUS_LOAD_BUDGET_US;

    // The module's own, named in its .cpp alone.
    uint8_t versusLeave = 0;  // set when the fade-out has finished
    Texture* frameStrips[2] = {};
    Texture* standPictures[2] = {};
    Texture* namePlates = nullptr;
    Texture* versusMark = nullptr;
    Surface* background = nullptr;
};
extern VersusScreenGlobals versusScreenGlobals;
inline int32_t& versusState = versusScreenGlobals.versusState;
inline int32_t& versusCounter = versusScreenGlobals.versusCounter;
// Puts the screen's state back as it is at program start; its pictures are
// forgotten, not released (the device lists free them).
void ResetVersusScreenState();

void RunVersusScene();
