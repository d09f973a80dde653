/*
 * Turns SDL events into Windows-style messages and runs the program's one message queue.
 * TakeWindowEvents drains SDL's events through TranslateEvent, which looks up each event's window
 * among the live ones and posts WM_ messages with wParam and lParam packed as Windows packs them;
 * messages the program posts join the same deque. PeekMessage and GetMessage take from its front,
 * and DispatchMessage hands a message at once to the window's procedure through SendMessage. A
 * quit signal becomes WM_CLOSE for every window once a window exists.
 */
#include <deque>
#include <string>

#include "platform/cp932.h"
#include "platform/keyboard.h"
#include "platform/sdl/lost_windows.h"
#include "platform/sdl/window_registry.h"
#include "platform/system.h"
#include "platform/window.h"

namespace platform {
namespace {

// The lParam bits of key messages that the programs may read.
constexpr LPARAM kRepeatCountOne = 1;
constexpr LPARAM kAltContext = LPARAM{1} << 29;
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kReleased = LPARAM{1} << 31;
// F10 is VK_F1 + 9 because the virtual keys of the function keys are consecutive.
constexpr int kVkF10 = VK_F1 + 9;
// One wheel notch is 120 units of WM_MOUSEWHEEL's delta.
constexpr int kWheelDelta = 120;

std::deque<Message>& Queue() {
    // Shared by every window and by thread messages; created on first use.
    static std::deque<Message> queue;
    return queue;
}

void Post(SDL_Window* window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    PostMessage(window, message, wParam, lParam);
}

LPARAM PackPoint(int x, int y) {
    // Each coordinate keeps its low 16 bits: (3, 5) packs as 0x00050003, and x = -1 becomes 0xFFFF
    // in the low word.
    return static_cast<LPARAM>((static_cast<uint32_t>(x) & 0xFFFF) | ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

void PostCloseToEveryWindow() {
    for (sdl::WindowRecord& record : sdl::Windows()) {
        if (!record.destroyed) Post(record.window, WM_CLOSE, 0, 0);
    }
}

// Key-down with auto-repeat (bit 30 set on repeats) and key-up, by virtual
// key; with Alt held (and for F10) they are the system-key messages.
void TranslateKey(SDL_Window* window, const SDL_KeyboardEvent& key) {
    int vk = ScancodeToVirtualKey(key.keysym.scancode);
    // Keys with no virtual-key mapping post nothing.
    if (vk == 0) return;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool system = alt || vk == kVkF10;
    LPARAM lParam = kRepeatCountOne | (alt ? kAltContext : 0);
    uint32_t message;
    if (key.type == SDL_KEYDOWN) {
        message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        if (key.repeat) lParam |= kWasDown;
    } else {
        message = system ? WM_SYSKEYUP : WM_KEYUP;
        // A release always had the key down before, so both bits are set.
        lParam |= kWasDown | kReleased;
    }
    Post(window, message, static_cast<WPARAM>(vk), lParam);
}

// Typed text as CP932 bytes, one WM_CHAR per byte (a two-byte character as its
// lead byte and then its trail byte, as an ANSI window receives it).
void TranslateText(SDL_Window* window, const char* utf8) {
    for (unsigned char byte : Utf8ToCp932(utf8)) Post(window, WM_CHAR, byte, kRepeatCountOne);
}

void TranslateWindowEvent(SDL_Window* window, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: Post(window, WM_CLOSE, 0, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Post(window, WM_ACTIVATEAPP, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Post(window, WM_ACTIVATEAPP, 0, 0); break;
        // data1 and data2 are the new width and height, packed like a point.
        case SDL_WINDOWEVENT_SIZE_CHANGED: Post(window, WM_SIZE, 0, PackPoint(event.data1, event.data2)); break;
        case SDL_WINDOWEVENT_EXPOSED: Post(window, WM_PAINT, 0, 0); break;
        default: break;
    }
}

void TranslateWheel(SDL_Window* window, const SDL_MouseWheelEvent& wheel) {
    // A flipped wheel reports y reversed; negating it restores the unflipped sign.
    int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    int delta = notches * kWheelDelta;
    // The delta goes into wParam's high 16 bits, so it is clamped first: 300 notches give 36000,
    // cut to 32767.
    if (delta > INT16_MAX) delta = INT16_MAX;
    if (delta < INT16_MIN) delta = INT16_MIN;
    // The uint16_t cast keeps the two's-complement bits: -120 becomes 0xFF88.
    WPARAM wParam = (static_cast<WPARAM>(static_cast<uint16_t>(delta))) << 16;
    int x = wheel.mouseX, y = wheel.mouseY;
    sdl::WindowToClient(window, &x, &y);
    Post(window, WM_MOUSEWHEEL, wParam, PackPoint(x, y));
}

// Every second click of a series is a double click, as Windows counts them.
void TranslateButton(SDL_Window* window, const SDL_MouseButtonEvent& button) {
    // clicks counts the series: 2 and 4 give a double click, 1 and 3 nothing; single clicks never
    // post here.
    if (button.clicks < 2 || button.clicks % 2 != 0) return;
    uint32_t message = 0;
    switch (button.button) {
        case SDL_BUTTON_LEFT: message = WM_LBUTTONDBLCLK; break;
        case SDL_BUTTON_RIGHT: message = WM_RBUTTONDBLCLK; break;
        case SDL_BUTTON_MIDDLE: message = WM_MBUTTONDBLCLK; break;
        default: return;
    }
    int x = button.x, y = button.y;
    sdl::WindowToClient(window, &x, &y);
    Post(window, message, 0, PackPoint(x, y));
}

SDL_Window* EventWindow(Uint32 windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    // A window FindLiveWindow does not find gives null, and the event is dropped.
    return sdl::FindLiveWindow(window) ? window : nullptr;
}

void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
        // Each window gets WM_CLOSE rather than WM_QUIT, so its procedure decides how to end.
        case SDL_QUIT: PostCloseToEveryWindow(); break;
        case SDL_WINDOWEVENT:
            if (SDL_Window* window = EventWindow(event.window.windowID)) TranslateWindowEvent(window, event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (SDL_Window* window = EventWindow(event.key.windowID)) TranslateKey(window, event.key);
            break;
        case SDL_TEXTINPUT:
            if (SDL_Window* window = EventWindow(event.text.windowID)) TranslateText(window, event.text.text);
            break;
        case SDL_MOUSEWHEEL:
            if (SDL_Window* window = EventWindow(event.wheel.windowID)) TranslateWheel(window, event.wheel);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (SDL_Window* window = EventWindow(event.button.windowID)) TranslateButton(window, event.button);
            break;
        case SDL_SYSWMEVENT: sdl::TakeDestroyEvent(*event.syswm.msg); break;
        default: break;
    }
}

// A quit signal waits until a window exists to be closed.
void TakePendingSignal() {
    bool anyWindow = false;
    for (const sdl::WindowRecord& record : sdl::Windows()) anyWindow |= !record.destroyed;
    // TakeQuitSignal is only called when a window exists, so until then the signal stays pending.
    if (anyWindow && TakeQuitSignal()) PostCloseToEveryWindow();
}

bool TakeQueued(Message* message) {
    if (Queue().empty()) return false;
    *message = Queue().front();
    Queue().pop_front();
    return true;
}

constexpr int kWaitSliceMs = 50;

}  // namespace

namespace sdl {
void ClearMessageQueue() { Queue().clear(); }
}  // namespace sdl

void TakeWindowEvents() {
    TakePendingSignal();
    // Before video starts there are no SDL events to poll, but the signal check above has run.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) TranslateEvent(event);
}

bool PeekMessage(Message* message) {
    TakeWindowEvents();
    return TakeQueued(message);
}

bool GetMessage(Message* message) {
    for (;;) {
        // WM_QUIT is still copied out, so the caller reads its exit code from wParam.
        if (PeekMessage(message)) return message->message != WM_QUIT;
        if (!SDL_WasInit(SDL_INIT_VIDEO)) {
            // Nothing could ever arrive: end the loop as WM_QUIT would.
            *message = Message{nullptr, WM_QUIT, 0, 0};
            return false;
        }
        // Wakes now and then to see a quit signal.
        SDL_Event event;
        // The 50 ms slice bounds how late a quit signal is noticed; the event taken here is
        // translated at once and the rest are polled on the next pass.
        if (SDL_WaitEventTimeout(&event, kWaitSliceMs)) TranslateEvent(event);
    }
}

void TranslateMessage(const Message& message) {
    // A key held with Alt comes as WM_SYSKEYDOWN and gets no WM_CHAR here.
    if (message.message != WM_KEYDOWN) return;
    switch (message.wParam) {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
            // The WM_CHAR joins the back of the queue with the key-down's lParam.
            PostMessage(message.window, WM_CHAR, message.wParam, message.lParam);
            break;
        default: break;
    }
}

LRESULT DispatchMessage(const Message& message) {
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

bool PostMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    // A null window posts a thread message such as WM_QUIT; a window not found live is refused.
    if (window && !sdl::FindLiveWindow(window)) return false;
    Queue().push_back({window, message, wParam, lParam});
    return true;
}

LRESULT SendMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    sdl::WindowRecord* record = sdl::FindLiveWindow(window);
    if (!record) return 0;
    // Recorded before the procedure runs, so the flag is set during its WM_DESTROY handling.
    if (message == WM_DESTROY) record->destroySent = true;
    return record->procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    // The exit code travels in wParam, read back by whoever takes WM_QUIT.
    Queue().push_back({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

LRESULT DefWindowProc(WindowHandle window, uint32_t message, WPARAM, LPARAM) {
    // DestroyWindow sends WM_DESTROY, so a procedure passing WM_CLOSE here is destroyed.
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

}  // namespace platform
