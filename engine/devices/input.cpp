/*
 * Opens the joystick system, the keyboard and every attached joystick at start-up, then on each
 * UpdateInput copies their readings into the inputDevices records that the rest of the engine
 * reads. SetUpJoysticks fills the slots in order and SetUpJoystick describes each one; its axis
 * pass stores the X and Y centre and half-range that PollJoysticks later uses to scale raw
 * readings in NormaliseReading. The keyboard read turns a 256-byte snapshot into 0/1 keys and
 * buffers the changes as key events. The mouse read copies the platform cursor and buttons and
 * takes the double-click latches set by the window procedure, while AddMouseWheel adds into the
 * wheel sum directly. Until InitializeInput has run, joystickCount is 0 and the keyboard flag is
 * false, so UpdateInput reads no joystick and every key as up.
 */
#include "engine/devices/input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "platform/keyboard_device.h"
#include "platform/mouse.h"

InputDeviceGlobals inputDeviceGlobals;

namespace {

auto& joystickSystemFactory = inputDeviceGlobals.joystickSystemFactory;

const char* YesNo(bool value) { return value ? "YES" : "NO"; }

void SetUpKeyboard() {
    WriteLogText("  ■ Initialize Keyboard Device\n");
    inputDevices.keyboardDevice = true;
    WriteLogText("      Create Keyboard Device\n");
    WriteLogText("      %dキー\n", platform::GetKeyboardDeviceKeyCount());
}

// Logs one axis object and, for X and Y, records the middle of its range and
// the distance to its maximum. False when the range cannot be read.
bool EnumJoystickAxis(const platform::JoystickObject& object, JoystickSlot& slot) {
    int32_t lMin = 0, lMax = 0;
    // When the range cannot be read the device is dropped here. SetUpJoystick then stops
    // enumerating axes and skips Acquire, and later polls zero that slot.
    if (!slot.device->GetAxisRange(object, &lMin, &lMax)) {
        slot.device.reset();
        WriteLogText("軸データ取得に失敗\n");
        return false;
    }
    using Kind = platform::JoystickObjectKind;
    static constexpr const char* labels[] = {
        "          Ｘ軸                 ", "          Ｙ軸                 ",
        "          Ｚ軸               　", "          Ｘ軸を中心とする回転 ",
        "          Ｙ軸を中心とする回転 ", "          Ｚ軸を中心とする回転 ",
        "          スライダ軸           ", "          視点インジケータ     ",
        "          確定できない",
    };
    WriteLogText("%s", labels[static_cast<int>(object.kind)]);
    if (object.kind == Kind::X || object.kind == Kind::Y) {
        // The sum is taken in 64 bits so that extreme ranges cannot overflow. For example, with
        // lMin 0 and lMax 65535 the centre is 32767 and the half-range is 65535 - 32767 = 32768.
        const int64_t centre = (static_cast<int64_t>(lMin) + lMax) / 2;
        const auto halfRange = static_cast<int32_t>(lMax - centre);
        if (object.kind == Kind::X) {
            slot.centreX = static_cast<int32_t>(centre);
            slot.halfRangeX = halfRange;
        } else {
            slot.centreY = static_cast<int32_t>(centre);
            slot.halfRangeY = halfRange;
        }
        WriteLogText("( %d ～ %d )", lMin, lMax);
    }
    WriteLogText("\n");
    return true;
}

void SetUpJoystick(int index) {
    JoystickSlot& slot = inputDevices.joysticks[index];
    WriteLogText("    * Device No [%d]\n", index);
    const platform::JoystickCaps caps = slot.device->GetCapabilities();
    // Either polling flag marks the slot, and PollJoysticks then calls Poll before every GetState.
    slot.polled = (caps.flags & (platform::JOYSTICK_CAPS_POLLED_DEVICE |
                                 platform::JOYSTICK_CAPS_POLLED_DATA_FORMAT)) != 0;
    slot.forceFeedback = (caps.flags & platform::JOYSTICK_CAPS_FORCE_FEEDBACK) != 0;
    WriteLogText("        %s\n", caps.productName.c_str());
    WriteLogText("        %d軸 %dボタン %dPov\n", caps.axes, caps.buttons, caps.povs);
    WriteLogText("        ForceFeedback   [%s]\n", YesNo(slot.forceFeedback));
    WriteLogText("        Polling         [%s]\n", YesNo(slot.polled));
    WriteLogText("        軸データ\n");
    for (const platform::JoystickObject& object : slot.device->GetAxisObjects()) {
        // After a failure the device is already reset, so no further axis of this slot is read.
        if (!EnumJoystickAxis(object, slot)) break;
    }
    if (slot.device) slot.device->Acquire();
}

void SetUpJoysticks() {
    platform::JoystickSystem& system = *inputDevices.directInput;
    // The system's count is clamped into 0..16 so that it can never exceed the slot array.
    inputDevices.maxJoysticks =
        static_cast<uint32_t>(std::clamp(system.GetSupportedCount(), 0, MAX_JOYSTICKS));
    WriteLogText("  ■ 使用可能な最大ジョイスティック数 [%d]\n", inputDevices.maxJoysticks);
    inputDevices.joystickCount = 0;
    // Attached devices take the slots in enumeration order; a device that
    // cannot be opened ends the enumeration.
    const int attached = system.GetAttachedCount();
    // Slots are filled densely from 0, so joysticks[0..joystickCount) are the opened devices. The
    // loop also ends once joystickCount reaches maxJoysticks.
    for (int i = 0; i < attached && inputDevices.joystickCount < MAX_JOYSTICKS; ++i) {
        auto device = system.CreateDevice(i);
        if (!device) break;
        inputDevices.joysticks[inputDevices.joystickCount++].device = std::move(device);
        if (inputDevices.joystickCount == inputDevices.maxJoysticks) break;
    }
    WriteLogText("  ■ Enum JoystickDevice [%d]\n", inputDevices.joystickCount);
    WriteLogText("  ■ Initialize JoystickDevice\n");
    for (uint32_t i = 0; i < inputDevices.joystickCount; ++i) SetUpJoystick(static_cast<int>(i));
}

// (value - centre) * 65535 / halfRange in 64 bits; a zero half-range reads 0.
int32_t NormaliseAxis(int32_t value, int32_t centre, int32_t halfRange) {
    if (halfRange == 0) return 0;
    // Worked example with centre 32767 and half-range 32768: a raw 65535 gives 32768 * 65535 /
    // 32768 = 65535, and a raw 0 gives -32767 * 65535 / 32768, which truncates to -65533. With a
    // range of -1000..1000, a raw 500 gives 32767.
    const int64_t scaled = (static_cast<int64_t>(value) - centre) * 65535 / halfRange;
    return static_cast<int32_t>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

JoystickState NormaliseReading(const platform::JoystickReading& reading, const JoystickSlot& slot) {
    JoystickState state{};
    state.x = NormaliseAxis(reading.axes[0], slot.centreX, slot.halfRangeX);
    state.y = NormaliseAxis(reading.axes[1], slot.centreY, slot.halfRangeY);
    state.z = reading.axes[2];
    state.rx = reading.axes[3];
    state.ry = reading.axes[4];
    state.rz = reading.axes[5];
    std::copy(std::begin(reading.sliders), std::end(reading.sliders), state.sliders);
    for (int i = 0; i < 4; ++i) {
        const uint32_t pov = reading.povs[i];
        // A low word of 0xFFFF marks a centred hat and reads -1. Otherwise the raw value is in
        // hundredths of a degree, so 9000 reads 90.
        state.pov[i] = (pov & 0xFFFF) == 0xFFFF ? -1 : static_cast<int32_t>(pov / 100);
    }
    // The first eight raw bytes are shifted so that 0x80 reads 1. Bytes 9 to 16 are copied
    // unchanged.
    for (int i = 0; i < 16; ++i) state.buttons[i] = i < 8 ? reading.buttons[i] >> 7 : reading.buttons[i];
    return state;
}

void ZeroAllJoystickStates() {
    for (JoystickSlot& slot : inputDevices.joysticks) slot.state = JoystickState{};
}

void PollJoysticks() {
    for (uint32_t i = 0; i < inputDevices.joystickCount; ++i) {
        JoystickSlot& slot = inputDevices.joysticks[i];
        if (!slot.device) {
            slot.state = JoystickState{};
            continue;
        }
        // Polled devices must be told to refresh their data before GetState returns anything new.
        if (slot.polled) slot.device->Poll();
        platform::JoystickReading reading{};
        if (!slot.device->GetState(&reading)) {
            // A lost device zeroes every joystick for this frame and is taken
            // back for the next one.
            ZeroAllJoystickStates();
            // Acquire is retried at once, so the next frame's GetState can succeed again.
            slot.device->Acquire();
            continue;
        }
        slot.state = NormaliseReading(reading, slot);
    }
}

uint32_t MillisecondsNow() {
    using namespace std::chrono;
    // The millisecond count is truncated to 32 bits, so timestamps wrap roughly every 49.7 days
    // (2^32 ms).
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Buffered events are the key changes since the previous read, as many as the
// buffer holds.
void RecordKeyEvents(const uint8_t fresh[256]) {
    const uint32_t now = MillisecondsNow();
    // At most 32 changes are buffered per read. Any change after that is still applied to keys by
    // ReadKeyboard but produces no event.
    for (int key = 0; key < 256 && inputDevices.keyEventCount < KEY_EVENT_CAPACITY; ++key) {
        const uint8_t down = fresh[key] >> 7;
        // This compares against the previous frame's 0/1 state, which is why ReadKeyboard calls
        // this before it overwrites keys.
        if (down == inputDevices.keyboardState.keys[key]) continue;
        inputDevices.keyEvents[inputDevices.keyEventCount++] =
            KeyEvent{static_cast<uint32_t>(key), down ? 0x80u : 0u, now, inputDevices.keySequence++, 0};
    }
}

void ReadKeyboard() {
    KeyboardState& state = inputDevices.keyboardState;
    // The event buffer holds only this read's changes; the cursor starts again at the first event.
    inputDevices.keyEventCount = 0;
    inputDevices.keyEventCursor = 0;
    uint8_t fresh[256];
    // Without a keyboard, or when the snapshot fails, every key reads up and no event is recorded.
    if (!inputDevices.keyboardDevice || !platform::ReadKeyboardDevice(fresh)) {
        std::memset(state.keys, 0, sizeof state.keys);
        return;
    }
    RecordKeyEvents(fresh);
    for (int key = 0; key < 256; ++key) state.keys[key] = fresh[key] >> 7;
}

void ReadMouse() {
    MouseState& mouse = inputDevices.mouseState;
    const platform::MouseReading reading = platform::ReadMouse();
    mouse.leftDown = reading.leftDown;
    mouse.rightDown = reading.rightDown;
    mouse.middleDown = reading.middleDown;
    // Each latch is read and cleared in one step, so a double click reports 1 on exactly one read
    // even if it was latched several frames earlier.
    mouse.leftDoubleClick = static_cast<int32_t>(std::exchange(inputDevices.leftDoubleClickLatch, 0));
    mouse.rightDoubleClick = static_cast<int32_t>(std::exchange(inputDevices.rightDoubleClickLatch, 0));
    mouse.middleDoubleClick = static_cast<int32_t>(std::exchange(inputDevices.middleDoubleClickLatch, 0));
    mouse.x = reading.x;
    mouse.y = reading.y;
}

}  // namespace

int InitializeInput() {
    WriteLogText("\n============================================== Initialize DirectInput\n");
    // The whole record is replaced first, so a second start-up begins with empty slots, no events
    // and a zero wheel sum.
    inputDevices = InputDevices{};
    inputDevices.directInput =
        joystickSystemFactory ? joystickSystemFactory() : platform::CreateSdlJoystickSystem();
    if (!inputDevices.directInput) {
        WriteLogText("  エラー : DirectInputオブジェクトの生成に失敗\n");
        return 0;
    }
    WriteLogText("  ■ Create DirectInput Object\n");
    WriteLogText("  ■ Initialize DirectInput Object\n");
    SetUpKeyboard();
    SetUpJoysticks();
    return 1;
}

void ShutdownInput() {
    WriteLogText("\n============================================== Destroy DirectInput\n");
    // Joystick devices are released before the system that created them. Every slot is scanned,
    // not just joystickCount, and each one logs its own index.
    for (int i = 0; i < MAX_JOYSTICKS; ++i) {
        if (!inputDevices.joysticks[i].device) continue;
        inputDevices.joysticks[i].device.reset();
        WriteLogText("  ■ Release Joystick Device [%d]\n", i);
    }
    if (inputDevices.keyboardDevice) {
        inputDevices.keyboardDevice = false;
        WriteLogText("  ■ Release Keyboard Device\n");
    }
    if (inputDevices.directInput) {
        inputDevices.directInput.reset();
        WriteLogText("  ■ Release DirectInput Object\n");
    }
}

void UpdateInput() {
    // Joysticks are read first, then the keyboard, then the mouse; each one fills only its own
    // record.
    PollJoysticks();
    ReadKeyboard();
    ReadMouse();
}

bool GetJoystickState(int index, JoystickState* out) {
    // Out-of-range indexes are rejected before the array is touched.
    if (index < 0 || index >= MAX_JOYSTICKS) {
        *out = JoystickState{};
        return false;
    }
    const JoystickSlot& slot = inputDevices.joysticks[index];
    *out = slot.state;
    // The stored state is copied even for an empty slot; only the return value tells the caller
    // the slot holds no device.
    return slot.device != nullptr;
}

// The sum wraps instead of overflowing.
void AddMouseWheel(int16_t delta) {
    int32_t& wheel = inputDevices.mouseState.wheel;
    // The addition is done in unsigned arithmetic. A delta of -120 becomes 0xFFFFFF88 and is added
    // modulo 2^32, so 100 becomes -20, and INT32_MAX plus 1 becomes INT32_MIN.
    wheel = static_cast<int32_t>(static_cast<uint32_t>(wheel) + static_cast<uint32_t>(delta));
}

void LatchLeftDoubleClick() { inputDevices.leftDoubleClickLatch = 1; }
void LatchRightDoubleClick() { inputDevices.rightDoubleClickLatch = 1; }
void LatchMiddleDoubleClick() { inputDevices.middleDoubleClickLatch = 1; }

void SetJoystickSystemFactory(std::function<std::unique_ptr<platform::JoystickSystem>()> factory) {
    joystickSystemFactory = std::move(factory);
}
