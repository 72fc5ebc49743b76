// Key presses from outside the program's main thread, for tests of work that
// keeps the main thread busy and must still take a key, and the state of the
// X server's input between tests, seen and mended from outside the toolkit.
#include "common/userhands.h"

#include <chrono>
#include <string>

// Last: its macros (None, Status, ...) would break the program's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace testutil {

namespace {

// The X test extension's key press, from the library the toolkit already
// loaded for its own simulated input (or loaded here).
using FakeKeyFn = int (*)(Display*, unsigned int keycode, int isPress, unsigned long delay);

FakeKeyFn FakeKey() {
    void* fn = dlsym(RTLD_DEFAULT, "XTestFakeKeyEvent");
    if (!fn)
        if (void* lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL)) fn = dlsym(lib, "XTestFakeKeyEvent");
    return reinterpret_cast<FakeKeyFn>(fn);
}

using FakeButtonFn = int (*)(Display*, unsigned int button, int isPress, unsigned long delay);

FakeButtonFn FakeButton() {
    void* fn = dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent");
    if (!fn)
        if (void* lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL))
            fn = dlsym(lib, "XTestFakeButtonEvent");
    return reinterpret_cast<FakeButtonFn>(fn);
}

using FakeMotionFn = int (*)(Display*, int screen, int x, int y, unsigned long delay);

FakeMotionFn FakeMotion() {
    void* fn = dlsym(RTLD_DEFAULT, "XTestFakeMotionEvent");
    if (!fn)
        if (void* lib = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL))
            fn = dlsym(lib, "XTestFakeMotionEvent");
    return reinterpret_cast<FakeMotionFn>(fn);
}

} // namespace

bool PointerFromOutside(const std::vector<wxPoint>& moves, int releaseAfter) {
    const FakeMotionFn move = FakeMotion();
    const FakeButtonFn button = FakeButton();
    Display* display = XOpenDisplay(nullptr);
    if (!display || !move || !button) {
        if (display) XCloseDisplay(display);
        return false;
    }
    for (size_t i = 0; i <= moves.size(); ++i) {
        if (static_cast<int>(i) == releaseAfter) button(display, 1, False, 0);
        if (i < moves.size()) move(display, -1, moves[i].x, moves[i].y, 0);
    }
    // Taken by the server, so its events wait in the program's queue.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

std::vector<wxColour> ScreenRowFromOutside(const wxPoint& from, int width) {
    std::vector<wxColour> row;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return row;
    if (width > 0)
        if (XImage* image = XGetImage(display, DefaultRootWindow(display), from.x, from.y,
                                      static_cast<unsigned int>(width), 1, AllPlanes, ZPixmap)) {
            const auto channel = [](unsigned long pixel, unsigned long mask) {
                int shift = 0;
                while (mask && !(mask & 1)) {
                    mask >>= 1;
                    ++shift;
                }
                return static_cast<unsigned char>(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
            };
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, 0);
                row.emplace_back(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                 channel(pixel, image->blue_mask));
            }
            XDestroyImage(image);
        }
    XCloseDisplay(display);
    return row;
}

namespace {

// Presses and releases the button `forward` (a negative count: `back`) once
// per notch with the pointer over the screen point.
bool TurnWheel(FocusedSimulator& sim, const wxPoint& screen, int notches, unsigned back, unsigned forward) {
    sim.MouseMove(screen);
    PumpEvents(10);
    const FakeButtonFn fake = FakeButton();
    Display* display = XOpenDisplay(nullptr);
    if (!display || !fake) {
        if (display) XCloseDisplay(display);
        return false;
    }
    const unsigned int button = notches < 0 ? back : forward;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        fake(display, button, True, 0);
        fake(display, button, False, 0);
        XFlush(display);
        PumpEvents(10);
    }
    XCloseDisplay(display);
    PumpEvents(20);
    return true;
}

} // namespace

// X reports the wheel as buttons 4 (away from the user) and 5 (towards), and
// its sideways tilt as 6 (left) and 7 (right).
bool UserHands::Wheel(const wxPoint& screen, int notches) {
    return TurnWheel(sim, screen, notches, 4, 5);
}

bool UserHands::Tilt(const wxPoint& screen, int notches) {
    return TurnWheel(sim, screen, notches, 6, 7);
}

namespace {

// Tests share the server's pointer and keyboard: each test starts with the
// pointer near the screen's bottom-right corner (not on its last pixel,
// where a desktop may have an action), whatever the test before left
// (a new window under the pointer would otherwise get its entry from where
// an earlier test stopped, and a move to the same place sends no motion),
// and a test that leaves a button or key pressed, or the pointer grabbed (a
// menu left open, a drag not ended), fails; what it left pressed is let go.
class ServerInputCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        const FakeMotionFn move = FakeMotion();
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        if (move) {
            const Screen* screen = DefaultScreenOfDisplay(display);
            move(display, -1, WidthOfScreen(screen) - 8, HeightOfScreen(screen) - 8, 0);
        }
        XSync(display, False);
        XCloseDisplay(display);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::string left = LetGo();
        if (!left.empty()) ADD_FAILURE() << "the test left the X server's input held:" << left;
    }

private:
    // Lets go of what is held and names it; a grab of another client can
    // only be named.
    static std::string LetGo() {
        const FakeKeyFn key = FakeKey();
        const FakeButtonFn button = FakeButton();
        Display* display = XOpenDisplay(nullptr);
        if (!display) return {};
        std::string left;
        char keys[32] = {};
        XQueryKeymap(display, keys);
        for (int code = 8; code < 256; ++code) {
            if (!(keys[code / 8] & (1 << (code % 8)))) continue;
            const KeySym sym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0);
            const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr;
            left += std::string(" key ") + (name ? name : std::to_string(code)) + " pressed;";
            if (key) key(display, static_cast<unsigned int>(code), False, 0);
        }
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        const unsigned int buttonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
        for (unsigned int b = 0; b < 5; ++b) {
            if (!(mask & buttonMasks[b])) continue;
            left += " mouse button " + std::to_string(b + 1) + " pressed;";
            if (button) button(display, b + 1, False, 0);
        }
        XSync(display, False);
        if (left.empty()) {
            // Taken and given back at once when nobody holds it.
            const int grab = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync,
                                          GrabModeAsync, None, None, CurrentTime);
            if (grab == GrabSuccess)
                XUngrabPointer(display, CurrentTime);
            else if (grab == AlreadyGrabbed)
                left += " the pointer grabbed (a menu left open, a drag not ended);";
            XSync(display, False);
        }
        XCloseDisplay(display);
        return left;
    }
};

} // namespace

bool FocusTakenFromOutside() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 40, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask | FocusChangeMask);
    XMapRaised(display, window);
    // The focus goes only to a window on screen; the server says when it came.
    XEvent event;
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    do
        XWindowEvent(display, window, FocusChangeMask, &event);
    while (event.type != FocusIn);
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool ServerKeyRepeat() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    XCloseDisplay(display);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

void SetServerKeyRepeat(bool on) {
    if (Display* display = XOpenDisplay(nullptr)) {
        if (on)
            XAutoRepeatOn(display);
        else
            XAutoRepeatOff(display);
        XSync(display, False);
        XCloseDisplay(display);
    }
}

void InstallServerInputCheck() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ServerInputCheck);
}

OutsideKeys::OutsideKeys(unsigned long keysym, int everyMs)
    : mThread([this, keysym, everyMs] {
          const FakeKeyFn fake = FakeKey();
          Display* display = XOpenDisplay(nullptr);
          if (!display || !fake) {
              if (display) XCloseDisplay(display);
              return;
          }
          const unsigned int code = XKeysymToKeycode(display, keysym);
          while (!mStop.load()) {
              std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
              if (mStop.load()) break;
              // Counted before it is sent: the program may take the key and
              // the test look at the count before this thread runs again.
              ++mSent;
              fake(display, code, True, 0);
              fake(display, code, False, 0);
              XFlush(display);
          }
          XCloseDisplay(display);
      }) {}

OutsideKeys::~OutsideKeys() {
    mStop = true;
    mThread.join();
}

} // namespace testutil
