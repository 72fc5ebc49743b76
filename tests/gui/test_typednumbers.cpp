// What a numeric field reads from what the user types, pastes or drags: a
// minus sign copied from a document (U+2212, as typeset texts print it) is a
// minus, a text that is not a number and a number beyond what the field's
// setting holds are told while the field keeps and shows its value (or, in a
// row with a range of its own, the number goes to the range's end), and a
// real field drags in fractions. Real key presses and pointer drags, and
// real pastes through the clipboard for what a keyboard does not type.
#include <cmath>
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
#include "common/wxstringprint.h"
#include "core/clsconflistcontainer.h"
#include "core/clsundohistory.h"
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
        list.AddItem(&cells, "Cells=", "8 8 8", "");
        list.AddItem(&mix, "Mix=", "0.5", "");
        list.AddItem(&angle, "Angle=", "90", "");
        list.AddItem(&limit, "Limit=", "1024", "");
        list.AddItem(&share, "Share=", "0.5", "");
        // Settings with a range of their own, shown in rows without one.
        limit.SetIntRange(0, 16777216);
        share.SetRealRange(0.0, 1.0);
        ProjectReader_cls::SetOwnerList(ProjectOwner_SceneObjCtrl, &list);
        told = std::make_unique<testutil::UserMessages>();
        frame = new wxFrame(nullptr, wxID_ANY, "numbers", wxPoint(40, 40), wxSize(500, 400));
        panel = new MultiInputPanel_cls(frame, "Section", 0);
        panel->SetSize(480, 360);
        // Dragged with Ctrl, reals by 1 across half a field, integers by 100.
        panel->pendingStep = 1;
        panel->AddInputRow(&ratio, "Ratio");
        panel->pendingStep = 100;
        panel->AddInputRow(&count, "Count");
        panel->pendingStep = 1;
        panel->AddInputRow(&place, "P");
        panel->pendingStep = 100;
        panel->AddInputRow(&cells, "Cells");
        // Rows with a range of their own.
        panel->SetNextRange(0, 1, 0.1);
        panel->AddInputRow(&mix, "Mix");
        panel->SetNextRange(1, 180, 10);
        panel->AddInputRow(&angle, "Angle");
        panel->AddInputRow(&limit, "Limit");
        panel->AddInputRow(&share, "Share");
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
    void ResetValues() {
        ratio.SetValue("0.5");
        count.SetValue("4");
        place.SetValue("1 2 3");
        cells.SetValue("8 8 8");
        mix.SetValue("0.5");
        angle.SetValue("90");
        limit.SetValue("1024");
        share.SetValue("0.5");
        panel->RefreshValues();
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
    ConfItem cells{ConfItemKind_IntVector};
    ConfItem mix{ConfItemKind_Real};
    ConfItem angle{ConfItemKind_Int};
    ConfItem limit{ConfItemKind_Int};
    ConfItem share{ConfItemKind_Real};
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
        // An integer field shows the whole number it keeps.
        {"a fraction in an integer field", &count, 0, Typed, "7.9", "7", "7", false},
        {"a negative fraction in an integer field", &count, 0, Typed, "-2.5", "-2", "-2", false},
        {"a fraction in a ranged integer field", &limit, 0, Typed, "7.9", "7", "7", false},
        {"an expression in an integer field", &count, 0, Typed, "7/2", "3", "3", false},
        {"a fraction in one box of an integer vector row", &cells, 1, Typed, "7.9", "8 7 8", "7", false},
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
        ResetValues();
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

// A number beyond what a row's setting holds never becomes infinity or
// wraps. Reals are used as floats and written with six digits, so a real row
// holds magnitudes up to 3.40282e+38; integer rows hold 32-bit integers. A
// number beyond that is told and the field keeps its value, except in a row
// with a range of its own, or whose setting has one, which brings it to the
// nearer end of that range.
TEST_F(TypedNumberTest, NumbersBeyondWhatTheRowHoldsAreToldOrClamped) {
    const char* const kFloats = "(-3.40282e+38 to 3.40282e+38)";
    const char* const kInts = "(-2147483648 to 2147483647)";
    struct Case {
        ConfItem* item;
        size_t component;
        const char* typed;
        const char* stored; // the item's value afterwards
        const char* shown;  // the field's text afterwards, when it is put back
        const char* holds;  // the range the message names; null: nothing told
    };
    const Case cases[] = {
        // A real row.
        {&ratio, 0, "1e39", "0.5", "0.5", kFloats},
        {&ratio, 0, "-3.5e38", "0.5", "0.5", kFloats},
        {&ratio, 0, "5000000000", "5e+09", nullptr, nullptr},
        {&ratio, 0, "99999999999999999999", "1e+20", nullptr, nullptr},
        {&ratio, 0, "1e400", "0.5", "0.5", kFloats}, // more than a double holds
        {&ratio, 0, "-3.4e38", "-3.4e+38", nullptr, nullptr},
        // An integer row.
        {&count, 0, "1e39", "4", "4", kInts},
        {&count, 0, "-3.5e38", "4", "4", kInts},
        {&count, 0, "5000000000", "4", "4", kInts},
        {&count, 0, "99999999999999999999", "4", "4", kInts}, // more than 64 bits
        {&count, 0, "2147483648", "4", "4", kInts},
        {&count, 0, "2147483647", "2147483647", nullptr, nullptr},
        {&count, 0, "-2147483648", "-2147483648", nullptr, nullptr},
        {&count, 0, "-2147483648.9", "-2147483648", nullptr, nullptr}, // truncated first
        {&count, 0, "2147483647+1", "4", "4", kInts},
        // One box of a real vector row (a position).
        {&place, 0, "1e39", "1.000000 2.000000 3.000000", "1", kFloats},
        {&place, 0, "-3.5e38", "1.000000 2.000000 3.000000", "1", kFloats},
        {&place, 0, "5000000000", "5000000000.000000 2.000000 3.000000", nullptr, nullptr},
        {&place, 0, "99999999999999999999", "100000002004087734272.000000 2.000000 3.000000", nullptr,
         nullptr},
        // One box of an integer vector row.
        {&cells, 1, "1e39", "8 8 8", "8", kInts},
        {&cells, 1, "-3.5e38", "8 8 8", "8", kInts},
        {&cells, 1, "5000000000", "8 8 8", "8", kInts},
        {&cells, 1, "99999999999999999999", "8 8 8", "8", kInts},
        {&cells, 1, "-2147483648", "8 -2147483648 8", nullptr, nullptr},
        // Rows with a range of their own: a real one of 0 to 1, an integer
        // one of 1 to 180.
        {&mix, 0, "1e39", "1", "1", nullptr},
        {&mix, 0, "-3.5e38", "0", "0", nullptr},
        {&mix, 0, "1e400", "1", "1", nullptr},
        {&angle, 0, "5000000000", "180", "180", nullptr},
        {&angle, 0, "99999999999999999999", "180", "180", nullptr},
        {&angle, 0, "-3.5e38", "1", "1", nullptr},
        // Rows whose settings have a range of their own (0 to 16777216, and
        // 0 to 1) read typed text against it in the same way.
        {&limit, 0, "-5", "0", "0", nullptr},
        {&limit, 0, "5000000000", "16777216", "16777216", nullptr},
        {&limit, 0, "16777217", "16777216", "16777216", nullptr},
        {&limit, 0, "99999999999999999999", "16777216", "16777216", nullptr},
        {&limit, 0, "16777216", "16777216", "16777216", nullptr},
        {&share, 0, "-3", "0", "0", nullptr},
        {&share, 0, "1e39", "1", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("%s into %s", c.typed, c.item->GetKey()).utf8_string());
        ResetValues();
        told->told.clear();
        const int changes = c.item->mChangeCounter;
        wxTextCtrl* field = TextAt(panel, *c.item, c.component);
        ASSERT_NE(field, nullptr);
        PasteInto(field, c.typed);
        if (HasFatalFailure()) return;
        Press(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return c.item->mChangeCounter != changes || !told->told.empty(); }, 3000))
            << "Return did not apply the field";
        testutil::PumpEvents(20);
        EXPECT_EQ(c.item->GetValue(), c.stored);
        EXPECT_EQ(c.item->GetValue().Lower().Find("inf"), wxNOT_FOUND);
        if (c.shown) {
            EXPECT_EQ(field->GetValue(), c.shown);
        }
        if (!c.holds) {
            EXPECT_TRUE(told->told.empty()) << told->told.front().text;
            continue;
        }
        ASSERT_EQ(told->told.size(), 1u);
        EXPECT_EQ(told->told[0].kind, UserMessage::Kind::Warning);
        EXPECT_EQ(told->told[0].title, "Number out of range");
        const wxString label = c.item == &ratio   ? "Ratio"
                               : c.item == &count ? "Count"
                               : c.item == &place ? "P"
                                                  : "Cells";
        EXPECT_EQ(told->told[0].text,
                  wxString::Format("\"%s\" typed into \"%s\" is beyond what the field holds %s; "
                                   "the field keeps %s.",
                                   c.typed, label, c.holds, c.shown));
    }
}

// One unreadable box of an integer vector row is told, and that box keeps
// its value, while the boxes edited beside it take theirs in the same step.
TEST_F(TypedNumberTest, OneUnreadableBoxOfAnIntegerVectorRowIsToldWhileTheOthersTakeTheirs) {
    ResetValues();
    told->told.clear();
    wxTextCtrl* first = TextAt(panel, cells, 0);
    wxTextCtrl* middle = TextAt(panel, cells, 1);
    wxTextCtrl* last = TextAt(panel, cells, 2);
    ASSERT_TRUE(first && middle && last);
    // Typed without Return: moving to the next box applies nothing yet.
    ClickIntoField(first);
    Type("5");
    ASSERT_TRUE(Shows(first, "5"));
    ClickIntoField(last);
    Type("-6");
    ASSERT_TRUE(Shows(last, "-6"));
    ASSERT_EQ(cells.GetValue(), "8 8 8");
    const int changes = cells.mChangeCounter;
    ClickIntoField(middle);
    Type("7x");
    ASSERT_TRUE(Shows(middle, "7x"));
    Press(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return cells.mChangeCounter != changes && !told->told.empty(); }, 3000));
    testutil::PumpEvents(20);
    EXPECT_EQ(cells.GetValue(), "5 8 -6");
    EXPECT_EQ(first->GetValue(), "5");
    EXPECT_EQ(middle->GetValue(), "8");
    EXPECT_EQ(last->GetValue(), "-6");
    ASSERT_EQ(told->told.size(), 1u);
    EXPECT_EQ(told->told[0].kind, UserMessage::Kind::Warning);
    EXPECT_EQ(told->told[0].title, "Not a number");
    EXPECT_EQ(told->told[0].text, "\"7x\" typed into \"Cells\" is not a number; the field keeps 8.");
    // One undo step gives all three boxes back.
    gUndoHistory->Undo();
    EXPECT_EQ(cells.GetValue(), "8 8 8");
}

// Dragged with Ctrl held, a real field moves by its step times twice the
// pointer's way over the field's width and keeps the fraction; an integer
// field moves in whole numbers. The way is 9 pixels, no whole part of any
// field's width.
TEST_F(TypedNumberTest, DraggedRealFieldsMoveInFractionsAndIntegerFieldsInWholeNumbers) {
    struct Case {
        ConfItem* item;
        size_t component;
        double start;
        double step;
        bool whole;
    };
    const Case cases[] = {
        {&ratio, 0, 0.5, 1, false},
        {&place, 1, 2, 1, false},
        {&count, 0, 4, 100, true},
        {&cells, 2, 8, 100, true},
    };
    const int way = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->GetKey().utf8_string());
        ResetValues();
        told->told.clear();
        wxTextCtrl* field = TextAt(panel, *c.item, c.component);
        ASSERT_NE(field, nullptr);
        const wxRect r = field->GetScreenRect();
        const wxPoint from(r.x + r.width / 3, r.y + r.height / 2);
        const int changes = c.item->mChangeCounter;
        DragFromTo(from, from + wxPoint(way, 0), 3, WXK_CONTROL);
        ASSERT_TRUE(PumpUntil([&] { return c.item->mChangeCounter != changes; }, 3000))
            << "the drag's end did not apply the field";
        testutil::PumpEvents(20);
        const double moved = c.start + c.step * 2.0 * way / field->GetSize().x;
        const double stored = c.item->mKind == ConfItemKind_Real  ? c.item->GetDouble()
                              : c.item->mKind == ConfItemKind_Int ? static_cast<double>(c.item->GetInt())
                              : c.item->mKind == ConfItemKind_RealVector
                                  ? c.item->GetFloatVector()[c.component]
                                  : c.item->GetIntVector()[c.component];
        if (c.whole) {
            EXPECT_EQ(stored, std::floor(moved + 0.5));
            EXPECT_EQ(field->GetValue(), wxString::Format("%d", static_cast<int>(stored)));
            EXPECT_NE(stored, c.start) << "the drag did not move the field";
        } else {
            EXPECT_NEAR(stored, moved, 1e-4);
            EXPECT_NE(stored, std::trunc(stored)) << "a real field dragged in whole numbers";
        }
        EXPECT_TRUE(told->told.empty());
    }
}

} // namespace
