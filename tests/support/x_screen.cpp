/*
 * Drives an X server through libX11 loaded at run time: XScreen's Library looks up each Xlib
 * function by name, and Connect refuses to work unless all of them were found. Once connected, the
 * object captures the root window's pixels, walks the window tree to find a window by title, reads
 * a window's place, state and focus, sends requests to the window manager and creates plain
 * windows that cover part of the screen. Each connection is listed in a process-wide vector, and
 * the installed error handler swallows X errors on those connections while passing others to the
 * handler that was there before.
 */
#include "tests/support/x_screen.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/x_session.h"

namespace test {

namespace {

// Xlib's client message event (XClientMessageEvent inside the 24 longs of an
// XEvent), laid out as on every 64-bit Linux.
struct ClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    // With format 32 the data items are longs; AskWindowManager sets only data[0].
    long data[5];
};
// Padded to the 24 longs of an XEvent, so XSendEvent, which reads a whole event, stays within the
// object.
union Event {
    ClientMessage message;
    long pad[24];
};

// Xlib's XSetWindowAttributes, laid out as on every 64-bit Linux.
struct WindowAttributes {
    // Only backgroundPixel and overrideRedirect are ever set; the value mask given to
    // XCreateWindow says which fields the server reads.
    unsigned long backgroundPixmap, backgroundPixel, borderPixmap, borderPixel;
    int bitGravity, winGravity, backingStore;
    unsigned long backingPlanes, backingPixel;
    int saveUnder;
    long eventMask, doNotPropagateMask;
    int overrideRedirect;
    unsigned long colormap, cursor;
};

constexpr int kClientMessage = 33;
constexpr int kInputOutput = 1;
// The two value-mask bits that make XCreateWindow read backgroundPixel and overrideRedirect from
// the attributes.
constexpr unsigned long kBackPixelAndOverrideRedirect = (1UL << 1) | (1UL << 9);
// The mask a window manager selects on the root, so a client message sent there with it reaches
// the manager.
constexpr long kSubstructureNotifyAndRedirect = (1L << 19) | (1L << 20);
constexpr int kZPixmap = 2;
constexpr long kSourceIsPager = 2;
constexpr unsigned long kAtomType = 4;  // XA_ATOM

// Windows come and go while a screen's tree is walked (a box, a window
// manager's frame): a request naming one already gone fails, and the call
// that made it says so by its result, where Xlib's default handler would end
// the test's process. Errors of other connections (a window of the program's
// own in the same process) go where they went before.
using ErrorHandler = int (*)(void*, void*);
// A function-local static, so the vector exists whenever the handler runs, whatever the order of
// static initialisation.
std::vector<void*>& ScreenConnections() {
    static std::vector<void*> connections;
    return connections;
}
// Holds the handler that was installed before the first Connect, so errors of other connections
// still reach it.
ErrorHandler& HandlerBefore() {
    static ErrorHandler before = nullptr;
    return before;
}
// Returning 0 ignores the error, and the failing call reports the failure through its own result;
// with no earlier handler recorded, errors of other connections are ignored too.
int IgnoreErrorsOfScreens(void* from, void* error) {
    const std::vector<void*>& screens = ScreenConnections();
    if (std::find(screens.begin(), screens.end(), from) != screens.end()) return 0;
    return HandlerBefore() ? HandlerBefore()(from, error) : 0;
}

}  // namespace

struct XScreen::Library {
    // A missing libX11 leaves x11 null; the constructor then skips the lookups and complete()
    // stays false.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    unsigned long (*rootWindow)(void*) = nullptr;
    int (*displayWidth)(void*, int) = nullptr;
    int (*displayHeight)(void*, int) = nullptr;
    void* (*getImage)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    unsigned long (*getPixel)(void*, int, int) = nullptr;
    int (*destroyImage)(void*) = nullptr;
    int (*queryTree)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*) = nullptr;
    int (*freeData)(void*) = nullptr;
    int (*iconifyWindow)(void*, unsigned long, int) = nullptr;
    unsigned long (*internAtom)(void*, const char*, int) = nullptr;
    int (*sendEvent)(void*, unsigned long, int, long, Event*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    int (*getGeometry)(void*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*, unsigned*,
                       unsigned*) = nullptr;
    int (*translateCoordinates)(void*, unsigned long, unsigned long, int, int, int*, int*, unsigned long*) = nullptr;
    int (*getWindowProperty)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
                             int*, unsigned long*, unsigned long*, unsigned char**) = nullptr;
    unsigned long (*createWindow)(void*, unsigned long, int, int, unsigned, unsigned, unsigned, int, unsigned, void*,
                                  unsigned long, WindowAttributes*) = nullptr;
    int (*mapRaised)(void*, unsigned long) = nullptr;
    int (*destroyWindow)(void*, unsigned long) = nullptr;
    int (*getInputFocus)(void*, unsigned long*, int*) = nullptr;
    ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;

    template <typename F>
    void Find(const char* name, F& function) {
        // A name dlsym cannot find gives null, which complete() reports.
        function = reinterpret_cast<F>(dlsym(x11, name));
    }
    Library() {
        if (!x11) return;
        Find("XOpenDisplay", openDisplay);
        Find("XCloseDisplay", closeDisplay);
        Find("XDefaultRootWindow", rootWindow);
        Find("XDisplayWidth", displayWidth);
        Find("XDisplayHeight", displayHeight);
        Find("XGetImage", getImage);
        Find("XGetPixel", getPixel);
        Find("XDestroyImage", destroyImage);
        Find("XQueryTree", queryTree);
        Find("XFree", freeData);
        Find("XIconifyWindow", iconifyWindow);
        Find("XInternAtom", internAtom);
        Find("XSendEvent", sendEvent);
        Find("XSync", sync);
        Find("XGetGeometry", getGeometry);
        Find("XTranslateCoordinates", translateCoordinates);
        Find("XGetWindowProperty", getWindowProperty);
        Find("XCreateWindow", createWindow);
        Find("XMapRaised", mapRaised);
        Find("XDestroyWindow", destroyWindow);
        Find("XGetInputFocus", getInputFocus);
        Find("XSetErrorHandler", setErrorHandler);
    }
    ~Library() {
        if (x11) dlclose(x11);
    }
    bool complete() const {
        return openDisplay && closeDisplay && rootWindow && displayWidth && displayHeight && getImage && getPixel &&
               destroyImage && queryTree && freeData && iconifyWindow && internAtom && sendEvent && sync &&
               getGeometry && translateCoordinates && getWindowProperty && createWindow && mapRaised && destroyWindow && getInputFocus &&
               setErrorHandler;
    }
};

XScreen::XScreen() : x_(std::make_unique<Library>()) {}

XScreen::~XScreen() {
    if (!display_) return;
    std::vector<void*>& screens = ScreenConnections();
    // Taken off the list before closing, so the handler stops claiming errors for a connection
    // that no longer exists.
    screens.erase(std::remove(screens.begin(), screens.end(), display_), screens.end());
    x_->closeDisplay(display_);
}

bool XScreen::Connect(const std::string& display) {
    if (!x_->complete()) return false;
    display_ = x_->openDisplay(display.c_str());
    if (!display_) return false;
    ScreenConnections().push_back(display_);
    // XSetErrorHandler returns the previous handler; a second connection gets
    // IgnoreErrorsOfScreens back, and saving that would make the handler call itself, so the first
    // saved handler stays.
    const ErrorHandler replaced = x_->setErrorHandler(IgnoreErrorsOfScreens);
    if (replaced != IgnoreErrorsOfScreens) HandlerBefore() = replaced;
    return true;
}

ScreenPicture XScreen::Capture() {
    ScreenPicture picture;
    if (!display_) return picture;
    // Only screen 0 is captured.
    const int width = x_->displayWidth(display_, 0), height = x_->displayHeight(display_, 0);
    // The all-ones plane mask asks for every bit plane, and ZPixmap gives pixel values that
    // XGetPixel reads directly.
    void* image = x_->getImage(display_, x_->rootWindow(display_), 0, 0, width, height, ~0UL, kZPixmap);
    if (!image) return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Kept to the low 24 bits, so 0xFF336699 becomes 0x336699 and pictures compare on
            // colour alone, whatever the top byte holds.
            picture.pixels[static_cast<size_t>(y) * width + x] = x_->getPixel(image, x, y) & 0xFFFFFF;
        }
    }
    x_->destroyImage(image);
    return picture;
}

size_t DifferingPixels(const ScreenPicture& a, const ScreenPicture& b) {
    // Pictures of different sizes count every pixel of the larger as differing: a 640x480 picture
    // against an empty one gives 307200.
    if (a.pixels.size() != b.pixels.size()) return std::max(a.pixels.size(), b.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    return differing;
}

unsigned long XScreen::FindWindow(const std::string& title) {
    // Searches depth-first from the root; 0 when not connected or when no window has that title.
    return display_ ? FindBelow(x_->rootWindow(display_), title) : 0;
}

// The window's WM_NAME of any text type: SDL's message box writes it as
// UTF8_STRING, which XFetchName does not read.
std::string XScreen::NameOf(unsigned long window) {
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* value = nullptr;
    constexpr unsigned long kWmName = 39, kAnyPropertyType = 0;
    // Asks for up to 256 longs of any type without deleting the property; a result other than
    // Success (0) means the name could not be read.
    if (x_->getWindowProperty(display_, window, kWmName, 0, 256, 0, kAnyPropertyType, &type, &format, &count, &after,
                              &value) != 0) {
        return "";
    }
    // Only 8-bit data is taken as text; for that format count is the number of bytes.
    std::string name = value && format == 8 ? std::string(reinterpret_cast<const char*>(value), count) : "";
    if (value) x_->freeData(value);
    return name;
}

unsigned long XScreen::FindBelow(unsigned long window, const std::string& title) {
    // A window that matches ends the search before its children are listed.
    if (NameOf(window) == title) return window;
    unsigned long root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!x_->queryTree(display_, window, &root, &parent, &children, &count)) return 0;
    unsigned long found = 0;
    // The loop stops at the first child whose subtree holds the title.
    for (unsigned i = 0; i < count && !found; ++i) found = FindBelow(children[i], title);
    if (children) x_->freeData(children);
    return found;
}

void XScreen::Minimise(unsigned long window) {
    x_->iconifyWindow(display_, window, 0);
    // The sync makes sure the request has reached the server before returning; it does not wait
    // for the window manager to act.
    x_->sync(display_, 0);
}

void XScreen::AskWindowManager(unsigned long window, const char* request, long detail) {
    Event event;
    // Zeroed so every field not set below goes out as 0.
    std::memset(&event, 0, sizeof event);
    event.message.type = kClientMessage;
    event.message.window = window;
    event.message.messageType = x_->internAtom(display_, request, 0);
    event.message.format = 32;
    event.message.data[0] = detail;
    // Sent to the root without propagation and with the substructure mask, so the window manager
    // receives it; the message itself names the target window.
    x_->sendEvent(display_, x_->rootWindow(display_), 0, kSubstructureNotifyAndRedirect, &event);
    x_->sync(display_, 0);
}

// Activation from a pager source asks the window manager to raise and focus the window, which also
// brings back a minimised one.
void XScreen::Restore(unsigned long window) { AskWindowManager(window, "_NET_ACTIVE_WINDOW", kSourceIsPager); }

WindowPlace XScreen::Place(unsigned long window) {
    WindowPlace place;
    unsigned long root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The sync lets earlier requests such as moves and resizes be handled before the geometry is
    // read.
    x_->sync(display_, 0);
    if (!x_->getGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth)) return place;
    // The geometry's x and y are relative to the parent, which may be a window manager's frame, so
    // the origin is translated to root coordinates; a failure here returns an all-default place.
    if (!x_->translateCoordinates(display_, window, root, 0, 0, &place.x, &place.y, &child)) return {};
    place.width = static_cast<int>(width);
    place.height = static_cast<int>(height);
    return place;
}

bool XScreen::HasState(unsigned long window, const std::string& state) {
    const unsigned long wanted = x_->internAtom(display_, state.c_str(), 0);
    unsigned long type = 0, count = 0, after = 0;
    int format = 0;
    unsigned char* value = nullptr;
    x_->sync(display_, 0);
    // Reads up to 64 atoms of type ATOM; when the property is missing, count is 0 and the answer
    // is false.
    if (x_->getWindowProperty(display_, window, x_->internAtom(display_, "_NET_WM_STATE", 0), 0, 64, 0, kAtomType,
                              &type, &format, &count, &after, &value) != 0) {
        return false;
    }
    bool found = false;
    // Xlib hands 32-bit items back as longs.
    const auto* atoms = reinterpret_cast<const unsigned long*>(value);
    // Items count only in format 32, the format an atom list comes in.
    for (unsigned long i = 0; value && format == 32 && i < count; ++i) found = found || atoms[i] == wanted;
    if (value) x_->freeData(value);
    return found;
}

unsigned long XScreen::Cover(const WindowPlace& place, uint32_t colour) {
    if (!display_) return 0;
    WindowAttributes attributes{};
    attributes.backgroundPixel = colour;  // the TrueColor visual of the test's server
    attributes.overrideRedirect = 1;      // no window manager moves or frames it
    // Border width 0, depth 0 and a null visual take the parent's depth and visual; the window is
    // raised and mapped at once so it lies above what it covers.
    const unsigned long window = x_->createWindow(
        display_, x_->rootWindow(display_), place.x, place.y, static_cast<unsigned>(place.width),
        static_cast<unsigned>(place.height), 0, 0, kInputOutput, nullptr, kBackPixelAndOverrideRedirect, &attributes);
    if (window) x_->mapRaised(display_, window);
    x_->sync(display_, 0);
    return window;
}

bool XScreen::HasFocus(unsigned long window) {
    unsigned long focus = 0;
    int revert = 0;
    x_->getInputFocus(display_, &focus, &revert);
    const unsigned long rootWindow = x_->rootWindow(display_);
    // The focus may rest on a window inside `window` (a toolkit's own child).
    while (focus != 0 && focus != rootWindow && focus != window) {
        unsigned long root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A window on the way up that has gone makes the query fail, and the answer is no.
        if (!x_->queryTree(display_, focus, &root, &parent, &children, &count)) return false;
        if (children) x_->freeData(children);
        // Climbs one level; the loop ends at None (0), at the root or at the window asked about.
        focus = parent;
    }
    // Window 0 never counts as focused, even when the focus is None.
    return window != 0 && focus == window;
}

void XScreen::Destroy(unsigned long window) {
    x_->destroyWindow(display_, window);
    x_->sync(display_, 0);
}

// Tells whether a window manager is running and answering: it creates an unmapped 1x1 probe, asks
// for its frame extents, and polls every 10 ms until the property appears or kHangWatch passes.
bool XScreen::SettleWindowManager() {
    if (!display_) return false;
    WindowAttributes none{};
    const unsigned long probe =
        x_->createWindow(display_, x_->rootWindow(display_), 0, 0, 1, 1, 0, 0, kInputOutput, nullptr, 0, &none);
    if (!probe) return false;
    AskWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", 0);
    const unsigned long extents = x_->internAtom(display_, "_NET_FRAME_EXTENTS", 0);
    const auto answered = [&] {
        unsigned long type = 0, count = 0, after = 0;
        int format = 0;
        unsigned char* value = nullptr;
        constexpr unsigned long kAnyPropertyType = 0;
        x_->getWindowProperty(display_, probe, extents, 0, 4, 0, kAnyPropertyType, &type, &format, &count, &after,
                              &value);
        if (value) x_->freeData(value);
        // A property that exists has a type other than None (0); one not yet set has None.
        return type != 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + kHangWatch;
    bool settled = false;
    while (!(settled = answered()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The probe is destroyed whether the window manager answered or not.
    Destroy(probe);
    return settled;
}

}  // namespace test
