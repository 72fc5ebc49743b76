// The test harness itself: what must fail a test does.
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/debug.h>

#include <unistd.h>

#include "common/harness.h"
#include "common/tempdir.h"

namespace {

// Provokes a wxWidgets assertion and a changed working folder on purpose and catches the failures
// with gtest's SPI macros, so a test here passes only when the harness reports them. The folder
// check is driven by hand, as a pair of start and end calls.
TEST(HarnessTest, WxAssertionFailsTheRunningTest) {
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate assertion"), "deliberate assertion");
    EXPECT_NONFATAL_FAILURE(wxASSERT(1 + 1 == 3), "1 + 1 == 3");
}

TEST(HarnessTest, ChangedWorkingFolderFailsTheTestAndIsUndone) {
    const std::string before = testutil::CurrentFolder();
    ASSERT_FALSE(before.empty());
    static testutil::WorkingFolderCheck check;
    static const ::testing::TestInfo* info;
    info = ::testing::UnitTest::GetInstance()->current_test_info();
    check.OnTestStart(*info);
    testutil::TempDir dir;
    ASSERT_EQ(chdir(dir.Root().c_str()), 0);
    EXPECT_NONFATAL_FAILURE(check.OnTestEnd(*info), "left the working folder");
    EXPECT_EQ(testutil::CurrentFolder(), before);

    // An unchanged folder passes.
    check.OnTestStart(*info);
    // Stands outside the failure macro, so a failure reported here would fail this test.
    check.OnTestEnd(*info);
}

TEST(HarnessTest, TempDirLeavesItselfBeforeItIsDeleted) {
    const std::string before = testutil::CurrentFolder();
    std::string root;
    {
        testutil::TempDir dir;
        root = dir.Root();
        ASSERT_TRUE(testutil::WriteFile(dir.Path("a.txt"), "x"));
        ASSERT_EQ(chdir(dir.Root().c_str()), 0);
    }
    // The TempDir went out of scope while its folder was still the working folder.
    EXPECT_EQ(testutil::CurrentFolder(), before);
    EXPECT_NE(access(root.c_str(), F_OK), 0);
}

} // namespace
