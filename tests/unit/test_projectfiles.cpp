// The application controller's files: projects loaded and saved, the recent
// list and the configure file, and how settings lines are read and written.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/clspreference.h"
#include "common/usermessages.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsconftextformat.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// Collects the failure messages meant for the user in reports, so a test can count them and look
// at their wording. A test that checks several cases clears reports before each one.
class ProjectFilesTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        failures = testutil::RecordFailures([this](const wxString& t) { reports.push_back(t); });
    }
    // The recorder's callback captures this fixture, so it is released before the base class takes
    // the globals down and before reports is destroyed.
    void TearDown() override {
        failures.reset();
        GlobalsFixture::TearDown();
    }
    // Copies every slot, empty ones included, so a comparison also catches an entry left behind in
    // a later slot.
    std::vector<wxString> RecentList() const {
        return std::vector<wxString>(controller->mRecentFiles.begin(), controller->mRecentFiles.end());
    }
    // Builds a full-length list from the leading names; the remaining slots stay empty strings.
    // The names are decoded as UTF-8 to match the bytes in the test files. Passing more than
    // kRecentCount names would write past the end.
    static std::vector<wxString> Names(std::initializer_list<const char*> names) {
        std::vector<wxString> out(MainController::kRecentCount);
        size_t i = 0;
        for (const char* n : names)
            out[i++] = wxString::FromUTF8(n);
        return out;
    }
    // The document as text, without the line that names the project's own file.
    static wxString DocumentText() {
        // The '\0' turns off wxSplit's escape character. With the default, a backslash just before
        // a line break would join two lines and be dropped itself.
        wxString text = BuildProjectText(), out;
        for (const wxString& line : wxSplit(text, '\n', '\0'))
            if (!line.StartsWith("LastFileMVX=")) out << line << "\n";
        return out;
    }

    testutil::TempDir dir;
    std::vector<wxString> reports;
    std::unique_ptr<testutil::UserMessages> failures;
};

// Both lists may be shorter than the recent list; slots they do not name count as empty.
struct RecentCase {
    const char* what;
    std::vector<const char*> start; // slot 0 first
    const char* added;
    std::vector<const char*> expected;
};

TEST_F(ProjectFilesTest, RecentListKeepsTenNewestFirst) {
    const std::vector<RecentCase> cases = {
        {"a path already in slot 4 moves to slot 0, slots 0 to 3 move down, 5 to 9 stay",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         "e",
         {"e", "a", "b", "c", "d", "f", "g", "h", "i", "j"}},
        {"an eleventh distinct path drops the oldest",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         "k",
         {"k", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
        {"paths differing only in letter case are two entries",
         {"/x/A.mvx"},
         "/x/a.mvx",
         {"/x/a.mvx", "/x/A.mvx"}},
        {"the newest entry added again changes nothing", {"a", "b"}, "a", {"a", "b"}},
        {"an empty list takes the first entry", {}, "a", {"a"}},
    };
    for (const RecentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, since entries of the case before would otherwise fill the slots
        // that start does not set.
        controller->mRecentFiles = {};
        for (size_t i = 0; i < c.start.size(); ++i)
            controller->mRecentFiles[i] = c.start[i];
        controller->AddRecentFile(c.added);
        // Padded to full length, so a duplicate must really be moved: had "e" stayed in slot 4 as
        // well, the list would hold it twice and the comparison would fail.
        std::vector<wxString> expected(MainController::kRecentCount);
        for (size_t i = 0; i < c.expected.size(); ++i)
            expected[i] = c.expected[i];
        EXPECT_EQ(RecentList(), expected);
    }
}

// Each case is read from raw bytes, compared slot by slot, then written and read again. The first
// read keeps an empty line as an empty slot, while writing leaves empty slots out, so the two
// expected lists can differ.
TEST_F(ProjectFilesTest, RecentFileReadsLineEndingsAndRoundTrips) {
    const std::string file = dir.Path("Morvalen4Recent.txt");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<wxString> expected;
    };
    const std::vector<Case> cases = {
        {"middle line empty: slots 0 and 2 filled", "/p/one.mvx\n\n/p/three.mvx\n",
         Names({"/p/one.mvx", "", "/p/three.mvx"})},
        {"CR LF and CR line ends, trailing blanks dropped", "/p/a.mvx \t\r\n/p/b.mvx\r/p/c.mvx",
         Names({"/p/a.mvx", "/p/b.mvx", "/p/c.mvx"})},
        {"lines after the tenth are ignored", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
         Names({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})},
        {"non-ASCII paths survive", "/daten/\xc3\xa4rger.mvx\n", Names({"/daten/\xc3\xa4rger.mvx"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testutil::WriteFile(file, c.bytes));
        controller->mRecentFiles = {};
        controller->ReadRecentFiles(file);
        EXPECT_EQ(RecentList(), c.expected);
        // Written back and read again: the same slots, empty ones closed up.
        ASSERT_TRUE(controller->WriteRecentFiles(file));
        // For the first case the expected slots "one, empty, three" become "one, three" followed
        // by empty slots.
        std::vector<wxString> packed;
        for (const wxString& p : c.expected)
            if (!p.empty()) packed.push_back(p);
        packed.resize(MainController::kRecentCount);
        // The list is not cleared before this second read. In the first case slot 2 held the third
        // path after the first read and must now be empty, so reading has to reset the slots that
        // the file does not fill.
        controller->ReadRecentFiles(file);
        EXPECT_EQ(RecentList(), packed);
    }
    // A missing file changes nothing.
    controller->mRecentFiles = {};
    // A marker value: a read that emptied the list before finding the file absent would wipe it.
    controller->mRecentFiles[0] = "kept";
    controller->ReadRecentFiles(dir.Path("absent.txt"));
    EXPECT_EQ(controller->mRecentFiles[0], "kept");
}

// A good save first sets the current path, the recent entry and the working folder. Every failing
// save after it must leave all three alone, along with the bytes on disk.
TEST_F(ProjectFilesTest, FailedSaveKeepsFileCurrentPathAndRecentList) {
    const std::string oldProject = dir.Path("old.mvx");
    ASSERT_TRUE(controller->Save(oldProject));
    const std::string oldBytes = testutil::ReadFile(oldProject);
    const std::vector<wxString> recent = RecentList();
    const wxString cwd = wxGetCwd();
    // Makes the document differ from the saved file; otherwise an overwrite that went through by
    // mistake would produce the same bytes and go unnoticed.
    gSceneObjCtrl->NewPrimitive(1, "");

    struct Case {
        const char* what;
        Platform::FileStep step;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"rename over the existing file fails", Platform::FileStep::Rename, oldProject},
        {"the data cannot be written", Platform::FileStep::Write, oldProject},
        {"a new file elsewhere cannot be flushed", Platform::FileStep::Sync, dir.Path("new.mvx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count of one below means this save reported exactly
        // once.
        reports.clear();
        testutil::LogCapture log;
        {
            // The fault lives only inside these braces, so the checks that follow run with file
            // operations working normally.
            testutil::SaveFault fault(c.step, EIO);
            EXPECT_FALSE(controller->Save(c.target));
        }
        EXPECT_EQ(testutil::ReadFile(oldProject), oldBytes);
        // Matters most for the flush case, whose target is new: there is no older file to fall
        // back on, so the failure must leave no file under that name.
        EXPECT_FALSE(wxFileName::FileExists(dir.Path("new.mvx")));
        EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(oldProject));
        EXPECT_EQ(RecentList(), recent);
        EXPECT_EQ(wxGetCwd(), cwd);
        EXPECT_TRUE(log.Contains("Cannot save"));
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].Contains(c.target));
    }
    // A path under a regular file is no folder: the save fails the same way.
    EXPECT_FALSE(controller->Save(oldProject + "/inside.mvx"));
    EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(oldProject));
    EXPECT_EQ(RecentList(), recent);
}

// Each unusable input has to be recognised before anything of the current document is replaced.
// The text, undo count, current path and recent list are therefore recorded first and compared
// after each attempt.
TEST_F(ProjectFilesTest, FailedLoadLeavesTheDocumentAsItWas) {
    const std::string good = dir.Path("good.mvx");
    ASSERT_TRUE(controller->Save(good));
    const std::string project = testutil::ReadFile(good);
    ASSERT_FALSE(project.empty());
    // The current document differs from the file and has undo history.
    gSceneObjCtrl->NewPrimitive(1, "");
    // Taken after the new primitive was added, so it differs from good.mvx and a partial load or a
    // reset to the saved state would show.
    const wxString before = BuildProjectText();
    const int undoCount = gUndoHistory->GetCount();
    // With an empty history, the later checks that it survives a failed load and is emptied by a
    // good one would prove nothing.
    ASSERT_GT(undoCount, 0);
    const std::vector<wxString> recent = RecentList();

    ASSERT_TRUE(testutil::WriteGzip(dir.Path("cut.mvx.gz"), project));
    const std::string whole = testutil::ReadFile(dir.Path("cut.mvx.gz"));
    // Keeps the first half of a valid gzip file: the header is still right, so the damage only
    // shows while the stream is being unpacked.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("cut.mvx.gz"), whole.substr(0, whole.size() / 2)));
    // The length is given because the text contains zero bytes; built from the literal alone, the
    // string would end at the first of them, after 8 of the 16 bytes.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("image.mvx"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("empty.mvx"), ""));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("words.mvx"), "just some words\nand more\n"));
    ASSERT_TRUE(wxMkdir(dir.Path("folder.mvx")));
    struct Case {
        const char* what;
        std::string path;
        // Part of the message the user must get, so each kind of bad input is told apart and not
        // just refused.
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"missing file", dir.Path("absent.mvx"), "does not exist"},
        {"damaged gzip stream", dir.Path("cut.mvx.gz"), "cannot be read"},
        {"binary file", dir.Path("image.mvx"), "binary"},
        {"empty file", dir.Path("empty.mvx"), "empty"},
        {"text without project lines", dir.Path("words.mvx"), "no project lines"},
        {"a folder", dir.Path("folder.mvx"), "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        testutil::LogCapture log;
        EXPECT_FALSE(controller->Load(c.path, true));
        EXPECT_EQ(BuildProjectText(), before);
        EXPECT_EQ(gUndoHistory->GetCount(), undoCount);
        EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(good));
        EXPECT_EQ(RecentList(), recent);
        // Stops the test if nothing was reported, since the next line reads the first entry.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].Contains(c.reason)) << reports[0];
        EXPECT_TRUE(log.Contains("Cannot open project"));
    }
    // The good file still loads, replaces the document and empties the history.
    EXPECT_TRUE(controller->Load(good, true));
    EXPECT_EQ(gUndoHistory->GetCount(), 0);
    // The box was added after good.mvx was saved. Its absence shows that loading replaces the
    // scene and does not merge into it.
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
}

TEST_F(ProjectFilesTest, SavedProjectLoadsBackThroughTheRecentList) {
    gSceneObjCtrl->NewPrimitive(1, "");
    const std::string path = dir.Path("scene.mvx");
    ASSERT_TRUE(controller->Save(path));
    // Taken in the project's folder, which the save made current: relative
    // values in memory (an output name) are written against it.
    const wxString written = DocumentText();
    EXPECT_TRUE(controller->mProjectNamed);
    EXPECT_EQ(controller->mRecentFiles[0], wxString(path));
    // Another document, then the recent entry.
    ASSERT_TRUE(controller->Load(path, true));
    // Empties the scene, so the box found at the end can only have come from the file named in
    // slot 0.
    gSceneObjCtrl->Clear();
    ASSERT_TRUE(controller->Load(controller->mRecentFiles[0], true));
    EXPECT_EQ(DocumentText(), written);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
}

// All three files load successfully; only their names decide whether they enter the list. The last
// one is the counterpart that shows a load with false as second argument does record an ordinary
// file.
TEST_F(ProjectFilesTest, LayoutAndConfigureFilesStayOutOfTheRecentList) {
    const struct {
        const char* name;
        bool entered;
    } cases[] = {{"Morvalen4Configure.txt", false}, {"InitLayout.mvx", false}, {"TextEmacs.txt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file gets its own folder, such as in-InitLayout.mvx/InitLayout.mvx, so the file
        // name proper stays exactly the one under test.
        ASSERT_TRUE(wxMkdir(dir.Path(std::string("in-") + c.name)));
        const std::string path = dir.Path(std::string("in-") + c.name + "/" + c.name);
        ASSERT_TRUE(testutil::WriteFile(path, "ConfItemList::Begin::Nothing\nConfItemList::End\n"));
        controller->mRecentFiles = {};
        EXPECT_TRUE(controller->Load(path, false));
        EXPECT_EQ(controller->mRecentFiles[0], c.entered ? wxString(path) : wxString());
    }
}

// Paths are absolute in memory and relative only in the file, worked out from the folder of the
// project being saved. The same image is therefore written differently by each save, and must come
// back as one absolute path.
TEST_F(ProjectFilesTest, RelativePathsResolveAfterSaveAsElsewhere) {
    gPreference->mRelativePath.SetValue("1");
    ASSERT_TRUE(wxMkdir(dir.Path("a")));
    ASSERT_TRUE(wxMkdir(dir.Path("b")));
    ASSERT_TRUE(wxMkdir(dir.Path("data")));
    const wxString image = dir.Path("data/picture.png");
    controller->mLastFileIMG.SetValue(image);
    // These two words stand for no file. They must be written and read as they are, in their own
    // letter case, and not be turned into something like ../NONE.
    controller->mLastFilePARTICLE.SetValue("NONE");
    controller->mLastFileMESH.SetValue("None");

    ASSERT_TRUE(controller->Save(dir.Path("a/first.mvx")));
    EXPECT_EQ(controller->mLastFileIMG.mValue, image); // memory keeps the absolute path
    const std::string first = testutil::ReadFile(dir.Path("a/first.mvx"));
    EXPECT_NE(first.find("LastFileIMG=../data/picture.png\n"), std::string::npos) << first;
    EXPECT_NE(first.find("LastFilePARTICLE=NONE\n"), std::string::npos);
    EXPECT_NE(first.find("LastFileMESH=None\n"), std::string::npos);

    // Save As into a folder at another depth: the path is relative to it.
    ASSERT_TRUE(wxMkdir(dir.Path("b/deeper")));
    // From b/deeper the image is two levels up, hence ../../data. Reusing the text of the first
    // save, ../data, would point into b/data, which does not exist.
    ASSERT_TRUE(controller->Save(dir.Path("b/deeper/second.mvx")));
    const std::string second = testutil::ReadFile(dir.Path("b/deeper/second.mvx"));
    EXPECT_NE(second.find("LastFileIMG=../../data/picture.png\n"), std::string::npos) << second;

    // Loading either project, from any current folder, gives the same file.
    for (const char* project : {"a/first.mvx", "b/deeper/second.mvx"}) {
        SCOPED_TRACE(project);
        // Emptied first, so the path checked below must come from the project file and not from
        // the save before.
        controller->mLastFileIMG.SetValue("");
        // From this folder ../data would lead out of the temporary folder. The load only finds the
        // right path if it resolves against the project's own folder: a/ plus ../data/picture.png
        // gives data/picture.png.
        wxSetWorkingDirectory(dir.Root());
        ASSERT_TRUE(controller->Load(dir.Path(project), true));
        EXPECT_EQ(controller->mLastFileIMG.mValue, image);
        EXPECT_EQ(controller->mLastFilePARTICLE.mValue, "NONE");
        EXPECT_EQ(controller->mLastFileMESH.mValue, "None");
    }
}

// A project named relative to the working folder, as a command line or a
// typed path gives it: opening it moves the working folder to the project's,
// and saving it back must still reach the same file.
TEST_F(ProjectFilesTest, ProjectOpenedByARelativePathSavesBackToItsFile) {
    ASSERT_TRUE(wxMkdir(dir.Path("work")));
    ASSERT_TRUE(wxMkdir(dir.Path("work/projects")));
    const std::string path = dir.Path("work/projects/scene.mvx");
    gSceneObjCtrl->NewPrimitive(1, "Crate");
    ASSERT_TRUE(controller->Save(path));
    // Without this, the search for the crate after opening would succeed even if nothing had been
    // loaded.
    gSceneObjCtrl->Clear();
    const struct {
        const char* what;
        const char* folder; // under the temporary folder
        const char* given;
    } cases[] = {
        {"a path below the working folder", "work", "projects/scene.mvx"},
        {"a path through the parent folder", "work/projects", "../projects/scene.mvx"},
        {"a bare file name", "work/projects", "scene.mvx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for every case, because opening the project moves the working folder.
        ASSERT_TRUE(wxSetWorkingDirectory(dir.Path(c.folder)));
        controller->Open(c.given);
        ASSERT_NE(gSceneObjCtrl->mRoot.FindByName("Crate"), nullptr);
        // The stored path must be absolute. Kept as projects/scene.mvx, it would be looked up from
        // inside work/projects after the move and point to work/projects/projects/scene.mvx.
        EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(path));
        EXPECT_EQ(controller->mRecentFiles[0], wxString(path));
        // The new name gives the save a visible effect: the file can only contain Box if this very
        // document was written to it.
        gSceneObjCtrl->RenameObject("Crate", "Box");
        reports.clear();
        EXPECT_TRUE(controller->SaveDocument());
        EXPECT_TRUE(reports.empty()) << (reports.empty() ? std::string() : reports[0].utf8_string());
        EXPECT_NE(testutil::ReadFile(path).find("SceneObjCtrl::New::Primitive_cls::ANY::Box\n"),
                  std::string::npos);
        // Puts the old name back into the file, because the next case opens it again and looks for
        // Crate.
        gSceneObjCtrl->RenameObject("Box", "Crate");
        ASSERT_TRUE(controller->SaveDocument());
        gSceneObjCtrl->Clear();
    }
}

TEST_F(ProjectFilesTest, UnknownSettingKeysAreLoggedOncePerKey) {
    const std::string path = dir.Path("odd.mvx");
    ASSERT_TRUE(testutil::WriteFile(path,
                                    "ConfItemList::Begin::MainConfList\nLastFileIMG=/x.png\nNoSuchKey=1\n"
                                    "NoSuchKey=2\nOtherKey=3\n-- a comment\n\nConfItemList::End\n"
                                    "ConfItemList::Begin::MainConfList\nNoSuchKey=4\nConfItemList::End\n"));
    for (bool isProject : {true, false}) {
        SCOPED_TRACE(isProject ? "project" : "configure-style file");
        // A new capture for each load: the second load must log the keys again, so what has been
        // logged is remembered per load and not for the whole run.
        testutil::LogCapture log;
        ASSERT_TRUE(controller->Load(path, isProject));
        // The key occurs three times, twice in the first block and once in the second, so one
        // record means that repeats are recognised across blocks of the same file.
        EXPECT_EQ(log.Count("NoSuchKey="), 1);
        EXPECT_EQ(log.Count("OtherKey="), 1);
        // One record for each of the two unknown keys, both naming the block. A higher count would
        // mean that the comment, the blank line or a known key was logged too.
        EXPECT_EQ(log.Count("MainConfList"), 2);
        EXPECT_EQ(controller->mLastFileIMG.mValue, "/x.png");
    }
    // Undo replays and other texts that are no file say nothing.
    testutil::LogCapture log;
    ProjectReader_cls::ParseText("ConfItemList::Begin::MainConfList\nNoSuchKey=1\nConfItemList::End\n");
    EXPECT_FALSE(log.Contains("NoSuchKey"));
}

// Failed writes come first and must leave the old configure file intact and no recent file at all.
// The same values are then written by "Quit" and read back as on a new start.
TEST_F(ProjectFilesTest, ConfigureFileIsReplacedWholeOrNotAtAll) {
    const wxString file = controller->GetConfigurePath();
    controller->mLastFileIMG.SetValue("/first/image.png");
    ASSERT_TRUE(controller->WriteConfigure(file));
    const std::string first = testutil::ReadFile(file.ToStdString());
    EXPECT_NE(first.find("ConfItemList::Begin::MainConfList\n"), std::string::npos);
    EXPECT_NE(first.find("LastFileIMG=/first/image.png\n"), std::string::npos);

    controller->mLastFileIMG.SetValue("/second/image.png");
    controller->mRecentFiles[0] = "/second/scene.mvx";
    {
        // The one fault stays in force for both writes below and ends with the braces, so that
        // "Quit" can write normally.
        testutil::SaveFault fault(Platform::FileStep::Rename, EIO);
        EXPECT_FALSE(controller->WriteConfigure(file));
        EXPECT_FALSE(controller->WriteRecentFiles(controller->GetRecentPath()));
    }
    EXPECT_EQ(testutil::ReadFile(file.ToStdString()), first);
    EXPECT_FALSE(wxFileName::FileExists(controller->GetRecentPath()));

    // "Quit" writes both; a later start reads them back.
    controller->Broadcast("Quit", "");
    // Memory is wiped so the values checked below can only come from the two files.
    controller->mLastFileIMG.SetValue("");
    controller->mRecentFiles = {};
    controller->ReadRecentFiles(controller->GetRecentPath());
    EXPECT_TRUE(controller->Load(file, false));
    EXPECT_EQ(controller->mLastFileIMG.mValue, "/second/image.png");
    EXPECT_EQ(controller->mRecentFiles[0], "/second/scene.mvx");
    // Loading the configure file must not enter it in the list; if it did, it would take slot 0
    // and push the scene down to this one.
    EXPECT_EQ(controller->mRecentFiles[1], "");
}

// The list has no frames here, so index 0 is already past its end, and -1 covers the other side.
TEST_F(ProjectFilesTest, FrameIndexOutsideTheListIsNull) {
    EXPECT_EQ(controller->GetFrame(0), nullptr);
    EXPECT_EQ(controller->GetFrame(-1), nullptr);
}

} // namespace
