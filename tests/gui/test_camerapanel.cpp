// The camera and world property panels: rows shown and hidden by type, typed
// values that would break the view refused in the field, and the status
// colours of property rows.
#include <memory>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/usermessages.h"
#include "param/clscolorprovider.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsrowstatuscolour.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "panel/clscamerapanel.h"
#include "sceneobj/object/clscameraprop.h"
#include "sceneobj/object/clsfocalblurprop.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsrenderprop.h"
#include "sceneobj/object/clsstereoprop.h"
#include "sceneobj/object/clsworld.h"
#include "panel/clsworldpanel.h"

namespace {

// A test builds a page on the fixture's camera or world, has it create a panel inside the frame,
// changes items either directly or through Type, and then looks at the rows. RowOf leads from an
// item to its row and Shown or Type work on that row, so nothing here depends on where a row
// stands in the panel, apart from the status colour test, which uses a row index.
class CameraPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "camera", wxDefaultPosition, wxSize(400, 600));
        frame->Show();
        camera = static_cast<Camera_cls*>(gSceneObjCtrl->mRoot.FindByName("Camera"));
        world = static_cast<World_cls*>(gSceneObjCtrl->mRoot.FindByName("World"));
        // A fatal failure in SetUp skips the test body, so the tests use both pointers without
        // checking them again. TearDown still runs.
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override {
        // Deleting the frame destroys the panels created in it. It goes before the base teardown
        // because the panels' rows hold pointers to items of the scene objects.
        delete frame;
        GlobalsFixture::TearDown();
    }
    // The row of a panel bound to an item.
    static MultiInputRow* RowOf(MultiInputPanel_cls* panel, const ConfItem& item) {
        // Compares addresses, not keys or values, so two items holding the same text are never
        // mixed up. The result is null when the panel has no row for the item.
        for (size_t i = 0; i < panel->GetRowCount(); ++i)
            if (panel->GetRow(static_cast<int>(i)).item == &item) return &panel->GetRow(static_cast<int>(i));
        return nullptr;
    }
    // Shown when the row has controls and all of them are shown.
    static bool Shown(MultiInputRow* row) {
        // A missing row counts as not shown. An expectation of false therefore also holds for a
        // row that does not exist, while an expectation of true proves that it does.
        if (!row || row->Controls().empty()) return false;
        // IsShown gives each control's own flag and ignores its parents, so one hidden control is
        // enough to make the row count as hidden.
        for (wxWindow* w : row->Controls())
            if (!w->IsShown()) return false;
        return true;
    }
    // Types the text and presses Return, as the user does.
    static void Type(MultiInputPanel_cls* panel, MultiInputRow* row, const wxString& text) {
        auto* t = dynamic_cast<wxTextCtrl*>(row->mainControl);
        // This assertion leaves only this helper; the calling test carries on and fails in its own
        // checks.
        ASSERT_NE(t, nullptr);
        // ChangeValue sends no text event, unlike SetValue, so the Return event below is the only
        // thing the panel reacts to.
        t->ChangeValue(text);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, t->GetId());
        panel->GetEventHandler()->ProcessEvent(enter);
    }
    wxFrame* frame = nullptr;
    Camera_cls* camera = nullptr;
    World_cls* world = nullptr;
};

TEST_F(CameraPanelTest, CameraRowsFollowTheType) {
    CameraPage cameraPage(*camera);
    MultiInputPanel_cls* panel = cameraPage.CreateCameraPanel(frame);
    CameraProp_cls& p = camera->GetCameraProp();
    // Type "0" comes first and last: the second time it follows "6", so the buffer row has to be
    // hidden again and not merely start out hidden.
    const struct {
        const char* type;
        bool angle, ortho, buffer;
    } cases[] = {{"0", true, false, false},
                 {"1", false, true, false},
                 {"2", true, false, true},
                 {"6", true, false, true},
                 {"0", true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        camera->mType.SetValue(c.type);
        // The type was set on the item directly, so the rows follow only once this update is
        // called.
        cameraPage.UpdateCameraPanelState(panel);
        EXPECT_EQ(Shown(RowOf(panel, p.mAngleV)), c.angle);
        EXPECT_EQ(Shown(RowOf(panel, p.mSizeOrthoV)), c.ortho);
        EXPECT_EQ(Shown(RowOf(panel, p.mBufSizeIdx)), c.buffer);
    }
    // The last case has already brought the rows to type "0", so a further update has nothing to
    // do and says so by returning false.
    EXPECT_FALSE(cameraPage.UpdateCameraPanelState(panel)) << "nothing changed";

    MultiInputPanel_cls* blur = cameraPage.CreateFocalBlurPanel(frame);
    FocalBlurProp_cls& fb = camera->GetFocalBlurProp();
    // Checked before the type is touched, so that the later true comes from the update and not
    // from how the panel was created.
    EXPECT_FALSE(Shown(RowOf(blur, fb.mFocusObj)));
    fb.mFocusType.SetValue("2");
    EXPECT_TRUE(cameraPage.UpdateFocalBlurPanelState(blur));
    EXPECT_TRUE(Shown(RowOf(blur, fb.mFocusObj)));
    EXPECT_TRUE(Shown(RowOf(blur, fb.mBlurSize)));
    ASSERT_NE(blur->FindWindow("FocalBlurObj"), nullptr);

    MultiInputPanel_cls* stereo = cameraPage.CreateStereoPanel(frame);
    StereoProp_cls& sp = camera->GetStereoProp();
    EXPECT_FALSE(Shown(RowOf(stereo, sp.mEyeType)));
    EXPECT_FALSE(Shown(RowOf(stereo, sp.mParallax)));
    sp.mStereoType.SetValue("2");
    EXPECT_TRUE(cameraPage.UpdateStereoPanelState(stereo));
    EXPECT_TRUE(Shown(RowOf(stereo, sp.mEyeType)));
    EXPECT_TRUE(Shown(RowOf(stereo, sp.mToeAngle)));
}

TEST_F(CameraPanelTest, TypedZeroOrNonFiniteValuesAreRefusedAndTheFieldKeepsItsValue) {
    CameraPage cameraPage(*camera);
    MultiInputPanel_cls* panel = cameraPage.CreateCameraPanel(frame);
    CameraProp_cls& p = camera->GetCameraProp();
    // The cases below type into width and height as well, and the aspect ratio at the end is read
    // with this override on.
    p.mOverwriteGeometry.SetValue("1");
    // A text that is no number at all is told by the row as in every field;
    // a number beyond what the row holds takes the nearer end of its range.
    const struct {
        const char* what;
        ConfItem* item;
        const char* typed;
        const char* after; // the item's value and the field's text afterwards
        bool refused;      // by the camera's own guard, with a record
        bool told;         // by the row, as not a number
    } cases[] = {
        {"angle 0", &p.mAngleV, "0", "35", true, false},
        {"angle not a number", &p.mAngleV, "nan", "35", false, true},
        {"angle beyond what a double holds", &p.mAngleV, "1e999", "360", false, false},
        {"size 0", &p.mSizeOrthoV, "0.0", "5", true, false},
        {"width 0", &p.mWidth, "0", "640", true, false},
        {"height as an expression of 0", &p.mHeight, "2*0", "480", true, false},
        {"a usable angle", &p.mAngleV, "45", "45", false, false},
        {"a usable height", &p.mHeight, "240", "240", false, false},
    };
    testutil::UserMessages told;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MultiInputRow* row = RowOf(panel, *c.item);
        ASSERT_NE(row, nullptr);
        // Emptied for each case, as the log capture is created anew, so that the counts below
        // belong to this text alone.
        told.told.clear();
        testutil::LogCapture log;
        Type(panel, row, c.typed);
        // The row's message can come after the Return event has been handled, so events are pumped
        // until it arrives, for at most three seconds.
        if (c.told) {
            ASSERT_TRUE(testutil::PumpUntil([&] { return !told.told.empty(); }, 3000));
        }
        auto* text = dynamic_cast<wxTextCtrl*>(row->mainControl);
        // Item and field are compared separately: a refusal has to restore the visible text too,
        // or the field would show a value the camera does not have.
        EXPECT_EQ(c.item->mValue, c.after);
        EXPECT_EQ(text->GetValue(), c.after);
        // The two ways of turning a text down exclude each other here: "0" leaves a record and no
        // message, "nan" a message and no record.
        EXPECT_EQ(log.Count("refused"), c.refused ? 1 : 0);
        EXPECT_EQ(told.told.size(), c.told ? 1u : 0u);
    }
    // The width kept 640 when 0 was refused and the height took the typed 240, so the ratio is 640
    // / 240, about 2.67.
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 640.0f / 240.0f);
}

TEST_F(CameraPanelTest, FogRowsFollowTheFogType) {
    WorldPage worldPage(*world);
    MultiInputPanel_cls* panel = worldPage.CreateFogPanel(frame);
    FogProp_cls& fog = world->GetFogProp();
    // Type "2" follows "3" on purpose: start and end are visible by then and must disappear again
    // while the other options stay.
    const struct {
        const char* type;
        bool options, startEnd;
    } cases[] = {{"0", false, false}, {"1", true, false}, {"3", true, true}, {"2", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        fog.mFogType.SetValue(c.type);
        worldPage.UpdateFogPanelState(panel);
        for (const ConfItem* item : {&fog.mFogDistance, &fog.mFogColor, &fog.mObjColor, &fog.mFogOverwrite})
            EXPECT_EQ(Shown(RowOf(panel, *item)), c.options) << item->mKey;
        EXPECT_EQ(Shown(RowOf(panel, fog.mFogStart)), c.startEnd);
        EXPECT_EQ(Shown(RowOf(panel, fog.mFogEnd)), c.startEnd);
    }
    // Density is checked once, with the fog still at type "2" from the last case.
    EXPECT_TRUE(Shown(RowOf(panel, fog.mFogDensity)));
    MultiInputPanel_cls* render = worldPage.CreateRenderPanel(frame);
    EXPECT_NE(RowOf(render, world->GetRenderProp().mEnsembleFactor), nullptr);
}

TEST_F(CameraPanelTest, RowStatusColourPaintsErrorWarningOrWhite) {
    WorldPage worldPage(*world);
    MultiInputPanel_cls* panel = worldPage.CreateFogPanel(frame);
    const int row = 2; // the density field
    const wxColour error = gColorProvider->GetColour("Error");
    const wxColour warning = gColorProvider->GetColour("Warning");
    // With equal colours the cases below could not tell an error from a warning.
    ASSERT_NE(error, warning);
    // A zero in ok gives the error colour whatever warn says; warn counts only when ok is 1. White
    // comes last, so it has to replace a warning colour already painted.
    const struct {
        unsigned char ok, warn;
        wxColour expected;
    } cases[] = {{0, 0, error}, {0, 1, error}, {1, 1, warning}, {1, 0, wxColour(255, 255, 255)}};
    for (const auto& c : cases) {
        SetRowStatusColour(panel, row, c.ok, c.warn);
        EXPECT_EQ(panel->GetRow(row).mainControl->GetBackgroundColour(), c.expected)
            << int(c.ok) << " " << int(c.warn);
    }
    SetRowStatusColour(panel, 999, 0, 0); // no such row: nothing happens
}

} // namespace
