// Collapsible sections with drag-and-drop reordering, the panel bar and the
// object picker menu.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "panel/clshideandshowbutton.h"
#include "panel/clsinserttarget.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "misc/clsprogramkinds.h"
#include "panel/clsobjectpickermenu.h"
#include "sceneobj/clssceneobjfactory.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Drives three pieces of panel GUI without a real mouse: reorderable sections, a collapsing panel
// bar and the object picker's menus. The section tests call drop targets directly or post toggle
// events, then compare a list of closed names or the moves a registered handler received. The
// picker tests replace the global object source and the step that presents a menu, so each menu
// becomes a list of strings. Handlers, source and registered kinds are global state, which is why
// they are put back after use.
wxArrayString One(const wxString& s) {
    wxArrayString a;
    a.Add(s);
    return a;
}

class SectionTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "sections", wxDefaultPosition, wxSize(400, 700));
        frame->Show();
    }
    void TearDown() override {
        // The handler captures locals of the test body by reference and stays registered after the
        // body returns, so it is cleared before the frame goes.
        SetSectionMoveHandler("FilterCtrl", nullptr);
        delete frame;
        GlobalsFixture::TearDown();
    }
    // A filter-list side panel over the names, in list order.
    MNumPainBase_cls* BuildFilterList(const std::vector<wxString>& names) {
        // The side panel and its sections are plain new without delete: they are wxWindow
        // children, and deleting the frame destroys them.
        auto* side = new MNumPainBase_cls(frame, wxSize(300, 600), true);
        side->dragReorder = 1;
        side->hideFirstButton = 0;
        side->eyeAndClose = 1;
        side->dragPrefix = "FilterCtrl::";
        for (const wxString& n : names) {
            auto* section = new MultiInputPanel_cls(side, n, 0);
            // Each section is laid out and added before the side panel's own BuildLayout, which
            // receives the sizer that arranges them.
            section->BuildLayout();
            side->AddSection(section, closed, n, true, false);
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        side->BuildLayout(sizer);
        side->SetSizer(sizer);
        frame->Layout();
        return side;
    }

    wxFrame* frame = nullptr;
    // Names of the closed sections. The side panel works on this very list: a header click changes
    // it, and a name added here closes its section once the states are applied. As a fixture
    // member it outlives the frame deleted in TearDown.
    wxArrayString closed;
};

TEST_F(SectionTest, DroppedSectionMovesToItsSlot) {
    std::vector<wxString> filters = {"Blur", "Exposure", "Glare"};
    std::vector<std::pair<wxString, int>> moves;
    // Each call is recorded before the name is looked up, so the size of moves shows whether a
    // drop reached the handler at all. The name is erased before it is inserted: Glare at index 0
    // turns Blur, Exposure, Glare into Glare, Blur, Exposure.
    SetSectionMoveHandler("FilterCtrl", [&](const wxString& name, int index) {
        moves.emplace_back(name, index);
        auto it = std::find(filters.begin(), filters.end(), name);
        if (it == filters.end()) return;
        filters.erase(it);
        filters.insert(filters.begin() + index, name);
    });
    MNumPainBase_cls* side = BuildFilterList(filters);

    // Before each section and after the last, at positions 0..3.
    ASSERT_EQ(side->insertTargets.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(side->insertTargets[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(side->insertTargets[static_cast<size_t>(i)]->position, i);
    }
    // The third section's handle carries its drag text.
    std::vector<DragButton_cls*> handles;
    // The handles are found by type among the panel's direct children, which wx keeps in creation
    // order, so handles[2] belongs to Glare.
    for (wxWindow* w : side->GetChildren())
        if (auto* h = dynamic_cast<DragButton_cls*>(w)) handles.push_back(h);
    ASSERT_EQ(handles.size(), 3u);
    const wxString text = handles[2]->DragText();
    // The four colons come from the prefix "FilterCtrl::", which already ends in two, followed by
    // another "::" before the name.
    EXPECT_EQ(text, "DraggingPanel::FilterCtrl::::Glare");

    // Calling OnDropText on the slot's own target stands in for a mouse drag; slot 0 lies before
    // the first section, so the drop asks for index 0.
    auto* drop = static_cast<AcceptDropPanel_cls*>(side->insertTargets[0]->GetDropTarget());
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->OnDropText(1, 1, text));
    EXPECT_EQ(filters, (std::vector<wxString>{"Glare", "Blur", "Exposure"}));

    // Texts of other origins move nothing but the drop still succeeds.
    EXPECT_TRUE(drop->OnDropText(1, 1, "Glare"));
    EXPECT_TRUE(drop->OnDropText(1, 1, "DraggingPanel::Outliner::::Glare"));
    // The one recorded move is Glare's from the first drop.
    EXPECT_EQ(moves.size(), 1u);

    // After a drag no slot stays highlighted.
    side->insertTargets[1]->SetHighlighted(true);
    // Slot 1 was highlighted by hand, and ending the drag of one handle has to clear it among all
    // of the panel's slots.
    handles[0]->EndDrag();
    for (InsertTarget_cls* t : side->insertTargets)
        EXPECT_FALSE(t->highlighted);
}

TEST_F(SectionTest, ModifierDropNamesObjectAndItem) {
    std::vector<std::pair<wxString, int>> moves;
    SetSectionMoveHandler("SceneObjCtrl",
                          [&](const wxString& path, int index) { moves.emplace_back(path, index); });
    auto* side = new MNumPainBase_cls(frame, wxSize(300, 600), true);
    side->dragPrefix = "SceneObjCtrl::Obj::Particles";
    // The name after "DraggingPanel::" selects the handler, here SceneObjCtrl. The path it
    // receives leaves out "Obj" but keeps the object and the item, giving "Particles::Downsize".
    side->MoveDroppedItem("DraggingPanel::SceneObjCtrl::Obj::Particles::Downsize", 2);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, "Particles::Downsize");
    EXPECT_EQ(moves[0].second, 2);
    // TearDown clears only the FilterCtrl handler, so this one is removed here, while the vector
    // it captures still exists.
    SetSectionMoveHandler("SceneObjCtrl", nullptr);
}

TEST_F(SectionTest, HeadersOpenAndCloseByName) {
    auto* side = new MNumPainBase_cls(frame, wxSize(300, 600), true);
    side->eyeAndClose = 1;
    auto* a = new MultiInputPanel_cls(side, "Render", 0);
    auto* b = new MultiInputPanel_cls(side, "Fog", 0);
    a->BuildLayout();
    b->BuildLayout();
    side->AddSection(a, closed, "Render", false, false);
    side->AddSection(b, closed, "Fog", true, false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    side->BuildLayout(sizer);
    side->SetSizer(sizer);
    EXPECT_EQ(side->FindSection("Fog"), b);
    EXPECT_EQ(side->FindSection("Nothing"), nullptr);
    // The first section has the hide button and never an eye toggle.
    EXPECT_NE(side->FindWindow(5297), nullptr);
    // Fog was added with true, so its toggle starts at state 1. As Render has no eye toggle,
    // eyeToggles is one shorter than headers: eyeToggles[0] goes with headers[1].
    ASSERT_EQ(side->eyeToggles.size(), 1u);
    EXPECT_EQ(side->eyeToggles[0]->mStateIndex, 1);
    EXPECT_EQ(side->eyeToggles[0]->mEventText, "Fog");

    HideAndShowButton_cls& fog = *side->headers[1];
    // Sets the toggle's state before the event, with the same value as the event's int.
    // wxPostEvent only queues the event, so the handler runs during PumpEvents and nothing may be
    // checked before that.
    auto click = [&](int state) {
        fog.toggle->mStateIndex = state;
        wxCommandEvent e(wxEVT_BUTTON, fog.toggle->GetId());
        e.SetInt(state);
        wxPostEvent(side->GetEventHandler(), e);
        testutil::PumpEvents(30);
    };
    click(0);
    EXPECT_EQ(closed, One(fog.name));
    EXPECT_FALSE(b->IsShown());
    // Closing a section that is already closed must not add its name a second time, or one opening
    // click could leave a copy behind.
    click(0);
    EXPECT_EQ(closed.size(), 1u);
    click(1);
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(b->IsShown());

    // The list holds names: a page that closes "Render" elsewhere is followed.
    closed.Add("Render");
    // Changing the list alone moves nothing on screen: one call brings the header toggles in line
    // with it, the other shows or hides the sections.
    side->SyncHeaderToggles();
    side->ApplySectionStates(true);
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(side->headers[0]->toggle->mStateIndex, 0);

    // Three states are given for two sections; Fog's toggle takes a false and goes from 1 to 0,
    // not the surplus true.
    side->SetEyeStates({false, false, true});
    EXPECT_EQ(side->eyeToggles[0]->mStateIndex, 0);
}

TEST_F(SectionTest, PanelBarCollapsesToSelectorAndShowButton) {
    auto* panel = new wxPanelEX(frame);
    panel->SetPanelKind(PanelKind_TIMELINE, -1);
    auto* bar = new PanelBar_cls(panel);
    panel->SetBar(bar);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_TIMELINE);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    panel->AddKindSelector(sizer);
    auto* own = new wxStaticText(bar, wxID_ANY, "frame 12");
    sizer->Add(own);
    sizer->AddStretchSpacer();
    PanelBar_cls::AddZoomButtons(bar, sizer);
    PanelBar_cls::AddSplitButtons(bar, sizer);
    PanelBar_cls::AddHideShowButtons(bar, sizer);
    bar->SetSizer(sizer);
    bar->SetSize(600, 24);
    bar->Layout();
    // Taken before collapsing, to show later that Collapse hides items in place and removes none
    // from the sizer, so expanding can bring them back.
    const size_t items = sizer->GetItemCount();

    // The lookup is dereferenced unchecked, so an id passed here has to exist in the bar.
    auto shown = [&](int id) { return bar->FindWindow(id)->IsShown(); };
    ASSERT_NE(bar->FindWindow(5001), nullptr);
    EXPECT_FALSE(shown(5051));
    bar->Collapse();
    EXPECT_FALSE(bar->expanded);
    for (int id : {5048, 5049, 5045, 5046, 5047, 5050})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(shown(5051));
    EXPECT_TRUE(shown(5001));
    EXPECT_TRUE(own->IsShown());
    // Counts the fixed gaps by their width of 8. The stretch spacer has a minimum size of 0 and is
    // not counted in either state.
    int gaps = 0;
    for (wxSizerItem* it : sizer->GetChildren())
        if (it->IsSpacer() && it->GetMinSize().x == 8) ++gaps;
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(sizer->GetItemCount(), items);

    // Menu command 6098 toggles the bar back.
    wxCommandEvent toggle(wxEVT_MENU, 6098);
    // The command goes to the panel, not to the bar, so this also covers the panel passing it on.
    panel->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_TRUE(bar->expanded);
    for (int id : {5048, 5049, 5045, 5046, 5047, 5050})
        EXPECT_TRUE(shown(id)) << id;
    EXPECT_FALSE(shown(5051));
    gaps = 0;
    for (wxSizerItem* it : sizer->GetChildren())
        if (it->IsSpacer() && it->GetMinSize() == wxSize(8, 8)) ++gaps;
    EXPECT_EQ(gaps, 2);
    // The stretch spacer still pushes the buttons to the right end.
    EXPECT_GT(bar->FindWindow(5051 - 1)->GetPosition().x, 400);
}

// Test-only scene: eleven cameras, a box and a particle object with items.
class TestSource : public ObjectPickerSource {
public:
    // The order matters, since tests pick by position: the cameras take indexes 0 to 9, "Cam
    // (left)" 10, Box 11 and Stars 12, so Stars answers to id 6072 + 12 in the full object list.
    TestSource() {
        for (int i = 1; i <= 10; ++i)
            objects.emplace_back(wxString::Format("Camera%02d", i), "Camera_cls");
        objects.emplace_back("Cam (left)", "Camera_cls");
        objects.emplace_back("Box", "Primitive_cls");
        objects.emplace_back("Stars", "Particle_cls");
    }
    std::vector<std::pair<wxString, wxString>> ListObjects() const override { return objects; }
    // Only Stars has details; for other names the result is false and out stays untouched.
    bool FindObject(const wxString& name, PickerObject& out) const override {
        if (name != "Stars") return false;
        out.name = "Stars";
        out.className = "Particle_cls";
        out.groups = One("Position");
        out.groups.Add("Scale");
        // A colour curve stands among the object's own attributes.
        out.attributes = {PickerItem{"Material", "MaterialParticle_cls", One("Diffuse")},
                          PickerItem{"Heat", "ColorCurve_cls", One("Heat")}};
        out.modifiers = {PickerItem{"Coord", "VolumeCoord_cls", {}}};
        out.dataProcessors = {PickerItem{"Tracker", "Tracking_cls", One("Script")}};
        return true;
    }
    // Searches attributes, modifiers and data processors in that order and takes the first match.
    // The item is copied out because the lists belong to the local object.
    bool FindItem(const wxString& object, const wxString& item, PickerItem& out) const override {
        PickerObject o;
        if (!FindObject(object, o)) return false;
        for (const auto* list : {&o.attributes, &o.modifiers, &o.dataProcessors})
            for (const PickerItem& it : *list)
                if (it.name == item) {
                    out = it;
                    return true;
                }
        return false;
    }
    wxArrayString ListTexts() const override { return wxArrayString(); }
    std::vector<std::pair<wxString, wxString>> objects;
};

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProgramKinds(); // the categories are the kinds' rows, as at start-up
        // The source is a global pointer and the replacement is a member of this fixture, so
        // TearDown must restore the old one before the member is destroyed.
        kept = GetObjectPickerSource();
        SetObjectPickerSource(&source);
        // Runs for each menu the picker presents, including the pages and submenus that
        // GetPickedPath opens, so shown holds the latest menu only. Separators are skipped to keep
        // its indexes equal to the entries' positions.
        picker.presentMenu = [this](wxMenu* menu) {
            shown.clear();
            for (wxMenuItem* item : menu->GetMenuItems())
                if (!item->IsSeparator()) shown.push_back(std::string(item->GetItemLabelText().utf8_str()));
        };
    }
    void TearDown() override { SetObjectPickerSource(kept); }
    ObjectPickerSource* kept = nullptr;
    TestSource source;
    ObjectPickerMenu picker;
    std::vector<std::string> shown;
};

TEST_F(PickerTest, ElevenCamerasArePagedNinePlusTwo) {
    picker.Build(nullptr, "ActiveObject", "Camera_cls", "");
    EXPECT_EQ(picker.purpose, "ActiveObject");
    ASSERT_EQ(picker.labels.size(), 11u);
    // labels holds all eleven cameras, while a page shows nine plus "Next", hence ten entries.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], "Camera01");
    EXPECT_EQ(shown[8], "Camera09");
    EXPECT_EQ(shown[9], "Next");

    // "Next" returns an empty path and presents the following page; from the last page it wraps
    // round to the first.
    EXPECT_EQ(picker.GetPickedPath(ObjectPickerMenu::kNextId), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"Camera10", "Cam (left)", "Next"}));
    // Ids restart at 6072 on each page, so 6073 is the second entry of page two, label index 9 + 1
    // = 10.
    EXPECT_EQ(picker.GetPickedPath(6073), "Cam (left)");
    picker.GetPickedPath(ObjectPickerMenu::kNextId);
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], "Camera01");
    EXPECT_EQ(picker.GetPickedPath(6072 + 4), "Camera05");

    // The excluded object is left out.
    picker.Build(nullptr, "View", "Camera_cls", "Camera05");
    EXPECT_EQ(picker.labels.size(), 10u);
    EXPECT_EQ(picker.labels.Index("Camera05"), wxNOT_FOUND);

    // The first page drops brackets from labels; the path keeps them.
    std::rotate(source.objects.begin(), source.objects.begin() + 10, source.objects.begin() + 11);
    picker.Build(nullptr, "View", "ALL", "");
    EXPECT_EQ(picker.labels.size(), 13u);
    EXPECT_EQ(shown[0], "Cam left");
    EXPECT_EQ(picker.GetPickedPath(6072), "Cam (left)");
}

// The categories follow the kinds' rows: a kind registered as a solid and a
// volume is offered by both pickers, and the particle picker keeps to
// particles.
TEST_F(PickerTest, CategoriesFollowTheKindsRows) {
    SceneObjKind voxels;
    voxels.roles = SceneObjRole_Solid | SceneObjRole_Volume | SceneObjRole_DataSequence;
    SceneObjFactory::Register("TestVoxels_cls", nullptr, voxels);
    source.objects.emplace_back("Cloud", "TestVoxels_cls");
    picker.Build(nullptr, "Target", "SOLID", "");
    EXPECT_EQ(shown, (std::vector<std::string>{"Box", "Cloud"}));
    picker.Build(nullptr, "Target", "VOLUME", "");
    EXPECT_EQ(shown, (std::vector<std::string>{"Cloud"}));
    // Stars is the only particle and is excluded here, which leaves the "No Item" entry; Cloud
    // does not fill the gap.
    picker.Build(nullptr, "Target", "PARTICLE", "Stars");
    EXPECT_EQ(shown, (std::vector<std::string>{"No Item"}));
    picker.BuildDataObjectList(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"Stars >", "Cloud >"}));
    // The registry is global, so the kind is taken out again before other tests build their
    // categories.
    SceneObjFactory::Unregister("TestVoxels_cls");
}

TEST_F(PickerTest, DrillDownIntoObjectsAndDataObjects) {
    picker.BuildObjectList(nullptr);
    EXPECT_EQ(picker.labels[0], "Camera01  >");
    // An empty path can mean that a submenu was opened, not that nothing was picked; depth tells
    // the two apart.
    EXPECT_EQ(picker.GetPickedPath(6072 + 12), ""); // Stars: drills down
    EXPECT_EQ(picker.depth, 1);
    // The object's own groups, its script item, then every attribute,
    // modifier and data processor opening its groups.
    const std::vector<std::string> items = {"Position", "Scale",    "Classify",  "Material  >",
                                            "Heat  >",  "Coord  >", "Tracker  >"};
    EXPECT_EQ(shown, items);
    EXPECT_EQ(picker.GetPickedPath(6072 + 0), "Stars::Position");
    // A finished pick does not lead back to the top, so each further path starts again from the
    // object list.
    picker.BuildObjectList(nullptr);
    picker.GetPickedPath(6072 + 12);
    EXPECT_EQ(picker.GetPickedPath(6072 + 2), "Stars::Classify");
    picker.BuildObjectList(nullptr);
    picker.GetPickedPath(6072 + 12);
    EXPECT_EQ(picker.GetPickedPath(6072 + 3), "");
    EXPECT_EQ(picker.depth, 2);
    // Diffuse is the item's own group, and the picker adds the script entry after it. Coord, a
    // VolumeCoord_cls item without groups, offers only CustomCoord below.
    EXPECT_EQ(shown, (std::vector<std::string>{"Diffuse", "CustomDependScript"}));
    EXPECT_EQ(picker.GetPickedPath(6072), "Stars::Material::Diffuse");
    picker.BuildObjectList(nullptr);
    picker.GetPickedPath(6072 + 12);
    EXPECT_EQ(picker.GetPickedPath(6072 + 5), "");
    EXPECT_EQ(shown, (std::vector<std::string>{"CustomCoord"}));
    EXPECT_EQ(picker.GetPickedPath(6072), "Stars::Coord::CustomCoord");

    picker.BuildDataObjectList(nullptr);
    EXPECT_EQ(picker.labels, One("Stars >"));
    picker.GetPickedPath(6072);
    // Material comes first among the attributes but is passed over, so the colour curve Heat
    // supplies the first path.
    EXPECT_EQ(picker.paths[0], "Stars::Heat");

    // Nothing of the kind: "No Item", whose pick is empty.
    picker.Build(nullptr, "Light", "LightSource_cls", "");
    EXPECT_EQ(shown, (std::vector<std::string>{"No Item"}));
    EXPECT_EQ(picker.GetPickedPath(6072), "");
    picker.BuildTextList(nullptr);
    // The source lists no texts, so only the entry for a new one remains.
    EXPECT_EQ(shown, (std::vector<std::string>{"New Text"}));
}

} // namespace
