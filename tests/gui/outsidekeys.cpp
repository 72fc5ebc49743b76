// Key presses from outside the program's main thread, for tests of work that
// keeps the main thread busy and must still take a key.
#include "common/userhands.h"

#include <chrono>

// Last: its macros (None, Status, ...) would break the program's headers.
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
bool TurnWheel(wxUIActionSimulator& sim, const wxPoint& screen, int notches, unsigned back,
               unsigned forward) {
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
