// The 3D view panel under Xvfb: real windows, real mouse and key events sent
// to the canvas, frames drawn by the canvas and the settings they leave.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

#include "widgetctrl/clsmousepreference.h"
#include "widgetctrl/clsshortcuttable.h"
#include "common/glfixture.h"
#include "common/guitestutil.h"
#include "common/view3dfixture.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

constexpr double kDeg = 180.0 / 3.141592653589793;

class View3DTest : public view3dfixture::View3DFrameTest {
protected:
    void SetUp() override {
        View3DFrameTest::SetUp();
        if (HasFatalFailure()) return;
        view->dispGrid.SetValue("0");
        view->dispLightCam.SetValue("0");
        view->dispGuideObj.SetValue("0");
        view->displayNavigator.SetValue("0");
        gSceneObjCtrl->mRoot.DeleteChildren();
        ParentObj_cls* root3d = &gSceneObjCtrl->mRoot;
        root3d->AppendChild(std::make_unique<Primitive_cls>(root3d, "Box", "Box"));
        gSceneObjCtrl->SelectObject("", false, false, false);
        RefreshView();
    }

    void Mouse(wxEventType type, int x, int y, bool left, bool middle, bool right, bool shift = false,
               bool ctrl = false) {
        wxMouseEvent e(type);
        e.SetEventObject(canvas);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = left;
        e.m_middleDown = middle;
        e.m_rightDown = right;
        e.m_shiftDown = shift;
        e.m_controlDown = ctrl;
        canvas->GetEventHandler()->ProcessEvent(e);
    }
    void Wheel(int x, int y, int notches) {
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.SetEventObject(canvas);
        e.m_x = x;
        e.m_y = y;
        e.m_wheelDelta = 120;
        e.m_wheelRotation = 120 * notches;
        e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        canvas->GetEventHandler()->ProcessEvent(e);
    }
    void Key(int code, bool ctrl = false) {
        wxKeyEvent e(wxEVT_CHAR_HOOK);
        e.SetEventObject(canvas);
        e.m_keyCode = code;
        e.m_controlDown = ctrl;
        canvas->GetEventHandler()->ProcessEvent(e);
        testutil::PumpEvents(10);
    }
    std::vector<float> Values(const ConfItem& item) const { return item.GetFloatVector(); }
    std::vector<double> Group(const char* name) {
        SceneObj_cls* box = gSceneObjCtrl->mRoot.FindByName("Box");
        return box->FindParamGroup(name, "")->Evaluate(0.0, false);
    }
    int CentreX() const { return canvas->GetVisibleWidth() / 2; }
    int CentreY() const { return canvas->GetVisibleHeight() / 2; }
};

void ExpectVector(const std::vector<float>& v, double x, double y, double z, double tolerance = 1e-4) {
    ASSERT_GE(v.size(), 3u);
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

// A drag with the orbit binding turns the view about the pivot by the angle
// whose tangent is the normalised pointer step; the eye keeps its distance.
TEST_F(View3DTest, AnOrbitDragTurnsTheViewDirectionByTheDragAngle) {
    const int w = canvas->GetVisibleWidth(), h = canvas->GetVisibleHeight();
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
    ASSERT_GE(w, h) << "the x factor of the orbit is 1 only for a wide view";
    const int x = CentreX(), y = CentreY();
    const int steps[] = {10, -24};
    for (int step : steps) {
        SCOPED_TRACE(step);
        view->viewPos.SetValue("0 0 10");
        view->dirTgt.SetValue("0 0 -1");
        view->dirTop.SetValue("0 1 0");
        view->dirRgt.SetValue("1 0 0");
        Mouse(wxEVT_LEFT_DOWN, x, y, true, false, false);
        Mouse(wxEVT_MOTION, x + step, y, true, false, false);
        Mouse(wxEVT_LEFT_UP, x + step, y, false, false, false);
        EXPECT_FALSE(canvas->HasCapture());
        const double x0 = (2.0 * x - w) / w, x1 = (2.0 * (x + step) - w) / w;
        const double expected = std::atan(x1 - x0) * kDeg;
        const std::vector<float> t = Values(view->dirTgt);
        ASSERT_GE(t.size(), 3u);
        // The target turns about the top direction (y) towards x.
        EXPECT_NEAR(std::atan2(t[0], -t[2]) * kDeg, expected, 1e-3);
        EXPECT_NEAR(t[1], 0.0, 1e-5);
        const std::vector<float> p = Values(view->viewPos);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 10.0, 1e-4);
        // The eye looks at the pivot from the opposite side.
        EXPECT_NEAR(p[0], -10.0 * t[0], 1e-3);
    }
}

// One wheel notch forward brings the eye to 0.8 of its distance to the pivot,
// one back to 1.2; outside the canvas or bound to a camera nothing changes.
TEST_F(View3DTest, AWheelNotchScalesTheEyeDistance) {
    struct Case {
        const char* what;
        int notches;
        bool inside;
        const char* follow;
        double distance;
    } const cases[] = {
        {"forward", 1, true, "0", 8.0},
        {"back", -1, true, "0", 12.0},
        {"outside the canvas", 1, false, "0", 10.0},
        {"following a camera", 1, true, "1", 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->viewPos.SetValue("0 0 10");
        view->follow.SetValue(c.follow);
        view->OnRequest("ALL");
        Wheel(c.inside ? CentreX() : -5, c.inside ? CentreY() : -5, c.notches);
        ExpectVector(Values(view->viewPos), 0, 0, c.distance);
    }
    view->follow.SetValue("0");
}

// The "View Front" key of the shortcut table reaches the view and sets the
// preset: the eye keeps its distance and the view stops following.
TEST_F(View3DTest, ViewFrontFromItsKeySetsThePreset) {
    view->viewPos.SetValue("0 0 10");
    view->pivotPos.SetValue("0 0 0");
    view->follow.SetValue("1");
    ASSERT_TRUE(gShortcutFrame->DispatchKey(WXK_NUMPAD1, false, false, false, view));
    ASSERT_TRUE(testutil::PumpUntil([&] { return view->follow.GetInt() == 0; }));
    ExpectVector(Values(view->viewPos), 0, -10, 0);
    ExpectVector(Values(view->dirTgt), 0, 1, 0);
    ExpectVector(Values(view->dirTop), 0, 0, 1);
    ExpectVector(Values(view->dirRgt), 1, 0, 0);
    ExpectVector(Values(view->euler), 0, 0, 90, 1e-3);
}

// With the Box selected, G X 2 Enter typed in the canvas moves it by 2 along
// x as one undo step named "ItemDrag", which one undo takes back.
TEST_F(View3DTest, TypedMoveIsOneItemDragUndoStep) {
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    ASSERT_EQ(gSceneObjCtrl->GetActiveObject(), gSceneObjCtrl->mRoot.FindByName("Box"));
    const int cursor = gUndoHistory->GetCursor();
    Key('G');
    ASSERT_TRUE(testutil::PumpUntil([&] { return canvas->Navigator().NumericEntryMode() == 1; }));
    EXPECT_EQ(canvas->Navigator().NumericEntryText(), "G");
    EXPECT_EQ(view->transformMode, 0);
    Key('X');
    Key('2');
    EXPECT_EQ(canvas->Navigator().NumericEntryText(), "GX2");
    EXPECT_FALSE(view->axisX) << "the X went to the entry, not to the axis shortcut";
    Key(WXK_RETURN);
    EXPECT_EQ(canvas->Navigator().NumericEntryMode(), 0);
    EXPECT_TRUE(canvas->Navigator().NumericEntryText().empty());
    const std::vector<double> moved = Group("Position");
    EXPECT_DOUBLE_EQ(moved[0], 2.0);
    EXPECT_DOUBLE_EQ(moved[1], 0.0);
    EXPECT_DOUBLE_EQ(moved[2], 0.0);
    const std::vector<wxString>& redo = gUndoHistory->GetRedoTexts();
    ASSERT_GT(redo.size(), static_cast<size_t>(cursor));
    EXPECT_EQ(redo[static_cast<size_t>(cursor)].BeforeFirst('\n'), "OpenBlock::ItemDrag");
    EXPECT_EQ(redo.back().BeforeFirst('\n'), "CloseBlock::ItemDrag");

    // Ctrl+Z is the undo command of the shortcut table.
    EXPECT_EQ(gShortcutFrame->FindCommand('Z', false, true, false, ""), 6);
    gUndoHistory->Undo();
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
    EXPECT_DOUBLE_EQ(Group("Position")[0], 0.0);
}

// A digit before the axis letter: the letter cancels the entry.
TEST_F(View3DTest, AnAxisLetterAfterADigitCancelsTheEntry) {
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    canvas->StartNumericEntry("G");
    Key('2');
    Key('X');
    EXPECT_EQ(canvas->Navigator().NumericEntryMode(), 0);
    EXPECT_TRUE(canvas->Navigator().NumericEntryText().empty());
    EXPECT_DOUBLE_EQ(Group("Position")[0], 0.0);
}

// The pick binding (Shift and right button) selects the object under the
// pointer on the next frame; a pick on empty space clears the selection.
TEST_F(View3DTest, ClickingAnObjectSelectsItAndEmptySpaceClears) {
    view->viewPos.SetValue("5 -5 5");
    view->dirTop.SetValue("0 0 1");
    view->OnRequest("ALL");
    const struct {
        const char* what;
        int x, y;
        const char* selected; // none for an empty selection
    } cases[] = {
        {"the box in the middle", CentreX(), CentreY(), "Box"},
        {"empty space in a corner", 4, 4, nullptr},
        {"the box again", CentreX() + 3, CentreY() - 3, "Box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mouse(wxEVT_RIGHT_DOWN, c.x, c.y, false, false, true, true);
        EXPECT_TRUE(canvas->Navigator().PickRequested());
        Mouse(wxEVT_RIGHT_UP, c.x, c.y, false, false, false, true);
        ASSERT_TRUE(testutil::PumpUntil([&] { return !canvas->Navigator().PickRequested(); }));
        SceneObj_cls* active = gSceneObjCtrl->GetActiveObject();
        if (c.selected) {
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->GetName(), c.selected);
            EXPECT_EQ(view->activeObject.GetValue(), c.selected);
        } else {
            EXPECT_EQ(active, nullptr);
            EXPECT_EQ(view->activeObject.GetValue(), "None");
        }
    }
}

// A rotate drag with the snap binding commits the angle rounded to the
// nearest multiple of 15 degrees, on both sides of zero, as one "ItemRot" step.
TEST_F(View3DTest, ASnappedRotateDragCommitsTheNearestFifteenDegrees) {
    gMousePreference->mItemSnap.SetValue("2");
    gMousePreference->mItemSnapMod.SetValue("0 1 0");
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    view->transformMode = 1;
    const struct {
        double angle, committed;
    } cases[] = {{100, 105}, {-20, -15}, {-25, -30}, {20, 15}, {7, 0}, {-7.6, -15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const std::vector<double> before = Group("RotationEuler");
        const int x = CentreX(), y = CentreY();
        Mouse(wxEVT_RIGHT_DOWN, x, y, false, false, true, false, true);
        // The manipulator guide's measures of the pointer around the object.
        canvas->Manipulator().SetDragAngles(0.5, 0.5 + c.angle * 3.14159 / 180.0, 0);
        Mouse(wxEVT_MOTION, x + 6, y + 2, false, false, true, false, true);
        EXPECT_TRUE(canvas->Manipulator().RotationSnapped());
        EXPECT_NE(canvas->Manipulator().MoveOffset()[0], 0.0);
        Mouse(wxEVT_RIGHT_UP, x + 6, y + 2, false, false, false, false, true);
        EXPECT_EQ(canvas->Manipulator().MoveOffset()[0], 0.0);
        const std::vector<double> r = Group("RotationEuler");
        EXPECT_NEAR(r[2] - before[2], c.committed, 1e-9);
        EXPECT_EQ(r[0], before[0]);
        EXPECT_EQ(r[1], before[1]);
        EXPECT_EQ(gUndoHistory->GetRedoTexts().back().BeforeFirst('\n'), "CloseBlock::ItemRot");
    }
}

// Layout values outside their range are clamped with a log record; the
// coordinate label follows the clamped value.
TEST_F(View3DTest, OutOfRangeLayoutValuesAreClampedWithALogRecord) {
    LineSource lines("NavigatorCoord=7\nBufSizeIdx=-3\nViewAngleL=500\nViewPos=1 2\nConfItemList::End\n");
    glfixture::LogCapture log;
    view->ReadSettings(lines, "ConfItemList", "Begin::View3DPanel");
    EXPECT_EQ(view->navigatorCoord.GetInt(), 2);
    EXPECT_EQ(view->bufSizeIdx.GetInt(), 0);
    EXPECT_DOUBLE_EQ(view->viewAngle.GetDouble(), 180.0);
    ExpectVector(Values(view->viewPos), 0, 0, 10);
    EXPECT_EQ(view->coordLabel->GetLabel(), "parent");
    int records = 0;
    for (const wxString& line : log.lines)
        if (line.Contains("View3DPanel")) ++records;
    EXPECT_EQ(records, 4);
}

// The coordinate selector steps 0, 1, 2, 0 with the label following.
TEST_F(View3DTest, TheCoordinateSelectorStepsAndWraps) {
    const char* const labels[] = {"global", "parent", "local"};
    for (int i = 0; i < 3; ++i) {
        wxCommandEvent click(wxEVT_BUTTON, 5143);
        view->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(view->navigatorCoord.GetInt(), (i + 1) % 3);
        EXPECT_EQ(view->coordLabel->GetLabel(), labels[i]);
    }
}

// A view left alone settles: its paint does not keep refreshing its children,
// which would render the scene again and again and starve the idle loop.
TEST_F(View3DTest, AViewLeftAloneStopsPainting) {
    int paints = 0;
    auto count = [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    canvas->Bind(wxEVT_PAINT, count);
    view->Refresh();
    testutil::PumpEvents(300);
    paints = 0;
    testutil::PumpEvents(500);
    canvas->Unbind(wxEVT_PAINT, count);
    EXPECT_LE(paints, 2);
}

} // namespace
