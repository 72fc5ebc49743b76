// The main window's ribbon: pages, panels, tools with their ids and kinds,
// and tool help texts that follow the shortcut keys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>

#include "app/clsribbonbar.h"
#include "app/clsribbonpage.h"
#include "widgetctrl/clsshortcuttable.h"
#include "misc/clsframemain.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"

namespace {

// Builds the ribbon from the main window's own tool table but on a bare frame, so the tests check
// the real tools without creating the main window.
class RibbonTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "ribbon");
        ribbon = RibbonBar::Build(*frame, FrameMain_cls::RibbonTools());
    }
    void TearDown() override {
        // The ribbon object goes first, while the frame its bar window hangs on still exists.
        // Destroying a top-level window is deferred in wxWidgets, so the events pumped afterwards
        // let the frame really go before the base fixture tears down.
        ribbon.reset();
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    // A missing tool bar yields a marker text that equals no expected help text, not even the
    // empty one, so the comparison fails with a readable value instead of a null pointer being
    // used.
    wxString Help(int page, int bar, int id) const {
        wxRibbonToolBar* toolBar = ribbon->GetToolBar(page, bar);
        return toolBar ? toolBar->GetToolHelpString(id) : wxString("<no tool bar>");
    }
    wxFrame* frame = nullptr;
    std::unique_ptr<RibbonBar> ribbon;
};

// One-letter names keep the slot tables below readable as rows. A hybrid button has a normal part
// and a drop-down part; a toggle keeps its pressed state.
const wxRibbonButtonKind N = wxRIBBON_BUTTON_NORMAL;
const wxRibbonButtonKind H = wxRIBBON_BUTTON_HYBRID;
const wxRibbonButtonKind T = wxRIBBON_BUTTON_TOGGLE;

// One position on a tool bar; id 0 is a separator.
struct Slot {
    int id;
    wxRibbonButtonKind kind;
};

} // namespace

TEST_F(RibbonTest, TwoPagesOfPanelsEachWithOneToolBar) {
    ASSERT_NE(ribbon->GetBarWindow(), nullptr);
    EXPECT_EQ(ribbon->GetBarWindow()->GetParent(), frame);
    EXPECT_EQ(ribbon->GetBarWindow()->GetPageCount(), 2u);
    ASSERT_EQ(ribbon->GetPageCount(), 2u);
    EXPECT_EQ(ribbon->GetPage(0)->GetLabel(), "Home");
    EXPECT_EQ(ribbon->GetPage(1)->GetLabel(), "Help");
    EXPECT_EQ(ribbon->GetPage(2), nullptr);

    // The outer index is the page and the inner one the panel, both in display order.
    const std::vector<std::vector<wxString>> panels = {{"Home", "Data", "Object", "Preference"}, {"Help"}};
    for (size_t p = 0; p < panels.size(); ++p) {
        RibbonPage_cls* page = ribbon->GetPage(p);
        // Stops the test on a wrong count, so the loop below never asks for a panel the page
        // lacks.
        ASSERT_EQ(page->GetPanelCount(), panels[p].size()) << p;
        for (size_t i = 0; i < panels[p].size(); ++i) {
            wxRibbonPanel* panel = page->GetPanel(i);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->GetLabel(), panels[p][i]);
            EXPECT_TRUE(panel->GetFlags() & wxRIBBON_PANEL_NO_AUTO_MINIMISE) << panels[p][i];
            ASSERT_NE(page->GetToolBar(i), nullptr);
            EXPECT_EQ(page->GetToolBar(i)->GetParent(), panel);
            // Lookup through the ribbon and through the page must lead to the same tool bar
            // object.
            EXPECT_EQ(ribbon->GetToolBar(static_cast<int>(p), static_cast<int>(i)), page->GetToolBar(i));
        }
    }
    // Each index is just out of range: Home has panels 0 to 3, Help only panel 0, and the pages
    // are 0 and 1. Such lookups, and a negative page, must give null.
    EXPECT_EQ(ribbon->GetToolBar(0, 4), nullptr);
    EXPECT_EQ(ribbon->GetToolBar(1, 1), nullptr);
    EXPECT_EQ(ribbon->GetToolBar(2, 0), nullptr);
    EXPECT_EQ(ribbon->GetToolBar(-1, 0), nullptr);
}

TEST_F(RibbonTest, ToolsStandInOrderWithTheirIdsAndKinds) {
    struct Bar {
        int page;
        int bar;
        std::vector<Slot> slots;
    };
    const Bar bars[] = {
        {0, 0, {{5005, N}, {5006, H}, {5007, H}, {0, N}, {5009, N}, {0, N}, {5010, N}, {5011, N}}},
        {0, 1, {{5034, N}, {5035, N}, {5036, N}, {5037, N}, {5038, N}}},
        {0, 2, {{5016, H}, {5032, N}, {5033, N}}},
        {0, 3, {{5012, N}, {5013, H}}},
        {1, 0, {{5041, T}, {0, N}, {5039, H}, {5040, N}}},
    };
    int tools = 0, separators = 0;
    for (const Bar& b : bars) {
        wxRibbonToolBar* bar = ribbon->GetToolBar(b.page, b.bar);
        ASSERT_NE(bar, nullptr);
        // The tool count includes separators: the first bar has 8 slots, made of 6 tools and 2
        // separators.
        ASSERT_EQ(bar->GetToolCount(), b.slots.size()) << b.page << "/" << b.bar;
        for (size_t pos = 0; pos < b.slots.size(); ++pos) {
            const Slot& want = b.slots[pos];
            if (want.id == 0) {
                ++separators;
                continue;
            }
            ++tools;
            ASSERT_NE(bar->FindById(want.id), nullptr) << want.id;
            // Separators take up a position too, so 5009 on the first bar is expected at 4, after
            // three tools and one separator.
            EXPECT_EQ(bar->GetToolPos(want.id), static_cast<int>(pos)) << want.id;
            EXPECT_EQ(bar->GetToolKind(want.id), want.kind) << want.id;
        }
    }
    // Totals over the five bars: 6 + 5 + 3 + 2 + 3 tools and 2 + 1 separators. Adding or removing
    // a tool means changing both its row and these numbers.
    EXPECT_EQ(tools, 19);
    EXPECT_EQ(separators, 3);
    EXPECT_FALSE(ribbon->GetToolBar(1, 0)->GetToolState(5041)) << "tool tips start switched off";
}

TEST_F(RibbonTest, HelpTextsFollowTheShortcutsAndDataToolsKeepTheirs) {
    struct Case {
        int page;
        int bar;
        int id;
        const char* on;  // after UpdateToolHelp(true)
        const char* off; // after UpdateToolHelp(false)
    };
    // A command's text is its name, a tab and its current key. The "Data" rows hold the same
    // keyless text in both columns, which shows that switching leaves them alone.
    const Case cases[] = {
        {0, 0, 5005, "Open Project\tCtrl-O", ""},
        {0, 0, 5006, "Open Recent\tAlt-Shift-Ctrl-P", ""},
        {0, 0, 5010, "Undo\tCtrl-Z", ""},
        {0, 1, 5034, "Add:Volume Box", "Add:Volume Box"},
        {0, 1, 5038, "Add:Height Field", "Add:Height Field"},
        {0, 2, 5016, "Add Objects\tShift-A", ""},
        {0, 2, 5033, "Delete\tCtrl-X", ""},
        {0, 3, 5012, "Preference\tAlt-Ctrl-P", ""},
        {0, 3, 5013, "", ""}, // no command: no tool tip
        {1, 0, 5041, "Show Tooltip\tAlt-F1", ""},
        {1, 0, 5039, "Info\tCtrl-F1", ""},
        {1, 0, 5040, "Help\tF1", ""},
    };
    // At creation only the "Data" tools have help texts.
    for (const Case& c : cases)
        EXPECT_EQ(Help(c.page, c.bar, c.id), c.off) << "at creation " << c.id;
    ribbon->UpdateToolHelp(true);
    for (const Case& c : cases)
        EXPECT_EQ(Help(c.page, c.bar, c.id), c.on) << "on " << c.id;
    // Runs after the texts were switched on, so it proves that they are cleared again and not
    // merely empty from creation.
    ribbon->UpdateToolHelp(false);
    for (const Case& c : cases)
        EXPECT_EQ(Help(c.page, c.bar, c.id), c.off) << "off " << c.id;

    // A changed key shows at the next switch.
    const std::vector<ShortcutEntry>& entries = gShortcutFrame->GetEntries();
    // The entry is found by command id but changed by its index in the table. The last two flags
    // are Ctrl and Alt, hence "Alt-Ctrl-U" below.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mCommandId == 6) gShortcutFrame->SetEntryKey(i, 'U', false, true, true);
    ribbon->UpdateToolHelp(true);
    EXPECT_EQ(Help(0, 0, 5010), "Undo\tAlt-Ctrl-U");
}
