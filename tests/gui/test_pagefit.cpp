// Property pages in a small property panel under Xvfb: the wheel scrolls a
// page to its last row, whose button then takes a real click, and the
// buttons at the right end of rows lie wholly in the part of the panel the
// user sees, left of its scroll bar, at several panel widths.
#include <dlfcn.h>

#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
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

    const wxRect area = VisibleContent(host);
    const wxPoint overPage(area.x + area.width / 2, area.y + area.height / 2);
    for (int turn = 0; turn < 40 && !VisibleContent(host).Contains(anim->GetScreenRect()); ++turn)
        ASSERT_TRUE(hands.Wheel(overPage, 1)) << "no X test extension for the wheel";
    ASSERT_TRUE(VisibleContent(host).Contains(anim->GetScreenRect()))
        << "the wheel did not bring the last row into view";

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

} // namespace
