// Projects that hold kinds this build does not have: what was not understood
// is reported once per read, one record per unknown kind with its line count,
// and one message to the user; unknown modifier and filter blocks are kept
// and written back unchanged, and never reach the objects that are there.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/usermessages.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectwriter.h"
#include "filter/clsfilterctrl.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// Written by hand, as a newer build or another user could have written it.
// A position group whose x is 99 at every time (9 lines).
const std::string kPositionX99 = "ReadParamGroup::Position\n"
                                 "ConfItemList::Begin::Position\n"
                                 "Name=Position\n"
                                 "ConfItemList::End\n"
                                 "Name=x\n"
                                 "TimeDepend=0\n"
                                 "keyNum=1\n"
                                 "0::0::99::1::1\n"
                                 "ReadParamGroup::End\n";
const std::string kModifierBlock = "New::Modifier::FutureTwist_cls::Twist\n"
                                   "ReadAttribute::FutureTwist_cls::Twist::Begin\n"
                                   "ConfItemList::Begin::SceneObj::Box::Twist\n"
                                   "Turns=3\n"
                                   "ConfItemList::End\n" +
                                   kPositionX99 + "ReadAttribute::End\n"; // 15 lines
const char* const kFilterBlock = "FilterCtrl::New::Glow_cls::Glow\n"
                                 "ReadAttribute::Glow_cls::Glow::Begin\n"
                                 "ConfItemList::Begin::FilterCtrl::Glow\n"
                                 "Strength=2\n"
                                 "ConfItemList::End\n"
                                 "ReadAttribute::End\n"; // 6 lines

std::string HandWrittenProject() {
    return std::string("-- written by hand\n"
                       "SceneObjCtrl::New::Primitive_cls::ANY::Box\n"
                       "SceneObjCtrl::ReadProperties::Box\n"
                       "ConfItemList::Begin::SceneObj::Box\n"
                       "Visible=1\n"
                       "ConfItemList::End\n") +
           kModifierBlock +
           "ReadProperties::End\n"
           "SceneObjCtrl::New::Hologram_cls::ANY::Ghost\n"
           "SceneObjCtrl::ReadProperties::Ghost\n"
           "ConfItemList::Begin::SceneObj::Ghost\n"
           "Glow=1\n"
           "ConfItemList::End\n"
           "ReadProperties::End\n"
           "FilterCtrl::Begin\n" +
           kFilterBlock +
           "FilterCtrl::End\n"
           "Nonsense::line\n";
}

class PartialProjectTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        failures = testutil::RecordFailures([this](const wxString& t) { reports.push_back(t); });
    }
    void TearDown() override {
        failures.reset();
        GlobalsFixture::TearDown();
    }
    testutil::TempDir dir;
    std::vector<wxString> reports;
    std::unique_ptr<testutil::UserMessages> failures;
};

double BoxX() {
    SceneObj_cls* box = gSceneObjCtrl->mRoot.FindByName("Box");
    ParamGroup* position = box ? box->FindParamGroup("Position", "") : nullptr;
    return position ? position->mDims[0].ValueAt(0.0) : -1.0;
}

TEST_F(PartialProjectTest, UnknownKindsAreReportedOnceAndKeptForTheNextSave) {
    const std::string path = dir.Path("future.mvx");
    ASSERT_TRUE(testutil::WriteFile(path, HandWrittenProject()));
    {
        testutil::LogCapture log;
        ASSERT_TRUE(controller->Load(path, true));
        EXPECT_EQ(
            log.Count("modifier class \"FutureTwist_cls\" is not known in this build: 1 block(s), 15 line(s) "
                      "kept unchanged"),
            1);
        EXPECT_EQ(log.Count("object class \"Hologram_cls\" is not known in this build: 1 block(s), 6 line(s) "
                            "left out"),
                  1);
        EXPECT_EQ(log.Count("filter class \"Glow_cls\" is not known in this build: 1 block(s), 6 line(s) "
                            "kept unchanged"),
                  1);
        EXPECT_EQ(log.Count("1 line(s) not understood and left out (first: \"Nonsense::line\")"), 1);
        // No record per line of the blocks.
        EXPECT_EQ(log.Count("not understood, skipped"), 0);
    }
    ASSERT_EQ(reports.size(), 1u);
    const wxString& told = reports[0];
    EXPECT_TRUE(told.Contains("modifier class \"FutureTwist_cls\": 1 block(s), 15 line(s), kept unchanged"))
        << told;
    EXPECT_TRUE(told.Contains("object class \"Hologram_cls\": 1 block(s), 6 line(s), left out")) << told;
    EXPECT_TRUE(told.Contains("filter class \"Glow_cls\": 1 block(s), 6 line(s), kept unchanged")) << told;
    EXPECT_TRUE(told.Contains("saving the project drops it")) << told;

    // The unknown modifier's group never reached the box's own position.
    EXPECT_EQ(BoxX(), 0.0); // the default, not the 99 of the stray group
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Ghost"), nullptr);
    EXPECT_FALSE(controller->IsDocumentModified());

    // Saved and read back, the kept blocks are there as they were.
    const std::string again = dir.Path("again.mvx");
    ASSERT_TRUE(controller->Save(again));
    const std::string saved = testutil::ReadFile(again);
    EXPECT_NE(saved.find(kModifierBlock), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string(kFilterBlock) + "FilterCtrl::End\n"), std::string::npos) << saved;
    reports.clear();
    ASSERT_TRUE(controller->Load(again, true));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Contains("FutureTwist_cls")) << reports[0];
    EXPECT_FALSE(reports[0].Contains("Hologram_cls")) << reports[0];
    EXPECT_EQ(BoxX(), 0.0); // the default, not the 99 of the stray group
    ASSERT_TRUE(controller->Save(dir.Path("third.mvx")));
    EXPECT_NE(testutil::ReadFile(dir.Path("third.mvx")).find(kModifierBlock), std::string::npos);
}

TEST_F(PartialProjectTest, AProjectOfThisBuildLoadsWithoutReport) {
    gSceneObjCtrl->NewPrimitive(2, "Ball");
    const std::string path = dir.Path("own.mvx");
    ASSERT_TRUE(controller->Save(path));
    testutil::LogCapture log;
    ASSERT_TRUE(controller->Load(path, true));
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? wxString() : reports[0]);
    EXPECT_FALSE(log.Contains("not known in this build"));
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Ball"), nullptr);
}

// Properties of an object the file never made (its "New" line damaged) are
// left out whole instead of reaching the objects that are there.
TEST_F(PartialProjectTest, PropertiesOfAMissingObjectReachNoOtherObject) {
    const std::string path = dir.Path("damaged.mvx");
    ASSERT_TRUE(testutil::WriteFile(path, "SceneObjCtrl::New::Primitive_cls::ANY::Box\n"
                                          "SceneObjCtrl::ReadProperties::Bxo\n" +
                                              kPositionX99 + "ReadProperties::End\n"));
    ASSERT_TRUE(controller->Load(path, true));
    EXPECT_EQ(BoxX(), 0.0); // the default, not the 99 of the stray group
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Contains("properties of a missing object \"Bxo\": 11 line(s) left out"))
        << reports[0];
}

} // namespace
