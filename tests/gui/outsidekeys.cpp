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

} // namespace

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
