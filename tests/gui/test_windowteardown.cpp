// Destroying a window tree in the way that keeps the toolkit's work
// proportional to the number of windows: every window goes exactly once,
// native controls with a colour of their own go after all the others, none
// is left behind among the library's top-level windows, a control that its
// panel destroys itself is not destroyed again, a field being typed into
// does not commit its text as it goes, and the windows beside the tree keep
// the handlers the tree's windows give up early and still take typing.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/userhands.h"
#include "platform/clsplatform.h"

namespace {

// An edit box whose memory is wiped, not freed, when it is deleted, so that
// a second destroy of it fails at once instead of reading freed memory that
// happens to look intact. The memory is freed when the test ends.
class WipedBox : public wxTextCtrl {
public:
    WipedBox(wxWindow* parent, const wxString& text) : wxTextCtrl(parent, wxID_ANY, text) {}
    static void* operator new(std::size_t size) {
        if (void* p = std::malloc(size)) return p;
        throw std::bad_alloc();
    }
    static void operator delete(void* p, std::size_t size) {
        std::memset(p, 0, size);
        Wiped().push_back(p);
    }
    static std::vector<void*>& Wiped() {
        static std::vector<void*> wiped;
        return wiped;
    }
    static void FreeWiped() {
        for (void* p : Wiped())
            std::free(p);
        Wiped().clear();
    }
};

// A panel that owns an edit box and destroys it itself when it goes, as an
// in-place editor of a list does.
class BoxOwner : public wxPanel {
public:
    explicit BoxOwner(wxWindow* parent) : wxPanel(parent) {}
    ~BoxOwner() override {
        if (wxTextCtrl* box = mBox.get()) box->Destroy();
    }
    wxWeakRef<wxTextCtrl> mBox;
};

class WindowTeardownTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "teardown", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
        frame->Raise();
        testutil::PumpEvents(30);
    }
    void TearDown() override {
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    // Names the window and records each time it is destroyed.
    template <class W> W* Watch(W* window, const std::string& name, bool tinted = false) {
        window->SetName(name);
        window->Bind(wxEVT_DESTROY, [this, window, name](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == window) order.push_back(name);
            e.Skip();
        });
        if (tinted) {
            window->SetBackgroundColour(wxColour(255, 200, 200));
            tintedNames.push_back(name);
        }
        return window;
    }
    void Lay(wxWindow* parent, const std::vector<wxWindow*>& children) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (wxWindow* w : children)
            sizer->Add(w, 0, wxEXPAND);
        parent->SetSizer(sizer);
    }
    void ExpectEachDestroyedOnce(std::vector<std::string> expected) const {
        std::vector<std::string> seen = order;
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected) << "each window is destroyed exactly once";
    }
    void ExpectTintedLast() {
        ASSERT_GE(order.size(), tintedNames.size());
        std::vector<std::string> last(order.end() - static_cast<long>(tintedNames.size()), order.end());
        std::sort(last.begin(), last.end());
        std::sort(tintedNames.begin(), tintedNames.end());
        EXPECT_EQ(last, tintedNames) << "tinted native controls go after every other window";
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
    auto* tinted = Watch(new wxTextCtrl(rows, wxID_ANY, "1.5"), "tinted text", true);
    auto* plain = Watch(new wxTextCtrl(rows, wxID_ANY, "2"), "plain text");
    auto* check = Watch(new wxCheckBox(rows, wxID_ANY, "on"), "tinted check", true);
    Watch(new wxTextCtrl(nested, wxID_ANY, "3"), "nested tinted text", true);
    // A panel painted from its colour holds no toolkit style and stays in place.
    auto* drawn = Watch(new wxPanel(rows), "drawn panel");
    Platform::SetDrawnBackground(*drawn, *wxRED);
    Lay(rows, {tinted, plain, check, nested, drawn});
    root->SetSize(frame->GetClientSize());
    rows->SetSize(root->GetClientSize());
    plain->SetFocus();
    testutil::PumpEvents(20);

    Platform::DestroyWindowTree(*root);
    testutil::PumpEvents(10);

    ExpectEachDestroyedOnce({"root", "rows", "nested", "tinted text", "plain text", "tinted check",
                             "nested tinted text", "drawn panel"});
    ExpectTintedLast();
    EXPECT_EQ(wxTopLevelWindows.size(), topLevelBefore);
    ASSERT_EQ(frame->GetChildren().size(), 1u);
    EXPECT_EQ(frame->GetChildren().front(), sibling);
}

TEST_F(WindowTeardownTest, ABoxItsPanelDestroysItselfGoesOnce) {
    auto* root = Watch(new wxPanel(frame), "root");
    auto* owner = Watch(new BoxOwner(root), "owner");
    owner->mBox = Watch(new WipedBox(owner, "7"), "owned tinted box", true);
    Watch(new wxTextCtrl(root, wxID_ANY, "8"), "other tinted text", true);
    testutil::PumpEvents(20);

    Platform::DestroyWindowTree(*root);
    testutil::PumpEvents(10);

    ExpectEachDestroyedOnce({"root", "owner", "owned tinted box", "other tinted text"});
    EXPECT_EQ(order.back(), "other tinted text");
    EXPECT_EQ(WipedBox::Wiped().size(), 1u);
    WipedBox::FreeWiped();
}

TEST_F(WindowTeardownTest, AFieldBeingTypedIntoDoesNotCommitAsItGoes) {
    auto* root = Watch(new wxPanel(frame), "root");
    auto* field = Watch(new wxTextCtrl(root, wxID_ANY, "1"), "typed tinted field", true);
    auto* other = Watch(new wxTextCtrl(root, wxID_ANY, "2"), "other tinted field", true);
    Lay(root, {field, other});
    root->SetSize(frame->GetClientSize());
    root->Layout();
    // The field commits what was typed when it loses the focus, as an
    // in-place value editor does.
    std::vector<wxString> commits;
    field->Bind(wxEVT_KILL_FOCUS, [&commits, field](wxFocusEvent& e) {
        commits.push_back(field->GetValue());
        e.Skip();
    });
    testutil::PumpEvents(30);

    testutil::UserHands hands;
    hands.TypeAtEnd(field, "25");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(testutil::PumpUntil([field] { return field->GetValue() == "125"; }, 3000))
        << "typed characters did not arrive";

    Platform::DestroyWindowTree(*root);
    testutil::PumpEvents(20);

    EXPECT_TRUE(commits.empty()) << "closing committed \"" << (commits.empty() ? "" : commits[0]) << "\"";
    ExpectEachDestroyedOnce({"root", "typed tinted field", "other tinted field"});
    EXPECT_EQ(order.back(), "other tinted field");
}

// Each kind of control whose toolkit windows hang handlers on shared objects.
wxTextCtrl* FillWithControls(wxWindow* panel) {
    auto* text = new wxTextCtrl(panel, wxID_ANY, "1");
    auto* choice = new wxChoice(panel, wxID_ANY);
    choice->Append("a");
    choice->Append("b");
    auto* spin = new wxSpinCtrl(panel, wxID_ANY, "3");
    auto* button = new wxButton(panel, wxID_ANY, "go");
    auto* check = new wxCheckBox(panel, wxID_ANY, "on");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* w : std::vector<wxWindow*>{text, choice, spin, button, check})
        sizer->Add(w, 0, wxEXPAND);
    panel->SetSizer(sizer);
    return text;
}

TEST_F(WindowTeardownTest, WindowsBesideTheTreeKeepTheirHandlersAndTakeTyping) {
    auto* sibling = new wxPanel(frame);
    auto* root = Watch(new wxPanel(frame), "root");
    wxTextCtrl* siblingText = FillWithControls(sibling);
    FillWithControls(root);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(sibling, 1, wxEXPAND);
    sizer->Add(root, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();
    testutil::PumpEvents(40);

    const size_t siblingBefore = Platform::CountSharedHandlers(*sibling);
    ASSERT_GT(Platform::CountSharedHandlers(*root), 0u) << "the tree's windows hold no handler to give up";
    ASSERT_GT(siblingBefore, 0u);

    Platform::DestroyWindowTree(*root);
    testutil::PumpEvents(20);

    ASSERT_EQ(order, std::vector<std::string>{"root"});
    EXPECT_EQ(Platform::CountSharedHandlers(*sibling), siblingBefore)
        << "a window beside the tree lost a handler";
    testutil::UserHands hands;
    hands.TypeAtEnd(siblingText, "42");
    ASSERT_FALSE(HasFatalFailure()) << "the field beside the tree took no click";
    EXPECT_TRUE(testutil::PumpUntil([siblingText] { return siblingText->GetValue() == "142"; }, 3000))
        << "the field beside the tree holds \"" << siblingText->GetValue() << "\"";
}

} // namespace
