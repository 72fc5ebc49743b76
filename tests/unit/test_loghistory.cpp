// The console's log history stays bounded however long the program runs:
// playback writes a record for every step it reads.
#include <gtest/gtest.h>

#include <wx/log.h>

#include "widgetctrl/clswxlogguiex.h"

namespace {

class LogHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        wxLog::FlushActive();
        mOld = wxLog::SetActiveTarget(&mLog);
        mOldLevel = wxLog::GetLogLevel();
        wxLog::SetLogLevel(wxLOG_Max);
    }
    void TearDown() override {
        wxLog::SetActiveTarget(mOld);
        wxLog::SetLogLevel(mOldLevel);
    }
    // Records in batches, as idle flushes take them.
    void Write(int from, int to, int batch) {
        for (int i = from; i < to; ++i) {
            wxLogMessage("step %d read", i);
            if ((i + 1) % batch == 0) mLog.Flush();
        }
        mLog.Flush();
    }

    wxLogGuiEX mLog;
    wxLog* mOld = nullptr;
    wxLogLevel mOldLevel = 0;
};

} // namespace

TEST_F(LogHistoryTest, KeepsTheLatestRecordsUpToItsBound) {
    const int kept = static_cast<int>(wxLogGuiEX::kHistoryKept);
    const struct {
        const char* name;
        int written;
        int batch;
    } cases[] = {
        {"fewer than the bound", 250, 7},
        {"exactly the bound", kept, 100},
        {"one past the bound", kept + 1, 1},
        {"a long session in small batches", 3 * kept + 17, 3},
        {"one flush far past the bound", 2 * kept + 5, 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mLog.mHistory.Clear();
        Write(0, c.written, c.batch);
        const int expectSize = c.written < kept ? c.written : kept;
        ASSERT_EQ(static_cast<int>(mLog.mHistory.size()), expectSize);
        // Oldest dropped first; the order of what is kept is the order written.
        const int first = c.written - expectSize;
        EXPECT_TRUE(mLog.mHistory[0].Contains(wxString::Format("step %d read", first))) << mLog.mHistory[0];
        EXPECT_TRUE(mLog.mHistory.Last().Contains(wxString::Format("step %d read", c.written - 1)));
    }
    mLog.mHistory.Clear();
}
