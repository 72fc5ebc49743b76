// The example of the README: its script writes a particle series in the
// default binary layout and as text, a cube and a project, and the project
// loads through the project reader with every object and both series readable.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filename.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsfsbase.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"

namespace {

// The source tree, from this file's own path (the build names sources by
// their full path).
std::string SourceRoot() {
    wxFileName here(wxString::FromUTF8(__FILE__));
    here.RemoveLastDir(); // unit
    here.RemoveLastDir(); // tests
    return here.GetPath().utf8_string();
}

class ExampleTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        failures = testutil::RecordFailures([this](const wxString& t) { reports.push_back(t); });
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        failures.reset();
        GlobalsFixture::TearDown();
    }
    testutil::TempDir dir;
    std::vector<wxString> reports;
    std::unique_ptr<testutil::UserMessages> failures;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

TEST_F(ExampleTest, ScriptWritesAProjectThatLoadsWithReadableSeries) {
    const std::string script = SourceRoot() + "/examples/make_example.py";
    ASSERT_TRUE(wxFileName::FileExists(script)) << script;
    const std::string out = dir.Path("example");
    const std::string command = "python3 '" + script + "' '" + out + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ASSERT_TRUE(controller->Load(out + "/example.mvx", true));
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? wxString() : reports[0]);
    for (const char* name : {"World", "Camera", "Cube", "Particles", "ParticlesText", "Light"})
        EXPECT_NE(gSceneObjCtrl->mRoot.FindByName(name), nullptr) << name;
    EXPECT_TRUE(gSceneObjCtrl->mRoot.FindByName("Camera")->IsClass("Camera_cls"));
    EXPECT_TRUE(gSceneObjCtrl->mRoot.FindByName("Cube")->IsClass("MeshObj_cls"));

    // Both series: 24 steps of 2000 particles; the first particle of step 0
    // stands where the script put it.
    gTimeCtrl->mFrameCurrent.SetValue("0");
    for (const char* name : {"Particles", "ParticlesText"}) {
        SCOPED_TRACE(name);
        auto* p = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName(name));
        ASSERT_TRUE(p->IsClass("Particle_cls"));
        gSceneObjCtrl->mRoot.ClearDrawnFlags();
        gSceneObjCtrl->mRoot.ResetDrawFlags();
        p->PrepareDraw(0, 0, 1);
        EXPECT_EQ(p->GetSequence().GetStepCount(), 24);
        ParticleSnap_cls* snap = p->GetSequence().GetSnap(0);
        ASSERT_NE(snap, nullptr);
        ASSERT_EQ(snap->fileValid, 1);
        ASSERT_EQ(snap->count, 2000);
        EXPECT_NEAR(snap->xyz[0], 0.2 * std::cos(0.8), 1e-5);
        EXPECT_NEAR(snap->xyz[1], 0.2 * std::sin(0.8), 1e-5);
        EXPECT_NEAR(snap->xyz[2], 0.15 * std::sin(1.4), 1e-5);
        EXPECT_NEAR(snap->size[1], 0.06, 1e-6);
        EXPECT_EQ(snap->type[2], 2);
    }
}

} // namespace
