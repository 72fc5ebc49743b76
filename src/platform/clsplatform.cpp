#include "platform/clsplatform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wx/control.h>
#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/window.h>

#include <GL/glx.h>

namespace Platform {

void PrepareEntry() {
    // A modal assertion dialog would hang a run without a user; report and go on.
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
}

size_t ReserveStartupHeap(size_t bytes) {
    constexpr size_t kHeapBlockLimit = size_t(32) << 20; // the allocator's adaptive maximum
    constexpr size_t kPiece = size_t(16) << 20;
    // More than the end may keep would be handed back as soon as it is freed.
    if (bytes == 0 || bytes >= 2 * kHeapBlockLimit) return 0;
    if (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit)) == 0) return 0;
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapBlockLimit));
    // The heap grows by the pieces taken here; freed together they leave one
    // free block at its end, below the trim threshold, which later requests
    // are cut from.
    std::vector<void*> pieces;
    pieces.reserve(bytes / kPiece + 1);
    char* const before = static_cast<char*>(::sbrk(0));
    for (size_t got = 0; got < bytes; got += kPiece)
        if (void* p = std::malloc(std::min(kPiece, bytes - got))) pieces.push_back(p);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        std::free(*it);
    char* const after = static_cast<char*>(::sbrk(0));
    // Another allocator (a sanitizer's) leaves the break where it was.
    if (before == reinterpret_cast<char*>(-1) || after <= before ||
        static_cast<size_t>(after - before) < bytes / 2)
        return 0;
    AdviseHugePages(before, static_cast<size_t>(after - before));
    return static_cast<size_t>(after - before);
}

void ReturnFreeHeapMemory() {
    ::malloc_trim(0);
}

long ReadRegistryNumber(const wxString&, const wxString&, const wxString&) {
    return -1;
}

void* GetGLProcAddress(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool HasCurrentGLContext() {
    return glXGetCurrentContext() != nullptr;
}

wxString GetExecutableDir() {
    // Read from the system, not the application object: module loading asks
    // for it on whatever thread reads first.
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string exe = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return wxString::FromUTF8(exe.substr(0, slash == 0 ? 1 : slash));
}

void* LoadModuleEntry(const wxString& path, const char* entryName, wxString& why) {
    void* handle = ::dlopen(path.utf8_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        why = text ? wxString::FromUTF8(text) : wxString("unknown error");
        return nullptr;
    }
    ::dlerror();
    void* entry = ::dlsym(handle, entryName);
    if (!entry) why = wxString::Format("it has no entry %s", entryName);
    return entry;
}

wxString JoinPath(const wxString& dir, const wxString& name) {
    if (dir.empty()) return name;
    if (dir.EndsWith(wxFILE_SEP_PATH)) return dir + name;
    return dir + wxFILE_SEP_PATH + name;
}

namespace {

std::atomic<FileFaultHook> gFileFaultHook{nullptr};

int InjectedFault(FileStep step) {
    const FileFaultHook hook = gFileFaultHook.load(std::memory_order_acquire);
    return hook ? hook(step) : 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts a UTF-8 name to at most `limit` bytes without splitting a character,
// so the temporary name stays within the file-name limit.
std::string Shortened(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

uint64_t NextRandom() {
    // Unique enough across threads and processes; O_EXCL settles any clash.
    static std::atomic<uint64_t> counter{0};
    uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    x ^= static_cast<uint64_t>(getpid()) << 32;
    x += 0x9E3779B97F4A7C15ULL * (counter.fetch_add(1, std::memory_order_relaxed) + 1);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

void SetFileFaultHook(FileFaultHook hook) {
    gFileFaultHook.store(hook, std::memory_order_release);
}

int ResolveLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    // The same bound the kernel puts on a chain of links.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            resolved = current;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = current;
            return 0;
        }
        std::vector<char> target(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) >= target.size()) return ENAMETOOLONG; // changed while being read
        const std::string link(target.data(), static_cast<size_t>(n));
        current = !link.empty() && link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    return ELOOP;
}

int InspectPath(const std::string& path, FileFacts& facts) {
    facts = FileFacts();
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    facts.exists = true;
    facts.regular = S_ISREG(st.st_mode);
    facts.mode = static_cast<unsigned>(st.st_mode & 07777);
    return 0;
}

int CreateFileBeside(const std::string& target, int& fd, std::string& createdPath) {
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string stem = FolderOf(target) + "/." + Shortened(NameOf(target), 200) + ".";
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        uint64_t r = NextRandom();
        std::string name = stem;
        for (int i = 0; i < 8; ++i, r /= 36)
            name += kDigits[r % 36];
        name += ".tmp";
        // 0666 lets the process's umask decide, as for any new file.
        const int created = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (created >= 0) {
            fd = created;
            createdPath = name;
            return 0;
        }
        err = errno;
    }
    return err;
}

int SetFileMode(int fd, unsigned mode) {
    return fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (const int fault = InjectedFault(FileStep::Write)) return fault;
        const ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int SyncFile(int fd) {
    if (const int fault = InjectedFault(FileStep::Sync)) return fault;
    return fsync(fd) == 0 ? 0 : errno;
}

int CloseFile(int fd) {
    // On Linux the descriptor is gone even when close reports EINTR.
    return close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int RenameFile(const std::string& from, const std::string& to) {
    if (const int fault = InjectedFault(FileStep::Rename)) return fault;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int SyncFolderOf(const std::string& path) {
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    // Some file systems cannot sync a folder; the rename stands there as it is.
    const int err = fsync(dir) == 0 || errno == EINVAL ? 0 : errno;
    close(dir);
    return err;
}

int RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

std::string ErrorText(int err) {
    char buf[256];
    // The GNU form: the text it returns need not be in buf.
    return strerror_r(err, buf, sizeof buf);
}

int64_t PhysicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<int64_t>(pages) * page;
}

void AdviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const long page = ::sysconf(_SC_PAGESIZE);
    if (!data || page <= 0 || bytes < (size_t(2) << 20)) return;
    const uintptr_t p = static_cast<uintptr_t>(page);
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + p - 1) / p * p;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / p * p;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

bool SetDrawnBackground(wxWindow& window, const wxColour& colour) {
#ifdef __WXGTK3__
    // The library paints these windows from the colour it keeps.
    return window.wxWindowBase::SetBackgroundColour(colour);
#else
    return window.wxWindow::SetBackgroundColour(colour);
#endif
}

void UseBarsBesideClientArea(wxWindow& window) {
#ifdef __WXGTK3__
    // A window with scroll-bar styles is held by a scrolled window of the
    // toolkit, whose overlay mode draws the bars over the content.
    using SetOverlay = void (*)(void*, int);
    using IsA = int (*)(void*, unsigned long);
    using TypeOf = unsigned long (*)();
    static const auto setOverlay =
        reinterpret_cast<SetOverlay>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    static const auto isA = reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto scrolledType =
        reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    void* widget = window.m_widget;
    if (!setOverlay || !isA || !scrolledType || !widget || !isA(widget, scrolledType())) return;
    setOverlay(widget, 0);
#else
    (void)window;
#endif
}

int LeastDrawWidth(wxWindow& window) {
#ifdef __WXGTK3__
    using PreferredWidth = void (*)(void*, int*, int*);
    static const auto preferred =
        reinterpret_cast<PreferredWidth>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    void* widget = window.m_widget;
    if (!preferred || !widget) return 0;
    int least = 0, natural = 0;
    preferred(widget, &least, &natural);
    return std::max(0, least);
#else
    (void)window;
    return 0;
#endif
}

bool SetDrawnFont(wxWindow& window, const wxFont& font) {
#ifdef __WXGTK3__
    return window.wxWindowBase::SetFont(font);
#else
    return window.wxWindow::SetFont(font);
#endif
}

#ifdef __WXGTK3__
namespace {

// Leaves of the tree that the toolkit draws with a style of their own. The
// window with the keyboard focus stays where it is: taking it out would move
// the focus, and a field that commits its text when it loses the focus would
// commit while its panel closes.
void CollectStyledControls(wxWindow& window, const wxWindow* focus,
                           std::vector<wxWeakRef<wxWindow>>& styled) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (child->GetChildren().empty()) {
            if (child != focus && (child->UseBgCol() || child->UseForegroundColour()) &&
                dynamic_cast<wxControl*>(child))
                styled.emplace_back(child);
        } else {
            CollectStyledControls(*child, focus, styled);
        }
    }
}

// The few toolkit calls closing needs, looked up in the loaded toolkit at
// run time so that building needs none of its headers.
struct ToolkitCalls {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    using Type = unsigned long;
    Type (*displayType)() = nullptr;
    Type (*screenType)() = nullptr;
    Type (*entryType)() = nullptr;
    Type (*containerType)() = nullptr;
    Type (*comboType)() = nullptr;
    int (*isA)(void*, Type) = nullptr;
    unsigned (*signalLookup)(const char*, Type) = nullptr;
    unsigned long (*handlerFind)(void*, int, unsigned, unsigned, void*, void*, void*) = nullptr;
    void (*handlerDisconnect)(void*, unsigned long) = nullptr;
    void* (*widgetWindow)(void*) = nullptr;
    int (*widgetRealized)(void*) = nullptr;
    int (*widgetIsFocus)(void*) = nullptr;
    void (*widgetUnrealize)(void*) = nullptr;
    void* (*widgetToplevel)(void*) = nullptr;
    void (*forall)(void*, void (*)(void*, void*), void*) = nullptr;
    List* (*attachedMenus)(void*) = nullptr;
    int (*isAncestor)(void*, void*) = nullptr;
    void* (*windowDisplay)(void*) = nullptr;
    void* (*windowToplevel)(void*) = nullptr;
    List* (*windowChildren)(void*) = nullptr;
    void (*windowUserData)(void*, void**) = nullptr;
    void* (*defaultScreen)(void*) = nullptr;
    void* (*settingsFor)(void*) = nullptr;
    unsigned seatRemoved = 0, composited = 0, notify = 0;

    static const ToolkitCalls& Get() {
        static const ToolkitCalls calls;
        return calls;
    }

    bool Usable() const { return seatRemoved && composited && notify; }

private:
    template <class F> static bool Find(F& to, const char* name) {
        to = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
        return to != nullptr;
    }

    ToolkitCalls() {
        const bool found =
            Find(displayType, "gdk_display_get_type") && Find(screenType, "gdk_screen_get_type") &&
            Find(entryType, "gtk_entry_get_type") && Find(containerType, "gtk_container_get_type") &&
            Find(comboType, "gtk_combo_box_get_type") && Find(isA, "g_type_check_instance_is_a") &&
            Find(signalLookup, "g_signal_lookup") && Find(handlerFind, "g_signal_handler_find") &&
            Find(handlerDisconnect, "g_signal_handler_disconnect") &&
            Find(widgetWindow, "gtk_widget_get_window") && Find(widgetRealized, "gtk_widget_get_realized") &&
            Find(widgetIsFocus, "gtk_widget_is_focus") && Find(widgetUnrealize, "gtk_widget_unrealize") &&
            Find(widgetToplevel, "gtk_widget_get_toplevel") && Find(forall, "gtk_container_forall") &&
            Find(attachedMenus, "gtk_menu_get_for_attach_widget") &&
            Find(isAncestor, "gtk_widget_is_ancestor") && Find(windowDisplay, "gdk_window_get_display") &&
            Find(windowToplevel, "gdk_window_get_toplevel") &&
            Find(windowChildren, "gdk_window_peek_children") &&
            Find(windowUserData, "gdk_window_get_user_data") &&
            Find(defaultScreen, "gdk_display_get_default_screen") &&
            Find(settingsFor, "gtk_settings_get_for_screen");
        if (!found) return;
        seatRemoved = signalLookup("seat-removed", displayType());
        composited = signalLookup("composited-changed", screenType());
        notify = signalLookup("notify", screenType());
    }
};

struct DoomedParts {
    std::vector<void*> nativeWindows; // each hangs a handler on the display
    std::vector<void*> entries;       // each makes two new ones as it goes
    std::vector<void*> popups;        // each hangs one on the screen and one on its settings
};

// Native windows of the tree in the order they were made: a window's list
// of children holds the newest first.
void CollectNativeWindows(const ToolkitCalls& gtk, void* window, void* rootWidget, DoomedParts& parts) {
    void* owner = nullptr;
    gtk.windowUserData(window, &owner);
    if (owner && (owner == rootWidget || gtk.isAncestor(owner, rootWidget)))
        parts.nativeWindows.push_back(window);
    ToolkitCalls::List* last = gtk.windowChildren(window);
    while (last && last->next)
        last = last->next;
    for (ToolkitCalls::List* child = last; child; child = child->prev)
        CollectNativeWindows(gtk, child->data, rootWidget, parts);
}

// Widgets of the tree, the toolkit's own inner ones too, parents first.
void CollectWidgets(const ToolkitCalls& gtk, void* widget, DoomedParts& parts) {
    if (gtk.widgetRealized(widget) && !gtk.widgetIsFocus(widget) && gtk.isA(widget, gtk.entryType()))
        parts.entries.push_back(widget);
    // A combo box's list is its own and goes with it; a menu some other
    // owner attaches for a while is not touched.
    if (gtk.isA(widget, gtk.comboType()))
        for (ToolkitCalls::List* menu = gtk.attachedMenus(widget); menu; menu = menu->next)
            if (void* top = gtk.widgetToplevel(menu->data)) parts.popups.push_back(top);
    if (gtk.isA(widget, gtk.containerType())) {
        struct Walk {
            const ToolkitCalls* gtk;
            DoomedParts* parts;
        } walk{&gtk, &parts};
        gtk.forall(
            widget,
            [](void* child, void* data) {
                Walk* w = static_cast<Walk*>(data);
                CollectWidgets(*w->gtk, child, *w->parts);
            },
            &walk);
    }
}

// The handler each owner hangs on instance for signal, removed when `release`
// is set; returns how many there were.
size_t HandlersOf(const ToolkitCalls& gtk, void* instance, unsigned signal, const std::vector<void*>& owners,
                  bool release) {
    constexpr int kMatchId = 1, kMatchData = 16;
    size_t found = 0;
    for (void* owner : owners)
        if (unsigned long id =
                gtk.handlerFind(instance, kMatchId | kMatchData, signal, 0, nullptr, nullptr, owner)) {
            ++found;
            if (release) gtk.handlerDisconnect(instance, id);
        }
    return found;
}

// Every native window hangs a handler on the display, and every popup list
// one on the screen and one on its settings; going removes each by scanning
// all the handlers there, so closing thousands of windows was quadratic.
// Removing the tree's handlers first, each found by its owner in the order
// they were made, keeps every later scan as short as the handlers of the
// windows that stay. They only carry news of input devices and of the
// theme, of no use to a window about to go. A text field that goes while it
// has its native windows makes two more for its icons, which this pass
// would miss; one that has given them up makes none.
size_t SharedHandlers(wxWindow& root, bool release) {
    const ToolkitCalls& gtk = ToolkitCalls::Get();
    void* rootWidget = root.GetHandle();
    if (!gtk.Usable() || !rootWidget) return 0;
    void* inner = gtk.widgetWindow(rootWidget);
    if (!inner) return 0;
    void* top = gtk.windowToplevel(inner);
    DoomedParts parts;
    CollectNativeWindows(gtk, top, rootWidget, parts);
    CollectWidgets(gtk, rootWidget, parts);
    for (void* popup : parts.popups)
        if (void* window = gtk.widgetWindow(popup)) CollectNativeWindows(gtk, window, popup, parts);
    void* display = gtk.windowDisplay(top);
    void* screen = gtk.defaultScreen(display);
    const size_t found = HandlersOf(gtk, display, gtk.seatRemoved, parts.nativeWindows, release) +
                         HandlersOf(gtk, screen, gtk.composited, parts.popups, release) +
                         HandlersOf(gtk, gtk.settingsFor(screen), gtk.notify, parts.popups, release);
    if (release)
        for (void* entry : parts.entries)
            gtk.widgetUnrealize(entry);
    return found;
}

} // namespace
#endif

#ifdef __WXGTK3__
namespace {

// The toolkit calls the wheel needs, looked up at run time as above.
struct WheelCalls {
    using Callback = void (*)();
    unsigned long (*connect)(void*, const char*, Callback, void*, void*, int) = nullptr;
    int (*direction)(const void*, int*) = nullptr;
    int (*deltas)(const void*, double*, double*) = nullptr;
    int (*rootCoords)(const void*, double*, double*) = nullptr;
    int (*state)(const void*, unsigned*) = nullptr;

    static const WheelCalls& Get() {
        static const WheelCalls calls;
        return calls;
    }
    bool Usable() const { return connect && direction && deltas && rootCoords && state; }

private:
    template <class F> static void Find(F& to, const char* name) {
        to = reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
    }
    WheelCalls() {
        Find(connect, "g_signal_connect_data");
        Find(direction, "gdk_event_get_scroll_direction");
        Find(deltas, "gdk_event_get_scroll_deltas");
        Find(rootCoords, "gdk_event_get_root_coords");
        Find(state, "gdk_event_get_state");
    }
};

// The toolkit's scroll event as the library's wheel event; false for one
// that turns nothing.
bool WheelEventOf(const WheelCalls& gdk, const void* scroll, wxWindow& window, wxMouseEvent& event) {
    enum { kUp, kDown, kLeft, kRight, kSmooth };
    int direction = kSmooth;
    double dx = 0.0, dy = 0.0;
    if (!gdk.direction(scroll, &direction)) direction = kSmooth;
    if (direction == kSmooth && !gdk.deltas(scroll, &dx, &dy)) return false;
    // As the library counts: a notch is 120, positive away from the user
    // (up) and to the right.
    switch (direction) {
    case kUp:
        dy = -1.0;
        break;
    case kDown:
        dy = 1.0;
        break;
    case kLeft:
        dx = -1.0;
        break;
    case kRight:
        dx = 1.0;
        break;
    default:
        break;
    }
    const bool vertical = dy != 0.0 || dx == 0.0;
    const double turn = vertical ? dy : dx;
    if (turn == 0.0) return false;
    event.SetEventType(wxEVT_MOUSEWHEEL);
    event.SetEventObject(&window);
    event.SetId(window.GetId());
    event.m_wheelAxis = vertical ? wxMOUSE_WHEEL_VERTICAL : wxMOUSE_WHEEL_HORIZONTAL;
    const double rotation = (vertical ? -turn : turn) * 120.0;
    event.m_wheelRotation = static_cast<int>(rotation);
    if (event.m_wheelRotation == 0) event.m_wheelRotation = rotation > 0 ? 1 : -1;
    event.m_wheelDelta = 120;
    event.m_linesPerAction = 3;
    event.m_columnsPerAction = 3;
    double x = 0.0, y = 0.0;
    if (gdk.rootCoords(scroll, &x, &y))
        event.SetPosition(window.ScreenToClient(wxPoint(static_cast<int>(x), static_cast<int>(y))));
    unsigned mods = 0;
    gdk.state(scroll, &mods);
    event.SetShiftDown((mods & 1u) != 0);
    event.SetControlDown((mods & 4u) != 0);
    event.SetAltDown((mods & 8u) != 0);
    return true;
}

int OnNativeScroll(void*, void* scroll, void* data) {
    auto* window = static_cast<wxWindow*>(data);
    wxMouseEvent event;
    if (!WheelEventOf(WheelCalls::Get(), scroll, *window, event)) return 0;
    // Handled: the toolkit's own handling of the control does not run.
    return window->GetEventHandler()->ProcessEvent(event) ? 1 : 0;
}

} // namespace
#endif

void OfferNativeWheelToHandlers(wxWindow& control) {
#ifdef __WXGTK3__
    // The library offers the wheel to the handlers from the one widget of a
    // control it listens to; a control built of several (a combo box's text
    // and its button) takes the wheel in its outer widget unasked.
    const WheelCalls& gdk = WheelCalls::Get();
    void* outer = control.m_widget;
    if (!gdk.Usable() || !outer || outer == control.GetConnectWidget()) return;
    gdk.connect(outer, "scroll-event", reinterpret_cast<WheelCalls::Callback>(&OnNativeScroll), &control,
                nullptr, 0);
#else
    (void)control;
#endif
}

bool HasFocusWithin(const wxWindow& control) {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
        if (w == &control) return true;
        if (w->IsTopLevel()) break;
    }
#ifdef __WXGTK3__
    using Widget = void* (*)(void*);
    using Is = int (*)(void*, void*);
    static const auto toplevel = reinterpret_cast<Widget>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_toplevel"));
    static const auto focus = reinterpret_cast<Widget>(::dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    static const auto isAncestor = reinterpret_cast<Is>(::dlsym(RTLD_DEFAULT, "gtk_widget_is_ancestor"));
    static const auto hasFocus =
        reinterpret_cast<int (*)(void*)>(::dlsym(RTLD_DEFAULT, "gtk_widget_has_focus"));
    void* widget = control.GetHandle();
    if (!toplevel || !focus || !isAncestor || !hasFocus || !widget) return false;
    // The focus widget of the control's window, while that window is the
    // one the keys go to.
    void* inner = focus(toplevel(widget));
    return inner && hasFocus(inner) && (inner == widget || isAncestor(inner, widget));
#else
    return false;
#endif
}

size_t CountSharedHandlers(wxWindow& root) {
#ifdef __WXGTK3__
    return SharedHandlers(root, false);
#else
    (void)root;
    return 0;
#endif
}

void DestroyWindowTree(wxWindow& root) {
#ifdef __WXGTK3__
    SharedHandlers(root, true);
    std::vector<wxWeakRef<wxWindow>> styled;
    CollectStyledControls(root, wxWindow::FindFocus(), styled);
    // Taken out of the tree without a new parent, as a hidden holder window
    // would give them toolkit windows again. The library counts a window
    // without a parent as a top-level one and scans that list for every
    // window destroyed, so they leave it again.
    for (wxWindow* control : styled) {
        control->Reparent(nullptr);
        wxTopLevelWindows.DeleteObject(control);
    }
    root.Destroy();
    // A panel may destroy a control of its own while it goes (an edit box it
    // opened); its reference is then empty.
    for (wxWeakRef<wxWindow>& control : styled)
        if (wxWindow* left = control.get()) left->Destroy();
#else
    root.Destroy();
#endif
}

} // namespace Platform
