// Headless test entry: wxBase only.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "common/harness.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testutil::InstallTestHarness();
    int rc = 0;
    {
        // The block ends the initializer's life, and so shuts wxWidgets down, after the tests but
        // before the harness turns rc into the exit code.
        wxInitializer init;
        if (!init.IsOk()) return 1;
        wxLog::SetActiveTarget(new wxLogStderr);
        rc = RUN_ALL_TESTS();
    }
    return testutil::HarnessExitCode(rc);
}
