// Destroying a window tree in the order that keeps the toolkit's work
// proportional to the number of windows: every window goes, native controls
// with a colour of their own go after all the others, and none is left
// behind among the library's top-level windows.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "platform/clsplatform.h"

namespace {

class WindowTeardownTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "teardown", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    // Names the window and records the moment it is destroyed.
    template <class W> W* Watch(W* window, const std::string& name, bool tinted = false) {
        window->SetName(name);
        window->Bind(wxEVT_DESTROY, [this, window, name](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == window) order.push_back(name);
            e.Skip();
        });
        if (tinted) tintedNames.push_back(name);
        return window;
    }

    wxFrame* frame = nullptr;
    std::vector<std::string> order;
    std::vector<std::string> tintedNames;
};

TEST_F(WindowTeardownTest, TintedControlsGoLastAndEveryWindowGoes) {
    const size_t topLevelBefore = wxTopLevelWindows.size();
    auto* sibling = new wxPanel(frame);
    auto* root = Watch(new wxPanel(frame), "root");
    auto* rows = Watch(new wxPanel(root), "rows");
    auto* nested = Watch(new wxPanel(rows), "nested");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    std::vector<wxWindow*> controls = {
        Watch(new wxTextCtrl(rows, wxID_ANY, "1.5"), "tinted text", true),
        Watch(new wxTextCtrl(rows, wxID_ANY, "2"), "plain text"),
        Watch(new wxCheckBox(rows, wxID_ANY, "on"), "tinted check", true),
        Watch(new wxTextCtrl(nested, wxID_ANY, "3"), "nested tinted text", true),
    };
    // A panel painted from its colour holds no toolkit style and stays in
    // place; so does a tinted control that still holds children.
    auto* drawn = Watch(new wxPanel(rows), "drawn panel");
    Platform::SetDrawnBackground(*drawn, *wxRED);
    controls[0]->SetBackgroundColour(wxColour(255, 200, 200));
    controls[2]->SetBackgroundColour(wxColour(200, 255, 200));
    controls[3]->SetBackgroundColour(wxColour(200, 200, 255));
    for (wxWindow* w : {controls[0], controls[1], controls[2], static_cast<wxWindow*>(nested),
                        static_cast<wxWindow*>(drawn)})
        sizer->Add(w);
    rows->SetSizer(sizer);
    root->SetSize(frame->GetClientSize());
    rows->SetSize(root->GetClientSize());
    controls[3]->SetFocus();
    testutil::PumpEvents(20);

    Platform::DestroyWindowTree(*root);
    testutil::PumpEvents(10);

    const std::vector<std::string> all = {
        "root",       "rows", "nested", "tinted text", "plain text", "tinted check", "nested tinted text",
        "drawn panel"};
    std::vector<std::string> seen = order, expected = all;
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected) << "each window is destroyed exactly once";
    ASSERT_GE(order.size(), tintedNames.size());
    std::vector<std::string> last(order.end() - static_cast<long>(tintedNames.size()), order.end());
    std::sort(last.begin(), last.end());
    std::sort(tintedNames.begin(), tintedNames.end());
    EXPECT_EQ(last, tintedNames) << "tinted native controls go after every other window";
    EXPECT_EQ(wxTopLevelWindows.size(), topLevelBefore);
    ASSERT_EQ(frame->GetChildren().size(), 1u);
    EXPECT_EQ(frame->GetChildren().front(), sibling);
}

} // namespace
