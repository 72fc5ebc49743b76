// Property pages in a small property panel under Xvfb: the wheel scrolls a
// page to its last row, whose button then takes a real click, and the
// buttons at the right end of rows lie wholly in the part of the panel the
// user sees, left of its scroll bar, at several panel widths.
#include <dlfcn.h>

#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "platform/clsplatform.h"
#include "core/clscommandids.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsrenderoutputsettings.h"
#include "panel/clsfiltersection.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "property/clspropertybase.h"
#include "property/clspropertyformat.h"
#include "property/clspropertyrender.h"
#include "property/clspropertyscene.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformat.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// The screen rectangle of the panel's vertical scroll bar as the toolkit
// places it (over the content or beside it), empty when there is none.
wxRect VerticalBarOnScreen(wxWindow* panel) {
    using Translate = int (*)(void*, void*, int, int, int*, int*);
    using Extent = int (*)(void*);
    static const auto translate =
        reinterpret_cast<Translate>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
    static const auto width = reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    static const auto height =
        reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    static const auto visible = reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    void* bar = panel->m_scrollBar[wxWindow::ScrollDir_Vert];
    if (!bar || !translate || !width || !height || !visible || !visible(bar)) return wxRect();
    int x = 0, y = 0;
    if (!translate(bar, panel->m_widget, 0, 0, &x, &y)) return wxRect();
    return wxRect(panel->GetScreenPosition() + wxPoint(x, y), wxSize(width(bar), height(bar)));
}

// What the user sees of the panel's content: its client area, up to the
// left edge of a scroll bar that lies over it.
wxRect VisibleContent(wxWindow* panel) {
    wxRect area(panel->ClientToScreen(wxPoint(0, 0)), panel->GetClientSize());
    const wxRect bar = VerticalBarOnScreen(panel);
    if (!bar.IsEmpty() && bar.Intersects(area)) area.width = bar.x - area.x;
    return area;
}

class PageFitTest : public testutil::PropertyFrameTest {
protected:
    void SetUp() override {
        PropertyFrameTest::SetUp();
        if (HasFatalFailure()) return;
        closer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { hands.Press(WXK_ESCAPE); });
    }
    void TearDown() override {
        closer.Stop();
        PropertyFrameTest::TearDown();
    }
    void SetPanelSize(int width, int height) {
        frame->SetClientSize(width, height);
        testutil::PumpUntil([&] { return host->GetSize() == wxSize(width, height); }, 3000);
        testutil::PumpEvents(30);
    }
    // Scrolls the panel as its bar would until the window is in view, and
    // tells whether the window lies wholly in what the user sees.
    bool WhollyVisible(wxWindow* w) {
        testutil::UserHands::ScrollTo(host, w);
        return w->IsShownOnScreen() && VisibleContent(host).Contains(w->GetScreenRect());
    }
    // Chooses the add menu's entry of a filter class with the keys, once the
    // menu is up; Escape closes a menu the keys missed.
    void AddFilterThroughMenu(PropertyScene_cls* scene, const wxString& className) {
        const std::vector<wxString> classes = AddableFilterClasses();
        int index = -1;
        for (size_t i = 0; i < classes.size(); ++i)
            if (classes[i] == className) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << className << " is not in the add menu";
        auto onOpen = [this, index](wxMenuEvent& event) {
            event.Skip();
            closer.StartOnce(10000);
            wxTheApp->CallAfter([this, index] {
                for (int i = 0; i <= index; ++i)
                    hands.Press(WXK_DOWN);
                hands.Press(WXK_RETURN);
            });
        };
        scene->Bind(wxEVT_MENU_OPEN, onOpen);
        hands.Click(scene->GetAddButton());
        ASSERT_TRUE(testutil::PumpUntil([&] { return gFilterCtrl->GetCount() > 0; }, 5000))
            << "the menu added no filter";
        scene->Unbind(wxEVT_MENU_OPEN, onOpen);
        closer.Stop();
        testutil::PumpEvents(30);
    }

    testutil::UserHands hands;
    wxTimer closer;
};

// The render page is taller than a small panel: the wheel over the page
// brings its last row into view, and that row's right button takes a click.
TEST_F(PageFitTest, TheWheelScrollsTheRenderPageToItsLastRow) {
    testutil::TempDir dir;
    gRenderOutputSettings->mFileFormat.SetValue(wxString::FromUTF8(dir.Path("still.png")));
    hands.ShowPage(host, Property_cls::Slot_Render);
    SetPanelSize(300, 320);
    PropertyRender_cls* render = host->GetRenderPage();
    wxWindow* anim = wxWindow::FindWindowById(CommandId::kRenderAnim, render);
    ASSERT_NE(anim, nullptr);
    ASSERT_FALSE(VisibleContent(host).Contains(anim->GetScreenRect())) << "the panel is not small enough";

    // A row wider than the panel may end past its right edge, where the
    // sideways bar reaches it: the wheel is to bring the row itself into view.
    auto rowInView = [&] {
        const wxRect area = VisibleContent(host), button = anim->GetScreenRect();
        return area.Contains(button.GetLeftTop()) && button.GetBottom() <= area.GetBottom();
    };
    const wxRect area = VisibleContent(host);
    const wxPoint overPage(area.x + area.width / 2, area.y + area.height / 2);
    for (int turn = 0; turn < 40 && !rowInView(); ++turn)
        ASSERT_TRUE(hands.Wheel(overPage, 1)) << "no X test extension for the wheel";
    ASSERT_TRUE(rowInView()) << "the wheel did not bring the last row into view";

    testutil::DialogAnswers answers;
    answers.messageAnswer = wxID_NO;
    hands.Click(anim);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.messages.empty(); }, 3000)) << "the click was lost";
    EXPECT_EQ(answers.messages.front(), "Not Sequence. Append 4-digit tag ?");
}

// The legend's "Clear" and "Font" buttons end their rows; the section was
// added through the page's menu as a user adds it.
TEST_F(PageFitTest, TheLegendsButtonsLieInsideThePanel) {
    auto* scene = static_cast<PropertyScene_cls*>(host->GetPage(Property_cls::Slot_Scene));
    ASSERT_NE(scene, nullptr);
    hands.ShowPage(host, Property_cls::Slot_Scene);
    AddFilterThroughMenu(scene, "Legend_cls");
    if (HasFatalFailure()) return;
    ASSERT_EQ(gFilterCtrl->GetFilter(0)->GetClassName(), "Legend_cls");
    MultiInputPanel_cls* legend = scene->FindSectionPanel(gFilterCtrl->GetFilter(0)->GetName());
    ASSERT_NE(legend, nullptr);
    // Without its icon a 24-pixel button shows its caption, cut at its edges.
    for (int id : {CommandId::kLegendClearTarget, CommandId::kLegendFont}) {
        auto* button = dynamic_cast<BitmapPanel_cls*>(legend->FindRowById(id).mainControl);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->mIconNames.empty()) << "button " << id << " shows no icon";
    }
    for (const wxSize size : {wxSize(260, 360), wxSize(340, 400), wxSize(480, 300)}) {
        SetPanelSize(size.x, size.y);
        for (int id : {CommandId::kLegendClearTarget, CommandId::kLegendFont}) {
            wxWindow* button = legend->FindRowById(id).mainControl;
            ASSERT_NE(button, nullptr) << id;
            EXPECT_TRUE(WhollyVisible(button))
                << "button " << id << " at a panel of " << size.x << "x" << size.y;
        }
    }
}

// A section whose header shows a warning icon: the icon ends the header row.
TEST_F(PageFitTest, ASectionsWarningIconLiesInsideThePanel) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
    ParticleFormat_cls& format = dots->GetFormat();
    format.mDataType.SetInt(1);
    format.mHeaderList = wxArrayString();
    for (const char* field : {"ParticleNumber", "Time", "Time"})
        format.mHeaderList.Add(field);
    auto* page = static_cast<PropertyFormat_cls*>(host->GetPage(Property_cls::Slot_Format));
    ASSERT_NE(page, nullptr);
    hands.ShowPage(host, Property_cls::Slot_Format);
    host->DispatchNotify("SelectObject", ObjectLinkPath("Dots"));
    testutil::PumpEvents(30);
    ASSERT_NE(page->GetSectionPanel(), nullptr);
    MultiInputPanel_cls* header = page->GetSectionPanel()->FindSection("Header");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->warningIcon, nullptr);
    ASSERT_TRUE(header->warningIcon->IsShown()) << "a field standing twice shows the warning";
    for (const wxSize size : {wxSize(260, 360), wxSize(340, 400), wxSize(480, 300)}) {
        SetPanelSize(size.x, size.y);
        EXPECT_TRUE(WhollyVisible(header->warningIcon)) << "at a panel of " << size.x << "x" << size.y;
    }
}

// Every form of a panel's page, in the order of the window tree.
void CollectForms(wxWindow* w, std::vector<MultiInputPanel_cls*>& forms) {
    if (auto* form = dynamic_cast<MultiInputPanel_cls*>(w)) forms.push_back(form);
    for (wxWindow* child : w->GetChildren())
        CollectForms(child, forms);
}

// At 1024x768 the panel is about 255 pixels wide. The render page's rows
// then narrow their label column, but no control of a row is laid out
// narrower than the toolkit needs to draw it (a check box's caption, the
// browse button's text, a drop-down's widest entry); what still does not fit
// is reached by scrolling sideways, and every control can be brought wholly
// into what the user sees, left of the vertical bar.
TEST_F(PageFitTest, TheRenderPagesControlsKeepTheirWidthInANarrowPanel) {
    hands.ShowPage(host, Property_cls::Slot_Render);
    SetPanelSize(255, 700);
    std::vector<MultiInputPanel_cls*> forms;
    CollectForms(host->GetRenderPage(), forms);
    ASSERT_GE(forms.size(), 7u) << "six sections and the render buttons";
    // Every render option switched on with a click, so that the rows shown
    // only while it is on are laid out too.
    for (MultiInputPanel_cls* form : forms)
        for (size_t i = 0; i < form->GetRowCount(); ++i) {
            const MultiInputRow& row = form->GetRow(static_cast<int>(i));
            auto* use = dynamic_cast<wxCheckBox*>(row.mainControl);
            if (row.label != _("Use") || !use) continue;
            ASSERT_TRUE(WhollyVisible(use));
            hands.Click(use);
            ASSERT_TRUE(testutil::PumpUntil([&] { return use->GetValue(); }, 3000)) << "the click was lost";
            testutil::PumpEvents(20);
        }
    int controls = 0;
    bool labelNarrowed = false;
    for (MultiInputPanel_cls* form : forms) {
        for (size_t i = 0; i < form->GetRowCount(); ++i) {
            const MultiInputRow& row = form->GetRow(static_cast<int>(i));
            if (row.labelControl && row.labelControl->IsShownOnScreen()) {
                const int text = row.labelControl->GetTextExtent(row.labelControl->GetLabel()).x;
                EXPECT_GE(row.labelControl->GetSize().x, std::min(row.labelWidth, text))
                    << "label " << row.label << " cut";
                if (row.labelControl->GetSize().x < row.labelWidth) labelNarrowed = true;
            }
            for (wxWindow* control : row.Controls()) {
                if (!control->IsShownOnScreen()) continue;
                ++controls;
                const int least = Platform::LeastDrawWidth(*control);
                EXPECT_GE(control->GetSize().x, least) << "row " << row.label << " of " << form->GetName();
                EXPECT_GE(control->GetSize().x, control->GetMinSize().x)
                    << "row " << row.label << " of " << form->GetName();
                // A control that a wide row stretched past the panel's width
                // is seen from its left edge on, at least as wide as it needs.
                testutil::UserHands::ScrollTo(host, control);
                const wxRect seen = VisibleContent(host), rect = control->GetScreenRect();
                wxRect needed(rect.GetPosition(), wxSize(control->GetMinSize().x, rect.height));
                EXPECT_TRUE(seen.Contains(needed))
                    << "row " << row.label << " of " << form->GetName() << ": " << rect.x << "+" << rect.width
                    << " in " << seen.x << "+" << seen.width;
            }
        }
    }
    EXPECT_GE(controls, 20);
    EXPECT_TRUE(labelNarrowed) << "the label column kept its full width in a narrow panel";
}

} // namespace
