// The scene filter page under Xvfb: filters added from the add menu,
// switched, edited, reordered and deleted, each one undo step, with the other
// filters' controls kept, and a page made over a list that already has
// filters.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "common/colourhands.h"
#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "panel/clsfiltersection.h"
#include "panel/clsinserttarget.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clstimectrl.h"
#include "property/clspropertyscene.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Works the scene filter page through its live controls: clicks, typed text and menu keys go in,
// and the outcome is read from gFilterCtrl, from the page's sections and from the undo history.
// The fixture opens the page in a property frame; a test typically notes the history cursor, acts,
// waits with PumpUntil for the events to take effect, then undoes and redoes. Some page refreshes
// wait as requests until controller->ProcessRequests runs, so sections are compared after it where
// that matters. The names returned here give the list's order, which the page's SectionNames must
// match. A derived fixture fills the list before the frame exists.
std::vector<wxString> FilterNames() {
    std::vector<wxString> names;
    for (int i = 0; i < gFilterCtrl->GetCount(); ++i)
        names.push_back(gFilterCtrl->GetFilter(i)->GetName());
    return names;
}

// Adds to the property frame the parts needed to work the add menu: menuIndex tells OnMenuOpen
// which item to choose, and closer ends a menu that would otherwise block the test.
class FilterPageTest : public testutil::PropertyFrameTest {
protected:
    void SetUp() override {
        PropertyFrameTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // asked for here before host is used.
        if (HasFatalFailure()) return;
        scene = static_cast<PropertyScene_cls*>(host->GetPage(Property_cls::Slot_Scene));
        ASSERT_NE(scene, nullptr);
        scene->Bind(wxEVT_MENU_OPEN, &FilterPageTest::OnMenuOpen, this);
        // The timer sends Escape, which closes an open menu and lets the blocked click return.
        closer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { hands.Press(WXK_ESCAPE); });
        hands.ShowPage(host, Property_cls::Slot_Scene);
    }
    void TearDown() override {
        // Stopped before the frame is torn down, so no late Escape is sent into windows that are
        // closing.
        closer.Stop();
        PropertyFrameTest::TearDown();
    }

    // Once the add menu is up, its item at the index is chosen with the
    // keys; Escape closes a menu the keys missed, so the test fails instead
    // of waiting.
    void OnMenuOpen(wxMenuEvent& event) {
        // Lets the page's own handling of the event go on.
        event.Skip();
        // No choice is pending, so a menu opened in some other way gets no keys.
        if (menuIndex < 0) return;
        const int index = menuIndex;
        // Disarmed at once, so one choice answers one menu; the deferred call works with its own
        // copy of the index.
        menuIndex = -1;
        closer.StartOnce(10000);
        // The event arrives while the menu is still opening. The keys are put off until events are
        // handled again, when the menu can take them.
        wxTheApp->CallAfter([this, index] {
            // A menu opens with nothing highlighted, so the first Down lands on item 0: index 0
            // takes one press, index 2 takes three.
            for (int i = 0; i <= index; ++i)
                hands.Press(WXK_DOWN);
            hands.Press(WXK_RETURN);
        });
    }
    void ChooseFromAddMenu(int index) {
        // Set before the click, because OnMenuOpen reads it while the menu comes up. Once the
        // click has returned, the timer is no longer needed and is stopped.
        menuIndex = index;
        hands.Click(scene->GetAddButton());
        closer.Stop();
    }
    // The sections share the button ids, so the filter's name in mEventText tells their buttons
    // apart. Only direct children of the section panel are searched; the result is null if the
    // panel or the button does not exist.
    BitmapPanel_cls* HeaderButton(int id, const wxString& filter) const {
        if (!scene->GetSectionPanel()) return nullptr;
        for (wxWindow* w : scene->GetSectionPanel()->GetChildren())
            if (auto* b = dynamic_cast<BitmapPanel_cls*>(w))
                if (b->GetId() == id && b->mEventText == filter) return b;
        return nullptr;
    }
    // The key is the item's full key with its trailing "=", such as "Quality=". A null panel gives
    // null, so a failed section lookup can be passed straight in and asserted once. The pointer
    // refers to a row held by the panel.
    static MultiInputRow* RowByKey(MultiInputPanel_cls* panel, const wxString& key) {
        if (!panel) return nullptr;
        for (size_t i = 0; i < panel->GetRowCount(); ++i) {
            MultiInputRow& row = panel->GetRow(static_cast<int>(i));
            if (row.item && row.item->GetKey() == key) return &row;
        }
        return nullptr;
    }
    // Reads the filter itself and not the page, so it shows what really arrived. A missing filter
    // or item gives "(none)", which differs from the legend's own "None" and makes a comparison
    // fail without a crash.
    static wxString Setting(const wxString& filter, const wxString& key) {
        Attribute_cls* f = gFilterCtrl->FindByName(filter);
        const ConfItem* item = f ? f->FindItem(key) : nullptr;
        return item ? item->GetValue() : wxString("(none)");
    }

    testutil::UserHands hands;
    wxTimer closer;
    // Index of the menu item to choose next; -1 means none is pending.
    int menuIndex = -1;
    // Belongs to the host, which hands it out as the page of its scene slot.
    PropertyScene_cls* scene = nullptr;
};

// Every kind of the menu is added through it as one undo step, named after
// its kind, and leaves the sections already there alone.
TEST_F(FilterPageTest, EveryKindOfTheMenuIsAddedAsOneUndoStep) {
    struct Case {
        const char* className;
        const char* name;
    };
    // Listed in menu order, as the loop uses one index for both this table and the menu.
    const Case cases[] = {
        {"Exposure_cls", "Exposure"},
        {"Blur_cls", "Blur"},
        {"FocalBlur_cls", "FocalBlur"},
        {"Glare_cls", "Glare"},
        {"RemoveAlpha_cls", "Remove Alpha"},
        {"Overlay_cls", "Overlay"},
        {"Legend_cls", "Legend"},
        {"SSAO_cls", "SSAO"},
        {"FilterDepth_cls", "Depth Buffer"},
    };
    const std::vector<wxString> menu = AddableFilterClasses();
    // Has to stop the test on a mismatch, because the loop below indexes cases by menu position.
    ASSERT_EQ(menu.size(), std::size(cases));
    UndoHistory_cls& history = *gUndoHistory;
    // Panels of the sections added so far. Comparing the pointers later reveals a section that was
    // rebuilt, which its name alone would not show.
    std::vector<MultiInputPanel_cls*> kept;
    for (size_t i = 0; i < menu.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.className);
        ASSERT_EQ(menu[i], c.className);
        const int before = history.GetCursor();
        ChooseFromAddMenu(static_cast<int>(i));
        ASSERT_TRUE(testutil::PumpUntil([&] { return scene->SectionNames().size() == i + 1; }))
            << "the menu item made no section";
        EXPECT_EQ(scene->SectionNames().back(), c.name);
        EXPECT_EQ(gFilterCtrl->FindByName(c.name)->GetClassName(), c.className);
        // If one undo brings the cursor back to its reading before the click, the click recorded
        // exactly one step.
        history.Undo();
        EXPECT_EQ(history.GetCursor(), before);
        // Checked as soon as Undo returns, with no events pumped, so the section must go together
        // with its filter.
        EXPECT_EQ(scene->SectionNames().size(), i) << "the undo left the section";
        history.Redo();
        ASSERT_EQ(scene->SectionNames().size(), i + 1);
        for (size_t k = 0; k < kept.size(); ++k)
            EXPECT_EQ(scene->FindSectionPanel(cases[k].name), kept[k]) << "section " << k << " was rebuilt";
        // Taken after the redo, since the panel made by the first add was removed by the undo.
        kept.push_back(scene->FindSectionPanel(c.name));
    }
    // Item 1 is the blur again. Its name is in use, so the second one must be called "Blur.001".
    ChooseFromAddMenu(1);
    ASSERT_TRUE(testutil::PumpUntil([&] { return scene->FindSectionPanel("Blur.001") != nullptr; }));
}

// A typed value, the eye and the close button each make one undo step; the
// deleted filter comes back at its place with its settings.
TEST_F(FilterPageTest, EditSwitchAndDeleteAreOneUndoStepEach) {
    // Uses the base name registered for the class, which is also the name the menu gives.
    for (const char* c : {"Exposure_cls", "Blur_cls", "Legend_cls"})
        gFilterCtrl->CommandNew(c, FilterSectionFactory::FindFlags(c)->baseName);
    ASSERT_EQ(scene->SectionNames(), (std::vector<wxString>{"Exposure", "Blur", "Legend"}));
    // Kept to show by identity that removing the section between these two leaves both panels in
    // place.
    MultiInputPanel_cls* first = scene->FindSectionPanel("Exposure");
    MultiInputPanel_cls* last = scene->FindSectionPanel("Legend");
    UndoHistory_cls& history = *gUndoHistory;

    MultiInputRow* quality = RowByKey(scene->FindSectionPanel("Blur"), "Quality=");
    ASSERT_NE(quality, nullptr);
    int before = history.GetCursor();
    hands.TypeAndReturn(dynamic_cast<wxTextCtrl*>(quality->mainControl), "7");
    ASSERT_TRUE(testutil::PumpUntil([&] { return Setting("Blur", "Quality=") == "7"; }));
    history.Undo();
    EXPECT_EQ(Setting("Blur", "Quality="), "3");
    EXPECT_EQ(history.GetCursor(), before);
    history.Redo();
    // The value stays at 7, away from the initial 3, so that the delete below has a changed
    // setting to bring back.
    ASSERT_EQ(Setting("Blur", "Quality="), "7");

    // The eye toggles Validity: the first click gives "0" and the second "1". The redo that ends a
    // pass leaves the toggled state for the next click to start from.
    for (const char* on : {"0", "1"}) {
        SCOPED_TRACE(on);
        before = history.GetCursor();
        // Looked up again for every click, so a button that a refresh has replaced is not used.
        hands.Click(HeaderButton(CommandId::kSectionEye, "Blur"));
        ASSERT_TRUE(testutil::PumpUntil([&] { return Setting("Blur", "Validity=") == on; }));
        history.Undo();
        EXPECT_EQ(history.GetCursor(), before);
        history.Redo();
    }

    // The redo above asks the page for a refresh; a user clicks the page it
    // shows afterwards, not the one about to be laid out again.
    controller->ProcessRequests();
    testutil::PumpEvents();
    before = history.GetCursor();
    hands.Click(HeaderButton(CommandId::kSectionClose, "Blur"));
    ASSERT_TRUE(testutil::PumpUntil([&] { return scene->SectionNames().size() == 2; }));
    EXPECT_EQ(scene->FindSectionPanel("Exposure"), first);
    EXPECT_EQ(scene->FindSectionPanel("Legend"), last);
    history.Undo();
    EXPECT_EQ(history.GetCursor(), before);
    controller->ProcessRequests();
    // Blur must be back at index 1, between its neighbours, and not appended at the end.
    EXPECT_EQ(FilterNames(), (std::vector<wxString>{"Exposure", "Blur", "Legend"}));
    EXPECT_EQ(scene->SectionNames(), FilterNames());
    EXPECT_EQ(Setting("Blur", "Quality="), "7");
    EXPECT_EQ(scene->FindSectionPanel("Exposure"), first);
}

// A dropped section moves its filter; a drop next to its own place changes
// nothing, and the page follows at its refresh.
TEST_F(FilterPageTest, DroppedSectionsReorderTheList) {
    for (const char* c : {"Exposure_cls", "Blur_cls", "Legend_cls"})
        gFilterCtrl->CommandNew(c, FilterSectionFactory::FindFlags(c)->baseName);
    // Three sections have four gaps: target 0 lies above the first section, target 3 below the
    // last.
    ASSERT_EQ(scene->GetSectionPanel()->insertTargets.size(), 4u);
    struct Case {
        const char* name;
        const char* filter;
        int target;
        std::vector<wxString> order;
        // Whether the drop may leave a step in the history.
        bool recorded;
    };
    // The rows run on one list. Blur has index 1, so gaps 1 and 2 both touch it and change
    // nothing. Exposure then goes to the end, and the last row starts from that order to bring it
    // back.
    const Case cases[] = {
        {"just above itself", "Blur", 1, {"Exposure", "Blur", "Legend"}, false},
        {"just below itself", "Blur", 2, {"Exposure", "Blur", "Legend"}, false},
        {"to the end", "Exposure", 3, {"Blur", "Legend", "Exposure"}, true},
        {"to the front", "Exposure", 0, {"Exposure", "Blur", "Legend"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gUndoHistory->GetCursor();
        // The dragged text carries the section panel's prefix and the filter's name, the form in
        // which a section is named while it is dragged.
        const wxString dragged = "DraggingPanel::" + scene->GetSectionPanel()->dragPrefix + "::" + c.filter;
        // The drop is handed straight to the target's handler without a mouse drag. The target is
        // fetched anew in each row, because the refresh of the row before may have replaced it.
        AcceptDropPanel_cls drop(scene->GetSectionPanel()->insertTargets[static_cast<size_t>(c.target)]);
        drop.OnDropText(0, 0, dragged);
        controller->ProcessRequests();
        EXPECT_EQ(gUndoHistory->GetCursor() > before, c.recorded);
        EXPECT_EQ(FilterNames(), c.order);
        EXPECT_EQ(scene->SectionNames(), c.order);
    }
}

// The legend's target picker offers data objects only; its clear button
// sets "None". Both are one undo step.
TEST_F(FilterPageTest, TheLegendTargetIsPickedAndCleared) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    // The root takes ownership. This is the one data object in the scene, so the picker must offer
    // exactly one entry.
    root->AppendChild(std::make_unique<Particle_cls>(root, "Dots"));
    gFilterCtrl->CommandNew("Legend_cls", "Legend");
    MultiInputPanel_cls* legend = scene->FindSectionPanel("Legend");
    ASSERT_NE(legend, nullptr);
    wxArrayString offered;
    // Stands in for showing the menu: it keeps the labels and returns, so no popup has to be
    // closed.
    scene->mPicker.presentMenu = [&offered, this](wxMenu*) { offered = scene->mPicker.labels; };
    hands.Click(legend->FindRowById(CommandId::kObjectDropDown).mainControl);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !offered.empty(); }));
    EXPECT_EQ(offered, wxArrayString(1, "Dots")) << "the box and the camera are no data objects";
    int before = gUndoHistory->GetCursor();
    // Since no menu is open, the choice is sent as the menu event of the first entry, here "Dots".
    // ProcessEvent runs the handler before it returns, so the setting can be read without waiting.
    wxCommandEvent pick(wxEVT_MENU, CommandId::kPickerFirstEntry);
    scene->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(Setting("Legend", "Target="), "Dots");
    gUndoHistory->Undo();
    EXPECT_EQ(gUndoHistory->GetCursor(), before);
    // Puts the target back, so that the clear button has something to clear.
    gUndoHistory->Redo();

    before = gUndoHistory->GetCursor();
    hands.Click(legend->FindRowById(CommandId::kLegendClearTarget).mainControl);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Setting("Legend", "Target=") == "None"; }));
    gUndoHistory->Undo();
    EXPECT_EQ(gUndoHistory->GetCursor(), before);
    EXPECT_EQ(Setting("Legend", "Target="), "Dots");
}

// The k-th row of a panel bound to an item without a key: the values the
// copies show of animated groups.
MultiInputRow* KeylessRow(MultiInputPanel_cls* panel, int k) {
    if (!panel) return nullptr;
    for (size_t i = 0; i < panel->GetRowCount(); ++i) {
        MultiInputRow& row = panel->GetRow(static_cast<int>(i));
        // The count goes down only on keyless rows, because the tests before it fail first on the
        // others. With k = 1 the first keyless row lowers it to 0 and the second is returned.
        if (row.item && row.item->GetKey().empty() && k-- == 0) return &row;
    }
    return nullptr;
}

// Value of a channel at the current time. An unknown path gives -1, which matches none of the
// values these tests expect.
double ChannelNow(const char* path) {
    const Param* p = gFilterCtrl->FindParam(path);
    return p ? p->ValueAt(gTimeCtrl->GetCurrentTime(false)) : -1.0;
}

// A value typed into a row of the glare, ambient-occlusion, overlay and
// legend sections reaches its filter as one undo step: a setting as a
// settings change, a value of an animated group as a key.
TEST_F(FilterPageTest, TypedValuesOfTheSectionsAreOneUndoStepEach) {
    for (const char* c : {"Glare_cls", "SSAO_cls", "Overlay_cls", "Legend_cls"})
        gFilterCtrl->CommandNew(c, FilterSectionFactory::FindFlags(c)->baseName);
    ASSERT_EQ(scene->SectionNames(), (std::vector<wxString>{"Glare", "SSAO", "Overlay", "Legend"}));
    struct Case {
        const char* name;
        const char* section;
        const char* key; // empty: the keyless row below
        int keyless;
        const char* typed;
        // Asked three times: it must become true after typing, false after the undo and true after
        // the redo. The typed value therefore has to differ from the initial one.
        std::function<bool()> applied;
    };
    // The overlay's opacity row does have a key, "Alpha=", yet its value belongs to an animated
    // group, so it is looked for in the channel and not among the settings.
    const Case cases[] = {
        {"glare quality", "Glare", "Quality=", 0, "5", [] { return Setting("Glare", "Quality=") == "5"; }},
        {"glare width", "Glare", "", 1, "0.05",
         [] { return std::abs(ChannelNow("Glare::Width::W") - 0.05) < 1e-6; }},
        {"occlusion factor", "SSAO", "Factor=", 0, "2", [] { return Setting("SSAO", "Factor=") == "2"; }},
        {"occlusion radius", "SSAO", "Radius=", 0, "4", [] { return Setting("SSAO", "Radius=") == "4"; }},
        {"overlay opacity", "Overlay", "Alpha=", 0, "0.8",
         [] { return std::abs(ChannelNow("Overlay::Alpha::A") - 0.8) < 1e-6; }},
        {"overlay sequence offset", "Overlay", "sequenceOffset=", 0, "2",
         [] { return Setting("Overlay", "sequenceOffset=") == "2"; }},
        {"legend time format", "Legend", "FormatTime=", 0, "t=%.2f s",
         [] { return Setting("Legend", "FormatTime=") == "t=%.2f s"; }},
        {"legend bar length", "Legend", "ClrCurveScaleX=", 0, "2",
         [] { return Setting("Legend", "ClrCurveScaleX=") == "2"; }},
    };
    UndoHistory_cls& history = *gUndoHistory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiInputPanel_cls* panel = scene->FindSectionPanel(c.section);
        // An empty key starts with the terminating zero, so the test on its first character
        // selects the lookup by position.
        MultiInputRow* row = *c.key ? RowByKey(panel, c.key) : KeylessRow(panel, c.keyless);
        ASSERT_NE(row, nullptr);
        auto* field = dynamic_cast<wxTextCtrl*>(row->mainControl);
        ASSERT_NE(field, nullptr);
        // The page can be longer than its window, and the field must be in view to be clicked and
        // typed into.
        testutil::UserHands::ScrollTo(host, field);
        const int before = history.GetCursor();
        hands.TypeAndReturn(field, c.typed);
        ASSERT_TRUE(testutil::PumpUntil(c.applied)) << "the typed value did not reach the filter";
        EXPECT_EQ(history.GetCursor(), before + 1);
        history.Undo();
        EXPECT_FALSE(c.applied()) << "the undo left the value";
        EXPECT_EQ(history.GetCursor(), before);
        history.Redo();
        EXPECT_TRUE(c.applied());
    }
}

// The occlusion's colour button opens the chooser on the base colour; the
// colour it already has adds no key and no undo step, another one is keyed
// in one step.
TEST_F(FilterPageTest, TheOcclusionColourIsPickedAsOneUndoStep) {
    gTimeCtrl->SetFrameMax(100);
    gTimeCtrl->SetFrameCurrent(20);
    gFilterCtrl->CommandNew("SSAO_cls", "SSAO");
    // Pure red, which the chooser must show as 255, 0, 0.
    gFilterCtrl->FindByName("SSAO")->FindParamGroup("BaseColor")->SetInitialValues(1.0, 0.0, 0.0, 0);
    MultiInputPanel_cls* panel = scene->FindSectionPanel("SSAO");
    ASSERT_NE(panel, nullptr);
    wxWindow* button = panel->FindRowById(CommandId::kSSAOColour).mainControl;
    ASSERT_NE(button, nullptr);
    const char* channels[] = {"SSAO::BaseColor::R", "SSAO::BaseColor::G", "SSAO::BaseColor::B"};
    // Key counts in the order R, G, B, so that a key added to any one channel shows up.
    const auto keys = [&] {
        std::vector<int> n;
        for (const char* c : channels)
            n.push_back(gFilterCtrl->FindParam(c)->KeyCount());
        return n;
    };
    const std::vector<int> keysBefore = keys();
    struct Case {
        const char* name;
        const char* hex;
        bool recorded;
        double green;
    };
    // "#FFFF00" raises green from 0 to 255, which is 1.0 in the channel; red stays at 1.0. The
    // first row changes nothing, so the chooser opens on red in both.
    const Case cases[] = {
        {"the colour it has", "#FF0000", false, 0.0},
        {"yellow: green changes", "#FFFF00", true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = gUndoHistory->GetCursor();
        // Created before the click so that it is ready when the dialog comes up, and anew in each
        // row so that closed counts that row's dialog alone.
        testutil::ColourHands dialog(c.hex);
        testutil::UserHands::ScrollTo(host, button);
        hands.Click(button);
        ASSERT_TRUE(testutil::PumpUntil([&] { return dialog.closed > 0; }, 5000)) << "no colour dialog";
        EXPECT_FALSE(dialog.leftOpen);
        EXPECT_EQ(dialog.shown, wxColour(255, 0, 0)) << "the chooser opens on the base colour";
        EXPECT_DOUBLE_EQ(ChannelNow("SSAO::BaseColor::G"), c.green);
        EXPECT_DOUBLE_EQ(ChannelNow("SSAO::BaseColor::R"), 1.0);
        if (!c.recorded) {
            EXPECT_EQ(gUndoHistory->GetCursor(), before) << "nothing recorded";
            // Checked apart from the history, since a key could be added without a step being
            // recorded.
            EXPECT_EQ(keys(), keysBefore) << "no key for the colour it already has";
            continue;
        }
        // One undo takes the whole colour back.
        gUndoHistory->Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), before);
        EXPECT_DOUBLE_EQ(ChannelNow("SSAO::BaseColor::G"), 0.0);
        gUndoHistory->Redo();
    }
    // Takes back the yellow that the loop left redone. The counts of all three channels must
    // return to the start, not only green's.
    gUndoHistory->Undo();
    EXPECT_DOUBLE_EQ(ChannelNow("SSAO::BaseColor::G"), 0.0);
    EXPECT_EQ(keys(), keysBefore);
    gTimeCtrl->SetFrameCurrent(0);
}

// The overlay's ".." button chooses the image through the file dialog as
// one undo step; a cancelled dialog keeps the image.
TEST_F(FilterPageTest, TheOverlayImageIsChosenThroughTheFileDialog) {
    gFilterCtrl->CommandNew("Overlay_cls", "Overlay");
    MultiInputPanel_cls* panel = scene->FindSectionPanel("Overlay");
    ASSERT_NE(panel, nullptr);
    wxWindow* button = panel->FindRowById(CommandId::kOverlayFile).mainControl;
    ASSERT_NE(button, nullptr);
    testutil::TempDir dir;
    const std::string logo = dir.Path("logo.png");
    wxImage image(4, 4);
    // Writing a PNG needs wxWidgets' PNG handler to be registered; without it the save fails and
    // the test stops here.
    ASSERT_TRUE(image.SaveFile(logo, wxBITMAP_TYPE_PNG));
    const wxString chosen = wxString::FromUTF8(logo);
    // Answers the file dialogs in the user's place: chosen is the path to return, empty for a
    // cancel, and titles gains an entry for each dialog.
    testutil::DialogAnswers answers;
    struct Case {
        const char* name;
        wxString choose;
        bool recorded;
    };
    // The order matters: the cancel comes second, so there is a chosen image it must keep, and
    // both rows expect the same path.
    const Case cases[] = {{"a chosen image", chosen, true}, {"cancelled", wxString(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.chosen = c.choose;
        const size_t dialogs = answers.titles.size();
        const int before = gUndoHistory->GetCursor();
        testutil::UserHands::ScrollTo(host, button);
        hands.Click(button);
        // After a cancel nothing else changes, so one more title is the only sign that the click
        // opened a dialog.
        ASSERT_TRUE(testutil::PumpUntil([&] { return answers.titles.size() == dialogs + 1; }))
            << "no file dialog";
        EXPECT_EQ(answers.titles.back(), "Select Image File (Sequence)");
        EXPECT_EQ(Setting("Overlay", "strPath="), chosen);
        EXPECT_EQ(gUndoHistory->GetCursor(), before + (c.recorded ? 1 : 0));
    }
    auto* field = dynamic_cast<wxTextCtrl*>(RowByKey(panel, "strPath=")->mainControl);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), chosen) << "the row shows the chosen image";
    // The cancelled dialog recorded nothing, so one undo reaches past it to the initial "NONE".
    gUndoHistory->Undo();
    EXPECT_EQ(Setting("Overlay", "strPath="), "NONE");
}

// A page made over a list that already holds filters of every kind shows
// them at once, and is closed cleanly.
class FilterPageOnLoadedProjectTest : public FilterPageTest {
protected:
    // Runs before the frame is made, so the page finds the filters when it is built and gets no
    // notice of single additions.
    void BeforePropertyFrame() override {
        for (const wxString& c : AddableFilterClasses())
            gFilterCtrl->NewFilter(c, FilterSectionFactory::FindFlags(c)->baseName);
    }
};

TEST_F(FilterPageOnLoadedProjectTest, ShowsTheSectionsAtOnce) {
    // Shows first that every class gave a filter; otherwise two short lists could agree in the
    // next check.
    ASSERT_EQ(FilterNames().size(), AddableFilterClasses().size());
    EXPECT_EQ(scene->SectionNames(), FilterNames());
    for (const wxString& name : FilterNames())
        EXPECT_NE(HeaderButton(CommandId::kSectionEye, name), nullptr) << name;
    // Refreshes of other pages leave it as it is.
    MNumPainBase_cls* panel = scene->GetSectionPanel();
    // The refresh is meant for the object page. An unchanged panel pointer shows that the sections
    // were not rebuilt.
    host->DispatchRefresh("PROPERTY_OBJECT");
    EXPECT_EQ(scene->GetSectionPanel(), panel);
    // Closed within the test body, while the filters still exist, so that a failure on closing
    // counts against this test.
    ClosePropertyFrame();
}

} // namespace
