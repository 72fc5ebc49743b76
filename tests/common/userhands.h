#pragma once
// The user's hands in window tests: real pointer moves, clicks and key
// presses through the toolkit (so focus, the main window's key hook and the
// toolkit's own handling take part), and the program's input rows found by
// the item they edit.
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/ribbon/toolbar.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/clsribbonbar.h"
#include "misc/clsframemain.h"
#include "common/guitestutil.h"
#include "common/useranswers.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "property/clsproperty.h"
#include "widgetctrl/clsiconselector.h"

namespace testutil {

// Makes the top-level window of `window` hold the X server's keyboard focus,
// asked of the server itself when it does not, and waits until the toolkit
// has seen it come (it routes keys only then). False when the window cannot
// get it (after a watchdog of 20 s; at once for the rest of a test that
// failed to get it before). Defined in gui/serverfocus.cpp.
bool HoldServerFocus(wxWindow* window);
// True when a top-level window of the program holds the X server's keyboard
// focus and the toolkit has seen it come; `window` is that window, or null
// for one the toolkit made itself (its own colour chooser). Defined in
// gui/serverfocus.cpp.
bool ProgramHoldsServerFocus(wxWindow*& window);
// True while the program holds the keyboard (or the pointer) for itself, as
// the toolkit's menus and lists do while they are open: the server sends
// them the keys (the presses) whatever window has the focus. Defined in
// gui/serverfocus.cpp.
bool ProgramGrabs(bool keyboard);
// The program's shown top-level window that the pointer meets at a screen
// point (the uppermost where several overlap), or null. Defined in
// gui/serverfocus.cpp.
wxWindow* TopLevelAt(const wxPoint& screen);

// Puts the X server's keyboard focus back where it was when this was made,
// for a test that starts another program on the display (which takes the
// focus for its window). Defined in gui/serverfocus.cpp.
class ServerFocusKept {
public:
    ServerFocusKept();
    ~ServerFocusKept();
    ServerFocusKept(const ServerFocusKept&) = delete;
    ServerFocusKept& operator=(const ServerFocusKept&) = delete;

private:
    unsigned long mWindow = 0;
    int mRevert = 0;
};

// Another client of the display takes the keyboard focus for a window of its
// own and closes it, as a program a test started does when it ends: the
// server's focus falls back to the root window, and its last change of focus
// is newer than any input this process has had. False when the display
// cannot be reached. Defined in gui/outsidekeys.cpp.
bool FocusTakenFromOutside();
// The X server's key repeat, and setting it. Defined in gui/outsidekeys.cpp.
bool ServerKeyRepeat();
void SetServerKeyRepeat(bool on);

// Makes every window test start with the pointer at the same place and fail
// when it leaves a button or key pressed or the pointer grabbed. Defined in
// gui/outsidekeys.cpp.
void InstallServerInputCheck();

// The toolkit's simulated keys and buttons, each press sent once the window
// it goes to holds the X server's keyboard focus, whatever an earlier test
// or another program on the display did with it: the window that has the
// program's focus for a key (or a dialog that holds the server's focus above
// it, as it takes the user's keys), the window under the pointer for a
// button; while the program's menu or list holds the keyboard or pointer,
// that takes them. A test whose window cannot get the focus fails at that
// press with the reason (the press is still sent: an open menu's Escape
// must not be held back). Releases are always sent.
class FocusedSimulator {
public:
    bool MouseMove(long x, long y) {
        mPointer = wxPoint(x, y);
        mPointerKnown = true;
        return mSim.MouseMove(x, y);
    }
    bool MouseMove(const wxPoint& screen) { return MouseMove(screen.x, screen.y); }
    bool MouseDown(int button = wxMOUSE_BTN_LEFT) {
        ReadyUnderPointer();
        return mSim.MouseDown(button);
    }
    bool MouseUp(int button = wxMOUSE_BTN_LEFT) { return mSim.MouseUp(button); }
    bool MouseClick(int button = wxMOUSE_BTN_LEFT) {
        ReadyUnderPointer();
        return mSim.MouseClick(button);
    }
    bool MouseDblClick(int button = wxMOUSE_BTN_LEFT) {
        ReadyUnderPointer();
        return mSim.MouseDblClick(button);
    }
    bool KeyDown(int keycode, int modifiers = wxMOD_NONE) {
        ReadyForKeys();
        return mSim.KeyDown(keycode, modifiers);
    }
    bool KeyUp(int keycode, int modifiers = wxMOD_NONE) { return mSim.KeyUp(keycode, modifiers); }
    bool Char(int keycode, int modifiers = wxMOD_NONE) {
        ReadyForKeys();
        return mSim.Char(keycode, modifiers);
    }
    bool Text(const char* text) {
        ReadyForKeys();
        return mSim.Text(text);
    }

private:
    // The keys mean the window with the program's focus; when the program
    // saw the focus leave (to another client), the window these hands last
    // made ready.
    void ReadyForKeys() {
        if (ProgramGrabs(true)) return;
        wxWindow* focus = wxWindow::FindFocus();
        wxWindow* window = focus ? wxGetTopLevelParent(focus) : nullptr;
        wxWindow* holder = nullptr;
        if (ProgramHoldsServerFocus(holder) &&
            (holder == window || !window || !holder || dynamic_cast<wxDialog*>(holder))) {
            if (holder) mLastReady = holder;
            return;
        }
        if (!window && mLastReady && mLastReady->IsShownOnScreen() &&
            std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), mLastReady) !=
                wxTopLevelWindows.end())
            window = mLastReady;
        if (!window) FAIL() << "no window of the program has the keyboard focus: a key would go nowhere";
        Ready(window, "the window with the keyboard focus");
    }
    // A press where no window of the program lies goes where a user's would.
    void ReadyUnderPointer() {
        if (ProgramGrabs(false)) return;
        if (wxWindow* window = TopLevelAt(mPointerKnown ? mPointer : wxGetMousePosition()))
            Ready(window, "the window under the pointer");
    }
    void Ready(wxWindow* window, const char* which) {
        mLastReady = wxGetTopLevelParent(window);
        if (HoldServerFocus(window)) return;
        FAIL() << "the window does not hold the X server's keyboard focus (" << which << ": \""
               << window->GetLabel().utf8_string() << "\")";
    }

    wxUIActionSimulator mSim;
    wxWindow* mLastReady = nullptr; // looked up among the live windows before use
    wxPoint mPointer;
    bool mPointerKnown = false;
};

class UserHands {
public:
    void ClickAt(const wxPoint& screen) {
        sim.MouseMove(screen);
        PumpEvents(10);
        sim.MouseClick();
        PumpEvents(20);
    }
    // Presses at a, moves to b in `steps` equal moves and releases there,
    // holding a modifier key (0: none) throughout.
    void DragFromTo(const wxPoint& a, const wxPoint& b, int steps = 4, int modifierKey = 0) {
        if (modifierKey) sim.KeyDown(modifierKey);
        sim.MouseMove(a);
        PumpEvents(20);
        sim.MouseDown();
        PumpEvents(20);
        for (int i = 1; i <= steps; ++i) {
            sim.MouseMove(a + wxPoint((b.x - a.x) * i / steps, (b.y - a.y) * i / steps));
            PumpEvents(15);
        }
        sim.MouseUp();
        PumpEvents(30);
        if (modifierKey) sim.KeyUp(modifierKey);
        PumpEvents(20);
    }
    // Rests the pointer at a screen point until cond() holds. A single move
    // can be lost while the toolkit is busy with a tip window it just showed,
    // so the pointer is nudged by one pixel and back while waiting.
    bool HoverUntil(const wxPoint& screen, const std::function<bool()>& cond, int timeoutMs = 3000) {
        sim.MouseMove(screen);
        int tick = 0;
        return PumpUntil(
            [&] {
                if (cond()) return true;
                if (++tick % 25 == 0) sim.MouseMove(screen + wxPoint((tick / 25) % 2, 0));
                return false;
            },
            timeoutMs);
    }
    // Turns the mouse wheel over a screen point: positive notches towards
    // the user (the page moves up), negative away. False when the X test
    // extension is missing. Defined in gui/outsidekeys.cpp.
    bool Wheel(const wxPoint& screen, int notches);
    // Tilts the wheel sideways over a screen point: positive notches to the
    // right (the page moves left), negative to the left. False when the X
    // test extension is missing. Defined in gui/outsidekeys.cpp.
    bool Tilt(const wxPoint& screen, int notches);
    void Click(wxWindow* w) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->IsShownOnScreen());
        // A control scrolled out of its panel's view is scrolled in first, as
        // the user would with the panel's bars.
        for (wxWindow* up = w->GetParent(); up && !up->IsTopLevel(); up = up->GetParent()) {
            auto* scrolled = dynamic_cast<wxScrolled<wxPanel>*>(up);
            if (!scrolled) continue;
            const wxRect seen(up->ClientToScreen(wxPoint(0, 0)), up->GetClientSize());
            const wxRect at = w->GetScreenRect();
            if (!seen.Contains(wxPoint(at.x + at.width / 2, at.y + at.height / 2))) ScrollTo(scrolled, w);
        }
        const wxRect r = w->GetScreenRect();
        ClickAt(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    // Clicks into a field and selects all of its text with Ctrl+A.
    void ClickIntoField(wxTextCtrl* field) {
        Click(field);
        ASSERT_TRUE(PumpUntil([field] { return wxWindow::FindFocus() == field; }, 3000))
            << "the click gave the field no focus";
        sim.Char('a', wxMOD_CONTROL);
        ASSERT_TRUE(PumpUntil(
            [field] {
                long from = 0, to = 0;
                field->GetSelection(&from, &to);
                return to - from == static_cast<long>(field->GetValue().length());
            },
            3000))
            << "Ctrl+A did not reach the field";
    }
    // Clicks into a field and types at the end of its text, keeping the focus there.
    void TypeAtEnd(wxTextCtrl* field, const char* text) {
        Click(field);
        ASSERT_TRUE(PumpUntil([field] { return wxWindow::FindFocus() == field; }, 3000))
            << "the click gave the field no focus";
        Press(WXK_END);
        Type(text);
    }
    void Type(const char* text) { sim.Text(text); }
    void Press(int key, int modifiers = wxMOD_NONE) { sim.Char(key, modifiers); }
    // Replaces a field's text by typing and applies it with Return.
    void TypeAndReturn(wxTextCtrl* field, const char* text) {
        ClickIntoField(field);
        if (::testing::Test::HasFatalFailure()) return;
        Type(text);
        ASSERT_TRUE(Shows(field, text)) << "typed characters did not arrive";
        Press(WXK_RETURN);
    }
    // Picks an entry of a choice with the keyboard: a click gives it the
    // focus (Escape closes the list the click opened), then the arrow keys
    // walk to the entry; every entry passed is applied on the way.
    void Choose(wxComboBox* combo, const wxString& text) {
        ASSERT_NE(combo, nullptr);
        const int target = combo->FindString(text, true);
        ASSERT_NE(target, wxNOT_FOUND) << text;
        Click(combo);
        Press(WXK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return combo->HasFocus() || wxWindow::FindFocus() == combo; }, 3000))
            << "the click gave the choice no focus";
        for (int at = combo->GetSelection(); at != target;) {
            const int next = at < target ? at + 1 : at - 1;
            Press(at < target ? WXK_DOWN : WXK_UP);
            ASSERT_TRUE(PumpUntil([&] { return combo->GetSelection() == next; }, 3000))
                << "the arrow key did not reach the choice";
            at = next;
        }
        PumpEvents(20);
    }
    static bool Shows(wxTextCtrl* field, const wxString& text) {
        return PumpUntil([&] { return field->GetValue() == text; }, 3000);
    }
    // Shows the property panel's page through a click on its icon.
    void ShowPage(Property_cls* property, int slot) {
        IconSelector_cls* selector = property->GetSelector();
        const wxRect r = selector->GetScreenRect();
        ClickAt(
            wxPoint(r.x + slot * (selector->mIconWidth + 1) + selector->mIconWidth / 2, r.y + r.height / 2));
        ASSERT_TRUE(PumpUntil([&] { return property->GetShownSlot() == slot; }, 3000));
    }
    // Presses and releases the left button over a ribbon tool; dropDown aims
    // at the arrow of a tool that has one.
    void ClickTool(FrameMain_cls* frame, int toolId, bool dropDown = false) {
        wxRibbonToolBar* bar = nullptr;
        for (int b = 0; b < 4 && !bar; ++b) {
            wxRibbonToolBar* candidate = frame->GetRibbon().GetToolBar(0, b);
            if (candidate && candidate->FindById(toolId)) bar = candidate;
        }
        ASSERT_NE(bar, nullptr) << "tool " << toolId;
        const wxRect r = bar->GetToolRect(toolId);
        ASSERT_FALSE(r.IsEmpty()) << "tool " << toolId;
        sim.MouseMove(bar->ClientToScreen(
            wxPoint(dropDown ? r.GetRight() - 3 : r.x + r.width / 3, r.y + r.height / 2)));
        PumpEvents(30);
        sim.MouseClick();
    }
    // Scrolls the panel until the window lies inside it, as the scroll bar does.
    static void ScrollTo(wxScrolled<wxPanel>* panel, wxWindow* w) {
        int unitX = 1, unitY = 1;
        panel->GetScrollPixelsPerUnit(&unitX, &unitY);
        const int top = w->GetScreenPosition().y - panel->GetScreenPosition().y;
        int x = 0, y = 0;
        panel->GetViewStart(&x, &y);
        if (unitY > 0) panel->Scroll(x, y + top / unitY - 1);
        PumpEvents(20);
        // A page wider than the panel: scroll sideways until the window is
        // in view, as the horizontal bar would.
        const int left = w->GetScreenPosition().x - panel->ClientToScreen(wxPoint(0, 0)).x;
        const int right = left + w->GetSize().x;
        const int client = panel->GetClientSize().x;
        if (unitX > 0 && (left < 0 || right > client)) {
            panel->GetViewStart(&x, &y);
            const int shift = left < 0 ? left / unitX - 1 : (right - client + unitX - 1) / unitX;
            panel->Scroll(std::max(0, x + shift), y);
            PumpEvents(20);
        }
    }
    // The text field of an item's row (component k of a vector).
    static wxTextCtrl* TextAt(MultiInputPanel_cls* panel, const ConfItem& item, size_t component = 0) {
        MultiInputRow* row = RowOf(panel, item);
        if (!row) return nullptr;
        std::vector<wxWindow*> fields = row->extraControls;
        if (fields.empty()) fields.push_back(row->mainControl);
        return component < fields.size() ? dynamic_cast<wxTextCtrl*>(fields[component]) : nullptr;
    }

    FocusedSimulator sim;
};

// Moves the pointer through screen points, letting the left button go after
// the first `releaseAfter` of them (never when negative), through a display
// connection of its own: the X server has taken all of it before this
// returns, but the toolkit gets no turn, so the input waits for the program
// as a user's hand does while the program is busy (in a slow draw). False
// when the X test extension is missing. Defined in gui/outsidekeys.cpp.
bool PointerFromOutside(const std::vector<wxPoint>& moves, int releaseAfter = -1);

// The colours the X server shows on a row of the screen from a point on,
// read through a display connection of its own (what the user sees, also
// while the program is busy); empty when the row cannot be read. Defined in
// gui/outsidekeys.cpp.
std::vector<wxColour> ScreenRowFromOutside(const wxPoint& from, int width);

// Presses a key (an X key symbol: 0xff1b is Escape) every `everyMs` from a
// thread of its own, through a display connection of its own, for as long as
// it lives: the key reaches the window with the input focus while the main
// thread is busy with work that must take it (a running command). The keys
// are the X server's test keys, as a keyboard's. Defined in gui/outsidekeys.cpp.
class OutsideKeys {
public:
    OutsideKeys(unsigned long keysym, int everyMs);
    ~OutsideKeys();
    OutsideKeys(const OutsideKeys&) = delete;
    OutsideKeys& operator=(const OutsideKeys&) = delete;
    // Presses made so far.
    int Sent() const { return mSent.load(); }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mSent{0};
    std::thread mThread;
};

} // namespace testutil
