// The modifier and data-processor pages under Xvfb: entries added from the
// add menu, switched, edited, reordered and deleted, each one undo step, with
// the other entries' controls kept.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "modifier/clsparticlemerge.h"
#include "panel/clsinserttarget.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmodifiersection.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clspropertymodifier.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

class ModifierPageTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
        root->AppendChild(std::make_unique<Particle_cls>(root, "Other"));
    }
    void SetUp() override {
        PropertyFrameTest::SetUp();
        if (HasFatalFailure()) return;
        modifiers = static_cast<PropertyModifier_cls*>(host->GetPage(Property_cls::Slot_Modifier));
        dataProcs = static_cast<PropertyModifier_cls*>(host->GetPage(Property_cls::Slot_DataProc));
        ASSERT_NE(modifiers, nullptr);
        ASSERT_NE(dataProcs, nullptr);
        for (PropertyModifier_cls* p : {modifiers, dataProcs})
            p->Bind(wxEVT_MENU_OPEN, &ModifierPageTest::OnMenuOpen, this);
        closer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { hands.Press(WXK_ESCAPE); });
        Select("Dots");
    }
    void TearDown() override {
        closer.Stop();
        PropertyFrameTest::TearDown();
    }
    void Select(const wxString& name) { host->DispatchNotify("SelectObject", ObjectLinkPath(name)); }
    void Show(PropertyModifier_cls* p) {
        hands.ShowPage(host, p == modifiers ? Property_cls::Slot_Modifier : Property_cls::Slot_DataProc);
    }

    // Once the add menu is up, its item at the index is chosen with the
    // keys; should they go astray, Escape closes the menu after a while so
    // the test fails instead of waiting in the menu.
    void OnMenuOpen(wxMenuEvent& event) {
        event.Skip();
        if (menuIndex < 0) return;
        const int index = menuIndex;
        menuIndex = -1;
        closer.StartOnce(10000);
        wxTheApp->CallAfter([this, index] {
            for (int i = 0; i <= index; ++i)
                hands.Press(WXK_DOWN);
            hands.Press(WXK_RETURN);
        });
    }
    // Clicks the add button and chooses the menu item at the index.
    void ChooseFromAddMenu(PropertyModifier_cls* p, int index) {
        menuIndex = index;
        hands.Click(p->GetAddButton());
        closer.Stop();
    }

    // A header button of a section: its eye (kSectionEye) or close button.
    static BitmapPanel_cls* HeaderButton(PropertyModifier_cls* p, int id, const wxString& entry) {
        if (!p->GetSectionPanel()) return nullptr;
        for (wxWindow* w : p->GetSectionPanel()->GetChildren())
            if (auto* b = dynamic_cast<BitmapPanel_cls*>(w))
                if (b->GetId() == id && b->mEventText == entry) return b;
        return nullptr;
    }
    static MultiInputRow* RowByKey(MultiInputPanel_cls* panel, const wxString& key) {
        if (!panel) return nullptr;
        for (size_t i = 0; i < panel->GetRowCount(); ++i) {
            MultiInputRow& row = panel->GetRow(static_cast<int>(i));
            if (row.item && row.item->GetKey() == key) return &row;
        }
        return nullptr;
    }
    static std::vector<wxString> ModifierNames(const SceneObj_cls& object) {
        std::vector<wxString> names;
        for (int i = object.GetFirstModifierIndex(); i < object.GetAttributeCount(); ++i)
            names.push_back(object.GetAttributeAt(i)->GetName());
        return names;
    }
    // The change since the cursor stood at `before` is one undo step: one
    // undo takes the cursor back there; a redo makes the change again.
    static void ExpectOneUndoStep(int before) {
        UndoHistory_cls& history = *gUndoHistory;
        ASSERT_GT(history.GetCursor(), before) << "nothing was recorded";
        history.Undo();
        EXPECT_EQ(history.GetCursor(), before);
        history.Redo();
    }
    static double GroupNow(Attribute_cls& entry, const char* group) {
        const std::vector<double> v =
            entry.FindParamGroup(group)->Evaluate(gTimeCtrl->GetCurrentTime(false), true);
        return v.empty() ? -1 : v[0];
    }

    testutil::UserHands hands;
    wxTimer closer;
    int menuIndex = -1;
    Particle_cls* dots = nullptr;
    PropertyModifier_cls* modifiers = nullptr;
    PropertyModifier_cls* dataProcs = nullptr;
};

// Every kind the menu offers a particle object is added through it; each
// add is one undo step, and it leaves the sections already there alone.
TEST_F(ModifierPageTest, EveryKindOfTheMenuIsAddedAsOneUndoStep) {
    struct Case {
        const char* page;
        bool dataProc;
        std::vector<const char*> classes; // menu order
        std::vector<const char*> names;   // of the entries made
    };
    const Case cases[] = {
        {"modifier",
         false,
         {"Tracking_cls", "ArrayCopy_cls", "ParticleBoolean_cls", "ParticleFiltering_cls",
          "ParticleTweak_cls", "ModifyApparentSize_cls", "ModifyParticleSize_cls", "SequenceRemap_cls"},
         {"Tracking", "ArrayCopy", "ParticleBoolean", "ParticleFiltering", "ParticleTweak",
          "ModifyApparentSize", "ModifyParticleSizeOrAlpha", "SequenceRemap"}},
        {"data processor",
         true,
         {"ParticleDownsizing_cls", "ParticleExclude_cls", "ParticleMerge_cls"},
         {"ParticleDownsizing", "ParticleExclude", "ParticleMerge"}},
    };
    UndoHistory_cls& history = *gUndoHistory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        PropertyModifier_cls* p = c.dataProc ? dataProcs : modifiers;
        Show(p);
        std::vector<wxString> expected(c.classes.begin(), c.classes.end());
        ASSERT_EQ(p->AddMenuClasses(), expected);
        std::vector<MultiInputPanel_cls*> kept;
        for (size_t i = 0; i < c.classes.size(); ++i) {
            SCOPED_TRACE(c.classes[i]);
            const int before = history.GetCursor();
            ChooseFromAddMenu(p, static_cast<int>(i));
            ASSERT_TRUE(testutil::PumpUntil([&] { return p->SectionNames().size() == i + 1; }))
                << "the menu item made no section";
            EXPECT_EQ(p->SectionNames().back(), c.names[i]);
            history.Undo();
            EXPECT_EQ(history.GetCursor(), before);
            EXPECT_EQ(p->SectionNames().size(), i) << "the undo left the section";
            history.Redo();
            ASSERT_EQ(p->SectionNames().size(), i + 1);
            Attribute_cls* entry =
                c.dataProc ? dots->FindDataProcByName(c.names[i]) : dots->FindAttributeByName(c.names[i], 0);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->GetClassName(), c.classes[i]);
            for (size_t k = 0; k < kept.size(); ++k)
                EXPECT_EQ(p->FindSectionPanel(c.names[k]), kept[k]) << "section " << k << " was rebuilt";
            kept.push_back(p->FindSectionPanel(c.names[i]));
        }
    }
    // A second Tracking gets a name of its own.
    Show(modifiers);
    ChooseFromAddMenu(modifiers, 0);
    ASSERT_TRUE(testutil::PumpUntil([&] { return modifiers->FindSectionPanel("Tracking.001") != nullptr; }));
    history.Undo();
    EXPECT_EQ(modifiers->FindSectionPanel("Tracking.001"), nullptr);
    EXPECT_EQ(dots->FindAttributeByName("Tracking.001", 0), nullptr);
}

// The menu follows the object's class; a camera has no data processors.
TEST_F(ModifierPageTest, TheMenuFollowsTheObjectsClass) {
    struct Case {
        const char* object;
        bool dataProc;
        std::vector<wxString> classes;
    };
    const Case cases[] = {
        {"Box", false, {"Tracking_cls", "ArrayCopy_cls", "TexSpaceMod_cls", "SequenceRemap_cls"}},
        {"Camera", false, {"Tracking_cls", "ArrayCopy_cls"}},
        {"Camera", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Select(c.object);
        PropertyModifier_cls* p = c.dataProc ? dataProcs : modifiers;
        EXPECT_EQ(p->AddMenuClasses(), c.classes);
        EXPECT_TRUE(p->GetAddButton()->IsEnabled());
    }
    // A menu id of another object's kind adds nothing to the camera.
    const int before = gUndoHistory->GetCursor();
    wxCommandEvent menu(wxEVT_MENU, ModifierSectionFactory::FindFlags("ParticleMerge_cls")->menuId);
    dataProcs->GetEventHandler()->ProcessEvent(menu);
    EXPECT_EQ(gUndoHistory->GetCursor(), before);
}

// A typed value, the eye and the close button each make one undo step; the
// other sections keep their controls, and undoing the delete brings the entry
// back in its place with its value.
TEST_F(ModifierPageTest, EditSwitchAndDeleteAreOneUndoStepEach) {
    for (const char* c : {"SequenceRemap_cls", "Tracking_cls", "ArrayCopy_cls"})
        dots->AddModifier(c, ModifierSectionFactory::FindFlags(c)->baseName);
    Show(modifiers);
    ASSERT_EQ(modifiers->SectionNames(), (std::vector<wxString>{"SequenceRemap", "Tracking", "ArrayCopy"}));
    MultiInputPanel_cls* first = modifiers->FindSectionPanel("SequenceRemap");
    MultiInputPanel_cls* last = modifiers->FindSectionPanel("ArrayCopy");
    Attribute_cls* tracking = dots->FindAttributeByName("Tracking", 0);
    UndoHistory_cls& history = *gUndoHistory;

    // Typing a rotation.
    MultiInputRow* rotate = RowByKey(modifiers->FindSectionPanel("Tracking"), "Rotate=");
    ASSERT_NE(rotate, nullptr);
    int before = history.GetCursor();
    hands.TypeAndReturn(dynamic_cast<wxTextCtrl*>(rotate->mainControl), "30");
    ASSERT_TRUE(testutil::PumpUntil([&] { return GroupNow(*tracking, "Rotate") == 30; }));
    history.Undo();
    EXPECT_EQ(GroupNow(*tracking, "Rotate"), 0);
    EXPECT_EQ(history.GetCursor(), before);
    history.Redo();
    ASSERT_EQ(GroupNow(*tracking, "Rotate"), 30);

    // The eye, off and on.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        before = history.GetCursor();
        hands.Click(HeaderButton(modifiers, CommandId::kSectionEye, "Tracking"));
        ASSERT_TRUE(testutil::PumpUntil([&] { return tracking->IsSwitchedOn() == on; }));
        ExpectOneUndoStep(before);
        EXPECT_EQ(tracking->IsSwitchedOn(), on);
    }

    // Deleting the middle entry.
    before = history.GetCursor();
    hands.Click(HeaderButton(modifiers, CommandId::kSectionClose, "Tracking"));
    ASSERT_TRUE(testutil::PumpUntil([&] { return modifiers->SectionNames().size() == 2; }));
    EXPECT_EQ(dots->FindAttributeByName("Tracking", 0), nullptr);
    EXPECT_EQ(modifiers->FindSectionPanel("SequenceRemap"), first);
    EXPECT_EQ(modifiers->FindSectionPanel("ArrayCopy"), last);
    history.Undo();
    EXPECT_EQ(history.GetCursor(), before);
    controller->ProcessRequests();
    EXPECT_EQ(ModifierNames(*dots), (std::vector<wxString>{"SequenceRemap", "Tracking", "ArrayCopy"}));
    EXPECT_EQ(modifiers->SectionNames(), ModifierNames(*dots));
    tracking = dots->FindAttributeByName("Tracking", 0);
    ASSERT_NE(tracking, nullptr);
    EXPECT_EQ(GroupNow(*tracking, "Rotate"), 30);
    EXPECT_EQ(modifiers->FindSectionPanel("SequenceRemap"), first);
    EXPECT_EQ(modifiers->FindSectionPanel("ArrayCopy"), last);
}

// The tweak's "Tex Atras" line holds two integer fields without labels of
// their own, and "Billboard Focus (YPR)" three real ones: typed into through
// the page, a field shows what its entry keeps, and a message about a field
// names its line as the page shows it, never the entry's key.
TEST_F(ModifierPageTest, FieldsOfALabelledLineShowWhatTheyKeepAndAreToldByTheLine) {
    dots->AddModifier("ParticleTweak_cls", ModifierSectionFactory::FindFlags("ParticleTweak_cls")->baseName);
    Show(modifiers);
    Attribute_cls* tweak = dots->FindAttributeByName("ParticleTweak", 0);
    ASSERT_NE(tweak, nullptr);
    testutil::UserMessages told;
    struct Case {
        const char* key; // "": the first focus angle, which the entry keys by time
        const char* typed;
        const char* kept; // by the entry, and shown by the field
        const char* told; // the message, or null
    };
    const Case cases[] = {
        {"TexAtrasX=", "7.9", "7", nullptr},
        {"TexAtrasY=", "3x", "1", "\"3x\" typed into \"Tex Atras\" is not a number; the field keeps 1."},
        {"TexAtrasX=", "5000000000", "7",
         "\"5000000000\" typed into \"Tex Atras\" is beyond what the field holds (-2147483648 to "
         "2147483647); the field keeps 7."},
        {"", "up", "0", "\"up\" typed into \"Billboard Focus (YPR)\" is not a number; the field keeps 0."},
    };
    auto field = [this](const char* key) -> wxTextCtrl* {
        MultiInputRow* row = RowByKey(modifiers->FindSectionPanel("ParticleTweak"), key);
        return row ? dynamic_cast<wxTextCtrl*>(row->mainControl) : nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("%s into %s", c.typed, c.key).utf8_string());
        told.told.clear();
        hands.TypeAndReturn(field(c.key), c.typed);
        if (HasFatalFailure()) return;
        // The page may build the section again after the edit.
        ASSERT_TRUE(testutil::PumpUntil([&] {
            wxTextCtrl* now = field(c.key);
            return now && now->GetValue() == c.kept && told.told.size() == (c.told ? 1u : 0u);
        })) << (field(c.key) ? field(c.key)->GetValue() : wxString("no field"));
        if (*c.key) {
            ASSERT_NE(tweak->FindItem(c.key), nullptr);
            EXPECT_EQ(tweak->FindItem(c.key)->GetValue(), c.kept);
        }
        if (c.told) {
            EXPECT_EQ(told.told[0].text, c.told);
        }
    }
}

// A dropped section moves its entry as one undo step; a drop next to its own
// place changes nothing, and the page follows the list at its refresh.
TEST_F(ModifierPageTest, DroppedSectionsReorderTheList) {
    for (const char* c : {"SequenceRemap_cls", "Tracking_cls", "ArrayCopy_cls"})
        dots->AddModifier(c, ModifierSectionFactory::FindFlags(c)->baseName);
    Show(modifiers);
    ASSERT_NE(modifiers->GetSectionPanel(), nullptr);
    ASSERT_EQ(modifiers->GetSectionPanel()->insertTargets.size(), 4u);
    struct Case {
        const char* name;
        const char* entry;
        int target;
        std::vector<wxString> order;
        bool recorded;
    };
    const Case cases[] = {
        {"just above itself", "Tracking", 1, {"SequenceRemap", "Tracking", "ArrayCopy"}, false},
        {"just below itself", "Tracking", 2, {"SequenceRemap", "Tracking", "ArrayCopy"}, false},
        {"to the front", "ArrayCopy", 0, {"ArrayCopy", "SequenceRemap", "Tracking"}, true},
        {"to the end", "ArrayCopy", 3, {"SequenceRemap", "Tracking", "ArrayCopy"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gUndoHistory->GetCursor();
        // What a section's handle carries, dropped on the slot.
        const wxString dragged =
            "DraggingPanel::" + modifiers->GetSectionPanel()->dragPrefix + "::" + c.entry;
        AcceptDropPanel_cls drop(modifiers->GetSectionPanel()->insertTargets[static_cast<size_t>(c.target)]);
        drop.OnDropText(0, 0, dragged);
        controller->ProcessRequests();
        EXPECT_EQ(gUndoHistory->GetCursor() > before, c.recorded);
        EXPECT_EQ(ModifierNames(*dots), c.order);
        EXPECT_EQ(modifiers->SectionNames(), c.order);
    }
}

// The merge's picker never offers its own object; the pick is one undo step.
TEST_F(ModifierPageTest, TheMergePickerLeavesOutItsOwnObject) {
    dots->AddDataProc("ParticleMerge_cls", "ParticleMerge");
    Show(dataProcs);
    MultiInputPanel_cls* merge = dataProcs->FindSectionPanel("ParticleMerge");
    ASSERT_NE(merge, nullptr);
    wxArrayString offered;
    dataProcs->mPicker.presentMenu = [&offered, this](wxMenu*) { offered = dataProcs->mPicker.labels; };
    hands.Click(merge->FindRowById(CommandId::kObjectDropDown).mainControl);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !offered.empty(); }));
    EXPECT_EQ(offered.Index("Dots"), wxNOT_FOUND);
    const int other = offered.Index("Other");
    ASSERT_NE(other, wxNOT_FOUND);
    EXPECT_EQ(offered.GetCount(), 1u) << "only particle objects";
    const int before = gUndoHistory->GetCursor();
    wxCommandEvent pick(wxEVT_MENU, CommandId::kPickerFirstEntry + other);
    dataProcs->GetEventHandler()->ProcessEvent(pick);
    auto* entry = static_cast<ParticleMerge_cls*>(dots->FindDataProcByName("ParticleMerge"));
    EXPECT_EQ(entry->mTarget.GetValue(), "Other");
    ExpectOneUndoStep(before);
    EXPECT_EQ(entry->mTarget.GetValue(), "Other");
}

// Only modifiers get sections; list changes of other objects and refresh
// words of the other page leave the page as it is.
TEST_F(ModifierPageTest, OnlyTheObjectsOwnChangesRebuild) {
    const int attributesBefore = dots->GetAttributeCount();
    dots->AddModifier("Tracking_cls", "Tracking");
    ASSERT_GT(attributesBefore, 0) << "the particle object keeps its material before its modifiers";
    EXPECT_EQ(modifiers->SectionNames(), (std::vector<wxString>{"Tracking"}));
    MultiInputPanel_cls* section = modifiers->FindSectionPanel("Tracking");
    MNumPainBase_cls* panel = modifiers->GetSectionPanel();
    host->DispatchNotify("ModifierChange", "Other");
    host->DispatchRefresh("PROPERTY_DATAPROC");
    EXPECT_EQ(modifiers->GetSectionPanel(), panel);
    EXPECT_EQ(modifiers->FindSectionPanel("Tracking"), section);
    host->DispatchNotify("ModifierChange", "Dots");
    EXPECT_NE(modifiers->GetSectionPanel(), panel);
    EXPECT_EQ(modifiers->FindSectionPanel("Tracking"), section) << "the section carries over";
    EXPECT_TRUE(dataProcs->SectionNames().empty());
}

} // namespace
