// The colour-curve editor in the real main window, linked to the colour
// curves of two particle objects: its strip read back from what it paints,
// its buttons clicked, its clipboard commands fed with good and bad texts.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/settings.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/popupmenuhands.h"
#include "common/userhands.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "misc/clsframemain.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clscolorprovider.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clscolorcurve.h"
#include "timeline/clscolorcurveeditor.h"
#include "timeline/clsgraphcolorcurve.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsgraphnavicurrent.h"
#include "timeline/clsgraphnumericalpanel.h"
#include "timeline/clsgraphpanel.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsclipboardtext.h"
#include "widgetctrl/clsiconselector.h"

namespace {

// Puts a colour-curve editor in a real main window beside two Particle objects, Dust and Smoke,
// and gives the tests helpers to drive it and read it back. A test links a curve with Link, acts
// through Menu or the simulated mouse and keyboard in hands, then compares the curve's values, its
// serialised text from Block, or the pixels from PaintStrip. Actions made by hands reach the
// editor through the event loop, so their results are awaited with PumpUntil, while Menu and the
// hook broadcasts are checked directly after the call.
class ColorCurveEditorTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        FirstIdlePending = 1;
        frame = new FrameMain_cls();
        // A fatal assertion in SetUp makes googletest skip the test body but still run TearDown,
        // which is why TearDown checks frame before destroying it.
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
        frame->SetSize(wxRect(0, 0, 1400, 1000));
        testutil::PumpEvents(30);
        // The layout text holds a single COLOR_CURVE panel. The search below finds the editor by
        // that name among the frame's descendants, and the cast gives null if the window is absent
        // or of another class.
        LineSource lines("SplittableWindow::Panel\nwxPanelEX::COLOR_CURVE\nSplittableWindow::Close\n"
                         "FrameMain::Close\n");
        frame->ReadLayout(lines, "0::1400::1000");
        editor = dynamic_cast<ColorCurveEditor_cls*>(wxWindow::FindWindowByName("COLOR_CURVE", frame));
        ASSERT_NE(editor, nullptr);
        // The new layout needs events before its sizes settle. The tests convert inputs to pixel
        // columns and some insist on more than 100 inner pixels, so no test starts while the strip
        // is still narrow.
        ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mStrip->GetClientSize().x > 200; }));
        // Curve() dereferences both the object and its curve 0 without a check, so their existence
        // is established here once for the tests that use it.
        for (const char* name : {"Dust", "Smoke"}) {
            gSceneObjCtrl->NewObject("Particle", name);
            auto* particle = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName(name));
            ASSERT_NE(particle, nullptr);
            ASSERT_NE(particle->GetColorCurve(0), nullptr);
        }
    }
    // The clipboard outlives a test, so it is emptied to keep one test's text from being pasted by
    // the next. wxWidgets defers the deletion of a top-level window, so Destroy is followed by a
    // round of events to let the frame go before the base fixture takes its own state down.
    void TearDown() override {
        WriteClipboardText("");
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        GlobalsFixture::TearDown();
    }
    // Looks the object up by name on every call, so the result is current even if the object was
    // made again in between. The object must exist under that name, and the reference must not be
    // kept across its deletion.
    static ColorCurve_cls& Curve(const char* object) {
        return *static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName(object))->GetColorCurve(0);
    }
    static wxString PathOf(const char* object) {
        return wxString("SceneObjCtrl::Obj::") + object + "::" + Curve(object).GetName();
    }
    // Links through the broadcast hook and not by a direct call, so it works only while the editor
    // is unpinned. The fatal assertion leaves this helper alone and not the calling test, which
    // goes on with the failure recorded.
    void Link(const char* object) {
        AppHooks::Broadcast("SelectColorCurve", PathOf(object));
        ASSERT_EQ(editor->GetLinkPath(), PathOf(object));
        testutil::PumpEvents(20);
    }
    // ProcessEvent runs the handler before it returns, so callers can check the clipboard, the
    // curve or the undo count on the next line without pumping events.
    void Menu(int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(e);
    }
    // Paints into a 24-bit bitmap in memory, so the pixels do not depend on what covers the window
    // or on a pending repaint. The bitmap must be deselected from the DC before it is converted to
    // an image.
    wxImage PaintStrip() {
        const wxSize size = editor->mStrip->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        editor->mStrip->Paint(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // The serialised text stands for the whole curve: comparing two blocks checks keys and
    // settings together, which suits tests that something is restored exactly or left alone.
    static wxString Block(ColorCurve_cls& curve) {
        wxString text;
        curve.WriteBlock(text);
        return text;
    }
    // A red-to-blue curve whose alpha runs from 0.2 up to 2.
    static void RedToBlue(ColorCurve_cls& curve) {
        // Five numbers make one key: the input, then red, green, blue and alpha. Half way, blue is
        // 0.5 and alpha is (0.2 + 2) / 2 = 1.1, so the alpha deliberately passes 1 before the end.
        const double rows[] = {0, 1, 0, 0, 0.2, 1, 0, 0, 1, 2};
        curve.LoadKeyTable(2, rows);
    }
    // Clicks only when the panel is hidden, so it may be called in either state. The wait uses
    // IsShownOnScreen because that also requires every parent window to be shown, which simulated
    // clicks and typing need.
    void ShowSidePanel() {
        if (!editor->mNumPanel->IsShown()) hands.Click(editor->mShowPanelButton);
        ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mNumPanel->IsShownOnScreen(); }));
    }

    // Null until SetUp has built it. The window belongs to wxWidgets and is released with Destroy,
    // never with delete.
    FrameMain_cls* frame = nullptr;
    // A child of frame, so it goes with the frame and is not released separately.
    ColorCurveEditor_cls* editor = nullptr;
    testutil::UserHands hands;
};

TEST_F(ColorCurveEditorTest, StripShowsTheCurveOpaqueAndOverTheChecker) {
    RedToBlue(Curve("Dust"));
    Link("Dust");
    const struct {
        const char* mode;
        int icon;
    } cases[] = {{"RGB", 0}, {"RGBA", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        IconSelector_cls* selector = editor->mModeSelector;
        const wxRect r = selector->GetScreenRect();
        // The icons stand side by side with one pixel between them, and the click goes to the
        // middle of the wanted one. With icons 20 pixels wide, icon 1 is hit 1 * 21 + 10 = 31
        // pixels from the selector's left edge.
        hands.ClickAt(wxPoint(r.x + c.icon * (selector->mIconWidth + 1) + selector->mIconWidth / 2,
                              r.y + selector->mIconHeight / 2));
        ASSERT_TRUE(testutil::PumpUntil([&] { return editor->mColorCurveMode.GetInt() == c.icon; }));
        const wxImage image = PaintStrip();
        GraphColorCurve_cls& strip = *editor->mStrip;
        // The inner width between the margins carries the input range. Column i stands for input i
        // / n, so the last one sampled, n - 1, lies just below input 1.
        const int n = strip.mWidth - strip.mLeftMargin - strip.mRightMargin;
        ASSERT_GT(n, 100);
        for (int i : {0, n / 7, n / 3, n / 2, 4 * n / 5, n - 1}) {
            const double t = static_cast<double>(i) / n;
            const int x = strip.TimeToX(t, 0);
            double alpha = 0.0;
            const wxColour colour = Curve("Dust").EvaluateColour(t, &alpha);
            // The checker changes phase at row 12, so one row is taken from each side of it.
            for (int y : {3, 17}) {
                wxColour want = colour;
                if (c.icon == 1) {
                    // The parity of the cell picks the grey: 98 for an even sum and 162 for an odd
                    // one. A column in an even cell is therefore 98 at row 3, while at row 17 the
                    // added 1 turns it into 162. The curve's colour is then mixed over that grey
                    // by its alpha.
                    const int k = (x / GraphColorCurve_cls::kChecker + (y >= 12 ? 1 : 0)) % 2;
                    want = MixColour(wxColour(98 + 64 * k, 98 + 64 * k, 98 + 64 * k), colour, alpha);
                }
                EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), want)
                    << "column " << i << " row " << y;
            }
        }
        // The 25th row is the background.
        const wxColour base = gColorProvider->GetColour("BasePanel");
        EXPECT_EQ(wxColour(image.GetRed(n / 2, 24), image.GetGreen(n / 2, 24), image.GetBlue(n / 2, 24)),
                  base);
    }
}

TEST_F(ColorCurveEditorTest, BurstOfChangesEndsShowingTheLast) {
    Link("Dust");
    // A long interval puts the whole burst inside one window, however slow the machine.
    editor->SetRefreshInterval(400);
    editor->FullRefresh();
    ColorCurve_cls& curve = Curve("Dust");
    Param& red = curve.mDims[0];
    for (int i = 1; i <= 10; ++i) {
        // One key alone makes red constant over the whole input, so the navigator's position does
        // not matter. The passes write 0.1, 0.2 and so on up to 10 / 10.0, which is exactly 1.0
        // and allows the exact comparisons below.
        std::vector<Key> keys(1);
        keys[0].mTime = 0.0;
        keys[0].mValue = i / 10.0;
        keys[0].mType = KeyType_Linear;
        red.SetKeys(keys);
        editor->DispatchRefresh("COLOR_CURVE");
    }
    // Taken after the burst, so it names the final state only. A strip that had stopped at an
    // earlier pass would carry another revision and the wait would run out.
    const wxString last = curve.GetRevisionText();
    EXPECT_TRUE(editor->IsRefreshDeferred());
    // The strip and the current-value fields are refreshed parts of the same editor, so both must
    // arrive at the last change. The painted signature may hold more than the revision, hence the
    // comparison of its beginning only.
    ASSERT_TRUE(testutil::PumpUntil([&] {
        return editor->mStrip->GetPaintedSignature().StartsWith(last) &&
               editor->mCurrent[0].GetDouble() == 1.0;
    })) << "the strip shows "
        << editor->mStrip->GetPaintedSignature() << ", the curve is at " << last;
    EXPECT_EQ(editor->mSwatch->GetBackgroundColour().Red(), 255);
    EXPECT_TRUE(editor->mSwatch->GetLabel().Strip(wxString::both).empty())
        << "the swatch shows only its colour";
}

TEST_F(ColorCurveEditorTest, WholeCurveTravelsBetweenObjectsAndOtherTextsChangeNothing) {
    RedToBlue(Curve("Dust"));
    Link("Dust");
    Menu(CommandId::kCopyColourCurve);
    EXPECT_EQ(ReadClipboardText(), Block(Curve("Dust")));
    Link("Smoke");
    UndoHistory_cls& history = *gUndoHistory;
    // Taken after both links, so that the difference of one measured below belongs to the paste
    // alone.
    const int before = history.GetCount();
    Menu(CommandId::kPasteColourCurve);
    wxString expected = Block(Curve("Dust"));
    expected.Replace("SceneObj::Dust::", "SceneObj::Smoke::"); // the settings list names its owner
    EXPECT_EQ(Block(Curve("Smoke")).ToStdString(), expected.ToStdString());
    EXPECT_EQ(history.GetCount(), before + 1) << "one undo step";

    // The snapshot is the curve as just pasted. A refused text that reset the curve, or pasted any
    // part of itself, would show up as a difference.
    const wxString kept = Block(Curve("Smoke"));
    const int steps = history.GetCount();
    // Near misses as well as plain prose: a word that merely begins like the header, the text of
    // the single-colour command, and a block whose header has a space before it. Each must leave
    // both the curve and the history as they were.
    const char* refused[] = {
        "The quick brown fox jumps over the lazy dog.",
        "ReadColorCurveless text",
        "COLOR=1 0 0\n",
        " ReadColorCurve::X::Begin\nReadColorCurve::End\n",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        WriteClipboardText(text);
        Menu(CommandId::kPasteColourCurve);
        EXPECT_EQ(Block(Curve("Smoke")), kept);
        EXPECT_EQ(history.GetCount(), steps) << "nothing recorded";
    }
}

TEST_F(ColorCurveEditorTest, PastedColoursAreClampedAndNonFiniteOnesRefused) {
    Link("Dust");
    // The navigator fixes the input at which a pasted colour takes effect, so every row below
    // reads the curve at 0.5.
    editor->mNaviCurrent.SetValue("0.5");
    const struct {
        const char* text;
        bool taken;
        // Compared only in rows that are taken; refused rows fill them with zeros that are never
        // read.
        double r, g, b;
    } cases[] = {
        {"COLOR=0.25 0.5 0.75\n", true, 0.25, 0.5, 0.75},
        {"COLOR=2 -1 0.5 0.9\n", true, 1.0, 0.0, 0.5}, // clamped; a fourth number is ignored
        {"COLOR=nan 0 0\n", false, 0, 0, 0},           // not finite
        {"COLOR=0 inf 0\n", false, 0, 0, 0},           // not finite
        {"COLOR=1e999 0 0\n", false, 0, 0, 0},         // overflows to infinity
        {"COLOR=0.5 0.5\n", false, 0, 0, 0},           // two numbers
        {"colour is red\n", false, 0, 0, 0},           // no header
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All the curve's channels at the navigator are kept, so a refused text is caught even if
        // it changed only one of them.
        const std::vector<double> was = Curve("Dust").Evaluate(0.5, false);
        const int steps = gUndoHistory->GetCount();
        WriteClipboardText(c.text);
        Menu(CommandId::kPasteColour);
        const std::vector<double> now = Curve("Dust").Evaluate(0.5, false);
        if (c.taken) {
            EXPECT_NEAR(now[0], c.r, 1e-9);
            EXPECT_NEAR(now[1], c.g, 1e-9);
            EXPECT_NEAR(now[2], c.b, 1e-9);
        } else {
            EXPECT_EQ(now, was);
            EXPECT_EQ(gUndoHistory->GetCount(), steps);
        }
    }
    // The rows share one curve. The second row was the last one taken and left red 1, green 0 and
    // blue 0.5, and the refused rows after it changed nothing, so that colour is what the copy
    // must give.
    Menu(CommandId::kCopyColour);
    EXPECT_EQ(ReadClipboardText(), "COLOR=1 0 0.5\n");
}

TEST_F(ColorCurveEditorTest, RenameChangesOnlyTheObjectFieldOfTheLink) {
    // The rename message reads old name, two colons, new name. The first row's curve has the
    // object's name inside its own, and the second row's "C" also occurs in "SceneObjCtrl" and
    // "ColorCurve.0", so a plain text replacement would damage the path. In the third, "Dus" is
    // only the beginning of "Dust" and must not match.
    const struct {
        const char* link;
        const char* rename;
        const char* expected;
    } cases[] = {
        {"SceneObjCtrl::Obj::Dust::Dust Curve", "Dust::Ash", "SceneObjCtrl::Obj::Ash::Dust Curve"},
        {"SceneObjCtrl::Obj::C::ColorCurve.0", "C::Cloud", "SceneObjCtrl::Obj::Cloud::ColorCurve.0"},
        {"SceneObjCtrl::Obj::Dust::ColorCurve.0", "Dus::Ash", "SceneObjCtrl::Obj::Dust::ColorCurve.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Only the link's text matters here: the paths are set directly and need not name an
        // existing curve, and the notifications rename or delete no object themselves.
        editor->SelectColorCurve(c.link, true);
        editor->DispatchNotify("RenameObject", c.rename);
        EXPECT_EQ(editor->GetLinkPath(), c.expected);
    }
    // The loop ends linked to Dust, so news of Ash's deletion concerns another object and must not
    // unlink the editor.
    editor->DispatchNotify("DeleteObject", "Ash");
    EXPECT_EQ(editor->GetLinkPath(), "SceneObjCtrl::Obj::Dust::ColorCurve.0");
    editor->DispatchNotify("DeleteObject", "Dust");
    EXPECT_EQ(editor->GetLinkPath(), "None");
}

TEST_F(ColorCurveEditorTest, ZoomKeepsTheNavigatorInsideTheWindow) {
    // Zooming halves or doubles the distance from the navigator to each end of the window, counted
    // in 1024ths. For the fourth row the navigator is at 0.75 * 1024 = 768. The lower distance 168
    // becomes 336, giving 432, while the upper distance 232 becomes 464, giving 1232, which is cut
    // to 1024. At navigator 0 the lower distance is 0, so that end stays put.
    const struct {
        const char* name;
        double navi;
        int lo, hi, command, wantLo, wantHi;
    } cases[] = {
        {"in around the middle", 0.5, 0, 1024, CommandId::kZoomPlus, 256, 768},
        {"out again", 0.5, 256, 768, CommandId::kZoomMinus, 0, 1024},
        {"in at the start keeps 0", 0.0, 0, 1024, CommandId::kZoomPlus, 0, 512},
        {"out never passes the ends", 0.75, 600, 1000, CommandId::kZoomMinus, 432, 1024},
        {"too narrow is left", 0.5, 511, 513, CommandId::kZoomPlus, 511, 513},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->mNaviCurrent.SetValue(wxString::FromCDouble(c.navi));
        editor->mAAMin.SetInt(c.lo);
        editor->mAAMax.SetInt(c.hi);
        Menu(c.command);
        EXPECT_EQ(editor->mAAMin.GetInt(), c.wantLo);
        EXPECT_EQ(editor->mAAMax.GetInt(), c.wantHi);
    }
}

TEST_F(ColorCurveEditorTest, TemplatesFillTheCurveAndFlipAndSwapGoRoundTrip) {
    Link("Dust");
    ShowSidePanel();
    GraphNumericalPanel_cls& side = *editor->mNumPanel;
    ASSERT_NE(side.templateButtons[0], nullptr);
    // The template buttons sit in a panel that may be scrolled, and a simulated click needs its
    // target in view.
    testutil::UserHands::ScrollTo(&side, side.templateButtons[0]);
    hands.Click(side.templateButtons[0]); // "Red Yellow", opaque
    ColorCurve_cls& curve = Curve("Dust");
    // The click is handled later, through the event loop, so the test waits for a value that the
    // template sets before it compares both ends in full.
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.Evaluate(1.0, false)[1] == 1.0; }));
    EXPECT_EQ(curve.Evaluate(0.0, false), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(curve.Evaluate(1.0, false), (std::vector<double>{1, 1, 0, 1}));

    auto* useAlpha = dynamic_cast<wxCheckBox*>(side.templateSection->GetRow(0).mainControl);
    ASSERT_NE(useAlpha, nullptr);
    hands.Click(useAlpha);
    ASSERT_TRUE(testutil::PumpUntil([&] { return editor->mTemplateAlpha.GetInt() == 1; }));
    EXPECT_EQ(side.templateButtons[5]->mStripMode, 1) << "the buttons show their alpha";
    // The same kind of template now also writes alpha: it runs from 0 to 1 along with the grey,
    // where the opaque template above kept it at 1 throughout.
    hands.Click(side.templateButtons[2]); // "Black White", with alpha
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.Evaluate(0.0, false)[3] == 0.0; }));
    EXPECT_EQ(curve.Evaluate(1.0, false), (std::vector<double>{1, 1, 1, 1}));

    // Loads known keys over the template so that the round trips start from an uneven curve. With
    // red at one end, blue at the other and unequal alphas, a flip or a swap cannot pass
    // unnoticed.
    RedToBlue(curve);
    const wxString original = Block(curve);
    wxButton* flip = dynamic_cast<wxButton*>(editor->FindWindow(CommandId::kFlipColour));
    wxButton* swap = dynamic_cast<wxButton*>(editor->FindWindow(CommandId::kSwapRGB));
    ASSERT_NE(flip, nullptr);
    ASSERT_NE(swap, nullptr);
    // Flipping reverses the input, so the blue end comes to input 0. A second flip must give back
    // the identical text and not just similar colours.
    hands.Click(flip);
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.Evaluate(0.0, false)[2] == 1.0; }));
    hands.Click(flip);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Block(curve) == original; }));
    hands.Click(swap);
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.Evaluate(0.0, false)[1] == 1.0; }))
        << "red went to green";
    // The swap moves the colour channels round by one place, so three clicks make a full turn. One
    // was made above, and these two complete it.
    hands.Click(swap);
    hands.Click(swap);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Block(curve) == original; }));
}

} // namespace

namespace {

TEST_F(ColorCurveEditorTest, TypedRangeRescalesTheCurveAndKeepsItsColours) {
    RedToBlue(Curve("Dust"));
    Link("Dust");
    ShowSidePanel();
    std::vector<wxColour> before;
    // The inputs given to EvaluateColour run from 0 to 1 whatever data range is set, so the same
    // four samples can be compared before and after the range is typed.
    for (double t : {0.0, 0.3, 0.7, 1.0})
        before.push_back(Curve("Dust").EvaluateColour(t));
    wxTextCtrl* maxField =
        testutil::UserHands::TextAt(editor->mNumPanel->parameterSection, editor->mXRangeMax);
    ASSERT_NE(maxField, nullptr);
    hands.TypeAndReturn(maxField, "250");
    // The range is a parameter group of its own, with the minimum at index 0 and the maximum at
    // index 1, and it is read at the scene's current time.
    ParamGroup& range = *Curve("Dust").GetRangeGroup();
    ASSERT_TRUE(testutil::PumpUntil(
        [&] { return range.Evaluate(gTimeCtrl->GetCurrentTime(false), false)[1] == 250; }));
    EXPECT_EQ(range.Evaluate(gTimeCtrl->GetCurrentTime(false), false)[0], 0.0) << "min untouched";
    size_t i = 0;
    for (double t : {0.0, 0.3, 0.7, 1.0})
        EXPECT_EQ(Curve("Dust").EvaluateColour(t), before[i++]) << "at " << t;
    // The maximum was 1 before the typing, so a single undo that brings it back shows that the
    // edit was recorded as one step.
    gUndoHistory->Undo();
    EXPECT_EQ(range.Evaluate(gTimeCtrl->GetCurrentTime(false), false)[1], 1.0) << "one undo step";
}

TEST_F(ColorCurveEditorTest, UnlinkedStripShowsWhereTheInputRangeLies) {
    Link("Dust");
    editor->FullRefresh();
    // The strip must have painted a curve first. Otherwise the empty signature awaited further
    // down could be left over from before the first paint and would prove nothing.
    ASSERT_TRUE(testutil::PumpUntil([this] { return !editor->mStrip->GetPaintedSignature().empty(); }));
    editor->DispatchNotify("DeleteObject", "Dust");
    ASSERT_EQ(editor->GetLinkPath(), "None");
    // With no interval the refresh is not held back, so the single request that follows is enough
    // to bring about the repaint.
    editor->SetRefreshInterval(0);
    editor->DispatchRefresh("COLOR_CURVE");
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mStrip->GetPaintedSignature().empty(); }))
        << "one repaint turns the painted curve into the unlinked state";
    const GraphColorCurve_cls& strip = *editor->mStrip;
    const wxColour weak = gColorProvider->GetColour("TextWeak");
    // The input window in 1024ths, and where inputs 0 and 1 fall in it: the
    // margins, then the inner width scaled by the window.
    const struct {
        const char* what;
        int lo, hi;
    } windows[] = {{"the whole range", 0, 1024}, {"its upper three quarters", 256, 1024}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        editor->mAAMin.SetInt(w.lo);
        editor->mAAMax.SetInt(w.hi);
        editor->FullRefresh();
        testutil::PumpEvents(20);
        const wxImage image = PaintStrip();
        const int inner = strip.mWidth - strip.mLeftMargin - strip.mRightMargin;
        ASSERT_GT(inner, 100);
        // Maps an input to a column the way the strip should. With the window 256 to 1024, s is
        // 0.25 and e is 1, so input 0 falls at the left margin minus a third of the inner width,
        // and input 1 at the left margin plus the whole of it.
        auto xOf = [&](double t) {
            const double s = w.lo / 1024.0, e = w.hi / 1024.0;
            return strip.mLeftMargin + static_cast<int>((t - s) / (e - s) * inner);
        };
        auto pixel = [&](int x, int y) {
            return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        };
        const int x0 = xOf(0.0), x1 = xOf(1.0);
        ASSERT_EQ(x1, strip.mWidth - strip.mRightMargin) << "input 1 ends both windows";
        // In the narrower window the input's start can fall left of the image. There is no edge to
        // look for then, and reading a negative column would go outside the pixel data.
        if (x0 >= 0) {
            EXPECT_EQ(pixel(x0, 12), weak) << "outline at the input's start";
            EXPECT_NE(pixel(x0 + 1, 12), weak) << "the outline is not filled";
            EXPECT_EQ(pixel(x0 + 3, 23), weak) << "outline's lower edge";
            if (x0 > 0) {
                EXPECT_NE(pixel(x0 - 1, 12), weak) << "nothing left of the input's start";
            }
        }
        // The outline covers the columns from x0 up to but not including x1, so its right edge is
        // at x1 - 1. Row 12 crosses the two sides and row 23 is the bottom edge.
        EXPECT_EQ(pixel(x1 - 1, 12), weak) << "outline at the input's end";
        EXPECT_NE(pixel(x1 - 2, 12), weak);
        EXPECT_EQ(pixel(x1 - 3, 23), weak) << "outline's lower edge";
    }
}

} // namespace

namespace {

// Red's middle key lies apart from every other channel's keys.
void ThreeStops(ColorCurve_cls& curve) {
    // Each group of five is the input followed by red, green, blue and alpha. At input 0.5 red is
    // 0.25 while green is 1, blue 0 and alpha 0.6, so the pointer can pick red's marker without
    // touching another.
    const double rows[] = {0, 1, 0, 0, 0.2, 0.5, 0.25, 1, 0, 0.6, 1, 0, 0, 1, 1};
    curve.LoadKeyTable(3, rows);
}

TEST_F(ColorCurveEditorTest, DraggingAKeyInThePlotRepaintsTheStrip) {
    ThreeStops(Curve("Dust"));
    Link("Dust");
    editor->SetRefreshInterval(200);
    {
        // Drawing once into a bitmap fills in the plot's marker rectangles for the keys just
        // loaded, without waiting for the window's own repaint.
        const wxSize size = editor->mPlot->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        editor->mPlot->Draw(dc);
    }
    // Index 0 is the red channel. The two lists run in parallel: keys[r] is the index of the key
    // whose marker is rects[r].
    const auto& rects = editor->mPlot->GetMarkerRects()[0];
    const auto& keys = editor->mPlot->GetMarkerKeys()[0];
    wxPoint key;
    for (size_t r = 0; r < rects.size(); ++r)
        if (keys[r] == 1) key = editor->mPlot->ClientToScreen(wxPoint(rects[r].x + 3, rects[r].y + 3));
    // A default wxPoint is the origin, which here means that no marker was found for the key.
    ASSERT_NE(key, wxPoint());
    // The height of half a unit of value in pixels. Screen rows grow downwards, so going from 0.25
    // to 0.75 gives a negative step and the drag goes up.
    const int dy = editor->mPlot->ValueToY(0.75) - editor->mPlot->ValueToY(0.25);
    hands.DragFromTo(key, key + wxPoint(0, dy), 2);
    ColorCurve_cls& curve = Curve("Dust");
    // The key is dragged towards 0.75. The limit of 0.6 leaves room for pixel rounding yet is far
    // above the starting 0.25.
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.mDims[0].GetKey(1).mValue > 0.6; }));
    ASSERT_TRUE(testutil::PumpUntil([&] {
        return editor->mStrip->GetPaintedSignature().StartsWith(curve.GetRevisionText());
    })) << "the strip was not repainted after the drag";
    const wxImage image = PaintStrip();
    const int x = editor->mStrip->TimeToX(0.5, 0);
    // Without alpha the strip's pixel is the curve's colour itself, so red can be compared
    // directly. A value above 0.6 gives more than 0.6 * 255 = 153, which is why 150 is a certain
    // sign that the key has moved.
    editor->mColorCurveMode.SetInt(0);
    const wxImage opaque = PaintStrip();
    EXPECT_EQ(opaque.GetRed(x, 5), curve.EvaluateColour(0.5).Red());
    EXPECT_GT(opaque.GetRed(x, 5), 150);
    EXPECT_TRUE(image.IsOk());
}

// The channels of a colour curve are linked: a drag of green's first key
// takes the keys of every channel at that input with it. While the axis
// reads "Clamped [0-1]" each channel stops at 0 and 1 on its own (red at 0
// while green goes on down, blue at 1 while green goes on up); with
// "[Min, Max]" every key takes the same step. One undo step each.
TEST_F(ColorCurveEditorTest, LinkedDragKeepsEachChannelWithinItsClamp) {
    const struct {
        const char* name;
        int ticMode;
        double green;            // where green's first key is dragged to
        double red, blue, alpha; // where the other first keys land
    } cases[] = {
        {"down, clamped: red stops at 0", 2, 0.1, 0.0, 0.5, 0.6},
        {"up, clamped: blue and alpha stop at 1", 2, 0.9, 0.5, 1.0, 1.0},
        {"down with [Min, Max]: the same step for all", 3, 0.1, -0.3, 0.5, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColorCurve_cls& curve = Curve("Dust");
        // The first keys are red 0.1, green 0.5, blue 0.9 and alpha 1.0. Dragging green to 0.1 is
        // a step of -0.4: red would reach -0.3 and is held at 0 when clamped, while blue becomes
        // 0.5 and alpha 0.6. Dragging it to 0.9 is a step of +0.4: red becomes 0.5, and blue at
        // 1.3 and alpha at 1.4 are both held at 1. The curve is loaded again for each case.
        const double rows[] = {0, 0.1, 0.5, 0.9, 1.0, 1, 0.5, 0.5, 0.5, 1.0};
        curve.LoadKeyTable(2, rows);
        ASSERT_NE(curve.mLinked.GetInt(), 0) << "a colour curve's channels start linked";
        Link("Dust");
        // The mode stays with the editor from one case to the next, so the selector is clicked
        // only when it has to change. One click leads from mode 2 to mode 3.
        if (editor->mTicMode.GetInt() != c.ticMode) {
            hands.Click(editor->FindWindow(CommandId::kTimelineTicMode));
            ASSERT_TRUE(testutil::PumpUntil([&] { return editor->mTicMode.GetInt() == c.ticMode; }));
        }
        GraphPanel_cls* plot = editor->mPlot;
        plot->Refresh();
        testutil::PumpEvents(30);
        {
            const wxSize size = plot->GetClientSize();
            wxBitmap bitmap(size.x, size.y, 24);
            wxMemoryDC dc(bitmap);
            plot->Draw(dc);
        }
        const auto& rects = plot->GetMarkerRects()[1];
        const auto& keys = plot->GetMarkerKeys()[1];
        wxPoint key;
        for (size_t r = 0; r < rects.size(); ++r)
            if (keys[r] == 0) key = plot->ClientToScreen(wxPoint(rects[r].x + 3, rects[r].y + 3));
        ASSERT_NE(key, wxPoint()) << "green's first key is drawn";
        const int dy = plot->ValueToY(c.green) - plot->ValueToY(0.5);
        UndoHistory_cls& history = *gUndoHistory;
        // The cursor is watched instead of the number of steps. Each case ends with an undo, so a
        // new step may take the place of the undone one and leave the number unchanged, while the
        // cursor still moves.
        const int steps = history.GetCursor();
        // The last case pressed at the same place: a press within the
        // double-click time would open the key's dialog instead of dragging.
        const int doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        wxMilliSleep(static_cast<unsigned long>((doubleClickMs > 0 ? doubleClickMs : 500) + 100));
        hands.DragFromTo(key, key + wxPoint(0, dy), 2);
        ASSERT_TRUE(testutil::PumpUntil([&] { return history.GetCursor() != steps; }))
            << "the drag moved nothing";
        testutil::PumpEvents(20);
        // The drag works in whole pixels, so the values are only as fine as the plot is high: for
        // a plot of 400 pixels the tolerance is 0.005.
        const double tolerance = 2.0 / plot->GetClientSize().y; // a pixel's worth of value
        EXPECT_NEAR(curve.mDims[1].GetKey(0).mValue, c.green, tolerance);
        EXPECT_NEAR(curve.mDims[0].GetKey(0).mValue, c.red, tolerance);
        EXPECT_NEAR(curve.mDims[2].GetKey(0).mValue, c.blue, tolerance);
        EXPECT_NEAR(curve.mDims[3].GetKey(0).mValue, c.alpha, tolerance);
        // Index 5 of rows is the second key's input, so 6 + channel is that key's value and 1 +
        // channel is the first key's. The limits are checked exactly for the clamped cases,
        // because the tolerance above would let a value slightly outside 0 to 1 pass.
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(curve.mDims[static_cast<size_t>(channel)].GetKey(0).mTime, 0.0)
                << "channel " << channel;
            EXPECT_NEAR(curve.mDims[static_cast<size_t>(channel)].GetKey(1).mValue, rows[6 + channel], 1e-12)
                << "the last keys stay";
            if (c.ticMode == 2) {
                EXPECT_GE(curve.mDims[static_cast<size_t>(channel)].GetKey(0).mValue, 0.0)
                    << "channel " << channel;
                EXPECT_LE(curve.mDims[static_cast<size_t>(channel)].GetKey(0).mValue, 1.0)
                    << "channel " << channel;
            }
        }
        // The drag changed four channels. A single undo has to take back all of them, or the
        // linked keys were recorded separately.
        history.Undo();
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(curve.mDims[static_cast<size_t>(channel)].GetKey(0).mValue, rows[1 + channel], 1e-12)
                << "one undo step takes back channel " << channel;
    }
}

TEST_F(ColorCurveEditorTest, KeysTravelOnlyIntoTheCurveTheyCameFrom) {
    // Both curves get the same keys, so the refusal further down can only come from the curve's
    // path in the copied text and not from a difference in their shape.
    ThreeStops(Curve("Dust"));
    ThreeStops(Curve("Smoke"));
    Link("Dust");
    Curve("Dust").mDims[0].SelectKey(0, true, false, -1);
    Menu(CommandId::kCopyKey);
    // The text carries the input offset of the copied key, 0 here, and the path of the curve it
    // came from. The paste relies on that path to recognise its own curve.
    const wxString copied = ReadClipboardText();
    EXPECT_TRUE(copied.StartsWith("CopyColorCurveSelectedKeys::Offset::0\nCopyParamGroup::" + PathOf("Dust")))
        << copied;

    Link("Smoke");
    const wxString smoke = Block(Curve("Smoke"));
    Menu(CommandId::kPasteKey);
    EXPECT_EQ(Block(Curve("Smoke")), smoke) << "keys of another curve are not pasted";

    Link("Dust");
    // Pasting places the keys at the navigator. Red's first key, with value 1, lands at 0.75,
    // where the curve read 0.125 before, half way between 0.25 at input 0.5 and 0 at input 1. The
    // three keys become four.
    editor->mNaviCurrent.SetValue("0.75");
    Menu(CommandId::kPasteKey);
    EXPECT_EQ(Curve("Dust").mDims[0].KeyCount(), 4);
    EXPECT_DOUBLE_EQ(Curve("Dust").mDims[0].ValueAt(0.75), 1.0);

    // The graph editor's key text is not this panel's.
    WriteClipboardText(wxString(copied).Mid(wxString("CopyColorCurve").length()).Prepend("Copy"));
    // The text on the clipboard now begins with "CopySelectedKeys" and is otherwise the one
    // accepted a moment ago, so the beginning alone must be enough for a refusal.
    const wxString dust = Block(Curve("Dust"));
    Menu(CommandId::kPasteKey);
    EXPECT_EQ(Block(Curve("Dust")), dust);
}

TEST_F(ColorCurveEditorTest, TicModeAndPinFollowClicks) {
    Link("Dust");
    wxWindow* selector = editor->FindWindow(CommandId::kTimelineTicMode);
    ASSERT_NE(selector, nullptr);
    hands.Click(selector);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mTicMode.GetInt() == 3; }));
    EXPECT_EQ(editor->mTicModeText->GetLabel(), "[Min, Max]");
    hands.Click(selector);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mTicMode.GetInt() == 2; }));
    EXPECT_EQ(editor->mTicModeText->GetLabel(), "Clamped [0-1]");

    hands.Click(editor->mPinButton);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mPinned.GetInt() == 1; }));
    // The broadcast has run by the time it returns, so the unchanged link on the next line means
    // the request was turned down and not that it is still waiting.
    AppHooks::Broadcast("SelectColorCurve", PathOf("Smoke"));
    EXPECT_EQ(editor->GetLinkPath(), PathOf("Dust")) << "a pinned editor keeps its curve";
    editor->SelectColorCurve(PathOf("Smoke"), true); // what its own picker does
    EXPECT_EQ(editor->GetLinkPath(), PathOf("Smoke"));
}

} // namespace

namespace {

// The side panel of a colour curve: the data range and one row per colour
// channel while a curve is linked, none without; a typed channel value is a
// key of that channel at the navigator.
TEST_F(ColorCurveEditorTest, SidePanelRowsFollowTheCurveAndTypedColoursChangeIt) {
    RedToBlue(Curve("Dust"));
    ShowSidePanel();
    MultiInputPanel_cls* rows = editor->mNumPanel->parameterSection;
    // A row may be missing altogether or present but hidden, and both count as not shown. The null
    // check comes first for that reason.
    auto shown = [rows](const ConfItem& item) {
        wxTextCtrl* field = testutil::UserHands::TextAt(rows, item);
        return field && field->IsShown();
    };
    const ConfItem* items[] = {&editor->mXRangeMin,  &editor->mXRangeMax,  &editor->mCurrent[0],
                               &editor->mCurrent[1], &editor->mCurrent[2], &editor->mCurrent[3]};
    for (const ConfItem* item : items)
        EXPECT_FALSE(shown(*item)) << "no curve, no rows";

    Link("Dust");
    // The navigator is set before the refresh because the channel fields show the curve's values
    // at that input.
    editor->mNaviCurrent.SetValue("0.5");
    editor->FullRefresh();
    for (const ConfItem* item : items)
        EXPECT_TRUE(shown(*item));
    const char* names[] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(testutil::RowOf(rows, editor->mCurrent[i])->label, names[i]);
    EXPECT_EQ(editor->mCurrent[2].GetDouble(), 0.5) << "blue half way at the navigator";

    ColorCurve_cls& curve = Curve("Dust");
    // The typed number becomes a key of red at input 0.5. The exact comparison holds because the
    // curve is read at that key and not between two keys.
    hands.TypeAndReturn(testutil::UserHands::TextAt(rows, editor->mCurrent[0]), "0.25");
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.mDims[0].ValueAt(0.5) == 0.25; }));
    hands.TypeAndReturn(testutil::UserHands::TextAt(rows, editor->mCurrent[3]), "0.75");
    ASSERT_TRUE(testutil::PumpUntil([&] { return curve.mDims[3].ValueAt(0.5) == 0.75; }));
    EXPECT_EQ(curve.mDims[1].ValueAt(0.5), 0.0) << "untyped channels keep their values";
    EXPECT_EQ(curve.mDims[2].ValueAt(0.5), 0.5);
    EXPECT_EQ(Curve("Smoke").mDims[0].KeyCount(), 2);
    gUndoHistory->Undo();
    // Without the typed key alpha is interpolated again, to (0.2 + 2) / 2 = 1.1. Red keeps its
    // 0.25, which shows that the two typed values are separate undo steps.
    EXPECT_NEAR(curve.mDims[3].ValueAt(0.5), 1.1, 1e-9) << "the alpha was one step";
    EXPECT_EQ(curve.mDims[0].ValueAt(0.5), 0.25);

    editor->DispatchNotify("DeleteObject", "Dust");
    editor->FullRefresh();
    for (const ConfItem* item : items)
        EXPECT_FALSE(shown(*item)) << "unlinked again";
}

// The curve the editor shows goes while the editor is shown: deleted through
// the undo history, or with its object by the program's Delete. Painted at
// once, before anything else runs, the editor shows no curve; its channel
// rows hide, and the curve sent to it again is shown again.
TEST_F(ColorCurveEditorTest, AnEditorWhoseCurveIsDeletedShowsNoCurveAndItsRowsHide) {
    ShowSidePanel();
    MultiInputPanel_cls* rows = editor->mNumPanel->parameterSection;
    auto rowsShown = [rows, this] {
        wxTextCtrl* field = testutil::UserHands::TextAt(rows, editor->mCurrent[0]);
        return field && field->IsShown();
    };
    const wxString base = "SceneObjCtrl::Obj::Dust";
    const wxString added = base + "::ColorCurve.1";
    // Each case pairs a way to make the curve vanish with the history step that brings it back.
    // The first case has to restore the curve, since the second starts from an object that has it.
    struct Case {
        const char* what;
        std::function<void()> remove;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"the curve's creation undone", [] { gUndoHistory->Undo(); }, [] { gUndoHistory->Redo(); }},
        {"its object deleted",
         [] {
             gSceneObjCtrl->SelectObject("Dust", false, false, false);
             gSceneObjCtrl->DeleteSelected();
         },
         [] { gUndoHistory->Undo(); }},
    };
    // The second curve is made as the material page's "+" makes it.
    gUndoHistory->Record(base + "::Delete::ColorCurve::ColorCurve.1",
                         base + "::New::ColorCurve::ColorCurve.1");
    // Record is given the backward command first and the forward one second. Stepping forward
    // carries out the latter and creates the curve, and it leaves an undo as the way to delete it,
    // which the first case uses.
    gUndoHistory->Step(+1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fetched anew in each case, because deleting and restoring the object may leave an
        // earlier pointer dangling.
        auto* dust = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("Dust"));
        ASSERT_NE(dust, nullptr);
        ASSERT_NE(dust->GetColorCurve(1), nullptr);
        RedToBlue(*dust->GetColorCurve(1));
        AppHooks::Broadcast("SelectColorCurve", added);
        // Rows and strip must both show the curve before it is removed, or their absence
        // afterwards would say nothing.
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return rowsShown() && !editor->mStrip->GetPaintedSignature().empty(); }));
        ASSERT_EQ(editor->GetLinkedCurve(), dust->GetColorCurve(1));

        c.remove();
        // Checked before any events run: the editor must stop reporting the curve as soon as it is
        // gone, not at its next refresh.
        ASSERT_EQ(editor->GetLinkedCurve(), nullptr);
        // Update paints the invalidated window at once, without a turn of the event loop, so no
        // pending refresh can tidy up first. A pointer to the deleted curve still held by the
        // editor would be used in this paint.
        frame->Refresh();
        frame->Update();
        PaintStrip();
        EXPECT_TRUE(editor->mStrip->GetPaintedSignature().empty()) << "a deleted curve is not painted";
        EXPECT_TRUE(testutil::PumpUntil([&] { return !rowsShown(); })) << "the channel rows stay";

        c.restore();
        AppHooks::Broadcast("SelectColorCurve", added);
        EXPECT_TRUE(testutil::PumpUntil([&] {
            return rowsShown() && !editor->mStrip->GetPaintedSignature().empty();
        })) << "the curve made again is shown again";
        // The old pointer is not used after the removal. The object is looked up again and the
        // link is compared with the curve it has now.
        dust = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("Dust"));
        ASSERT_NE(dust, nullptr);
        EXPECT_EQ(editor->GetLinkedCurve(), dust->GetColorCurve(1));
    }
}

// The editor's time axis counts 1024ths of the curve's input: the navigator
// snaps to them, the ruler labels them in either unit, and the scene's
// current time is not drawn on them.
TEST_F(ColorCurveEditorTest, NavigatorAndRulerCountIn1024ths) {
    RedToBlue(Curve("Dust"));
    Link("Dust");
    // The scene is put at half its length so that its current time is well away from the start,
    // where a line could be missed, when the two strips are searched for it.
    gTimeCtrl->SetFrameCurrent(gTimeCtrl->GetFrameMax() / 2);
    controller->ProcessRequests();
    editor->mAAMin.SetInt(256);
    editor->mAAMax.SetInt(768);
    editor->FullRefresh();
    testutil::PumpEvents(20);

    GraphNaviCurrent_cls* navi = editor->mNavigator;
    GraphEditorTics_cls* ruler = editor->mTimeRuler;
    for (wxWindow* strip : {static_cast<wxWindow*>(navi), static_cast<wxWindow*>(ruler)}) {
        const wxSize size = strip->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            if (strip == navi)
                navi->Draw(dc);
            else
                ruler->Draw(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        // Counts pure red pixels, the colour a current-time line would have, over the whole of
        // each strip. A single one is enough to fail.
        int red = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0) ++red;
        EXPECT_EQ(red, 0) << strip->GetName() << ": no current-time line";
    }

    const struct {
        long long mode;
        // The window 256 to 768 is 0.25 to 0.75 of the input. Mode 2 labels it so, and mode 3
        // scales it to the data range: with 0 as minimum and 250 as maximum it reads 0.25 * 250 =
        // 62.5 to 0.75 * 250 = 187.5.
        double from, to;
    } modes[] = {{2, 0.25, 0.75}, {3, 62.5, 187.5}};
    editor->mXRangeMax.SetValue("250");
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        editor->mTicMode.SetInt(m.mode);
        ruler->UpdateRange();
        EXPECT_NEAR(ruler->valueFrom, m.from, 1e-6);
        EXPECT_NEAR(ruler->valueTo, m.to, 1e-6);
    }

    // The slider starts inside the visible part of the input.
    editor->mNaviCurrent.SetValue("0.5");
    navi->Refresh();
    testutil::PumpEvents(20);
    const wxPoint slider = navi->ClientToScreen(wxPoint(navi->mSliderRect.x + 7, navi->mSliderRect.y + 8));
    // The press takes the slider once the navigator has seen the pointer
    // over it; on a busy machine the move can arrive after the press, and
    // the user then presses again.
    bool held = false;
    // A failed try releases the button before the next one, so that a second press is never sent
    // with the button still down.
    for (int attempt = 0; attempt < 3 && !held; ++attempt) {
        hands.sim.MouseMove(slider);
        testutil::PumpEvents(20);
        hands.sim.MouseDown();
        held = testutil::PumpUntil([&] { return navi->HasCapture(); }, 2000);
        if (!held) {
            hands.sim.MouseUp();
            testutil::PumpEvents(20);
        }
    }
    ASSERT_TRUE(held) << "the slider was never taken";
    hands.sim.MouseMove(navi->ClientToScreen(wxPoint(navi->TimeToX(0.4, 0), 12)));
    testutil::PumpEvents(20);
    hands.sim.MouseMove(navi->ClientToScreen(wxPoint(navi->TimeToX(0.6, 0) + 1, 12)));
    testutil::PumpEvents(20);
    hands.sim.MouseUp();
    ASSERT_TRUE(testutil::PumpUntil([this] {
        return std::abs(editor->mNaviCurrent.GetDouble() - 0.6) < 0.01;
    })) << editor->mNaviCurrent.GetValue();
    // Input 0.6 is 614.4 steps, so the snapped value should be near 614 / 1024 = 0.5996, well
    // within the 0.01 allowed above. Here the value must also be a whole step, with a little room
    // for rounding in the stored number.
    const double steps = editor->mNaviCurrent.GetDouble() * 1024;
    EXPECT_NEAR(steps, std::round(steps), 1e-3) << "a whole number of 1024ths";
}

// The drop-down beside the linked path lists the data objects, each opening
// its colour curves; the chosen curve is linked and shown in the strip.
TEST_F(ColorCurveEditorTest, DropDownListsEveryDataObjectsCurvesAndShowsTheChosenOne) {
    gSceneObjCtrl->NewObject("Streamline", "Flow");
    testutil::PumpEvents(20);
    wxWindow* dropDown = editor->FindWindow(CommandId::kObjectDropDown);
    ASSERT_NE(dropDown, nullptr);
    testutil::PopupMenuHands menus(editor, hands);
    // The menu lists the objects in the order they were made, and the trailing mark shows that an
    // entry opens a submenu.
    const std::vector<std::string> objects = {"Dust >", "Smoke >", "Flow >"};
    // The path names the entry to take at each level, and -1 reads the level without choosing from
    // it. The result holds the labels of each level visited, so a path of two steps gives two
    // lists.
    auto seen = menus.Walk(dropDown, {-1});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], objects);
    for (int o = 0; o < 3; ++o) {
        SCOPED_TRACE(objects[static_cast<size_t>(o)]);
        seen = menus.Walk(dropDown, {o, -1});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1], std::vector<std::string>{"ColorCurve.0"});
    }

    RedToBlue(Curve("Smoke"));
    // Takes the second object, Smoke, and then its first curve. This is a real choice, so the link
    // is expected to change as soon as the walk has returned.
    seen = menus.Walk(dropDown, {1, 0});
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(editor->GetLinkPath(), PathOf("Smoke"));
    EXPECT_EQ(editor->GetLinkedCurve(), &Curve("Smoke"));
    const wxImage image = PaintStrip();
    GraphColorCurve_cls& strip = *editor->mStrip;
    const int n = strip.mWidth - strip.mLeftMargin - strip.mRightMargin;
    ASSERT_GT(n, 100);
    for (int i : {n / 7, n / 2, 4 * n / 5}) {
        const double t = static_cast<double>(i) / n;
        const int x = strip.TimeToX(t, 0);
        double alpha = 0.0;
        const wxColour colour = Curve("Smoke").EvaluateColour(t, &alpha);
        // Row 3 lies above the checker's change of phase at row 12, so the column alone decides
        // the grey. The test does not set the colour mode and so relies on the strip starting with
        // alpha shown.
        const int k = (x / GraphColorCurve_cls::kChecker) % 2;
        const wxColour want = MixColour(wxColour(98 + 64 * k, 98 + 64 * k, 98 + 64 * k), colour, alpha);
        EXPECT_EQ(wxColour(image.GetRed(x, 3), image.GetGreen(x, 3), image.GetBlue(x, 3)), want)
            << "column " << i;
    }
}

} // namespace
