#pragma once
// What both test programs install before running: a wx assertion fails the
// running test, a test that leaves the working folder elsewhere fails, and
// every test starts without memory kept for reuse by the tests before it.
#include <atomic>
#include <string>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/log.h>
#include <wx/string.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "core/clsmemoryaccount.h"

namespace testutil {

// Assertions that fired while no test ran (start-up, tear-down); the program
// turns them into a failed exit status.
inline std::atomic<int>& AssertsOutsideTests() {
    static std::atomic<int> count{0};
    return count;
}

inline void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg) {
    const std::string f = file.utf8_string();
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
        std::fprintf(stderr, "%s:%d: wx assertion outside a test in %s: %s %s\n", f.c_str(), line,
                     func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
        ++AssertsOutsideTests();
        return;
    }
    ADD_FAILURE_AT(f.c_str(), line) << "wx assertion in " << func.utf8_string() << ": " << cond.utf8_string()
                                    << " " << msg.utf8_string();
}

// The current working folder, or empty when it no longer exists.
inline std::string CurrentFolder() {
    std::string buf(4096, '\0');
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

// A test that changes the working folder changes it for every test after it in
// the same process, so the change fails the test and is undone.
class WorkingFolderCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { mBefore = CurrentFolder(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Log records that worker threads queued are shown under this test,
        // not under whichever test flushes next.
        wxLog::FlushActive();
        const std::string now = CurrentFolder();
        if (now == mBefore) return;
        ADD_FAILURE() << "the test left the working folder at \"" << (now.empty() ? "(deleted)" : now)
                      << "\" instead of \"" << mBefore << "\"";
        if (!mBefore.empty() && chdir(mBefore.c_str()) != 0)
            std::fprintf(stderr, "cannot return to the working folder %s\n", mBefore.c_str());
    }

private:
    std::string mBefore;
};

// Arrays and scratch kept for reuse are charged to the memory account and
// given back when a charge needs their room: kept by one test, they would
// change what the next one finds held and how much room a limit leaves it.
class KeptMemoryReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { MemoryAccount::GiveBackKept(); }
};

// Call after InitGoogleTest.
inline void InstallTestHarness() {
    wxSetAssertHandler(FailOnWxAssert);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkingFolderCheck);
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeptMemoryReset);
}

// The exit status: a failed test or an assertion outside any test fails the run.
inline int HarnessExitCode(int testsResult) {
    if (AssertsOutsideTests() > 0) {
        std::fprintf(stderr, "%d wx assertion(s) fired outside the tests\n", AssertsOutsideTests().load());
        return testsResult != 0 ? testsResult : 1;
    }
    return testsResult;
}

} // namespace testutil
