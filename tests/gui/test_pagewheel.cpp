// The mouse wheel over the controls of a scrolled property page: it scrolls
// the page and changes nothing it passes over, until the user has clicked
// into a control; then that control takes the wheel. The wheel is turned
// through the X server, so the toolkit's own handling of each control takes
// part.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "common/guitestutil.h"
#include "common/propertyframefixture.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectwriter.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clswheelpassing.h"
#include "platform/clsplatform.h"
#include "property/clsproperty.h"
#include "property/clspropertymaterial.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

// The area of the scrolled window the user sees.
wxRect SeenArea(wxScrolled<wxPanel>* scrolled) {
    return wxRect(scrolled->ClientToScreen(wxPoint(0, 0)), scrolled->GetClientSize());
}

// Scrolls the window, as its bar would, until the control stands in the
// middle of what it shows, so that it can move both ways.
void CentreInView(wxScrolled<wxPanel>* scrolled, wxWindow* control) {
    int unitX = 1, unitY = 1;
    scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxRect seen = SeenArea(scrolled), at = control->GetScreenRect();
    const int off = (at.y + at.height / 2) - (seen.y + seen.height / 2);
    scrolled->Scroll(-1, std::max(0, scrolled->GetViewStart().y + off / std::max(1, unitY)));
    testutil::PumpEvents(30);
}

// Points across the middle of a control from its left to its right end, as
// far as the window shows it: a combo box's text and its arrow, a spin
// control's field and its buttons.
constexpr int kPointsAcross = 4;
wxPoint PointAcross(wxScrolled<wxPanel>* scrolled, wxWindow* control, int i) {
    const wxRect r = control->GetScreenRect().Intersect(SeenArea(scrolled));
    const int x[kPointsAcross] = {r.width / 4, r.width / 2, r.width - 12, r.width - 5};
    return wxPoint(r.x + std::clamp(x[i], 2, std::max(2, r.width - 3)), r.y + r.height / 2);
}

// Turns the wheel one notch over each point across the control, brought to
// the middle of the window each time (the notch before moved it away): each
// notch scrolls the window that way, and check() holds after it.
void NotchAcross(testutil::UserHands& hands, wxScrolled<wxPanel>* scrolled, wxWindow* control, int notches,
                 const std::function<void()>& check) {
    for (int i = 0; i < kPointsAcross; ++i) {
        CentreInView(scrolled, control);
        ASSERT_TRUE(SeenArea(scrolled).Contains(control->GetScreenRect()))
            << "the control is not wholly in view";
        const wxPoint at = PointAcross(scrolled, control, i);
        SCOPED_TRACE(testing::Message() << notches << " notch at " << at.x - control->GetScreenPosition().x);
        const int top = scrolled->GetViewStart().y;
        ASSERT_TRUE(hands.Wheel(at, notches)) << "no X test extension for the wheel";
        EXPECT_TRUE(testutil::PumpUntil(
            [&] { return notches > 0 ? scrolled->GetViewStart().y > top : scrolled->GetViewStart().y < top; },
            3000))
            << "the window did not scroll";
        check();
    }
}

// What a control of a row shows.
wxString ShownText(wxWindow* w) {
    if (auto* entry = dynamic_cast<wxTextEntry*>(w)) return entry->GetValue();
    if (auto* check = dynamic_cast<wxCheckBox*>(w)) return check->GetValue() ? "on" : "off";
    return wxString();
}

class PageWheelTest : public testutil::PropertyFrameTest {
protected:
    // A particle object with three materials, so that its material page is
    // many times taller than the panel; material 1 draws spheres, which show
    // a check box too.
    void BeforePropertyFrame() override {
        particle = testutil::AddParticleWithMaterials("Dust", 3);
        ASSERT_NE(particle, nullptr);
        particle->GetMaterial(1)->mBaseType.SetInt(2);
        gUndoHistory->Clear();
    }
    void TearDown() override {
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }
    // The material page of the particle, every section open, in a panel of
    // the size given (wide enough for its rows by default).
    PropertyMaterial_cls* ShowMaterialPage(const wxSize& size = wxSize(520, 500)) {
        auto* material = dynamic_cast<PropertyMaterial_cls*>(host->GetPage(Property_cls::Slot_Material));
        if (!material) return nullptr;
        material->mClosedSections.Clear();
        hands.ShowPage(host, Property_cls::Slot_Material);
        host->DispatchNotify("SelectObject", ObjectLinkPath("Dust"));
        frame->SetClientSize(size);
        testutil::PumpUntil([&] { return host->GetSize() == size; }, 3000);
        testutil::PumpEvents(30);
        return material;
    }
    MultiInputPanel_cls* MaterialSection(PropertyMaterial_cls* material, int n) {
        return material->GetSectionPanel()
                   ? material->GetSectionPanel()->FindSection(wxString::Format("Material.%d", n))
                   : nullptr;
    }
    int Top() const { return host->GetViewStart().y; }

    testutil::UserHands hands;
    Particle_cls* particle = nullptr;
};

// The pointer rests over material 1's colouring choice (its text and its
// arrow) while the wheel scrolls the page: the page moves, the choice stays
// as it was. Then the whole page scrolls under the resting pointer, down and
// back, and nothing in the scene changes and no undo step is made.
TEST_F(PageWheelTest, TheWheelOverAChoiceScrollsThePageAndLeavesTheChoice) {
    PropertyMaterial_cls* material = ShowMaterialPage();
    ASSERT_NE(material, nullptr);
    MaterialParticle_cls* m = particle->GetMaterial(1);
    MultiInputRow* row = RowOf(MaterialSection(material, 1), m->mColorCurveType);
    ASSERT_NE(row, nullptr);
    auto* choice = dynamic_cast<AtoiComboCtrl_cls*>(row->mainControl);
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->GetValue(), "Constant Color");
    ASSERT_FALSE(Platform::HasFocusWithin(*choice)) << "the choice has the focus before the wheel";
    const wxString before = BuildProjectText();
    const int cursor = gUndoHistory->GetCursor();

    for (int notches : {1, -1})
        NotchAcross(hands, host, choice, notches, [&] {
            EXPECT_EQ(choice->GetValue(), "Constant Color");
            EXPECT_EQ(m->mColorCurveType.GetInt(), 0);
        });
    CentreInView(host, choice);
    const wxRect r = choice->GetScreenRect();
    const wxPoint atArrow(r.GetRight() - 8, r.y + r.height / 2);
    for (int turn = 0; turn < 150; ++turn)
        ASSERT_TRUE(hands.Wheel(atArrow, 1));
    for (int turn = 0; turn < 150; ++turn)
        ASSERT_TRUE(hands.Wheel(atArrow, -1));
    EXPECT_EQ(Top(), 0) << "the wheel did not bring the page back to its top";
    EXPECT_EQ(BuildProjectText(), before);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
}

// Every kind of control the material page shows, under the pointer without
// the focus: a notch each way scrolls the page and the scene stays as it was.
TEST_F(PageWheelTest, TheWheelOverEveryKindOfControlScrollsThePageAndChangesNothing) {
    PropertyMaterial_cls* material = ShowMaterialPage();
    ASSERT_NE(material, nullptr);
    MaterialParticle_cls* m = particle->GetMaterial(1);
    auto section = [&] { return MaterialSection(material, 1); };
    auto mainOf = [&](const ConfItem& item) -> wxWindow* {
        MultiInputRow* row = RowOf(section(), item);
        return row ? row->mainControl : nullptr;
    };
    // The first of the material sections' buttons with that command.
    auto inSomeSection = [&](int command) -> wxWindow* {
        for (int n = 0; n < 3; ++n)
            if (wxWindow* w = MaterialSection(material, n)->FindWindow(command)) return w;
        return nullptr;
    };
    const struct {
        const char* kind;
        std::function<wxWindow*()> control;
    } cases[] = {
        {"a choice (read-only combo box)", [&] { return mainOf(m->mBaseType); }},
        {"a text field", [&] { return mainOf(m->mCustomName); }},
        {"a number field", [&] { return mainOf(m->mSizeFactorSphere); }},
        {"an integer field", [&] { return mainOf(m->mColorCurveIndex); }},
        {"a field of a colour's components",
         [&]() -> wxWindow* {
             MultiInputRow* row = RowOf(section(), m->mEmit);
             return row && !row->extraControls.empty() ? row->extraControls[1] : nullptr;
         }},
        {"a check box", [&] { return mainOf(m->mShaderFlat); }},
        {"a colour button",
         [&]() -> wxWindow* {
             MultiInputRow* row = RowOf(section(), m->mEmit);
             return row ? (row + 1)->mainControl : nullptr;
         }},
        {"a push button", [&] { return inSomeSection(CommandId::kMaterialAdd); }},
        {"a bitmap button", [&] { return inSomeSection(CommandId::kMaterialDelete); }},
    };
    const wxString before = BuildProjectText();
    const int cursor = gUndoHistory->GetCursor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        wxWindow* control = c.control();
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->IsShownOnScreen());
        ASSERT_FALSE(Platform::HasFocusWithin(*control)) << "the control has the focus before the wheel";
        const wxString shown = ShownText(control);
        for (int notches : {1, -1})
            NotchAcross(hands, host, control, notches, [&] { EXPECT_EQ(ShownText(control), shown); });
        EXPECT_EQ(BuildProjectText(), before);
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
    }
}

// Once the user has clicked into the choice, the wheel over its arrow
// changes it as one undo step a notch, and the page stays where it is.
// Clicked into a number field next, the choice is left to the page again;
// the wheel over the focused field scrolls the page and leaves the field.
TEST_F(PageWheelTest, AfterAClickIntoTheChoiceTheWheelChangesIt) {
    PropertyMaterial_cls* material = ShowMaterialPage();
    ASSERT_NE(material, nullptr);
    MaterialParticle_cls* m = particle->GetMaterial(1);
    MultiInputRow* row = RowOf(MaterialSection(material, 1), m->mColorCurveType);
    ASSERT_NE(row, nullptr);
    auto* choice = dynamic_cast<AtoiComboCtrl_cls*>(row->mainControl);
    ASSERT_NE(choice, nullptr);
    CentreInView(host, choice);
    hands.Click(choice);
    hands.Press(WXK_ESCAPE);
    ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == choice; }, 3000))
        << "the click gave the choice no focus";
    const wxRect r = choice->GetScreenRect();
    const wxPoint atArrow(r.GetRight() - 8, r.y + r.height / 2);
    const int top = Top();
    const int cursor = gUndoHistory->GetCursor();

    ASSERT_TRUE(hands.Wheel(atArrow, 1)) << "no X test extension for the wheel";
    EXPECT_TRUE(testutil::PumpUntil([&] { return m->mColorCurveType.GetInt() == 1; }, 3000))
        << "the focused choice did not take the wheel";
    EXPECT_EQ(choice->GetValue(), "Use Color Curve");
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor + 1);
    ASSERT_TRUE(hands.Wheel(atArrow, -1));
    EXPECT_TRUE(testutil::PumpUntil([&] { return m->mColorCurveType.GetInt() == 0; }, 3000));
    EXPECT_EQ(choice->GetValue(), "Constant Color");
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor + 2);
    EXPECT_EQ(Top(), top) << "the page moved under the focused choice";

    auto* field =
        dynamic_cast<wxTextCtrl*>(RowOf(MaterialSection(material, 1), m->mSizeFactorSphere)->mainControl);
    ASSERT_NE(field, nullptr);
    hands.Click(field);
    ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == field; }, 3000))
        << "the click gave the field no focus";
    const wxString text = field->GetValue();
    const wxString before = BuildProjectText();
    NotchAcross(hands, host, field, 1, [&] { EXPECT_EQ(field->GetValue(), text); });
    NotchAcross(hands, host, choice, -1, [&] { EXPECT_EQ(choice->GetValue(), "Constant Color"); });
    EXPECT_EQ(BuildProjectText(), before);
}

// A page wider than a narrow panel: a tilt of the wheel to the right shows
// what lies to the right, one to the left brings the page back.
TEST_F(PageWheelTest, ASidewaysTiltScrollsThePageThatWay) {
    PropertyMaterial_cls* material = ShowMaterialPage(wxSize(150, 500));
    ASSERT_NE(material, nullptr);
    ASSERT_GT(host->GetVirtualSize().x, host->GetClientSize().x) << "the page is not wider than the panel";
    ASSERT_EQ(host->GetViewStart().x, 0);
    const wxRect area(host->ClientToScreen(wxPoint(0, 0)), host->GetClientSize());
    const wxPoint overPage(area.x + 4, area.y + area.height / 2);
    ASSERT_TRUE(hands.Tilt(overPage, 1)) << "no X test extension for the wheel";
    EXPECT_TRUE(testutil::PumpUntil([&] { return host->GetViewStart().x > 0; }, 3000))
        << "a tilt to the right did not show what lies to the right";
    ASSERT_TRUE(hands.Tilt(overPage, -1));
    EXPECT_TRUE(testutil::PumpUntil([&] { return host->GetViewStart().x == 0; }, 3000))
        << "a tilt to the left did not bring the page back";
}

// The toolkit's other controls that take the wheel, on a scrolled form with
// the same passing: without the focus the wheel scrolls the form and leaves
// them; clicked into, they take it.
class WheelPassingFormTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "wheel", wxDefaultPosition, wxSize(360, 400));
        form = new wxScrolled<wxPanel>(frame);
        form->SetScrollRate(0, 10);
        PassUnusedWheelOn(*form);
        auto* column = new wxBoxSizer(wxVERTICAL);
        // The first field takes the focus the frame gives when it shows.
        firstField = new wxTextCtrl(form, wxID_ANY, "first");
        column->Add(firstField, 0, wxALL, 8);
        column->AddSpacer(600);
        auto* spin =
            new wxSpinCtrl(form, wxID_ANY, "5", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 10, 5);
        auto* spinDouble = new wxSpinCtrlDouble(form, wxID_ANY, "5", wxDefaultPosition, wxDefaultSize,
                                                wxSP_ARROW_KEYS, 0.0, 10.0, 5.0, 1.0);
        auto* slider = new wxSlider(form, wxID_ANY, 5, 0, 10, wxDefaultPosition, wxSize(200, -1));
        const wxString texts[] = {"one", "two", "three"};
        auto* choice = new wxChoice(form, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, texts);
        choice->SetSelection(1);
        kinds = {
            {"a spin control", spin, [spin] { return wxString::Format("%d", spin->GetValue()); }},
            {"a spin control of reals", spinDouble,
             [spinDouble] { return wxString::FromCDouble(spinDouble->GetValue()); }},
            {"a choice", choice, [choice] { return wxString::Format("%d", choice->GetSelection()); }},
            {"a slider", slider, [slider] { return wxString::Format("%d", slider->GetValue()); }},
        };
        for (const Kind& k : kinds) {
            PassWheelUnlessFocused(*k.control);
            column->Add(k.control, 0, wxALL, 8);
        }
        column->AddSpacer(600);
        form->SetSizer(column);
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShownOnScreen(); }));
        firstField->SetFocus();
        testutil::PumpEvents(30);
    }
    static bool FocusIn(wxWindow* control) { return Platform::HasFocusWithin(*control); }
    void TearDown() override {
        delete frame;
        testutil::PumpEvents(10);
    }
    struct Kind {
        const char* name;
        wxWindow* control;
        std::function<wxString()> value;
    };
    wxFrame* frame = nullptr;
    wxScrolled<wxPanel>* form = nullptr;
    wxTextCtrl* firstField = nullptr;
    std::vector<Kind> kinds;
    testutil::UserHands hands;
};

TEST_F(WheelPassingFormTest, ControlsTakeTheWheelOnlyOnceClickedInto) {
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_FALSE(FocusIn(k.control)) << "the control has the focus before the wheel";
        const wxString before = k.value();
        for (int notches : {1, -1})
            NotchAcross(hands, form, k.control, notches, [&] { EXPECT_EQ(k.value(), before); });
    }
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        CentreInView(form, k.control);
        hands.ClickAt(PointAcross(form, k.control, 0));
        hands.Press(WXK_ESCAPE);
        ASSERT_TRUE(testutil::PumpUntil([&] { return FocusIn(k.control); }, 3000))
            << "the click gave the control no focus";
        const wxString before = k.value();
        const wxPoint last = PointAcross(form, k.control, kPointsAcross - 1);
        ASSERT_TRUE(hands.Wheel(last, -1));
        ASSERT_TRUE(hands.Wheel(last, -1));
        EXPECT_TRUE(testutil::PumpUntil([&] { return k.value() != before; }, 3000))
            << "the focused control did not take the wheel";
    }
}

} // namespace
