// What the 3D canvas draws over its image and finds under the pointer, in
// real frames under Xvfb: picks by the nearest surface (also deep inside one
// large face), the manipulator at the active object, the guide and drag
// value text of a drag with the measures it commits, and the magnifier.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "common/canvasfixture.h"
#include "common/glfixture.h"
#include "core/clsundohistory.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

using Image = std::vector<unsigned char>;

struct Rgb {
    int r, g, b;
};

class CanvasOverlayTest : public glfixture::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        gSceneObjCtrl->SelectObject("", false, false, false);
        canvas->UpdateVisibleSize();
        LookDown(0.0, 0.0, -1.0);
    }

    // The view 10 units from the origin looking along the direction.
    void LookDown(double x, double y, double z) {
        CanvasViewSettings& s = canvas->Settings();
        const double target[3] = {x, y, z};
        // Up is y when looking along z, else z.
        const bool alongZ = std::fabs(z) > 0.5;
        const double top[3] = {0.0, alongZ ? 1.0 : 0.0, alongZ ? 0.0 : 1.0};
        const double right[3] = {target[1] * top[2] - target[2] * top[1],
                                 target[2] * top[0] - target[0] * top[2],
                                 target[0] * top[1] - target[1] * top[0]};
        for (int k = 0; k < 3; ++k) {
            s.viewPos[k] = -10.0 * target[k];
            s.dirTgt[k] = target[k];
            s.dirTop[k] = top[k];
            s.dirRgt[k] = right[k];
            s.pivotPos[k] = 0.0;
        }
        s.viewAngle = 30.0;
    }
    SceneObj_cls* AddBox(const char* name, double x, double y, double z, double scale) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto box = std::make_unique<Primitive_cls>(root, "Box", name);
        box->FindParamGroup("Position", "")->SetInitialValues(x, y, z, 0);
        box->FindParamGroup("Scale", "")->SetInitialValues(scale, scale, scale, 0);
        SceneObj_cls* made = box.get();
        root->AppendChild(std::move(box));
        return made;
    }
    void Mouse(wxEventType type, int x, int y, bool left, bool right, bool shift) {
        wxMouseEvent e(type);
        e.SetEventObject(canvas);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = left;
        e.m_rightDown = right;
        e.m_shiftDown = shift;
        canvas->HandleMouse(e);
    }
    int Width() const { return canvas->GetClientSize().x; }
    int Height() const { return canvas->GetClientSize().y; }
    // Pixels of a colour (within a tolerance) in a rectangle of an image.
    static int Count(const Image& px, int width, int x0, int y0, int x1, int y1, Rgb c, int tolerance = 60) {
        int n = 0;
        for (int y = std::max(0, y0); y < y1; ++y)
            for (int x = std::max(0, x0); x < x1; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                if (i + 2 >= px.size()) continue;
                n +=
                    std::abs(px[i] - c.r) + std::abs(px[i + 1] - c.g) + std::abs(px[i + 2] - c.b) < tolerance;
            }
        return n;
    }
    Rgb Background() const {
        const std::vector<float> bg = gColorProvider->GetColourRGBA("GLBG", false);
        return {static_cast<int>(std::lround(bg[0] * 255)), static_cast<int>(std::lround(bg[1] * 255)),
                static_cast<int>(std::lround(bg[2] * 255))};
    }
    std::vector<double> Group(SceneObj_cls* o, const char* name) {
        return o->FindParamGroup(name, "")->Evaluate(0.0, false);
    }
    SceneObj_cls* Active() const { return gSceneObjCtrl->GetActiveObject(); }
};

const Rgb kRed{255, 26, 26}, kGreen{26, 255, 26}, kBlue{51, 51, 255};

// A click with the pick binding on the middle of a face that fills most of
// the view, seen straight down each axis, selects the box; a click on empty
// space clears the selection again.
TEST_F(CanvasOverlayTest, AClickOnAFaceCentreSelectsItsObjectAndEmptySpaceClears) {
    AddBox("Box", 0, 0, 0, 1.5);
    const struct {
        const char* what;
        double x, y, z;
    } views[] = {{"down from above", 0, 0, -1}, {"from the front", 0, 1, 0}, {"from the side", -1, 0, 0}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.what);
        // A pick on the active object would deselect it.
        gSceneObjCtrl->SelectObject("", false, false, false);
        LookDown(v.x, v.y, v.z);
        Render();
        const struct {
            int x, y;
            const char* selected;
        } clicks[] = {
            {Width() / 2, Height() / 2, "Box"}, {3, 3, nullptr}, {Width() / 2 + 5, Height() / 2 - 4, "Box"}};
        for (const auto& c : clicks) {
            Mouse(wxEVT_RIGHT_DOWN, c.x, c.y, false, true, true);
            ASSERT_TRUE(canvas->Navigator().PickRequested());
            Mouse(wxEVT_RIGHT_UP, c.x, c.y, false, false, true);
            canvas->DrawFrame();
            EXPECT_FALSE(canvas->Navigator().PickRequested()) << "a pick is tried once";
            if (c.selected) {
                ASSERT_NE(Active(), nullptr) << c.x << "," << c.y;
                EXPECT_EQ(Active()->GetName(), c.selected);
            } else {
                EXPECT_EQ(Active(), nullptr) << c.x << "," << c.y;
            }
        }
    }
}

// Of two boxes on the line of sight the nearer wins, beside it the farther;
// with more objects than one render can name, the pick still finds the one
// under the pointer.
TEST_F(CanvasOverlayTest, ThePickTakesTheNearestSurfaceAlsoBeyondOneRendersNames) {
    const struct {
        const char* what;
        int others;
    } cases[] = {{"two boxes", 0}, {"three hundred more objects", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        for (int i = 0; i < c.others; ++i)
            AddBox("Other", 4.0 + (i % 20) * 0.2, 4.0 + (i / 20) * 0.2, 0, 0.05);
        AddBox("Far", 0, 0, -2, 1.5);
        AddBox("Near", 0, 0, 1, 0.5);
        Render();
        EXPECT_EQ(canvas->PickAt(0.5, 0.5), gSceneObjCtrl->mRoot.FindByName("Near"));
        // Beside the near box only the far one lies under the pointer.
        EXPECT_EQ(canvas->PickAt(0.5 + 1.0 / 5.36, 0.5), gSceneObjCtrl->mRoot.FindByName("Far"));
        EXPECT_EQ(canvas->PickAt(0.03, 0.03), nullptr);
    }
}

// The manipulator's arrows start at the active object's place in the image:
// x red to the right and y green upward from it, none at the empty middle;
// all drawn over the image of the frame.
TEST_F(CanvasOverlayTest, TheManipulatorIsDrawnAtTheActiveObject) {
    canvas->Settings().displayNavigator = true;
    SceneObj_cls* box = AddBox("Box", 2, 1, 0, 0.2);
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    ASSERT_EQ(Active(), box);
    Render();
    const int side = Side();
    GLFrameBuffer target(side, side, canvas, "");
    target.SetRequestedSize(side, side);
    target.SetRequestedBits(8);
    ASSERT_TRUE(target.MakeFBO(true, false));
    canvas->DrawManipulator(target, box, 30.0, 0.01, 1000.0);
    const Image px = glfixture::ReadTarget(target);
    // (2, 1) seen from 10 units with 30 degrees: 0.5 + v / (20 tan 15).
    const double unit = side / (20.0 * std::tan(15.0 * M_PI / 180.0));
    const int cx = static_cast<int>(side / 2 + 2 * unit), cy = static_cast<int>(side / 2 + 1 * unit);
    EXPECT_GT(Count(px, side, cx + 4, cy - 4, cx + 40, cy + 5, kRed), 5) << "x arrow to the right";
    EXPECT_GT(Count(px, side, cx - 4, cy + 4, cx + 5, cy + 40, kGreen), 5) << "y arrow upward";
    EXPECT_GT(Count(px, side, cx - 6, cy - 6, cx + 7, cy + 7, kBlue), 0) << "z arrow toward the eye";
    EXPECT_EQ(Count(px, side, side / 2 - 20, side / 2 - 20, side / 2 + 20, side / 2 + 20, kRed), 0);
}

// Drags of the scale and rotate tools with the object-drag binding (Shift
// and left button), a frame after each step: the guide line and the value
// text show while the drag runs, and the release commits what the guide
// measured as one undo step.
TEST_F(CanvasOverlayTest, ScaleAndRotateDragsCommitTheGuidesMeasures) {
    canvas->Settings().displayNavigator = true;
    SceneObj_cls* box = AddBox("Box", 0, 0, 0, 0.2);
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    Render();
    const int cx = Width() / 2, cy = Height() / 2;
    // Pointer positions around the object: radius and angle (degrees, counter-clockwise).
    struct Step {
        double radius, degrees;
    };
    const struct Case {
        const char* what;
        int tool;
        std::vector<Step> path;
        const char* group;
        const char* block;
        double expected; // scale factor, or degrees about z
    } cases[] = {
        {"scale to twice the distance", 2, {{20, 0}, {20.5, 0}, {30, 0}, {41, 0}}, "Scale", "ItemScale", 2.0},
        {"quarter turn counter-clockwise",
         1,
         {{30, 0}, {30, 1}, {30, 30}, {30, 60}, {30, 91}},
         "RotationEuler",
         "ItemRot",
         90.0},
        {"past the half turn, clockwise",
         1,
         {{30, 170}, {30, 169}, {30, 120}, {30, 60}, {30, 0}, {30, -60}, {30, -120}, {30, -170}, {30, 150}},
         "RotationEuler",
         "ItemRot",
         -379.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->Settings().transformMode = c.tool;
        const std::vector<double> before = Group(box, c.group);
        auto at = [&](const Step& s, int& x, int& y) {
            x = cx + static_cast<int>(std::lround(s.radius * std::cos(s.degrees * M_PI / 180.0)));
            y = cy - static_cast<int>(std::lround(s.radius * std::sin(s.degrees * M_PI / 180.0)));
        };
        int x = 0, y = 0;
        at(c.path.front(), x, y);
        Mouse(wxEVT_LEFT_DOWN, x, y, true, false, true);
        canvas->DrawFrame();
        for (size_t i = 1; i < c.path.size(); ++i) {
            at(c.path[i], x, y);
            Mouse(wxEVT_MOTION, x, y, true, false, true);
            ASSERT_TRUE(canvas->ManipulatorDragging());
            canvas->DrawFrame();
        }
        // The guide measured the pointer around the object; the text shows it.
        EXPECT_GT(canvas->Manipulator().DragStartDistance(), 0.0);
        const wxString text = canvas->DragValueText();
        EXPECT_TRUE(c.tool == 1 ? text.EndsWith("deg") : text.Contains(":")) << text;
        Mouse(wxEVT_LEFT_UP, x, y, false, false, true);
        EXPECT_TRUE(canvas->DragValueText().empty());
        const std::vector<double> after = Group(box, c.group);
        if (c.tool == 2) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(after[k] / before[k], c.expected, 0.08) << k;
        } else {
            EXPECT_NEAR(after[2] - before[2], c.expected, 2.5);
        }
        EXPECT_EQ(gUndoHistory->GetRedoTexts().back().BeforeFirst('\n'), wxString("CloseBlock::") + c.block);
    }
}

// The text over the window: the statistics line stands at the top-left and
// the value of a running drag at the bottom-left. Each leaves the matrices
// (and their stacks), the viewport, the matrix mode and the switches it
// turned off as it found them, so what is drawn after it is not moved.
TEST_F(CanvasOverlayTest, OverlayTextGoesToItsCornerAndLeavesTheStateAsFound) {
    AddBox("Box", 0, 0, 0, 0.2);
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    Render();
    const int w = Width(), h = Height(), cx = w / 2, cy = h / 2;
    canvas->Settings().transformMode = 2;
    Mouse(wxEVT_LEFT_DOWN, cx + 20, cy, true, false, true);
    canvas->DrawFrame();
    Mouse(wxEVT_MOTION, cx + 30, cy, true, false, true);
    ASSERT_TRUE(canvas->ManipulatorDragging());
    ASSERT_FALSE(canvas->DragValueText().empty());
    ASSERT_TRUE(canvas->SetGLContext());
    const struct {
        const char* what;
        void (GLCanvas_cls::*draw)();
        bool atTop;
    } cases[] = {
        {"statistics line", &GLCanvas_cls::DrawFrameStatistics, true},
        {"drag value", &GLCanvas_cls::DrawDragValueText, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(3, 4, 50, 60);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 3.0f);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GLint depthBefore[2] = {0, 0};
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore[0]);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthBefore[1]);
        glfixture::ClearGLErrors();

        (canvas->*c.draw)();

        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        GLint depthAfter[2] = {0, 0}, mode = 0, viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter[0]);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthAfter[1]);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(depthAfter[0], depthBefore[0]);
        EXPECT_EQ(depthAfter[1], depthBefore[1]);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(viewport[0], 3);
        EXPECT_EQ(viewport[1], 4);
        EXPECT_EQ(viewport[2], 50);
        EXPECT_EQ(viewport[3], 60);
        GLfloat modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        EXPECT_FLOAT_EQ(modelview[12], 1.0f);
        EXPECT_FLOAT_EQ(modelview[13], 2.0f);
        EXPECT_FLOAT_EQ(modelview[14], 3.0f);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        glDisable(GL_LIGHTING);

        // Rows counted from the bottom, as GL reads them.
        glReadBuffer(GL_BACK);
        const Image px = glfixture::ReadRGBA(0, 0, w, h);
        const int band = 40;
        const int top = Count(px, w, 0, h - band, w / 2, h, {255, 255, 255});
        const int bottom = Count(px, w, 0, 0, w / 2, band, {255, 255, 255});
        if (c.atTop) {
            EXPECT_GT(top, 0);
            EXPECT_EQ(bottom, 0);
        } else {
            EXPECT_GT(bottom, 0);
            EXPECT_EQ(top, 0);
        }
    }
    Mouse(wxEVT_LEFT_UP, cx + 30, cy, false, false, true);
}

// The magnifier shows the spot under the pointer enlarged: over the middle of
// a face it is the face's colour throughout, over empty space the background;
// over the face's edge both, split along a straight boundary.
TEST_F(CanvasOverlayTest, TheMagnifierShowsTheSpotUnderThePointerEnlarged) {
    canvas->Settings().loupe = true;
    AddBox("Box", 0, 0, 0, 1.0);
    const int cx = Width() / 2, cy = Height() / 2;
    const Rgb bg = Background();
    const int n = PickNameTable::kTargetSize * PickNameTable::kTargetSize;
    const struct {
        const char* what;
        int x, y;
        int minBackground, maxBackground;
    } cases[] = {
        {"the face's middle", cx, cy, 0, 0},
        {"empty space", 3, 3, n, n},
        // The top face, 9 units from the eye, reaches 1 / (18 tan 15) of the width.
        {"the face's right edge",
         cx + static_cast<int>(std::lround(Width() / (18.0 * std::tan(15.0 * M_PI / 180.0)))), cy, n / 4,
         3 * n / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->Navigator().Mouse().x = c.x;
        canvas->Navigator().Mouse().y = c.y;
        Render();
        GLFrameBuffer* loupe = canvas->GetMagnifierImage();
        ASSERT_NE(loupe, nullptr);
        const Image px = glfixture::ReadTarget(*loupe);
        const int background = Count(px, PickNameTable::kTargetSize, 0, 0, PickNameTable::kTargetSize,
                                     PickNameTable::kTargetSize, bg, 12);
        EXPECT_GE(background, c.minBackground);
        EXPECT_LE(background, c.maxBackground);
    }
}

} // namespace
