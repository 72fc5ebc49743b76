// The program's memory account full of the data the view shows never locks
// the user out: with eight volume boxes shown and the account held at exactly
// what they take, another project opens, the same project opens again, each
// giving the old project's data back before its own are read, and every
// volume program builds with its coordinate and mask code read afresh.
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "app/clspreference.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/mainwindowfixture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "glsl/clsshaderitem.h"
#include "glsl/clsshaderlibrary.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "simdata/clsvolumeforrender.h"

namespace {

constexpr int kBoxes = 8;
constexpr int kGrid = 64;

class FullAccountTest : public testutil::DataWindowFixture {
protected:
    void SetUp() override {
        DataWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        exeDir = controller->mExeDir;
        baseline = MemoryAccount::HeldBytes();
        // Two projects of eight volume boxes each, with a coordinate and a
        // mask entry on every box.
        gSceneObjCtrl->DeleteByName("Box", "");
        for (const char* project : {"A", "B"}) {
            for (int i = 0; i < kBoxes; ++i)
                gSceneObjCtrl->DeleteByName(wxString::Format("A%d", i), "");
            AddBoxes(project);
            ASSERT_TRUE(controller->Save(ProjectPath(project)));
        }
    }
    void TearDown() override {
        controller->mExeDir = exeDir;
        DataWindowFixture::TearDown();
    }

    std::string ProjectPath(const std::string& project) const { return dir.Path(project + ".mvx"); }
    std::string DataPath(const std::string& project, int i) const {
        return dir.Path(project + std::to_string(i) + ".df3");
    }
    // Each box's volume holds one value throughout, its own.
    static int Value(const std::string& project, int i) { return (project == "A" ? 20 : 130) + 10 * i; }
    static VolumeBox_cls* Box(const std::string& project, int i) {
        return static_cast<VolumeBox_cls*>(Object(wxString::Format("%s%d", project, i)));
    }

    void AddBoxes(const std::string& project) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        for (int i = 0; i < kBoxes; ++i) {
            const int value = Value(project, i);
            ASSERT_TRUE(testutil::WriteFile(
                DataPath(project, i),
                testutil::Df3Bytes(kGrid, kGrid, kGrid, 1, [value](int64_t) { return value; })));
            const wxString name = wxString::Format("%s%d", project, i);
            auto* v = static_cast<VolumeBox_cls*>(
                root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name)));
            ASSERT_NE(v, nullptr);
            v->mPath.SetValue(DataPath(project, i));
            v->mDataSequence.SetValue("0");
            v->FindParamGroup("Position", "")->SetInitialValues(-3.5 + i, 0, 0, 0);
            v->FindParamGroup("Scale", "")->SetInitialValues(0.8, 0.8, 0.8, 0);
            v->AddModifier("VolumeCoord_cls", "Coordinate");
            v->AddModifier("VolumeMask_cls", "Mask");
            ASSERT_NE(v->GetVolumeCoord(), nullptr);
            ASSERT_NE(v->GetVolumeMask(), nullptr);
            v->GetVolumeCoord()->FindParamGroup("R Min/Max")->SetInitialValues(0.5, 1.0, 0, 0);
        }
    }

    // Every box of the project shows its own file's voxels.
    bool Shown(const std::string& project) const {
        for (int i = 0; i < kBoxes; ++i) {
            VolumeBox_cls* v = Box(project, i);
            if (!v) return false;
            const VolumeForRender_cls& record = v->GetCurrentRecord();
            if (!record.HasVoxels() || record.nx != kGrid || !record.data8 ||
                record.GetFirstPath() != wxString(DataPath(project, i)))
                return false;
            const int64_t middle = record.VoxelCount() / 2;
            if (record.data8[static_cast<size_t>(middle)] != Value(project, i)) return false;
        }
        return true;
    }
    // Draws the main window's view until every box of the project shows its
    // data; the time-out only ends a hung run.
    bool DrawUntilShown(const std::string& project) {
        auto* view = FindPanel<View3D_cls>("VIEW3D");
        if (!view || !view->GetCanvas()) return false;
        GLCanvas_cls* canvas = view->GetCanvas();
        return testutil::PumpUntil(
            [&] {
                canvas->Refresh(false);
                canvas->Update();
                return Shown(project);
            },
            60000);
    }
    // Opens project A, shows it, and holds the account at exactly what is
    // held then.
    int64_t ShowAAndFillTheAccount() {
        controller->Open(ProjectPath("A"));
        EXPECT_NE(Box("A", 0), nullptr) << "project A did not open";
        EXPECT_TRUE(DrawUntilShown("A"));
        const int64_t full = MemoryAccount::HeldBytes();
        EXPECT_GE(full - baseline, int64_t(kBoxes) * kGrid * kGrid * kGrid) << "the shown steps are held";
        MemoryAccount::SetLimitForTesting(full);
        EXPECT_FALSE(MemoryAccount::Fits(1));
        return full;
    }

    testutil::TempDir dir;
    wxString exeDir;
    int64_t baseline = 0;
};

// With project A's eight boxes filling the account: project B opens, B opens
// again, and A opens again, each without a word to the user. Every open gives
// the shown data back before the new project's are read, so the account
// never holds more than its limit and every box of the new project shows.
TEST_F(FullAccountTest, AnotherProjectAndTheSameOneOpenWithTheAccountFullOfShownData) {
    const int64_t full = ShowAAndFillTheAccount();
    ASSERT_FALSE(HasFailure());
    for (const char* project : {"B", "B", "A"}) {
        SCOPED_TRACE(std::string("opening ") + project);
        const std::string other = project == std::string("A") ? "B" : "A";
        messages->told.clear();
        MemoryAccount::ResetPeak();
        testutil::LogCapture log;
        controller->Open(ProjectPath(project));
        for (const auto& t : messages->told)
            ADD_FAILURE() << "told: " << t.text;
        EXPECT_NE(Box(project, kBoxes - 1), nullptr) << "the project did not open";
        EXPECT_EQ(Box(other, 0), nullptr) << "the old project's objects are still there";
        EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(ProjectPath(project)));
        EXPECT_TRUE(DrawUntilShown(project));
        EXPECT_LE(MemoryAccount::PeakBytes(), full) << "the new data came before the old went";
        EXPECT_FALSE(log.Contains("memory limit")) << "something was refused";
    }
}

// With the account full, every volume program builds for every box, its
// coordinate and mask code read afresh from the program's GL code: each
// kind, with and without self-shadowing, the cross-section and shadow-map
// programs, and the one "Original" draws nested volumes with.
TEST_F(FullAccountTest, EveryVolumeProgramBuildsWithTheAccountFullOfShownData) {
    ShowAAndFillTheAccount();
    ASSERT_FALSE(HasFailure());
    // The code is kept once read: a folder of its own makes the programs read
    // it again, and new ranges make every program a new one.
    testutil::TempDir resources;
    ASSERT_TRUE(wxFileName::Mkdir(resources.Path("GL/FUNCTION"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const char* name : {"GL/FUNCTION/VolumeCoord.txt", "GL/FUNCTION/VolumeMask.txt"})
        ASSERT_TRUE(wxCopyFile(exeDir + "/" + name, resources.Path(name)));
    controller->mExeDir = resources.Root();
    auto* view = FindPanel<View3D_cls>("VIEW3D");
    ASSERT_TRUE(view && view->GetCanvas() && view->GetCanvas()->SetGLContext());
    testutil::LogCapture log;
    const struct {
        const char* what;
        int kind;
        bool selfShadow;
    } programs[] = {
        {"Volume Basic", VolumeBox_cls::Shader_Basic, false},
        {"Volume Phong", VolumeBox_cls::Shader_Phong, false},
        {"Volume Phong with self-shadowing", VolumeBox_cls::Shader_Phong, true},
        {"Volume Scatter", VolumeBox_cls::Shader_Scatter, false},
        {"Volume Scatter with self-shadowing", VolumeBox_cls::Shader_Scatter, true},
        {"the shadow map", VolumeBox_cls::Shader_ShadowMap, false},
        {"the cross section", VolumeBox_cls::kCrossSectionProgram, false},
    };
    int built = 0;
    for (int i = 0; i < kBoxes; ++i) {
        VolumeBox_cls* v = Box("A", i);
        ASSERT_NE(v, nullptr);
        v->GetVolumeCoord()->FindParamGroup("R Min/Max")->SetInitialValues(0.25, 0.75 + 0.01 * i, 0, 0);
        v->GetVolumeMask()->FindParamGroup("X Min/Max")->SetInitialValues(0.1, 0.9, 0, 0);
        for (const auto& p : programs) {
            SCOPED_TRACE(wxString::Format("%s, box %d", p.what, i).utf8_string());
            ShaderItem_cls* record = v->PrepareProgram(p.kind, p.selfShadow);
            ASSERT_NE(record, nullptr);
            EXPECT_FALSE(record->mAttempted) << "built before the account was full";
            EXPECT_TRUE(gShaderLibrary->Bind(*record)) << record->mFirstError;
            EXPECT_TRUE(record->mBuilt);
            built += record->mBuilt ? 1 : 0;
        }
        ShaderItem_cls* original = v->OriginalNestProgram(v->GetNestedVolumeMode());
        ASSERT_NE(original, nullptr);
        EXPECT_TRUE(gShaderLibrary->Bind(*original)) << original->mFirstError;
    }
    glUseProgram(0);
    EXPECT_EQ(built, kBoxes * static_cast<int>(std::size(programs)));
    EXPECT_FALSE(log.Contains("cannot be read")) << log.messages[0];
    EXPECT_FALSE(log.Contains("memory limit")) << log.messages[0];
    for (const auto& t : messages->told)
        ADD_FAILURE() << "told: " << t.text;
    controller->mExeDir = exeDir;
}

} // namespace
