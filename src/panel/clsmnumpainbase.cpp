/*
 * Stacks input sections under collapsible headers in a scrolling panel and passes dropped sections
 * on to whoever owns their list. AddSection extends the section, header, insert slot and eye lists
 * together, so one index means the same section in all four. BuildLayout adds a final slot and
 * places everything in the sizer, so it has to run once, after the last AddSection. The later
 * state and refresh methods walk these lists. Drops go by owner name through one table of move
 * functions shared by all panels.
 */
#include "panel/clsmnumpainbase.h"

#include <wx/intl.h>
#include <algorithm>
#include <map>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "param/clscolorprovider.h"
#include "panel/clshideandshowbutton.h"
#include "panel/clsinserttarget.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clswheelpassing.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsvcenter.h"

namespace {
// Being local to the function, the table is created on first use, so an owner can register at any
// time, even during static initialisation.
std::map<wxString, SectionMoveFunction>& MoveHandlers() {
    static std::map<wxString, SectionMoveFunction> handlers;
    return handlers;
}

// The button becomes a child window of parent, which deletes it; callers must not.
BitmapPanel_cls* MakeHeaderButton(wxWindow* parent, int id, const wxSize& size, const wxString& icon,
                                  const wxString& pressed) {
    auto* b = new BitmapPanel_cls(parent, id, wxDefaultPosition, size);
    b->AddImageNames(icon, &pressed);
    b->mSendsCommands = 1;
    return b;
}
} // namespace

// One function per owner: a new one replaces the old, and an empty one removes the entry, which an
// owner can use before it goes away.
void SetSectionMoveHandler(const wxString& owner, SectionMoveFunction move) {
    if (move)
        MoveHandlers()[owner] = std::move(move);
    else
        MoveHandlers().erase(owner);
}

bool HasSectionMoveHandler(const wxString& owner) {
    return MoveHandlers().count(owner) != 0;
}

MNumPainBase_cls::MNumPainBase_cls(wxWindow* parent, const wxSize& size, bool scroll)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, size, wxVSCROLL, "panel") {
    if (scroll) {
        ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
        // Scrolling works vertically only. The call below sets 10 pixels per step and 50 steps
        // each way, a first virtual size of 500 by 500.
        EnableScrolling(false, true);
        SetScrollbars(10, 10, 50, 50);
    }
    REQUIRE_GLOBAL(gColorProvider).SetPanelBackground(this, "EditPanel");
    PassUnusedWheelOn(*this);
}

// Defined here because the header only forward-declares HideAndShowButton_cls, and destroying the
// unique_ptr headers needs the complete type.
MNumPainBase_cls::~MNumPainBase_cls() = default;

wxSize MNumPainBase_cls::GetBestVirtualSize() const {
    wxSize size = wxScrolled<wxPanel>::GetBestVirtualSize();
    // With a client width of 300 and a minimum of 260 the result is 300; with a minimum of 360 it
    // is 360. Without a sizer the client width is used. The height stays as the base computed it.
    size.x = std::max(GetClientSize().x, GetSizer() ? GetSizer()->GetMinSize().x : 0);
    return size;
}

// The slot's number is the list size before the push, so it equals the position at which a drop
// would insert. The null entry keeps the indices matched to the sections, and dragReorder has to
// be set before the first section is added.
void MNumPainBase_cls::AppendInsertSlot() {
    insertTargets.push_back(
        dragReorder == 1 ? new InsertTarget_cls(this, static_cast<int>(insertTargets.size())) : nullptr);
}

void MNumPainBase_cls::AddSection(MultiInputPanel_cls* section, wxArrayString& closedList,
                                  const wxString& name, bool eyeBit, bool relayoutFlag) {
    sections.push_back(section);
    auto header = std::make_unique<HideAndShowButton_cls>(closedList, section, name);
    header->relayout = relayoutFlag ? 1 : 0;
    headers.push_back(std::move(header));
    AppendInsertSlot();
    eyeBits.push_back(eyeBit);
}

void MNumPainBase_cls::BuildLayout(wxSizer* sizer) {
    // One slot more than there are sections: three sections have slots 0 to 3, the last one for
    // dropping at the end.
    AppendInsertSlot();
    eyeToggles.clear();
    for (size_t i = 0; i < sections.size(); ++i) {
        if (insertTargets[i]) sizer->Add(insertTargets[i], 0, wxEXPAND);
        HideAndShowButton_cls& header = *headers[i];
        MultiInputPanel_cls* section = sections[i];
        auto addHandle = [&](wxSizer* to) {
            if (dragReorder == 1) to->Add(new DragButton_cls(this, header.label->GetLabel()), 0, 0);
        };
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // This case comes first, so with hideFirstButton set the first section gets no eye or
        // close button even when eyeAndClose is on, and eyeToggles then starts with the second
        // section.
        if (i == 0 && hideFirstButton == 1) {
            header.AddToSizer(row);
            addHandle(row);
            row->AddStretchSpacer();
            BitmapPanel_cls* hide = MakeHeaderButton(this, CommandId::kShowHideToggle, wxSize(20, 20),
                                                     "wxART_HIDE", "wxART_HIDE_P");
            hide->mMargin = wxSize(1, 1);
            hide->SetToolTip(_("Hide the side panel"));
            row->Add(hide, 0, 0);
        } else if (eyeAndClose == 1) {
            header.AddToSizer(row);
            row->AddSpacer(6);
            auto* eye = new BitmapPanel_cls(this, CommandId::kSectionEye, wxDefaultPosition, wxSize(14, 14));
            const wxString eyeOff = "wxART_EYE_S_N", eyeOn = "wxART_EYE_S_P";
            // The off image is added first and the on image second, so mStateIndex 0 shows off and
            // 1 shows on.
            eye->AddImageNames(eyeOff, &eyeOff);
            eye->AddImageNames(eyeOn, &eyeOn);
            eye->mSendsCommands = 1;
            eye->mStateIndex = (i < eyeBits.size() && eyeBits[i]) ? 1 : 0;
            // All eye buttons send the same command, so the section name travels along to tell
            // which one was pressed.
            eye->mEventText = section->GetName();
            eye->SetToolTip(_("Switch on or off"));
            eyeToggles.push_back(eye);
            row->Add(new VCenter_cls(eye), 0, wxEXPAND);
            row->AddStretchSpacer();
            addHandle(row);
            BitmapPanel_cls* close = MakeHeaderButton(this, CommandId::kSectionClose, wxSize(20, 20),
                                                      "wxART_CLOSE_PANEL", "wxART_CLOSE_PANEL_P");
            close->mHoverHighlight = 1;
            close->mMargin = wxSize(1, 1);
            close->mEventText = section->GetName();
            close->SetToolTip(_("Remove"));
            row->Add(close, 0, 0);
        } else if (section->warning) {
            header.AddToSizer(row);
            row->AddStretchSpacer();
            auto* icon = new BitmapPanel_cls(this, wxID_ANY, wxDefaultPosition, wxSize(18, 18));
            const wxString warn = "wxART_WARNING";
            icon->AddImageNames(warn, &warn);
            row->Add(new VCenter_cls(icon), 0, wxEXPAND);
            // Remembered in the section so that the icon can be reached from there after the
            // layout.
            section->warningIcon = icon;
        } else {
            header.AddToSizer(row);
        }
        sizer->Add(row, 0, wxEXPAND);
        sizer->Add(section, 0, wxEXPAND);
    }
    if (!insertTargets.empty() && insertTargets.back()) sizer->Add(insertTargets.back(), 0, wxEXPAND);
}

// With duplicate names the first section added wins; null means that none has the name.
MultiInputPanel_cls* MNumPainBase_cls::FindSection(const wxString& name) const {
    for (MultiInputPanel_cls* s : sections)
        if (s->GetName() == name) return s;
    return nullptr;
}

MultiInputPanel_cls* MNumPainBase_cls::SectionHolding(const ConfItem* item) const {
    for (MultiInputPanel_cls* s : sections)
        if (s->RowOfItem(item) >= 0) return s;
    return nullptr;
}

bool MNumPainBase_cls::HoldsDeletedData() const {
    for (const MultiInputPanel_cls* s : sections)
        if (s->HoldsDeletedData()) return true;
    return false;
}

void MNumPainBase_cls::SyncHeaderToggles() {
    for (auto& h : headers) {
        // Changes only the toggle's picture, 0 for a name in the closed list and 1 otherwise; the
        // sections themselves follow in ApplySectionStates.
        h->toggle->mStateIndex = StringListContains(h->closedList, h->name) ? 0 : 1;
        h->toggle->Refresh();
    }
}

void MNumPainBase_cls::ApplySectionStates(bool relayoutFlag) {
    for (auto& h : headers)
        h->ApplyState();
    // Layout comes after all headers have applied their state, so it sees the final set of visible
    // sections; the parent follows because this panel's needs may have changed.
    if (relayoutFlag) {
        Layout();
        if (GetParent()) GetParent()->Layout();
    }
}

void MNumPainBase_cls::SetEyeStates(const std::vector<bool>& bits) {
    // Toggles beyond a shorter list keep their state.
    for (size_t i = 0; i < eyeToggles.size() && i < bits.size(); ++i) {
        // The bits are matched to the toggles by position, not to the sections.
        eyeToggles[i]->mStateIndex = bits[i] ? 1 : 0;
        eyeToggles[i]->Refresh();
    }
}

void MNumPainBase_cls::RefreshValues() {
    for (MultiInputPanel_cls* s : sections)
        s->RefreshValues();
}

void MNumPainBase_cls::HighlightInsertTarget() {
    const wxPoint mouse = wxGetMousePosition();
    for (InsertTarget_cls* t : insertTargets) {
        if (!t) continue;
        // Built in screen coordinates because the mouse position is too. Slots the mouse is not
        // over are switched off in the same pass, so an old highlight does not linger.
        const wxRect rect(t->GetScreenPosition(), t->GetSize());
        t->SetHighlighted(rect.Contains(mouse));
    }
}

// Takes the drag text apart from the front. "DraggingPanel::SceneObjCtrl::X::Sphere" with index 2
// calls the SceneObjCtrl function with "Sphere" and 2; the third part is dropped unread. Another
// prefix, another owner or an owner without a registered function ends the drop with no effect.
void MNumPainBase_cls::MoveDroppedItem(const wxString& path, int index) {
    wxString rest = path;
    if (TakeFirstToken(rest, "::") != "DraggingPanel") return;
    const wxString owner = TakeFirstToken(rest, "::");
    if (owner != "FilterCtrl" && owner != "SceneObjCtrl") return;
    TakeFirstToken(rest, "::");
    auto it = MoveHandlers().find(owner);
    if (it == MoveHandlers().end() || !it->second) return;
    it->second(rest, index);
}
