/*
 * Collects typed characters as bytes in a ring buffer while an input context is held. AddTypedChar
 * appends at the text's end and writes a zero after it, EraseLastTypedChar zeroes the first byte
 * of the last character, and GetTypedText copies the text out. The text's length is always found
 * by scanning from typedTextStart for the first zero, up to 256 bytes.
 */
#include "engine/core/text_input.h"

#include <cstring>

#include "engine/core/application.h"
#include "engine/core/sjis.h"

TextInputGlobals textInputGlobals;

namespace {

// This mask wraps offsets correctly only because the ring size is a power of two.
constexpr int kRingMask = kTypedTextSize - 1;

uint8_t& RingAt(int offset) { return typedText[(typedTextStart + offset) & kRingMask]; }

int TypedTextLength() {
    int length = 0;
    while (length < kTypedTextMaxLength && RingAt(length) != 0) ++length;
    return length;
}

}  // namespace

int InitTextInput() {
    typedTextWindow = windowHandle;
    // Cleared first, so that typed characters are ignored until ImmGetContext below returns a
    // context.
    typedTextContext = nullptr;
    typedTextStart = 0;
    std::memset(typedText, 0, sizeof typedText);
    // The IME's own composition window is closed: the engine collects the text.
    if (platform::WindowHandle imeWindow = platform::ImmGetDefaultIMEWnd(typedTextWindow)) {
        platform::SendMessage(imeWindow, platform::WM_CLOSE, 0, 0);
    }
    typedTextContext = platform::ImmGetContext(typedTextWindow);
    return 1;
}

void ShutdownTextInput() {
    if (typedTextContext) platform::ImmReleaseContext(typedTextWindow, typedTextContext);
    typedTextContext = nullptr;
    typedTextWindow = nullptr;
}

void AddTypedChar(unsigned ch) {
    if (!typedTextContext) return;
    if (ch == 8) {
        EraseLastTypedChar();
        return;
    }
    if (ch == 13 || ch == 27) return;
    const int end = TypedTextLength();
    if (end == kTypedTextMaxLength) return;  // full: the character is dropped
    const int position = (typedTextStart + end) & kRingMask;
    const int next = (position + 1) & kRingMask;
    if (next == typedTextStart) typedTextStart = (typedTextStart + 1) & kRingMask;
    typedText[position] = static_cast<uint8_t>(ch);
    typedText[next] = 0;
}

void EraseLastTypedChar() {
    if (!typedTextContext) return;
    const int length = TypedTextLength();
    if (length == 0) return;
    if (length == 1) {
        typedTextStart = 0;
        std::memset(typedText, 0, kTypedTextMaxLength);
        return;
    }
    int last = 0;
    for (int offset = 0; offset < length;) {
        last = offset;
        // Stepping from the start one Shift-JIS character at a time keeps a trail byte from being
        // taken for a lead byte, and a lead byte that ends the text counts alone. Example: "A"
        // followed by a two-byte character walks offsets 0 and 1, so the zero goes at offset 1.
        offset += (IsSjisLeadByte(RingAt(offset)) && offset + 1 < length) ? 2 : 1;
    }
    RingAt(last) = 0;
}

int GetTypedText(char* out, int size) {
    const int length = TypedTextLength();
    if (size <= 0) return length;
    // Example: a 10-byte text copied into a 4-byte buffer copies 3 bytes and returns 10.
    const int copied = length < size - 1 ? length : size - 1;
    for (int i = 0; i < copied; ++i) out[i] = static_cast<char>(RingAt(i));
    out[copied] = '\0';
    return length;
}
