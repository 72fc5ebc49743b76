// What a numeric field reads from what the user types or pastes: a minus
// sign copied from a document (U+2212, as typeset texts print it) is a
// minus, and a text that is not a number is told while the field keeps and
// shows its value. Real key presses, and real pastes through the clipboard
// for what a keyboard does not type.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "core/clsconflistcontainer.h"
#include "fileio/clsprojectreader.h"
#include "panel/clsmultiinputpanel.h"

namespace {

using testutil::PumpUntil;

// The typographic minus sign and the en dash, as UTF-8.
const char* const kMinus = "\xE2\x88\x92";
const char* const kEnDash = "\xE2\x80\x93";

class TypedNumberTest : public testutil::GlobalsFixture, protected testutil::UserHands {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        list.SetListName("NumberTest");
        list.AddItem(&ratio, "Ratio=", "0.5", "");
        list.AddItem(&count, "Count=", "4", "");
        list.AddItem(&place, "Place=", "1 2 3", "");
        ProjectReader_cls::SetOwnerList(ProjectOwner_SceneObjCtrl, &list);
        told = std::make_unique<testutil::UserMessages>();
        frame = new wxFrame(nullptr, wxID_ANY, "numbers", wxPoint(40, 40), wxSize(500, 300));
        panel = new MultiInputPanel_cls(frame, "Section", 0);
        panel->SetSize(480, 260);
        panel->AddInputRow(&ratio, "Ratio");
        panel->AddInputRow(&count, "Count");
        panel->AddInputRow(&place, "P");
        panel->BuildLayout();
        frame->Show();
        frame->Raise();
        testutil::PumpEvents(50);
    }
    void TearDown() override {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        frame->Destroy();
        testutil::PumpEvents(20);
        told.reset();
        GlobalsFixture::TearDown();
    }
    // Puts the text on the clipboard and pastes it over the field's text
    // with Ctrl+V, as the user pastes a number copied from a document.
    void PasteInto(wxTextCtrl* field, const wxString& text) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        ClickIntoField(field);
        if (::testing::Test::HasFatalFailure()) return;
        Press('v', wxMOD_CONTROL);
        ASSERT_TRUE(Shows(field, text)) << "the paste did not arrive";
    }

    ConfListContainer_cls list;
    ConfItem ratio{ConfItemKind_Real};
    ConfItem count{ConfItemKind_Int};
    ConfItem place{ConfItemKind_RealVector};
    std::unique_ptr<testutil::UserMessages> told;
    wxFrame* frame = nullptr;
    MultiInputPanel_cls* panel = nullptr;
};

TEST_F(TypedNumberTest, TypographicMinusIsAMinusAndUnreadableTextIsToldAndKept) {
    enum How { Typed, Pasted, Emptied };
    struct Case {
        const char* what;
        ConfItem* item;
        size_t component;
        How how;
        wxString text;
        const char* stored; // the item's value afterwards
        const char* shown;  // the field's text afterwards
        bool toldOnce;      // one message that the text is not a number
    };
    const wxString minus = wxString::FromUTF8(kMinus);
    const Case cases[] = {
        {"the README's move, pasted", &ratio, 0, Pasted, minus + "5.25", "-5.25", nullptr, false},
        {"a typographic minus in arithmetic", &ratio, 0, Pasted, "2 " + minus + " 0.5", "1.5", nullptr,
         false},
        {"a typographic minus in an integer field", &count, 0, Pasted, minus + "7", "-7", nullptr, false},
        {"one box of a position row", &place, 1, Pasted, minus + "5.25", "1.000000 -5.250000 3.000000",
         nullptr, false},
        {"an ASCII minus, typed", &ratio, 0, Typed, "-0.25", "-0.25", nullptr, false},
        {"a fraction in an integer field", &count, 0, Typed, "7.9", "7", nullptr, false},
        {"letters", &ratio, 0, Typed, "abc", "0.5", "0.5", true},
        {"a decimal comma", &ratio, 0, Typed, "1,5", "0.5", "0.5", true},
        {"a division by zero", &ratio, 0, Typed, "1/0", "0.5", "0.5", true},
        {"a broken expression", &ratio, 0, Typed, "2*(", "0.5", "0.5", true},
        {"an emptied field", &ratio, 0, Emptied, "", "0.5", "0.5", true},
        {"letters in an integer field", &count, 0, Typed, "x", "4", "4", true},
        {"an en dash is no minus", &ratio, 0, Pasted, wxString::FromUTF8(kEnDash) + "5", "0.5", "0.5", true},
        {"letters in one box of a position row", &place, 2, Typed, "up", "1.000000 2.000000 3.000000", "3",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ratio.SetValue("0.5");
        count.SetValue("4");
        place.SetValue("1 2 3");
        panel->RefreshValues();
        told->told.clear();
        wxTextCtrl* field = TextAt(panel, *c.item, c.component);
        ASSERT_NE(field, nullptr);
        const wxString before = c.item->GetValue();
        switch (c.how) {
        case Pasted:
            PasteInto(field, c.text);
            break;
        case Typed:
            ClickIntoField(field);
            Type(c.text.utf8_str());
            ASSERT_TRUE(Shows(field, c.text)) << "typed characters did not arrive";
            break;
        case Emptied:
            ClickIntoField(field);
            Press(WXK_DELETE);
            ASSERT_TRUE(Shows(field, ""));
            break;
        }
        if (HasFatalFailure()) return;
        Press(WXK_RETURN);
        // Applied when the value changed or the message came.
        ASSERT_TRUE(PumpUntil([&] { return c.item->GetValue() != before || !told->told.empty(); }, 3000))
            << "Return did not apply the field";
        testutil::PumpEvents(20);
        EXPECT_EQ(c.item->GetValue(), c.stored);
        if (c.shown) {
            EXPECT_EQ(field->GetValue(), c.shown);
        }
        if (!c.toldOnce) {
            EXPECT_TRUE(told->told.empty()) << told->told.front().text;
            continue;
        }
        ASSERT_EQ(told->told.size(), 1u);
        EXPECT_EQ(told->told[0].kind, UserMessage::Kind::Warning);
        EXPECT_EQ(told->told[0].title, "Not a number");
        EXPECT_NE(told->told[0].text.Find("\"" + c.text + "\" typed into"), wxNOT_FOUND)
            << told->told[0].text;
        EXPECT_NE(told->told[0].text.Find(wxString("the field keeps ") + c.shown), wxNOT_FOUND)
            << told->told[0].text;
    }
}

} // namespace
