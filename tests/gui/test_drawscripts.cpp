// Scripts that run while the canvas paints a frame: the expressions of many
// objects share one budget for the frame, and what the draw has to tell the
// user (a particle object's stopped classify script) is told after the
// paint handler has returned, never from inside it.
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/canvasfixture.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsprimitive.h"
#include "script/clsscriptpass.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

using testutil::PumpUntil;

class DrawScriptsTest : public glfixture::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        canvas->Bind(wxEVT_PAINT, &DrawScriptsTest::CountPaint, this);
    }
    void TearDown() override {
        canvas->Unbind(wxEVT_PAINT, &DrawScriptsTest::CountPaint, this);
        gSceneObjCtrl->mRoot.DeleteChildren();
        CanvasTest::TearDown();
    }
    // Bound after the canvas's own handler, so it runs first and passes the
    // event on to it.
    void CountPaint(wxPaintEvent& event) {
        ++paintsStarted;
        event.Skip();
    }
    // A paint through the canvas's own paint handler, waited for until it ended.
    void Paint() {
        const int before = paintsStarted;
        canvas->SetNeedsRender(true);
        canvas->Refresh();
        canvas->Update();
        ASSERT_TRUE(PumpUntil([&] { return paintsStarted > before && !canvas->IsPainting(); }, 60000))
            << "the canvas did not paint";
    }

    int paintsStarted = 0;
};

// Two hundred boxes whose Position expressions never end: the frame spends
// one budget for all of them, not one each (which took many seconds), and
// ends; every box keeps its keyed position; one record tells of it, and the
// frames after it stopping the same way add none.
TEST_F(DrawScriptsTest, LoopingExpressionsOfManyObjectsShareTheFramesBudget) {
    const int kObjects = 200;
    std::vector<ParamGroup*> positions;
    for (int i = 0; i < kObjects; ++i) {
        const wxString name = gSceneObjCtrl->NewPrimitive(Primitive_cls::TypeIndexOf("Box"), "Box");
        SceneObj_cls* box = gSceneObjCtrl->mRoot.FindByName(name);
        ASSERT_NE(box, nullptr);
        ParamGroup* position = box->FindParamGroup("Position", "");
        ASSERT_NE(position, nullptr);
        position->SetInitialValues(0.01 * i, 0, 0, 0);
        position->mUseExpr.SetValue("1");
        position->mExpression.SetValue("while true do end");
        positions.push_back(position);
    }
    testutil::LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Paint();
    }
    EXPECT_EQ(log.Count("shared budget"), 1);
    EXPECT_EQ(log.Count("::Position"), 0); // no record of its own for each box
    // Each box's expression is still on, and in a frame pass it gives way to
    // the keyed values.
    ScriptPass pass;
    for (int i = 0; i < kObjects; ++i)
        EXPECT_EQ(positions[size_t(i)]->Evaluate(0, true), (std::vector<double>{0.01 * i, 0, 0})) << i;
    EXPECT_EQ(pass.StoppedCount() + pass.SkippedCount(), kObjects);
}

// A particle object whose classify script never ends, drawn by a paint of
// the canvas: the user hears of the stop once, after the paint handler has
// returned.
TEST_F(DrawScriptsTest, AStoppedClassifyScriptIsToldAfterThePaint) {
    testutil::TempDir dir;
    gTimeCtrl->mFrameMax.SetValue("2");
    gTimeCtrl->mSubFrameMax.SetValue("1");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* p = static_cast<Particle_cls*>(
        root->AppendChild(SceneObjFactory::Create("Particle_cls", root, "ANY", "P")));
    ParticleFormatDesc_cls desc;
    desc.Assign(p->GetFormat(), false);
    testutil::ParticleData d = testutil::RandomParticles(500, 7);
    for (int s = 0; s < 2; ++s) {
        char name[64];
        std::snprintf(name, sizeof name, "dust%04d.dat", s);
        ASSERT_TRUE(testutil::WriteFile(dir.Path(name), testutil::BinaryParticleFile(desc, d)));
    }
    p->mPath.SetValue(dir.Path("dust0000.dat"));
    p->mClassifyType.SetValue("1");
    p->mClassify.SetValue("while true do end return 0");

    struct Told {
        std::string text;
        bool duringPaint;
        int paintsBefore;
    };
    std::vector<Told> told;
    testutil::UserMessages messages;
    messages.onTell = [&](UserMessage::Kind, const wxString&, const wxString& text) {
        told.push_back({text.utf8_string(), canvas->IsPainting(), paintsStarted});
    };
    // The steps are read on a thread: paint until a frame has the particles.
    for (int i = 0; i < 100 && told.empty(); ++i) {
        Paint();
        PumpUntil([&] { return !told.empty(); }, 50);
    }
    ASSERT_FALSE(told.empty()) << "the stop was not told";
    for (int frame = 0; frame < 2; ++frame)
        Paint();
    testutil::PumpEvents(50);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].duringPaint);
    EXPECT_GE(told[0].paintsBefore, 1);
    EXPECT_NE(told[0].text.find("Classify script"), std::string::npos) << told[0].text;
}

} // namespace
