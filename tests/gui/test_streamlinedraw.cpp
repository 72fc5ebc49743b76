// A streamline object over a generated file, drawn by the real scene draw and
// read back: both line programs in the colour-curve colours, hidden lines,
// trimming, and a paused frame that uploads nothing.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "modifier/clsstreamfiltering.h"
#include "modifier/clstrimming.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsviewstate.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsdrawstreamline.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clsstreamlineprop.h"
#include "simdata/clsstreamlineforrender.h"

namespace {

// Draws small 64 by 64 scenes into a framebuffer and judges them mostly by single pixels.
// AddObject writes two coloured lines to a text file and hangs a streamline object on the scene
// root; a test changes that object, RenderScene draws it, and At picks the pixel of a world
// position for IsRed, IsGreen or IsBackground to classify. Other tests compare the drawer's
// counters across two draws, or call the drawer or the object's Draw directly. The base fixture is
// set up first and torn down last, around the global scene and time control used here.
constexpr int kStripSize = 64;
constexpr double kStripHalf = glfixture::kLookDownHalf;

class StreamlineDrawTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        // The current frame stays at 0 in these tests, so two draws in a row see the same time and
        // differ only by what a test changes in between.
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    void TearDown() override {
        // The recorder goes before the base fixture is torn down, in the reverse order of SetUp.
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // Line 0 along y = -2 with u = 1 (red), line 1 along y = 2 with u = 0
    // (green), both from x = -3 to 3 at z = 0.
    Streamline_cls* AddObject() {
        std::string text;
        for (int line = 0; line < 2; ++line)
            for (int i = 0; i <= 12; ++i) {
                const double x = -3.0 + 0.5 * i;
                text += std::to_string(x) + (line == 0 ? " -2 0 1 " : " 2 0 0 ") +
                        (line == 1 && i == 0 ? "1" : "0") + "\n";
            }
        const std::string path = dir.Path("lines.txt");
        EXPECT_TRUE(testutil::WriteFile(path, text));
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto* s = static_cast<Streamline_cls*>(
            root->AppendChild(SceneObjFactory::Create("Streamline_cls", root, "ANY", "S")));
        s->mPath.SetValue(path);
        s->mDataSequence.SetValue("0");
        s->mUseColorCurve.SetValue("1");
        // Opaque green at 0, opaque red at 1.
        const double keys[10] = {0, 0, 1, 0, 1, 1, 1, 0, 0, 1};
        s->GetColorCurve(0)->LoadKeyTable(2, keys);
        // The cast skips attributes of other classes, which need not have a Width group. The tests
        // look at single pixels, so a very thin line could miss the one that At picks.
        for (int i = 0; i < s->GetAttributeCount(); ++i)
            if (auto* prop = dynamic_cast<StreamlineProp_cls*>(s->GetAttributeAt(i)))
                prop->FindParamGroup("Width")->SetInitialValues(5, 0, 0, 0);
        return s;
    }
    void DrawScene() {
        // The pass holds a pointer to this local counter, so the counter has to live until GLDraw
        // returns.
        int lightCounter = GL_LIGHT0;
        DrawPass pass;
        pass.lightCounter = &lightCounter;
        ViewState state;
        // The viewer stands at z = 10 and the lines lie at z = 0, so an object at a z in between
        // is in front of them. The same state is given for both view arguments.
        state.position[2] = 10;
        PickNameTable table;
        gSceneObjCtrl->GLDraw(pass, state, state, table);
    }
    std::vector<unsigned char> RenderScene() {
        GLFrameBuffer target(kStripSize, kStripSize, nullptr, "");
        EXPECT_TRUE(target.MakeFBO(true, false));
        glClearColor(0, 0, 0, 0);
        return glfixture::RenderAndRead(target, [&] {
            glfixture::LookDownZ();
            // Without lighting the curve colours reach the pixels unshaded, which the narrow
            // limits of IsRed and IsGreen depend on. The depth test is what lets a nearer box hide
            // the lines, and it is switched off again after the draw so that the setting does not
            // carry over.
            glDisable(GL_LIGHTING);
            glEnable(GL_DEPTH_TEST);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawScene();
            glDisable(GL_DEPTH_TEST);
        });
    }
    // Maps a world position to its pixel, four bytes each, with rows counted upwards in y. For
    // example x = 0 gives 0.5 * 64 = column 32. Both coordinates must be at least -kStripHalf and
    // less than kStripHalf: at kStripHalf itself the index would be 64, one past the last column
    // or row.
    static const unsigned char* At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = static_cast<int>((x + kStripHalf) / (2 * kStripHalf) * kStripSize);
        const int iy = static_cast<int>((y + kStripHalf) / (2 * kStripHalf) * kStripSize);
        return &px[(static_cast<size_t>(iy) * kStripSize + ix) * 4];
    }
    // A blend halfway between the two curve colours, about (128, 128, 0), is neither red nor
    // green. A pixel that fails one of these tests is therefore not proven empty; IsBackground
    // asks for exact zeros, the clear colour, and ignores alpha.
    static bool IsRed(const unsigned char* p) { return p[0] > 200 && p[1] < 40 && p[2] < 40; }
    static bool IsGreen(const unsigned char* p) { return p[1] > 200 && p[0] < 40 && p[2] < 40; }
    static bool IsBackground(const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

    // Each test gets its own fixture object and so its own folder. Calling AddObject again within
    // a test rewrites lines.txt with the same text.
    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

} // namespace

TEST_F(StreamlineDrawTest, LinesShowTheirCurveColoursAndWhatTheProcessorsAndTrimmingLeave) {
    enum Extra { None, HideLine1, TrimX };
    struct Case {
        const char* name;
        const char* shader;
        Extra extra;
        bool redAt0, redAt25, greenAt0;
    };
    const Case cases[] = {
        {"basic lines", "0", None, true, true, true},
        {"polygon lines", "1", None, true, true, true},
        {"basic, line 1 hidden", "0", HideLine1, true, true, false},
        {"polygon, line 1 hidden", "1", HideLine1, true, true, false},
        {"basic, trimmed to |x| < 1", "0", TrimX, true, false, true},
        {"polygon, trimmed to |x| < 1", "1", TrimX, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the object of the case before, with its filter or trimming, so the cases do not
        // add up. Pointers into the old object must not be used after this.
        gSceneObjCtrl->mRoot.DeleteChildren();
        Streamline_cls* s = AddObject();
        s->mStreamlineShader.SetValue(c.shader);
        if (c.extra == HideLine1) {
            ASSERT_TRUE(s->NewAttribute("DataProc", "StreamFiltering_cls::Hide"));
            auto* f = static_cast<StreamFiltering_cls*>(s->FindAttributeByName("Hide", 0));
            // If the new attribute is not found under the name Hide, the first data processor is
            // taken instead; the object was just made and this is the one the test added.
            if (!f) f = static_cast<StreamFiltering_cls*>(s->GetDataProcAt(0));
            f->mFilteringType.SetValue("1");
            f->mFilteringString.SetValue("1");
        }
        if (c.extra == TrimX) {
            ASSERT_TRUE(s->NewAttribute("Modifier", "Trimming_cls::Trim"));
            auto* t = static_cast<Trimming_cls*>(s->FindAttributeByName("Trim", 0));
            ASSERT_NE(t, nullptr);
            t->FindParamGroup("X Min/Max")->SetInitialValues(-1, 1, 0, 0);
            // The Y and Z ranges are wide enough to hold both lines, at y = -2 and 2 and z = 0, so
            // X alone decides what is cut.
            t->FindParamGroup("Y Min/Max")->SetInitialValues(-5, 5, 0, 0);
            t->FindParamGroup("Z Min/Max")->SetInitialValues(-5, 5, 0, 0);
        }
        const std::vector<unsigned char> px = RenderScene();
        EXPECT_EQ(IsRed(At(px, 0.1, -2)), c.redAt0);
        EXPECT_EQ(IsRed(At(px, 2.5, -2)), c.redAt25);
        EXPECT_EQ(IsGreen(At(px, 0.1, 2)), c.greenAt0);
        // Not green could still mean a wrong colour, so a missing line must also leave the bare
        // clear colour.
        if (!c.greenAt0) {
            EXPECT_TRUE(IsBackground(At(px, 0.1, 2)));
        }
        if (!c.redAt25) {
            EXPECT_TRUE(IsBackground(At(px, 2.5, -2)));
        }
        // Nothing joins the two lines.
        EXPECT_TRUE(IsBackground(At(px, 0.1, 0)));
    }
}

// A box between the viewer and the lines hides them, unless the streamline
// is drawn in the X-ray pass, over everything the first pass drew.
TEST_F(StreamlineDrawTest, XRayShowsTheLinesBehindABox) {
    for (const char* xray : {"0", "1"}) {
        SCOPED_TRACE(xray);
        gSceneObjCtrl->mRoot.DeleteChildren();
        Streamline_cls* s = AddObject();
        s->mXRay.SetValue(xray);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        SceneObj_cls* box = root->AppendChild(std::make_unique<Primitive_cls>(root, "Box", "Box"));
        // At z = 2 the box lies between the viewer at z = 10 and the lines at z = 0, and its large
        // X and Y scale makes it cover both sampled points.
        box->FindParamGroup("Position", "")->SetInitialValues(0, 0, 2, 0);
        box->FindParamGroup("Scale", "")->SetInitialValues(12, 12, 0.5, 0);
        const std::vector<unsigned char> px = RenderScene();
        // The setting is also the expected result: "0" leaves the lines hidden and "1" shows them.
        const bool shown = xray[0] == '1';
        EXPECT_EQ(IsRed(At(px, 0.1, -2)), shown);
        EXPECT_EQ(IsGreen(At(px, 0.1, 2)), shown);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StreamlineDrawTest, APausedFrameNeitherRebuildsNorUploads) {
    Streamline_cls* s = AddObject();
    RenderScene();
    ASSERT_NE(s->GetDrawer(), nullptr);
    // Both counters are read after the first draw, which has already built the set and the drawer.
    // The second draw changes no setting and no frame, so neither may move.
    const int32_t version = s->GetRenderSet().version;
    const int32_t uploads = s->GetDrawer()->GetUploadCount();
    // The file holds 26 points, but the drawer counts 28 vertices, two more than were written.
    EXPECT_EQ(s->GetDrawer()->GetVertexCount(), 28);
    const std::vector<unsigned char> again = RenderScene();
    EXPECT_EQ(s->GetRenderSet().version, version);
    EXPECT_EQ(s->GetDrawer()->GetUploadCount(), uploads);
    // Equal counters alone would also fit a draw that shows nothing, so the picture is checked as
    // well.
    EXPECT_TRUE(IsRed(At(again, 0.1, -2)));
}

TEST_F(StreamlineDrawTest, WithoutAnyStreamlineMaterialTheDefaultsDraw) {
    Streamline_cls* s = AddObject();
    // The material page keeps the last one.
    s->CommandDeleteMaterial(0);
    ASSERT_EQ(s->CountMaterials(), 1);
    // A project or command may still remove it.
    ASSERT_TRUE(s->RemoveAttribute("MaterialStreamline_cls", s->GetStreamlineMaterial(0)->GetName()));
    ASSERT_EQ(s->CountMaterials(), 0);
    const std::vector<unsigned char> px = RenderScene();
    EXPECT_TRUE(IsRed(At(px, 0.1, -2)));
}

TEST_F(StreamlineDrawTest, SetsOfFewerThanThreeVerticesDrawNothing) {
    for (int32_t n : {0, 1, 2}) {
        SCOPED_TRACE(n);
        StreamlineForRender_cls set;
        set.vertexCount = n;
        // The arrays have room for three vertices whatever n is, so vertexCount alone tells the
        // drawer how many to use.
        set.xyz.reset(new float[3 * 3]());
        set.u.reset(new float[3]());
        set.value.reset(new float[3]());
        set.lineIndex.reset(new int32_t[3]());
        set.alpha.reset(new float[3]{1, 1, 1});
        ++set.version;
        for (int kind : {0, 1}) {
            DrawStreamline drawer;
            drawer.SetVBO(set);
            StreamlineDrawParams p;
            p.shaderKind = kind;
            // OpenGL hands out one recorded error per call, so the loop runs until none is left.
            // Errors from before this point, including any from SetVBO, are then not counted
            // against Draw.
            while (glGetError() != GL_NO_ERROR) {
            }
            testutil::LogCapture log;
            drawer.Draw(p);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << kind;
            EXPECT_FALSE(log.Contains("error = ")) << kind << (log.messages.empty() ? "" : log.messages[0]);
        }
    }
}

TEST_F(StreamlineDrawTest, TheOutlineBoxShowsTheSelectionState) {
    Streamline_cls* s = AddObject();
    const wxColour selected = gColorProvider->GetColour("Selected");
    const wxColour active = gColorProvider->GetColour("Active");
    const struct {
        const char* what;
        bool guide;
        // With guides off the object is still marked selected, which shows that the guide flag
        // alone suppresses the box. The selected and active colours come from the colour provider,
        // so they follow its settings.
        int selection;
        int r, g, b; // -1: background
    } cases[] = {
        {"no guides", false, 1, -1, -1, -1},
        {"other", true, 0, 51, 178, 51},
        {"selected", true, 1, selected.Red(), selected.Green(), selected.Blue()},
        {"active", true, 2, active.Red(), active.Green(), active.Blue()},
    };
    for (const auto& c : cases) {
        GLFrameBuffer target(kStripSize, kStripSize, nullptr, "");
        ASSERT_TRUE(target.MakeFBO(true, false));
        glClearColor(0, 0, 0, 0);
        const std::vector<unsigned char> px = glfixture::RenderAndRead(target, [&] {
            glfixture::LookDownZ();
            glDisable(GL_LIGHTING);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            int lightCounter = GL_LIGHT0;
            DrawPass pass;
            pass.lightCounter = &lightCounter;
            pass.guide = c.guide;
            pass.selection = c.selection;
            // The loop draws the same object four times and calls its Draw directly instead of
            // through GLDraw, so the drawn flags are cleared by hand before each one.
            gSceneObjCtrl->mRoot.ClearDrawnFlags();
            s->Draw(pass);
        });
        // The box spans -1 to 1; its right edge passes x = 1 between the
        // lines, which lie at y = -2 and 2.
        const int iy = static_cast<int>((0.5 + kStripHalf) / (2 * kStripHalf) * kStripSize);
        bool found = false;
        // The box edge is thin and may land on any of these neighbouring columns, so one match
        // within 2 per channel is enough; for 51 that accepts 49 to 53. Without guides all four
        // must be background.
        for (int ix = 38; ix <= 41; ++ix) {
            const unsigned char* p = &px[(static_cast<size_t>(iy) * kStripSize + ix) * 4];
            if (c.r < 0) {
                EXPECT_TRUE(IsBackground(p)) << c.what << " at " << ix;
            } else if (std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2) {
                found = true;
            }
        }
        if (c.r >= 0) {
            EXPECT_TRUE(found) << c.what;
        }
        // Inside the box the background stays.
        EXPECT_TRUE(IsBackground(At(px, 0.1, 0.5))) << c.what;
        // The lines are drawn with it.
        EXPECT_TRUE(IsRed(At(px, 0.1, -2))) << c.what;
    }
}
