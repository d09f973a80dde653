/*
 * Each side's controls are turned into an InputWord of bits, and a ButtonStates array is derived
 * from it with press and release edges frame by frame. The keyboard, read through a replaceable
 * key-state function, is ORed with that side's joystick, whose buttons go through the configured
 * pad map. PollInput does both steps for both sides. Reset restores the words, the states and the
 * default key source.
 */
#include "game/flow/input_words.h"

#include <algorithm>

#include "engine/core/fresh_state.h"
#include "engine/devices/input.h"
#include "game/flow/save_files.h"
#include "platform/keyboard.h"

InputGlobals inputGlobals;

namespace {

// The InputBit behind each ButtonSlot.
constexpr InputWord buttonSlotBits[BUTTON_SLOT_COUNT] = {
    INPUT_RIGHT, INPUT_LEFT, INPUT_UP, INPUT_DOWN, INPUT_A, INPUT_S,
    INPUT_Z,     INPUT_X,    INPUT_C,  INPUT_V,    INPUT_T,
};

// Kept in the module's globals so that ResetInputState also puts back platform::GetKeyState.
auto& keyStateSource = inputGlobals.keyStateSource;

// The key-state value is negative while the key is down, so only the sign is tested.
bool KeyDown(int virtualKey) { return keyStateSource(virtualKey) < 0; }

// A button number outside the joystick's sixteen bytes (unmapped) never counts.
bool JoystickButtonDown(const JoystickState& state, int32_t button) {
    return button >= 0 && button < 16 && state.buttons[button] != 0;
}

}  // namespace

// The devices are polled before the side check, so a bad side still updates input but returns a
// word of 0.
void ReadInputWord(int side, InputWord* out) {
    UpdateInput();
    *out = 0;
    if (side != 0 && side != 1) return;
    JoystickState state{};
    // A failed joystick read leaves a neutral state, so only the keyboard counts for that side.
    if (!GetJoystickState(side, &state)) state = JoystickState{};
    const ConfigPad& pad = config.pads[side];
    const struct {
        InputWord bit;
        int key;
        bool joystick;
    } sources[] = {
        {INPUT_UP, platform::VK_UP, state.y <= -joystickThresholdY},
        {INPUT_DOWN, platform::VK_DOWN, state.y >= joystickThresholdY},
        {INPUT_LEFT, platform::VK_LEFT, state.x <= -joystickThresholdX},
        {INPUT_RIGHT, platform::VK_RIGHT, state.x >= joystickThresholdX},
        {INPUT_Z, 'Z', JoystickButtonDown(state, pad.buttonZ)},
        {INPUT_X, 'X', JoystickButtonDown(state, pad.buttonX)},
        {INPUT_V, 'V', JoystickButtonDown(state, pad.buttonV)},
        {INPUT_C, 'C', JoystickButtonDown(state, pad.buttonC)},
        {INPUT_A, 'A', JoystickButtonDown(state, pad.buttonA)},
        {INPUT_S, 'S', JoystickButtonDown(state, pad.buttonS)},
        {INPUT_T, 'T', JoystickButtonDown(state, pad.buttonT)},
    };
    for (const auto& source : sources) {
        if (KeyDown(source.key) || source.joystick) *out |= source.bit;
    }
}

void UpdateButtonStates(const InputWord* word, ButtonStates states) {
    for (int slot = 0; slot < BUTTON_SLOT_COUNT; ++slot) {
        // PRESSED and HELD both count as down. A held bit goes UP→PRESSED→HELD, and letting go
        // goes HELD→RELEASED→UP, so each edge lasts one frame.
        const bool wasDown = states[slot] >= BUTTON_STATE_HELD;
        if (*word & buttonSlotBits[slot]) states[slot] = wasDown ? BUTTON_STATE_HELD : BUTTON_STATE_PRESSED;
        else states[slot] = wasDown ? BUTTON_STATE_RELEASED : BUTTON_STATE_UP;
    }
}

void HoldButtons(InputWord word, ButtonStates states) {
    for (int slot = 0; slot < BUTTON_SLOT_COUNT; ++slot) {
        // No edge state is produced, so code that waits for PRESSED will not fire on buttons set
        // here.
        states[slot] = (word & buttonSlotBits[slot]) ? BUTTON_STATE_HELD : BUTTON_STATE_UP;
    }
}

void PollInput() {
    for (int side = 0; side < 2; ++side) {
        ReadInputWord(side, &inputWords[side]);
        UpdateButtonStates(&inputWords[side], buttonStates[side]);
    }
}

float GetInputAngle(const ButtonStates states) {
    // Only PRESSED and HELD count; a slot that is RELEASED or UP does not.
    auto held = [&](ButtonSlot slot) { return states[slot] > BUTTON_STATE_RELEASED; };
    if (held(BUTTON_UP)) {
        // Diagonals are checked before straight directions: up with right gives pi/4, and up with
        // left gives 3pi/4.
        if (held(BUTTON_RIGHT)) return 0.7853982f;
        if (held(BUTTON_LEFT)) return 2.3561945f;
        return 1.5707964f;
    }
    if (held(BUTTON_DOWN)) {
        if (held(BUTTON_RIGHT)) return -0.7853982f;
        if (held(BUTTON_LEFT)) return -2.3561945f;
        return -1.5707964f;
    }
    // Up and down are tested first, so left and right alone reach here only when neither vertical
    // arrow is held.
    if (held(BUTTON_LEFT)) return 3.1415927f;
    if (held(BUTTON_RIGHT)) return 0.0f;
    // 4pi lies outside the -pi..pi range of every real direction, so callers can tell it apart.
    return INPUT_ANGLE_NONE;
}

void SetKeyStateSource(KeyStateSource source) {
    // A null source falls back to platform::GetKeyState, so the key read always has a function to
    // call.
    keyStateSource = source ? source : platform::GetKeyState;
}

void ResetInputState() { MakeFresh(inputGlobals); }
