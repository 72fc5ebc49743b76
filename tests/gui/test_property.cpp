// The property panel under Xvfb: the host's page selector and delivery, the
// object page's link, pin, rename and delete rules, typed values that become
// keys at the current frame, and values that follow the frame.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include "common/guitestutil.h"
#include "common/propertyframefixture.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertybase.h"
#include "property/clspropertyobject.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsmeshobj.h"
#include "panel/clsmeshobjpanel.h"
#include "sceneobj/object/clsprimitive.h"
#include "panel/clsprimitivepanel.h"
#include "sceneobj/object/clscamera.h"
#include "panel/clscamerapanel.h"
#include "sceneobj/object/clscameraprop.h"
#include "widgetctrl/clsiconselector.h"

namespace {

// Adds two shorthands to the shared fixture, which supplies the host panel, its object page and
// the helpers that find sections and rows and type into them.
class PropertyPanelTest : public testutil::PropertyFrameTest {
protected:
    // Goes through the host's notification, the way other parts announce a selection, so a pinned
    // page may ignore it.
    void Select(const wxString& name) { host->DispatchNotify("SelectObject", ObjectLinkPath(name)); }
    // Gives NaN for a missing row or a control that is not a text box. NaN fails every comparison,
    // so the calling check fails instead of crashing. ToCDouble reads a decimal point whatever the
    // locale.
    static double Shown(MultiInputRow* row) {
        auto* t = row ? dynamic_cast<wxTextCtrl*>(row->mainControl) : nullptr;
        double v = NAN;
        if (t) t->GetValue().ToCDouble(&v);
        return v;
    }
};

TEST_F(PropertyPanelTest, StartsOnTheRenderPageAndShowsThePickedOne) {
    EXPECT_EQ(host->GetShownSlot(), Property_cls::Slot_Render);
    // The selector is set first because the handler learns the picked page from it; the event
    // itself carries only the control's id.
    host->GetSelector()->mSelected = Property_cls::Slot_Object;
    wxCommandEvent pick(wxEVT_COMBOBOX, host->GetSelector()->GetId());
    host->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(host->GetShownSlot(), Property_cls::Slot_Object);
    EXPECT_FALSE(host->GetRenderPage()->IsShown());
    // The shown page is what the layout text keeps.
    wxString layout;
    host->WriteSettings(layout);
    EXPECT_NE(layout.Find("Selector=2\n"), wxNOT_FOUND) << layout;
    // The material page fills its slot like the others.
    host->GetSelector()->mSelected = Property_cls::Slot_Material;
    // Called directly this time, without an event, so both ways of changing the page are covered.
    host->ShowSelectedPage();
    EXPECT_EQ(host->GetShownSlot(), Property_cls::Slot_Material);
}

TEST_F(PropertyPanelTest, SelectingTheBoxShowsItsObjectPage) {
    Select("Box");
    // The link holds the full path while the name row holds just its last part.
    EXPECT_EQ(page->mLinkedObject.GetValue(), "SceneObjCtrl::Obj::Box");
    EXPECT_EQ(page->mNameItem.GetValue(), "Box");
    ASSERT_NE(Section("Primitive"), nullptr);
    EXPECT_EQ(Section("Camera"), nullptr);
    // "Quit" and other panels' words change nothing.
    host->DispatchNotify("Quit", "");
    host->DispatchRefresh("TIMELINE");
    EXPECT_NE(Section("Primitive"), nullptr);
    // A new selection must replace the old object's sections and not add to them, hence the check
    // that "Primitive" is gone.
    Select("Camera");
    EXPECT_EQ(Section("Primitive"), nullptr);
    EXPECT_NE(Section("Camera"), nullptr);
    EXPECT_NE(Section("Focal Blur"), nullptr);
    EXPECT_NE(Section("Stereogram"), nullptr);
    Select("World");
    EXPECT_NE(Section("Fog"), nullptr);
    EXPECT_NE(Section("Render"), nullptr);
}

// A mesh shows its "Mesh" section; its ".." chooses an .obj file into "Path=".
TEST_F(PropertyPanelTest, AMeshShowsItsSectionAndChoosesObjFiles) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    // The scene takes ownership, and the returned pointer stays valid for as long as the mesh is
    // in the scene.
    auto* mesh = root->AppendChild(std::make_unique<MeshObj_cls>(root, "Mesh"));
    Select("Mesh");
    ASSERT_NE(Section("Mesh"), nullptr);
    EXPECT_NE(RowOf(Section("Mesh"), mesh->mPath), nullptr);
    EXPECT_EQ(Section("Primitive"), nullptr);
    ObjectPageFileChoice choice;
    // The page is made by hand, since describing a file choice needs only the object. Id 5198 is
    // answered with the mesh's path item and the wildcard, and 5200 is refused.
    MeshObjPage meshPage(*mesh);
    ASSERT_TRUE(meshPage.DescribeFileChoice(5198, choice));
    EXPECT_EQ(choice.target, &mesh->mPath);
    EXPECT_EQ(choice.wildcard, "obj|*.obj");
    EXPECT_FALSE(meshPage.DescribeFileChoice(5200, choice));
}

// The page serves only the object it was built for: once another object
// holds the linked name, the page is not used until the page is rebuilt.
TEST_F(PropertyPanelTest, APageServesOnlyTheObjectItWasBuiltFor) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* camera = static_cast<Camera_cls*>(root->FindByName("Camera"));
    ASSERT_NE(camera, nullptr);
    Select("Camera");
    ASSERT_NE(dynamic_cast<CameraPage*>(page->GetObjectPage()), nullptr);
    EXPECT_EQ(page->GetObjectPage()->GetObject(), camera);

    // Unlinking hands ownership to the test. Keeping the camera alive also means that the object
    // added below cannot get the same address, so a page that compares pointers is not misled.
    std::unique_ptr<SceneObj_cls> kept = root->UnlinkChild(camera);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(page->GetObjectPage(), nullptr) << "the object left the scene";
    // The new object is a box that carries the name "Camera". The linked text fits again, so the
    // page has to compare the object itself and not just its name.
    auto* other = root->AppendChild(std::make_unique<Primitive_cls>(root, "Box", "Camera"));
    EXPECT_EQ(page->GetObjectPage(), nullptr) << "another object took the name";
    // The refresh and the button event reach the page while its object page may not be used. No
    // check follows them; the point is that they return without touching the old object.
    page->RefreshPage("ALL");
    wxCommandEvent command(wxEVT_BUTTON, 5192);
    page->GetEventHandler()->ProcessEvent(command);

    // Selecting the same name again rebuilds the page, now of the primitive kind, for the object
    // that holds the name.
    Select("Camera");
    ASSERT_NE(dynamic_cast<PrimitivePage*>(page->GetObjectPage()), nullptr);
    EXPECT_EQ(page->GetObjectPage()->GetObject(), other);
    EXPECT_NE(Section("Primitive"), nullptr);

    Select("Box");
    root->UnlinkChild(other);
    root->AppendChild(std::move(kept));
}

TEST_F(PropertyPanelTest, LinkFollowsPinsRenamesAndDeletes) {
    Select("Box");
    // The pin toggle's click carries its new state.
    wxCommandEvent pin(wxEVT_BUTTON, 5118);
    pin.SetInt(1);
    page->GetEventHandler()->ProcessEvent(pin);
    EXPECT_EQ(page->mPinned.GetInt(), 1);
    Select("Camera");
    EXPECT_EQ(page->mLinkedObject.GetValue(), "SceneObjCtrl::Obj::Box") << "a pinned page stays";
    // The host's own SelectObject is a deliberate choice in this panel and overrides the pin,
    // unlike the notification just before it.
    host->SelectObject("Camera");
    EXPECT_EQ(page->mLinkedObject.GetValue(), "SceneObjCtrl::Obj::Camera") << "a drop-down choice moves it";

    // The argument holds the old and the new name joined by "::". Nothing in the scene is renamed
    // here, so the link can change only through the message.
    host->DispatchNotify("RenameObject", "Box::Cube");
    EXPECT_EQ(page->mLinkedObject.GetValue(), "SceneObjCtrl::Obj::Camera") << "another object's rename";
    host->DispatchNotify("RenameObject", "Camera::Obj");
    EXPECT_EQ(page->mLinkedObject.GetValue(), "SceneObjCtrl::Obj::Obj");
    // The test never takes the pin off, so this and the rename above also show that a pinned page
    // still follows changes to its own object.
    host->DispatchNotify("DeleteObject", "Obj");
    EXPECT_EQ(page->mLinkedObject.GetValue(), "None");
    EXPECT_EQ(page->GetSectionPanel(), nullptr);
    EXPECT_FALSE(page->GetNamePanel()->GetRow(page->GetNameRow()).mainControl->IsShown());
}

// A panel holds only the pages someone showed or asked for, so a layout of
// many panels stays cheap to open and close; a page made later links to the
// object the earlier notifications left its siblings on.
TEST_F(PropertyPanelTest, PagesAreMadeWhenAskedForAndFollowEarlierLinks) {
    struct Step {
        const char* message;
        const char* arg;
    };
    // The steps are sent while only the render page exists, and the link is what a page made
    // afterwards must show.
    struct Case {
        std::vector<Step> steps;
        wxString link;
    };
    const wxString active = PropertyBase_cls::ActiveObjectLink();
    // Without steps a new page links to the active object. A rename or deletion counts only when
    // it names the linked object: renaming Camera to Cam changes the link, while renaming Box
    // leaves it at Camera.
    const std::vector<Case> cases = {
        {{}, active},
        {{{"SelectObject", "SceneObjCtrl::Obj::Camera"}}, "SceneObjCtrl::Obj::Camera"},
        {{{"SelectObject", "SceneObjCtrl::Obj::Camera"}, {"RenameObject", "Camera::Cam"}},
         "SceneObjCtrl::Obj::Cam"},
        {{{"SelectObject", "SceneObjCtrl::Obj::Camera"}, {"RenameObject", "Box::Cube"}},
         "SceneObjCtrl::Obj::Camera"},
        {{{"SelectObject", "SceneObjCtrl::Obj::Box"}, {"DeleteObject", "Box"}}, "None"},
        {{{"SelectObject", "SceneObjCtrl::Obj::Box"}, {"DeleteObject", "Camera"}}, "SceneObjCtrl::Obj::Box"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto* panel = new Property_cls(frame);
        int pages = 0;
        // The panel has other children too, so only those derived from the page base class are
        // counted.
        for (wxWindow* child : panel->GetChildren())
            if (dynamic_cast<PropertyBase_cls*>(child)) ++pages;
        EXPECT_EQ(pages, 1) << "only the shown page is made";
        EXPECT_EQ(panel->GetShownSlot(), Property_cls::Slot_Render);
        for (const Step& step : cases[i].steps)
            panel->DispatchNotify(step.message, step.arg);
        // GetPage makes a missing page on the first call and must return the same one on the
        // second, without changing which page is shown.
        for (int slot : {Property_cls::Slot_Material, Property_cls::Slot_Info}) {
            PropertyBase_cls* made = panel->GetPage(slot);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->mLinkedObject.GetValue(), cases[i].link) << slot;
            EXPECT_EQ(panel->GetPage(slot), made) << "made once";
        }
        EXPECT_EQ(panel->GetShownSlot(), Property_cls::Slot_Render) << "asking does not show";
        // A page made by showing it lands in the shown place.
        panel->GetSelector()->mSelected = Property_cls::Slot_Format;
        // The format page was not asked for before, so this call has to make it, link it and show
        // it in one go.
        panel->ShowSelectedPage();
        EXPECT_EQ(panel->GetShownSlot(), Property_cls::Slot_Format);
        EXPECT_EQ(panel->GetPage(Property_cls::Slot_Format)->mLinkedObject.GetValue(), cases[i].link);
        panel->Destroy();
        testutil::PumpEvents(5);
    }
}

TEST_F(PropertyPanelTest, TypedNameRenamesThroughTheSceneAndRefusesColons) {
    Select("Box");
    MultiInputRow* name = &page->GetNamePanel()->GetRow(page->GetNameRow());
    // Links and rename messages use "::" as their separator, so a name containing it could not be
    // told apart from a path. The scene must keep the old name.
    Type(page->GetNamePanel(), name, "Bad::Name");
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Box"), nullptr);
    EXPECT_EQ(page->mNameItem.GetValue(), "Box") << "the row shows the old name again";
    // "Camera" is taken, so the box becomes "Camera.001". Link and name row must show the name the
    // scene settled on, not the typed one.
    Type(page->GetNamePanel(), name, "Camera");
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Box"), nullptr);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Camera.001"), nullptr) << "a taken name is made unique";
    EXPECT_EQ(page->mLinkedObject.GetValue(), "SceneObjCtrl::Obj::Camera.001") << "the page follows it";
    EXPECT_EQ(page->mNameItem.GetValue(), "Camera.001");
}

TEST_F(PropertyPanelTest, TypedValueIsAnUndoableKeyAtTheCurrentFrameAndFollowsTheFrame) {
    auto* camera = static_cast<Camera_cls*>(gSceneObjCtrl->mRoot.FindByName("Camera"));
    ASSERT_NE(camera, nullptr);
    CameraProp_cls& prop = camera->GetCameraProp();
    // A reference to the live channel, so the keys written through the panel show up here
    // directly.
    Param& angle = prop.FindParamGroup("AngleV")->mDims[0];
    // A channel keyed in time (the timeline's clock toggle); a channel that
    // is not has one value, which an edit replaces.
    angle.mTimeDepend.SetInt(1);
    TimeCtrl& time = *gTimeCtrl;
    // The frame is set before the selection, so the page is built for frame 5 and the typed value
    // belongs there.
    time.mFrameCurrent.SetInt(5);
    Select("Camera");
    MultiInputPanel_cls* section = Section("Camera");
    MultiInputRow* row = RowOf(section, prop.mAngleV);
    ASSERT_NE(row, nullptr);

    const int keysBefore = angle.KeyCount();
    Type(section, row, "50");
    const double t5 = time.GetCurrentTime(false);
    ASSERT_EQ(angle.KeyCount(), keysBefore + 1);
    EXPECT_DOUBLE_EQ(angle.ValueAt(t5), 50.0);
    // ValueAt alone could give 50 from a key at another time, so the keys are searched for one at
    // this very time. Times are compared with a small tolerance because they are computed from the
    // frame.
    bool keyAtFrame = false;
    for (const Key& k : angle.GetKeys())
        keyAtFrame |= std::fabs(k.mTime - t5) < 1e-9 && k.mValue == 50.0;
    EXPECT_TRUE(keyAtFrame);

    gUndoHistory->Undo();
    EXPECT_EQ(angle.KeyCount(), keysBefore) << "one undo step takes the key away";
    gUndoHistory->Redo();
    EXPECT_EQ(angle.KeyCount(), keysBefore + 1);

    // Committing the same number again writes nothing.
    const int stepsBefore = gUndoHistory->GetCursor();
    // The cursor must stay where it was; an extra step here would make the user's next undo appear
    // to do nothing.
    Type(section, row, "50");
    EXPECT_EQ(gUndoHistory->GetCursor(), stepsBefore);

    time.mFrameCurrent.SetInt(0);
    // The frame was changed directly, so the page is told to refresh before the next value is
    // typed.
    host->DispatchRefresh("PROPERTY_OBJECT");
    // The curve now gives 20 at frame 0 and 50 at frame 5, so a moved frame shows a different
    // number.
    Type(section, row, "20");
    host->DispatchRefresh("PROPERTY_OBJECT");
    EXPECT_DOUBLE_EQ(Shown(row), 20.0);

    // Playback moves the frame; the next refresh shows the value there.
    time.StartPlay(+1);
    // Playback is stepped by hand inside the wait. It may pass frame 5, so the value is later
    // compared with the curve at the frame reached and not with 50.
    ASSERT_TRUE(testutil::PumpUntil([&] {
        time.PlayStep();
        return time.GetFrameCurrent() >= 5;
    }));
    // Stopped before the refresh, so the frame cannot move between filling the row and reading the
    // curve.
    time.StopPlay();
    host->DispatchRefresh("PROPERTY_OBJECT");
    // The tolerance is wider here because the row holds the number as text, which can carry fewer
    // digits than the curve's value.
    EXPECT_NEAR(Shown(row), angle.ValueAt(time.GetCurrentTime(false)), 1e-3);
    EXPECT_GT(Shown(row), 20.0);
}

} // namespace
