// The X server's keyboard focus as window tests need it: the window a test
// types into or clicks holds it, asked of the server itself. The toolkit asks
// for the focus with the time of the process's last input, and the server
// ignores a request older than its last change of focus, which another
// program on the display (a copy of this one that a test started) may have
// made later; the focus then stays where that program left it and the keys
// go nowhere.
#include "common/userhands.h"

#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

// Last: its macros (None, Status, ...) would break the program's headers.
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace testutil {

namespace {

// The toolkit's entries, looked up in the libraries the GUI library loaded
// (its headers are not installed).
struct Toolkit {
    template <class Fn> static void Find(Fn& fn, const char* name) {
        fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
    }
    Toolkit() {
        Find(widgetWindow, "gtk_widget_get_window");
        Find(hasToplevelFocus, "gtk_window_has_toplevel_focus");
        Find(windowXid, "gdk_x11_window_get_xid");
        Find(lookupWindow, "gdk_x11_window_lookup_for_display");
        Find(toplevelOf, "gdk_window_get_toplevel");
        Find(userData, "gdk_window_get_user_data");
        Find(defaultDisplay, "gdk_display_get_default");
        Find(trapPush, "gdk_x11_display_error_trap_push");
        Find(trapPopIgnored, "gdk_x11_display_error_trap_pop_ignored");
        Find(defaultSeat, "gdk_display_get_default_seat");
        Find(seatKeyboard, "gdk_seat_get_keyboard");
        Find(seatPointer, "gdk_seat_get_pointer");
        Find(deviceGrabbed, "gdk_display_device_is_grabbed");
        complete = widgetWindow && hasToplevelFocus && windowXid && lookupWindow && toplevelOf && userData &&
                   defaultDisplay && trapPush && trapPopIgnored && defaultSeat && seatKeyboard &&
                   seatPointer && deviceGrabbed;
    }
    void* (*widgetWindow)(void*) = nullptr;
    int (*hasToplevelFocus)(void*) = nullptr;
    unsigned long (*windowXid)(void*) = nullptr;
    void* (*lookupWindow)(void*, unsigned long) = nullptr;
    void* (*toplevelOf)(void*) = nullptr;
    void (*userData)(void*, void**) = nullptr;
    void* (*defaultDisplay)() = nullptr;
    void (*trapPush)(void*) = nullptr;
    void (*trapPopIgnored)(void*) = nullptr;
    void* (*defaultSeat)(void*) = nullptr;
    void* (*seatKeyboard)(void*) = nullptr;
    void* (*seatPointer)(void*) = nullptr;
    int (*deviceGrabbed)(void*, void*) = nullptr;
    bool complete = false;
};

const Toolkit& Gtk() {
    static const Toolkit toolkit;
    return toolkit;
}

Display* ServerDisplay() {
    return Gtk().complete ? static_cast<Display*>(wxGetX11Display()) : nullptr;
}

// Runs server requests that may fail (a window unmapped in between) without
// the toolkit ending the process over the error.
template <class Requests> void Trapped(Requests requests) {
    const Toolkit& gtk = Gtk();
    void* display = gtk.defaultDisplay();
    gtk.trapPush(display);
    requests();
    gtk.trapPopIgnored(display);
}

// The toolkit's top-level window (of the program's own, the GUI library's
// or the toolkit's own dialogs) in which the server's keyboard focus lies,
// if the toolkit has seen the focus come; null otherwise.
void* FocusedToplevel(Display* display) {
    const Toolkit& gtk = Gtk();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return nullptr;
    void* window = gtk.lookupWindow(gtk.defaultDisplay(), focus);
    if (!window) return nullptr; // another client's window, or the root
    void* widget = nullptr;
    gtk.userData(gtk.toplevelOf(window), &widget);
    return widget && gtk.hasToplevelFocus(widget) ? widget : nullptr;
}

// The test whose window could not get the focus: its later presses fail at once.
const ::testing::TestInfo* gRefusedIn = nullptr;

} // namespace

bool HoldServerFocus(wxWindow* window) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(window ? wxGetTopLevelParent(window) : nullptr);
    Display* display = ServerDisplay();
    if (!top || !display || !top->IsShownOnScreen() || !top->GetHandle()) return false;
    const auto holds = [&] { return FocusedToplevel(display) == top->GetHandle(); };
    if (holds()) return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test && test == gRefusedIn) return false;
    // Asked with the server's own time, which no earlier change of focus
    // can be newer than, and asked again while the toolkit has not seen it
    // come (another client may take it in between).
    const Toolkit& gtk = Gtk();
    wxStopWatch watch;
    do {
        void* gdkWindow = gtk.widgetWindow(top->GetHandle());
        if (const Window xwindow = gdkWindow ? gtk.windowXid(gdkWindow) : 0)
            Trapped([&] {
                XRaiseWindow(display, xwindow);
                XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
                XSync(display, False);
            });
        if (PumpUntil(holds, 1000)) return true;
    } while (watch.Time() < 20000);
    gRefusedIn = test;
    return false;
}

bool ProgramHoldsServerFocus(wxWindow*& window) {
    window = nullptr;
    Display* display = ServerDisplay();
    void* focused = display ? FocusedToplevel(display) : nullptr;
    if (!focused) return false;
    for (wxWindow* top : wxTopLevelWindows)
        if (top->GetHandle() == focused) window = top;
    return true;
}

bool ProgramGrabs(bool keyboard) {
    const Toolkit& gtk = Gtk();
    if (!gtk.complete) return false;
    void* display = gtk.defaultDisplay();
    void* seat = display ? gtk.defaultSeat(display) : nullptr;
    void* device = seat ? (keyboard ? gtk.seatKeyboard(seat) : gtk.seatPointer(seat)) : nullptr;
    return device && gtk.deviceGrabbed(display, device);
}

wxWindow* TopLevelAt(const wxPoint& screen) {
    const Toolkit& gtk = Gtk();
    std::vector<std::pair<Window, wxWindow*>> under;
    for (wxWindow* w : wxTopLevelWindows) {
        if (!gtk.complete || !w->GetHandle() || !w->IsShownOnScreen() || !w->GetScreenRect().Contains(screen))
            continue;
        if (void* gdkWindow = gtk.widgetWindow(w->GetHandle()))
            under.emplace_back(gtk.windowXid(gdkWindow), w);
    }
    if (under.size() < 2) return under.empty() ? nullptr : under.front().second;
    // Several overlap there: the server's stacking order (bottom first)
    // tells which one the pointer meets.
    Display* display = ServerDisplay();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    wxWindow* topmost = under.back().second;
    if (display && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            for (const auto& [xwindow, w] : under)
                if (children[i] == xwindow) topmost = w;
        if (children) XFree(children);
    }
    return topmost;
}

ServerFocusKept::ServerFocusKept() {
    if (Display* display = ServerDisplay()) {
        Window window = 0;
        XGetInputFocus(display, &window, &mRevert);
        mWindow = window;
    }
}

ServerFocusKept::~ServerFocusKept() {
    Display* display = ServerDisplay();
    if (!display) return;
    // A window that is gone or hidden since has the focus where the server
    // put it when it went.
    Trapped([&] {
        XWindowAttributes seen;
        const bool focusable =
            mWindow == None || mWindow == PointerRoot ||
            (XGetWindowAttributes(display, mWindow, &seen) && seen.map_state == IsViewable);
        if (focusable) XSetInputFocus(display, mWindow, mRevert, CurrentTime);
        XSync(display, False);
    });
}

} // namespace testutil
