// The hooks through which the lower layers reach the program: all are
// installed once the program has started, and all go when it quits.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "misc/clshooktable.h"

namespace {

std::string Joined(const std::vector<wxString>& names) {
    std::string text;
    for (const wxString& name : names)
        text += name.ToStdString() + "; ";
    return text;
}

TEST(HookTable, EveryHookIsInstalledAfterStartAndRemovedAtQuit) {
    const std::vector<wxString> before = UnsetHooks();
    EXPECT_FALSE(before.empty());
    testutil::TempDir settings;
    {
        testutil::RunningProgram run(settings.Root());
        ASSERT_TRUE(run.started);
        EXPECT_TRUE(UnsetHooks().empty()) << Joined(UnsetHooks());
        run.Quit();
    }
    EXPECT_EQ(Joined(UnsetHooks()), Joined(before));
}

} // namespace
