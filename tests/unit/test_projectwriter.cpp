// The project document: a series of undoable edits written as a project,
// read back and written again; undo and redo of the whole series; and a
// save that cannot be written leaving the old file alone.
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "common/wxstringprint.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"

namespace {

class ProjectDocumentTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        ctrl = gSceneObjCtrl;
        // Start from an empty document, as opening a project does.
        ctrl->Clear();
        gTextDataCtrl->Clear();
        gUndoHistory->Clear();
    }
    void ClearDocument() {
        ctrl->Clear();
        gTextDataCtrl->Clear();
    }
    // The series of edits a user makes: shapes, a light, a camera, a
    // re-parent, a multi-object move, a rename to a taken name, duplicating
    // a parent with its child, a delete and two named texts.
    void Edit() {
        ctrl->NewPrimitive(1, "");      // Box
        ctrl->NewPrimitive(2, "");      // Sphere
        ctrl->NewPrimitive(1, "");      // Box.001
        ctrl->NewLight(2, "Key Light"); // a spot light
        ctrl->NewObject("Camera", "");  // Camera
        ctrl->SelectObject("Sphere", false, true, false);
        ctrl->SetActiveToChild("Box"); // Box(Sphere)
        ctrl->SelectObject("Camera", false, true, false);
        ctrl->SelectObject("Key Light", true, true, false);
        ctrl->MoveActiveTo("Box", false);        // both before Box
        ctrl->RenameObject("Box.001", "Sphere"); // taken: becomes Sphere.001
        ctrl->FindParamGroupByPath("Box::Position")
            ->mDims[0]
            .SetValueAtTime(0.0, 2.5, "SceneObjCtrl::Obj::Box::Position::x", -1, 1.0);
        ctrl->SelectObject("Box", false, true, false);
        ctrl->SelectObject("Sphere", true, true, false);
        ctrl->DuplicateSelected(); // Box.001(Sphere.002)
        ctrl->SelectObject("Sphere.001", false, true, false);
        ctrl->DeleteSelected();
        const wxString first = gTextDataCtrl->NewTextUndoable();
        gTextDataCtrl->NewTextUndoable();
        gTextDataCtrl->RenameTextUndoable(first, "Notes");
        ctrl->SelectObject("Sphere.002", false, true, false);
    }
    static wxString Shape(const ParentObj_cls& node) {
        wxString s;
        for (int i = 0; i < node.GetChildCount(); ++i) {
            SceneObj_cls* c = node.GetChild(i);
            s << (i ? "," : "") << c->GetName();
            if (c->GetChildCount()) s << "(" << Shape(*c) << ")";
        }
        return s;
    }

    SceneObjCtrl* ctrl = nullptr;
};

TEST_F(ProjectDocumentTest, WrittenProjectReadsBackToTheSameText) {
    Edit();
    EXPECT_EQ(Shape(ctrl->mRoot).utf8_string(), "Key Light,Camera,Box(Sphere),Box.001(Sphere.002)");
    const wxString first = BuildProjectText();
    EXPECT_NE(first.Find("SceneObjCtrl::New::LightSource_cls::ANY::Key Light\n"), wxNOT_FOUND);
    EXPECT_NE(first.Find("TextDataCtrl::New::Notes\n"), wxNOT_FOUND);
    EXPECT_NE(first.Find("DUMMYSphere.002\n"), wxNOT_FOUND);

    ClearDocument();
    EXPECT_EQ(ctrl->mRoot.GetChildCount(), 0);
    ProjectReader_cls::ParseText(first);
    EXPECT_TRUE(BuildProjectText() == first);
    ASSERT_NE(ctrl->GetActiveObject(), nullptr);
    EXPECT_EQ(ctrl->GetActiveObject()->GetName(), "Sphere.002");
    EXPECT_EQ(ctrl->GetSelection().size(), 1u);
}

TEST_F(ProjectDocumentTest, UndoToEmptyAndRedoAllGiveTheSameText) {
    const wxString empty = BuildProjectText();
    Edit();
    const wxString edited = BuildProjectText();
    while (gUndoHistory->GetCursor() > 0)
        gUndoHistory->Undo();
    ctrl->SelectObject("", false, false, false);
    EXPECT_EQ(ctrl->mRoot.GetChildCount(), 0);
    EXPECT_TRUE(BuildProjectText() == empty);
    while (gUndoHistory->GetCursor() < gUndoHistory->GetCount())
        gUndoHistory->Redo();
    ctrl->SelectObject("Sphere.002", false, false, false);
    EXPECT_TRUE(BuildProjectText() == edited);
}

// Runs the save as an unprivileged user when the tests run as the
// super-user, whom folder permissions do not bind. Exit code 0: the save
// reported failure and logged it.
bool SaveFailsAndIsReported(const wxString& path) {
    const auto attempt = [&path]() {
        testutil::LogCapture logs;
        return !WriteProjectFile(path) && logs.Contains("Cannot save");
    };
    if (geteuid() != 0) return attempt();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(attempt() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t EntriesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST_F(ProjectDocumentTest, SaveReplacesTheFileWholeOrNotAtAll) {
    testutil::TempDir dir;
    const wxString path = wxString::FromUTF8(dir.Path("scene.mvx"));
    Edit();
    ASSERT_TRUE(WriteProjectFile(path));
    const std::string saved = testutil::ReadFile(dir.Path("scene.mvx"));
    EXPECT_EQ(saved, BuildProjectText().utf8_string());

    // A name outside Latin-1 is kept: the file is UTF-8.
    const wxString lambda = wxString::FromUTF8("Kamera \xce\xbb");
    ctrl->RenameObject("Camera", lambda);
    ASSERT_TRUE(WriteProjectFile(path));
    ClearDocument();
    ASSERT_TRUE(ProjectReader_cls::ParseBuffer(ProjectReader_cls::GetPBuffer(path)));
    EXPECT_NE(ctrl->mRoot.FindByName(lambda), nullptr);
    const std::string good = testutil::ReadFile(dir.Path("scene.mvx"));

    // A folder without write permission: reported, the old file unchanged,
    // nothing left behind.
    ctrl->RenameObject("Box", "Renamed");
    ASSERT_EQ(chmod(dir.Root().c_str(), 0555), 0);
    EXPECT_TRUE(SaveFailsAndIsReported(path));
    chmod(dir.Root().c_str(), 0755);
    EXPECT_EQ(testutil::ReadFile(dir.Path("scene.mvx")), good);
    EXPECT_EQ(EntriesIn(dir.Root()), 1u);
}

// The rename refused and the disk full: the old project stays byte for byte,
// nothing is left beside it, and it stays the current project.
TEST_F(ProjectDocumentTest, FailedSaveKeepsTheOldProjectAndTheCurrentPath) {
    testutil::TempDir dir;
    const wxString path = wxString::FromUTF8(dir.Path("scene.mvx"));
    Edit();
    ASSERT_TRUE(WriteProjectFile(path));
    const std::string good = testutil::ReadFile(dir.Path("scene.mvx"));
    const wxString current = controller->mLastFileMVX.GetValue();
    ctrl->RenameObject("Box", "Renamed");
    for (const auto& [step, err] : {std::make_pair(Platform::FileStep::Rename, EXDEV),
                                    std::make_pair(Platform::FileStep::Write, ENOSPC)}) {
        SCOPED_TRACE(err);
        testutil::LogCapture logs;
        {
            testutil::SaveFault fault(step, err);
            EXPECT_FALSE(controller->Save(path));
        }
        EXPECT_TRUE(logs.Contains("the previous file is unchanged"));
        EXPECT_EQ(testutil::ReadFile(dir.Path("scene.mvx")), good);
        EXPECT_EQ(EntriesIn(dir.Root()), 1u);
        EXPECT_TRUE(controller->mLastFileMVX.GetValue() == current);
    }
}

TEST_F(ProjectDocumentTest, SaveOverAFolderFailsAndKeepsIt) {
    testutil::TempDir dir;
    ASSERT_EQ(mkdir(dir.Path("taken.mvx").c_str(), 0755), 0);
    testutil::LogCapture logs;
    EXPECT_FALSE(WriteProjectFile(wxString::FromUTF8(dir.Path("taken.mvx"))));
    EXPECT_TRUE(logs.Contains("Cannot save"));
    struct stat st {};
    ASSERT_EQ(stat(dir.Path("taken.mvx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(EntriesIn(dir.Root()), 1u);
}

} // namespace

namespace {

TEST_F(ProjectDocumentTest, ControllerSaveStoresVersionAndPathOnlyWhenWritten) {
    testutil::TempDir dir;
    controller->mVersionProject.SetValue("0.9");
    const wxString missing = wxString::FromUTF8(dir.Path("no-such-folder/scene.mvx"));
    testutil::LogCapture logs;
    EXPECT_FALSE(controller->Save(missing));
    EXPECT_FALSE(controller->mLastFileMVX.GetValue() == missing);

    const wxString path = wxString::FromUTF8(dir.Path("scene.mvx"));
    ASSERT_TRUE(controller->Save(path));
    EXPECT_EQ(controller->mLastFileMVX.GetValue(), path);
    const std::string text = testutil::ReadFile(dir.Path("scene.mvx"));
    EXPECT_NE(text.find("ConfItemList::Begin::MainConfList\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("VersionProject=") + kProgramVersion + "\n"), std::string::npos);
}

} // namespace
