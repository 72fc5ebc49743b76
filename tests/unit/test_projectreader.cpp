/*
 * Feeds project texts to the project reader and checks what reaches the global preference objects.
 * Loading and parsing are separate steps: GetPBuffer turns a plain or gzip file into a buffer, or
 * null on failure, and ParseBuffer then hands its lines to the owners, while ParseText takes a
 * string directly. Results are read from gPreference and gMousePreference, from the controller's
 * request queue and from the captured log. These globals are shared, so a test that loads twice
 * must rebuild them in between.
 */
#include <gtest/gtest.h>

#include "widgetctrl/clsmousepreference.h"
#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsconftextformat.h"
#include "core/clslinesource.h"
#include "fileio/clsprojectreader.h"

namespace {

// A project-style file as the program writes it (the marker line first):
// CRLF line ends, both comment forms, two owner blocks, a block nobody owns
// and stray lines.
const std::string kProject = std::string(kConfTextMarker) +
                             "\r\n"
                             "/* a block comment */\r\n"
                             "ConfItemList::Begin::Preference\r\n"
                             "this line is inside the comment\r\n"
                             "*/ closes it\r\n"
                             "ConfItemList::Begin::Preference\r\n"
                             "MemoryLimitMB=4096\r\n"
                             "-- a comment inside the block is ignored by the list\r\n"
                             "PrefetchLength=25\r\n"
                             "ParticleStaticBuffer12000\r\n"
                             "ReplacePathFrom=D:\\\\data\\nsecond line\r\n"
                             "GLDepthMax=500\r\n"
                             "ConfItemList::End\r\n"
                             "ConfItemList::Begin::NoSuchOwner\r\n"
                             "MemoryLimitMB=1\r\n"
                             "ConfItemList::End\r\n"
                             "StrayLine::with::fields\r\n"
                             " -- not a comment: leading blank\r\n"
                             "\r\n"
                             "ConfItemList::Begin::MousePreference\r\n"
                             "ZOOM=2\r\n"
                             "ZOOM_MOD=0 1 0\r\n"
                             "ConfItemList::End\r\n";

class ProjectReaderTest : public testutil::GlobalsFixture {
protected:
    void ExpectProjectValuesLanded() {
        // The block of NoSuchOwner sets MemoryLimitMB=1 further down, so 4096 also proves that an
        // unowned block does not leak into Preference.
        EXPECT_EQ(gPreference->FindItemByKey("MemoryLimitMB")->mValue, "4096");
        EXPECT_EQ(gPreference->FindItemByKey("PrefetchLength")->mValue, "25");
        // This item's line has no equals sign: the value follows the key directly, as in
        // ParticleStaticBuffer12000.
        EXPECT_EQ(gPreference->mParticleStaticBuffer.mValue, "12000");
        // The file holds two backslashes before data and a backslash with the letter n after it.
        // Reading turns them into one backslash and a real line feed.
        EXPECT_EQ(gPreference->FindItemByKey("ReplacePathFrom")->mValue, "D:\\data\nsecond line");
        EXPECT_EQ(gPreference->FindItemByKey("GLDepthMax")->mValue, "500");
        // The mouse block comes after the unowned block and the stray lines, so its values show
        // that reading goes on past both.
        EXPECT_EQ(gMousePreference->FindItemByKey("ZOOM")->mValue, "2");
        EXPECT_EQ(gMousePreference->FindItemByKey("ZOOM_MOD")->mValue, "0 1 0");
        // One queued request per distinct tag, however many lines posted it.
        EXPECT_EQ(
            controller->mRequestQueue,
            (std::vector<wxString>{"PREFERENCE_PERFORMANCE", "VIEW3D::PREFERENCE_GL", "PREFERENCE_MOUSE"}));
    }
};

TEST_F(ProjectReaderTest, PlainAndGzipProjectsReadAlike) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("p.mvx"), kProject));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("p.mvx.gz"), kProject));
    for (const char* name : {"p.mvx", "p.mvx.gz"}) {
        SCOPED_TRACE(name);
        // The second pass must start from fresh objects and an empty queue. Otherwise values left
        // by the plain file would satisfy the checks even if the gzip file delivered nothing.
        DeleteGlobalObjects();
        controller->mRequestQueue.clear();
        CreateGlobalObjects();
        testutil::LogCapture log;
        auto buf = ProjectReader_cls::GetPBuffer(dir.Path(name));
        ASSERT_NE(buf, nullptr);
        EXPECT_TRUE(ProjectReader_cls::ParseBuffer(std::move(buf)));
        ExpectProjectValuesLanded();
        // Unclaimed and stray lines are reported and skipped; comments are not.
        EXPECT_TRUE(log.Contains("not understood, skipped: ConfItemList::Begin::NoSuchOwner"));
        EXPECT_TRUE(log.Contains("not understood, skipped: StrayLine::with::fields"));
        // Of the two blanks after the colon, the second belongs to the line itself; that leading
        // blank is what keeps the line from counting as a comment.
        EXPECT_TRUE(log.Contains("not understood, skipped:  -- not a comment"));
        EXPECT_FALSE(log.Contains("inside the comment"));
        EXPECT_FALSE(log.Contains("closes it"));
    }

    // The objects now hold the values of the last pass, the gzip file.
    wxString pref, mouse;
    gPreference->WriteBlock(pref);
    gMousePreference->WriteBlock(mouse);
    // The whole block is compared, so keys absent from the file must keep their initial values.
    // Line ends are plain line feeds although the input had CRLF, and the path is escaped again.
    EXPECT_EQ(pref,
              "ConfItemList::Begin::Preference\n"
              "PrefGZQuality=0\nPrefShortcutTemplate=1\nPrefTextShortcutTemplate=1\nGLDepthIndex=0\n"
              "GLDepthMin=0.01\nGLDepthMax=500\nPrefStrTest=strTest\nMemoryLimitMB=4096\n"
              "MemoryLimitTexMB=512\nPrefetchLength=25\nParticleMax=20000\nParticleVBOMax=2000\n"
              "ParticleStaticBuffer12000\nRelativePath=0\nImageInterpTimeRemap=1\n"
              "ReplacePathFrom=D:\\\\data\\nsecond line\nReplacePathTo=C:\nParamForDebugInt=1\nToolTip=1\n"
              "ConfItemList::End\n");
    EXPECT_EQ(mouse,
              "ConfItemList::Begin::MousePreference\n"
              "GYRATION=0\nGYRATION_MOD=0 0 0\nGYRATION_INVERT=0 \nZOOM=2\nZOOM_MOD=0 1 0\nZOOM_INVERT=0\n"
              "CENTER=0\nCENTER_MOD=1 1 0\nITEM=0\nITEM_MOD=1 0 0\nITEMSNAP=1 0 1\nITEMSANP_MOD=1 0 1\n"
              "MENU=2\nMENU_MOD=0 0 0\nHITTEST=2\nHITTEST_MOD=1 0 0\nHITTEST_ADD=2\n"
              "HITTEST_ADD_MOD=1 0 1\nINERTIA=0\nINERTIA_MOD=0 1 0\nMBUTTON_EMULATE=2\n"
              "ConfItemList::End\n");
}

TEST_F(ProjectReaderTest, TruncatedGzipFailsAndChangesNothing) {
    testutil::TempDir dir;
    std::string big = kProject;
    // The padding consists of comment lines, so the settings sit at the very front, far from the
    // cut. A reader that accepted partial data would still find them intact.
    for (int i = 0; i < 2000; ++i)
        big += "-- padding line " + std::to_string(i) + "\n";
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("whole.mvx.gz"), big));
    std::string gz = testutil::ReadFile(dir.Path("whole.mvx.gz"));
    // A gzip member ends with 8 bytes of checksum and length, so dropping 20 also removes
    // compressed data.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("cut.mvx.gz"), gz.substr(0, gz.size() - 20)));

    wxString before;
    gPreference->WriteBlock(before);
    testutil::LogCapture log;
    EXPECT_EQ(ProjectReader_cls::GetPBuffer(dir.Path("cut.mvx.gz")), nullptr);
    EXPECT_TRUE(log.Contains("Read Configure Fails"));
    wxString after;
    gPreference->WriteBlock(after);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(controller->mRequestQueue.empty());
}

TEST_F(ProjectReaderTest, MissingFilesAreReportedExceptTheConfigureFile) {
    testutil::TempDir dir;
    testutil::LogCapture log;
    EXPECT_EQ(ProjectReader_cls::GetPBuffer(dir.Path("Morvalen4Configure.txt")), nullptr);
    // Must run before the second file is tried, because both share one log and that failure is
    // reported with the same words.
    EXPECT_FALSE(log.Contains("Read Configure Fails"));
    EXPECT_EQ(ProjectReader_cls::GetPBuffer(dir.Path("gone.mvx")), nullptr);
    EXPECT_TRUE(log.Contains("Read Configure Fails " + dir.Path("gone.mvx")));
}

TEST_F(ProjectReaderTest, EveryOwnerSeesEveryLineInTableOrder) {
    std::vector<int> seen;
    for (int slot : {ProjectOwner_FrameMain, ProjectOwner_SceneObjCtrl, ProjectOwner_TimeCtrl,
                     ProjectOwner_ShadowVolumeCtrl}) {
        // The slot is captured by value because each handler runs after its loop turn has ended;
        // the list is captured by reference so that all handlers append to one record.
        ProjectReader_cls::SetOwner(static_cast<ProjectOwner>(slot),
                                    [slot, &seen](LineSource&, const wxString&, const wxString&) {
                                        seen.push_back(slot);
                                        // Only this slot claims a line, yet the expected list has
                                        // TimeCtrl and ShadowVolumeCtrl after it both times: a
                                        // claim does not end the round.
                                        return slot == ProjectOwner_SceneObjCtrl;
                                    });
    }
    ProjectReader_cls::ParseText("Anything::at::all\nFrameMain::0::800::600\n");
    // Seven calls for two lines: FrameMain appears once, the other three twice. The order differs
    // from the registration order above, which began with FrameMain.
    EXPECT_EQ(seen, (std::vector<int>{ProjectOwner_SceneObjCtrl, ProjectOwner_TimeCtrl,
                                      ProjectOwner_ShadowVolumeCtrl, ProjectOwner_FrameMain,
                                      ProjectOwner_SceneObjCtrl, ProjectOwner_TimeCtrl,
                                      ProjectOwner_ShadowVolumeCtrl}));
}

TEST_F(ProjectReaderTest, InvalidUtf8IsReadAsLatin1) {
    testutil::TempDir dir;
    // The byte E9 would open a three-byte UTF-8 sequence, but a line feed follows, so the text is
    // not valid UTF-8. In Latin-1 it is U+00E9, which the check below spells as C3 A9.
    ASSERT_TRUE(testutil::WriteFile(
        dir.Path("latin.mvx"), "ConfItemList::Begin::Preference\nPrefStrTest=caf\xe9\nConfItemList::End\n"));
    ProjectReader_cls::ParseBuffer(ProjectReader_cls::GetPBuffer(dir.Path("latin.mvx")));
    EXPECT_EQ(gPreference->mStrTest.mValue, wxString::FromUTF8("caf\xc3\xa9"));
}

} // namespace
