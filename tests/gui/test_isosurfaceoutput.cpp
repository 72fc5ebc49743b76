// Render Anim over an isosurface whose builds are slow: the surface is built
// on a worker while the program goes on, and each saved frame still holds
// the surface of its own time, never the one of the frame before or none.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsimagesavering.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsmaterial.h"

namespace {

std::string Numbered(const testutil::TempDir& dir, const char* stem, const char* ext, int n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.%s", stem, n, ext);
    return dir.Path(name);
}

// Each build takes a while longer than a frame would.
void SlowBuild() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

SceneObj_cls* AddKind(const char* className, const wxString& name) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(className, root, "ANY", name);
    EXPECT_NE(made, nullptr) << className;
    return made ? root->AppendChild(std::move(made)) : nullptr;
}

// Red pixels of a saved frame, the surface's colour; -1 when it is no PNG.
int RedPixels(const std::string& path) {
    const std::string bytes = testutil::ReadFile(path);
    wxImage image;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (bytes.empty() || !image.LoadFile(in, wxBITMAP_TYPE_PNG)) return -1;
    const unsigned char* p = image.GetData();
    int n = 0;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i, p += 3)
        n += p[0] > 60 && p[1] * 2 < p[0] && p[2] * 2 < p[0] ? 1 : 0;
    return n;
}

TEST(IsosurfaceOutput, EachSavedFrameHoldsTheSurfaceOfItsOwnTimeWhileBuildsAreSlow) {
    testutil::TempDir settings, shots, data;
    testutil::RunningProgram run{settings.Root()};
    ASSERT_TRUE(run.started);
    // Step 0 a small sphere blob, step 1 one more than twice as wide.
    const double radius[2] = {0.2, 0.45};
    for (int s = 0; s < 2; ++s)
        ASSERT_TRUE(
            testutil::WriteFile(Numbered(data, "blob_", "df3", s), testutil::SphereBlobDf3(32, radius[s])));
    // Only the surface is seen: what the program starts with is hidden.
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    for (int i = 0; i < root.GetChildCount(); ++i)
        root.GetChild(i)->mVisible.SetValue("0");
    auto* volume = static_cast<VolumeBox_cls*>(AddKind("VolumeBox_cls", "V"));
    ASSERT_NE(volume, nullptr);
    volume->mPath.SetValue(wxString::FromUTF8(Numbered(data, "blob_", "df3", 0)));
    volume->mVisible.SetValue("0");
    auto* iso = static_cast<Isosurface_cls*>(AddKind("Isosurface_cls", "Iso"));
    ASSERT_NE(iso, nullptr);
    iso->mVolumeLink.SetValue("V");
    iso->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
    Material_cls& red = iso->GetSurfaceMaterial();
    red.FindParamGroup("Diffuse")->SetInitialValues(1, 0, 0, 0);
    red.FindParamGroup("Ambient")->SetInitialValues(0.3, 0, 0, 0);
    red.FindParamGroup("Specular")->SetInitialValues(0, 0, 0, 0);

    gTimeCtrl->mFrameCurrent.SetValue("0");
    run.PrepareOutputRun(shots.Path("iso_%04d.png"), 64, 64, 2);

    Isosurface_cls::SetBuildHook(&SlowBuild);
    ASSERT_TRUE(testutil::RunningProgram::ClickOn(run.property->GetRenderPage()->FindWindow(5056)));
    ASSERT_TRUE(testutil::PumpUntil([] { return gTimeCtrl->mOutputMode; }, 5000))
        << "the click started no run";
    const bool written = testutil::RunEventLoopUntil(
        [&] {
            return wxFileExists(shots.Path("iso_0000.png")) && wxFileExists(shots.Path("iso_0001.png")) &&
                   !gTimeCtrl->mOutputMode;
        },
        60000);
    gImageSaveRing->WaitAll();
    Isosurface_cls::SetBuildHook(nullptr);
    ASSERT_TRUE(written) << "the run did not write both frames";

    // The surfaces' radii are 0.85 and 1.9 units: their discs' areas differ
    // about five times.
    const int small = RedPixels(shots.Path("iso_0000.png"));
    const int large = RedPixels(shots.Path("iso_0001.png"));
    EXPECT_GT(small, 20) << "frame 0 holds its surface, not an empty picture";
    EXPECT_GT(large, 3 * small) << "frame 1 holds the wider surface of its own step";
    gSceneObjCtrl->mRoot.DeleteChildren();
}

} // namespace
