#pragma once
// The X screen as a user sees it, for tests of the game's window: the root
// window's pixels, and a window found by its title minimised and restored
// through the window manager as a taskbar does. Xlib is loaded at run time,
// as the test keyboard loads it, so that a test can skip where it is missing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

// Pixels as 0xRRGGBB, top row first.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The pixels where two pictures of the screen differ.
size_t DifferingPixels(const ScreenPicture& a, const ScreenPicture& b);

// A window's place on the screen and the size of its own area (no frame).
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowPlace&) const = default;
};

class XScreen {
public:
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Connect(const std::string& display);
    // The whole screen; empty when it cannot be read.
    ScreenPicture Capture();
    // The first window (depth first) whose name is `title`; 0 when none.
    unsigned long FindWindow(const std::string& title);
    // Asks the window manager to minimise the window, or to bring it back
    // and give it the focus.
    void Minimise(unsigned long window);
    void Restore(unsigned long window);
    // Where the window is; all zero when it cannot be read.
    WindowPlace Place(unsigned long window);
    // Whether the window's _NET_WM_STATE holds the named state.
    bool HasState(unsigned long window, const std::string& state);
    // Shows a window of one colour (0xRRGGBB) over everything, as another
    // program's window that comes and goes over the game's; 0 when it
    // cannot be made.
    unsigned long Cover(const WindowPlace& place, uint32_t colour);
    // Whether the keyboard's focus is on the window or inside it: where a
    // key typed now goes.
    bool HasFocus(unsigned long window);
    // Destroys a window, whoever made it, as `xdotool windowclose` does.
    void Destroy(unsigned long window);
    // Returns once the window manager has handled what was asked of it
    // before (a window activated, a click): it handles requests and input in
    // order, and answers a request of the test's own (the frame extents of
    // an unmapped window) by a property the test sees. False when it gave no
    // answer within the hang watch.
    bool SettleWindowManager();

private:
    struct Library;
    std::unique_ptr<Library> x_;
    void* display_ = nullptr;
    unsigned long FindBelow(unsigned long window, const std::string& title);
    // Sends the window manager a request about a window (a client message to
    // the root window).
    void AskWindowManager(unsigned long window, const char* request, long detail);
    std::string NameOf(unsigned long window);
};

}  // namespace test
