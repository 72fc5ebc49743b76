// Window and GL test entry: a real application object under Xvfb.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "common/harness.h"
#include "common/toolkitcomplaints.h"
#include "common/userhands.h"

// Last: its macros (None, Status, ...) would break the program's headers.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override {
        wxImage::AddHandler(new wxPNGHandler);
        return true;
    }
};
// Many test processes start against one X server at once; under load the
// server can refuse a connection for a moment. Wait until it accepts one
// (10 s at most) so the toolkit's single attempt meets a ready server.
// The server's key repeat is turned off through that connection, which is
// kept open for the process's life (a server whose last client leaves resets
// its keyboard): a typed key is a press and a release sent one after the
// other, and on a loaded machine the release can come later than the repeat
// delay, so the server would type the key again ("functttttion"). No test
// holds a key down to have it repeat. It is turned back on when the process
// ends (see below).
Display* gKeyRepeatOff = nullptr;

// The display may be the user's own desktop: key repeat that was on is
// turned back on when this process ends, however it ends (a failed test, a
// signal, a kill), by a process of its own that waits for this one's end: it
// reads a pipe whose writing end only this process holds. The watcher is a
// fresh start of this program, not a fork of this process: another thread
// may hold a lock (the allocator's, Xlib's) at the fork, and a forked copy
// would wait for it for ever instead of turning key repeat back on.
constexpr const char* kWatchArgument = "--key-repeat-back-on-at-end";
constexpr int kWatchFd = 200;

[[noreturn]] void WatchAndTurnKeyRepeatOn() {
    // Nothing of the process that started it stays open here.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != kWatchFd) close(fd);
    char byte = 0;
    ssize_t got = 0;
    do
        got = read(kWatchFd, &byte, 1);
    while (got > 0 || (got < 0 && errno == EINTR));
    if (Display* display = XOpenDisplay(nullptr)) {
        XAutoRepeatOn(display);
        XSync(display, False);
        XCloseDisplay(display);
    }
    _exit(0);
}

void KeyRepeatBackOnAtEnd(Display* display) {
    XKeyboardState state;
    XGetKeyboardControl(display, &state);
    if (state.global_auto_repeat != AutoRepeatModeOn) return;
    std::string exe(4096, '\0');
    const ssize_t len = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (len <= 0) return;
    exe.resize(static_cast<size_t>(len));
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    if (ends[0] == kWatchFd) { // dup2 onto itself would keep it closed on exec
        const int moved = fcntl(ends[0], F_DUPFD_CLOEXEC, kWatchFd + 1);
        close(ends[0]);
        ends[0] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (ends[0] >= 0) posix_spawn_file_actions_adddup2(&actions, ends[0], kWatchFd);
    char* argv[] = {exe.data(), const_cast<char*>(kWatchArgument), nullptr};
    pid_t watcher = -1;
    const bool started =
        ends[0] >= 0 && posix_spawn(&watcher, exe.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (ends[0] >= 0) close(ends[0]);
    // The writing end stays open, closed on exec, until this process ends.
    if (!started) close(ends[1]);
}

bool WaitForDisplay() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            KeyRepeatBackOnAtEnd(display);
            XAutoRepeatOff(display);
            XSync(display, False);
            gKeyRepeatOff = display;
            if (attempt > 0) std::fprintf(stderr, "display accepted after %d retries\n", attempt);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The toolkit opens its own connection once and gives up at the first
// refusal; under heavy load that can still happen after the probe above.
// Opening the toolkit's display here until it succeeds, as its default,
// makes the toolkit's own later start use it. Only the display is opened:
// the GUI library starts the toolkit itself, after keeping it off the
// process's locale, which it may do only before the toolkit starts. The
// toolkit library is already loaded with the GUI library, so its entries are
// looked up rather than linked.
bool StartToolkit() {
    using OpenDisplay = void* (*)(const char*);
    using GetManager = void* (*)();
    using SetDefault = void (*)(void*, void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_open"));
    auto manager = reinterpret_cast<GetManager>(dlsym(RTLD_DEFAULT, "gdk_display_manager_get"));
    auto setDefault =
        reinterpret_cast<SetDefault>(dlsym(RTLD_DEFAULT, "gdk_display_manager_set_default_display"));
    if (!open || !manager || !setDefault) return true; // another toolkit: leave it to the GUI library
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (void* display = open(nullptr)) {
            setDefault(manager(), display);
            if (attempt > 0) std::fprintf(stderr, "toolkit display opened after %d retries\n", attempt);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kWatchArgument) == 0) WatchAndTurnKeyRepeatOn();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    testutil::InstallTestHarness();
    testutil::FailTestsOnToolkitComplaints();
    testutil::InstallServerInputCheck();
    wxApp::SetInstance(new TestApp);
    if (!WaitForDisplay() || !StartToolkit()) {
        std::fprintf(stderr, "cannot start the GUI library: the display refuses connections\n");
        return 1;
    }
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI library\n");
        return 1;
    }
    wxLog::SetActiveTarget(new wxLogStderr);
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return testutil::HarnessExitCode(rc);
}
