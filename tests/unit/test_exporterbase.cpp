// The export part of data viewers: the toggle, the numbered names, and the
// folder and file checks, whose warnings wait until the paint has returned.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "common/globalsfixture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "param/clstimectrl.h"
#include "sceneobj/dataviewer/clsexporterbase.h"

namespace {

// Warnings raised during a test land in shown as "title|text" strings, so a test can check both
// their wording and the moment they arrive.
class ExporterBaseTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        warnings = std::make_unique<testutil::UserMessages>();
        warnings->takes = [](UserMessage::Kind kind, const wxString&, const wxString&) {
            return kind == UserMessage::Kind::Warning;
        };
        warnings->onTell = [this](UserMessage::Kind, const wxString& title, const wxString& text) {
            shown.push_back(title + "|" + text);
        };
    }
    void TearDown() override {
        // The handler captures this and appends to shown, so it is dropped first, before the base
        // fixture is torn down.
        warnings.reset();
        GlobalsFixture::TearDown();
    }
    // Runs the events queued so far without entering a main loop, which lets a test look at the
    // state before and after a delayed warning.
    static void Pump() { wxAppConsole::GetInstance()->ProcessPendingEvents(); }

    std::vector<wxString> shown;
    std::unique_ptr<testutil::UserMessages> warnings;
    testutil::TempDir dir;
};

TEST_F(ExporterBaseTest, ChecksStopTheExportAndWarnAfterThePaint) {
    const struct {
        const char* what;
        std::string pattern;
        bool folderOk;
    } cases[] = {
        {"unset pattern", "None", false},
        {"missing folder", dir.Path("gone/e_0000.raw"), false},
        {"existing folder", dir.Path("e_0000.raw"), true},
    };
    for (const auto& c : cases) {
        shown.clear();
        ExporterBase_cls exporter;
        exporter.mPathExporter.SetValue(c.pattern);
        ASSERT_TRUE(exporter.ToggleExport()) << c.what;
        // Playback has to be on before the check, otherwise IsPlaying() being false afterwards
        // would not show that the check stopped it.
        gTimeCtrl->mPlayDirection = 1;
        EXPECT_EQ(exporter.CheckExportFolder(), c.folderOk) << c.what;
        EXPECT_EQ(exporter.mRunning, c.folderOk) << c.what;
        EXPECT_EQ(gTimeCtrl->IsPlaying(), c.folderOk) << c.what;
        // Nothing modal from inside the check: the warning comes from the loop.
        EXPECT_TRUE(shown.empty()) << c.what;
        Pump();
        if (c.folderOk) {
            EXPECT_TRUE(shown.empty()) << c.what;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.what;
            EXPECT_EQ(shown[0], "Warning|Filepath is invalid");
        }
        // The time control outlives this case's exporter, and the passing case leaves it playing.
        gTimeCtrl->StopPlay();
    }
}

TEST_F(ExporterBaseTest, NamesCountFromZeroAndExistingFilesAreNeverOverwritten) {
    ExporterBase_cls exporter;
    exporter.mPathExporter.SetValue(dir.Path("x_0000.raw"));
    ASSERT_TRUE(exporter.ToggleExport());
    EXPECT_EQ(exporter.ExportFileName(0), dir.Path("x_0000.raw"));
    // The number fills the four-digit field with leading zeros, so 12 turns x_0000 into x_0012.
    EXPECT_EQ(exporter.ExportFileName(12), dir.Path("x_0012.raw"));
    EXPECT_TRUE(exporter.CheckFileFree(exporter.ExportFileName(3)));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("x_0003.raw"), "kept"));
    // The same name was free two lines earlier; only the file written in between makes the check
    // fail, which also ends the export.
    EXPECT_FALSE(exporter.CheckFileFree(exporter.ExportFileName(3)));
    EXPECT_FALSE(exporter.mRunning);
    Pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Warning|A file with same name exists.\nOverwrite is forbidden for safety.");

    // A second press stops a running export.
    ASSERT_TRUE(exporter.ToggleExport());
    gTimeCtrl->mPlayDirection = 1;
    EXPECT_FALSE(exporter.ToggleExport());
    EXPECT_FALSE(gTimeCtrl->IsPlaying());
}

} // namespace
