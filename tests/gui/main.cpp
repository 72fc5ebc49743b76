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

#include "common/harness.h"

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
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    testutil::InstallTestHarness();
    wxApp::SetInstance(new TestApp);
    if (!WaitForDisplay() || !wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the GUI library (no display?)\n");
        return 1;
    }
    wxLog::SetActiveTarget(new wxLogStderr);
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return testutil::HarnessExitCode(rc);
}
