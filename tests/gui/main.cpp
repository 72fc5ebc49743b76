// Window and GL test entry: a real application object under Xvfb.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include "common/harness.h"
#include "common/toolkitcomplaints.h"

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
bool WaitForDisplay() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            if (attempt > 0) std::fprintf(stderr, "display accepted after %d retries\n", attempt);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The toolkit opens its own connection once and gives up at the first
// refusal; under heavy load that can still happen after the probe above.
// Opening it here until it succeeds makes the toolkit's own later call a
// no-op that reports success. The toolkit library is already loaded with the
// GUI library, so its entry is looked up rather than linked.
bool StartToolkit() {
    using InitCheck = int (*)(int*, char***);
    auto initCheck = reinterpret_cast<InitCheck>(dlsym(RTLD_DEFAULT, "gtk_init_check"));
    if (!initCheck) return true; // another toolkit: leave it to the GUI library
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (initCheck(nullptr, nullptr)) {
            if (attempt > 0) std::fprintf(stderr, "toolkit started after %d retries\n", attempt);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    testutil::InstallTestHarness();
    testutil::FailTestsOnToolkitComplaints();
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
