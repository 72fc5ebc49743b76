// Key presses from outside the program's main thread, for tests of work that
// keeps the main thread busy and must still take a key.
#include "common/userhands.h"

#include <chrono>

// Last: its macros (None, Status, ...) would break the program's headers.
#include <X11/Xlib.h>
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

} // namespace

bool UserHands::Wheel(const wxPoint& screen, int notches) {
    sim.MouseMove(screen);
    PumpEvents(10);
    const FakeButtonFn fake = FakeButton();
    Display* display = XOpenDisplay(nullptr);
    if (!display || !fake) {
        if (display) XCloseDisplay(display);
        return false;
    }
    // X reports the wheel as buttons 4 (away from the user) and 5 (towards).
    const unsigned int button = notches < 0 ? 4 : 5;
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
              fake(display, code, True, 0);
              fake(display, code, False, 0);
              XFlush(display);
              ++mSent;
          }
          XCloseDisplay(display);
      }) {}

OutsideKeys::~OutsideKeys() {
    mStop = true;
    mThread.join();
}

} // namespace testutil
