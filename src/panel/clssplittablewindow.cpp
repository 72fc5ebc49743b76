/*
 * Divides a window into panels kept as a binary tree: a split node shows two child nodes, and a
 * leaf shows one panel or nothing. Splitting, removing, turning and swapping reshape the tree,
 * while the dispatch, find and count methods walk it down to the leaves. WriteLayout and
 * ReadLayout turn the tree into nested text lines and back, and TakeLayoutBlock checks such text
 * without making a window. childA, childB and parentWindow stand beside the splitter's own window
 * pointers, so a change to the tree has to update both.
 */
#include "panel/clssplittablewindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <wx/log.h>
#include <wx/sizer.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clslinesource.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "panel/clswxpanelex.h"
#include "widgetctrl/clspostevent.h"

namespace {
// Twice kMinimumPane, so an area is split only when it has about 80 pixels for either half.
constexpr int kMinimumSplitExtent = 160;
constexpr int kMinimumPane = 80;
constexpr int kFitMinimumSizeCommand = CommandId::kFitMinimumSize;

// First token and rest of a layout line.
void SplitLine(const wxString& line, wxString& first, wxString& rest) {
    // TakeFirstToken removes the token from rest: "SplittableWindow::SeparatePanel::H::200" gives
    // first "SplittableWindow" and rest "SeparatePanel::H::200".
    rest = line;
    first = TakeFirstToken(rest, "::");
}

int ReadSashPosition(const wxString& token) {
    const std::string ascii = NumText::ToAscii(token);
    const long long v = NumText::ParseLongLong(ascii.c_str());
    // Positions are window pixels; anything beyond int range is nonsense.
    return static_cast<int>(std::clamp<long long>(v, -1000000, 1000000));
}

// Skips the lines of a panel tree whose opening line was read, up to the
// "SplittableWindow::Close" that ends it, without descending into it.
void SkipTree(LineSource& lines) {
    // Starts at 1 for the opening line the caller has already read. For a split with two leaves
    // the count runs 1, 2, 1, 2, 1, 0, because a leaf has a close line of its own; "PanelA" and
    // "PanelB" do not count.
    long open = 1;
    wxString line, first, rest;
    while (open > 0 && lines.ReadLine(line)) {
        SplitLine(line, first, rest);
        if (first != "SplittableWindow") continue;
        if (rest == "Close")
            --open;
        else if (rest == "Panel" || rest.StartsWith("SeparatePanel"))
            ++open;
    }
}
// Whether a line opens a node of a panel tree; split tells which kind.
bool IsNodeLine(const wxString& line, bool& split) {
    if (line == "SplittableWindow::Panel") {
        split = false;
        return true;
    }
    wxString rest = line;
    if (TakeFirstToken(rest, "::") != "SplittableWindow" || TakeFirstToken(rest, "::") != "SeparatePanel")
        return false;
    const wxString direction = TakeFirstToken(rest, "::");
    long sash = 0;
    split = true;
    // ToLong accepts the text only when the whole of it is a number, so "H::200" passes and
    // "H::200px" does not. ReadNode is more lenient: it warns about an unknown direction and goes
    // on.
    return (direction == "H" || direction == "V") && rest.ToLong(&sash);
}
} // namespace

// Checks the tree with an explicit stack of open nodes instead of recursion, so deep nesting costs
// heap and not call stack. Accepted lines are collected in text without comments and blank lines.
// On a line that does not fit, the source is set back to the start of that line and why tells the
// reason.
bool SplittableWindow_cls::TakeLayoutBlock(LineSource& lines, const wxString& endLine, wxString& text,
                                           wxString& why) {
    // Leaf stages: 0 before its panel line, 1 after it, 2 after the panel's
    // settings block. Split stages: 0 before "PanelA", 1 before side A, 2
    // before "PanelB", 3 before side B, 4 before its end line.
    struct Node {
        bool split;
        int stage;
    };
    std::vector<Node> open;
    wxString line;
    // Holds the position in front of the line being checked, so that a failure can put that line
    // back for the caller.
    size_t before = lines.Tell();
    for (; lines.ReadLine(line); before = lines.Tell()) {
        // Comment and blank lines may stand anywhere, as the layout reader skips them.
        if (line.StartsWith("--") || line.Strip(wxString::both).empty()) continue;
        bool split = false;
        bool fits = false;
        if (open.empty()) {
            // The end line counts only outside a tree. It is consumed but not added to text, and a
            // block with no tree at all is accepted too.
            if (line == endLine) return true;
            fits = IsNodeLine(line, split);
            if (fits) open.push_back(Node{split, 0});
        } else if (open.back().split) {
            Node& node = open.back();
            if (node.stage == 0 || node.stage == 2) {
                fits = line == (node.stage == 0 ? "PanelA" : "PanelB");
                if (fits) ++node.stage;
            } else if (node.stage == 1 || node.stage == 3) {
                fits = IsNodeLine(line, split);
                if (fits) {
                    // The stage moves on before push_back, which may reallocate the vector and
                    // leave node dangling.
                    ++node.stage;
                    open.push_back(Node{split, 0});
                }
            } else {
                fits = line == "SplittableWindow::Close";
                if (fits) open.pop_back();
            }
        } else {
            Node& node = open.back();
            if (line == "SplittableWindow::Close") {
                fits = true;
                open.pop_back();
            } else if (node.stage == 0 && line.StartsWith("wxPanelEX::")) {
                // The prefix "wxPanelEX::" is 11 characters long, so the key starts there.
                // "Undefiend" is accepted whatever FindPanelKind returns for it.
                const wxString key = line.Mid(11);
                fits = FindPanelKind(key) >= 0 || key == "Undefiend";
                node.stage = 1;
            } else if (node.stage == 1 && line.StartsWith("ConfItemList::Begin::")) {
                // The panel's settings: any item lines up to the list's end,
                // but no line of the tree or of the window.
                text << line << "\n";
                for (before = lines.Tell(); lines.ReadLine(line); before = lines.Tell()) {
                    if (line.StartsWith("SplittableWindow::") || line == endLine) break;
                    text << line << "\n";
                    if (line == "ConfItemList::End") break;
                }
                if (line != "ConfItemList::End") {
                    // before was moved along by the inner loop, so the source returns to the line
                    // that broke the settings off, not to their first line.
                    lines.Seek(before);
                    why = "a panel's settings have no end line";
                    return false;
                }
                node.stage = 2;
                // The settings are already in text and fits is still false, so the common check
                // below must be passed over.
                continue;
            }
        }
        if (!fits) {
            lines.Seek(before);
            why = wxString::Format("the line \"%s\" cannot stand where it is", line);
            return false;
        }
        text << line << "\n";
    }
    // Running out of lines is accepted when no node is open, even though endLine was not met.
    if (open.empty()) return true;
    why = "the layout ends before its last panel";
    return false;
}

SplittableWindow_cls::SplittableWindow_cls(wxWindow* parent, bool root)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D,
                       root ? "SplittableWindow" : "splitter"),
      parentWindow(parent), isRoot(root) {
    // With gravity 0 the splitter alone would give a size change to the second pane;
    // OnSizeKeepShare shares it out between both.
    SetSashGravity(0.0);
    Bind(wxEVT_SIZE, &SplittableWindow_cls::OnSizeKeepShare, this);
}

// Measures along the axis the sash moves on: the width for panes side by side, the height for
// panes one above the other.
int SplittableWindow_cls::Extent() const {
    const wxSize size = GetClientSize();
    return GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
}

void SplittableWindow_cls::OnSizeKeepShare(wxSizeEvent& event) {
    if (IsSplit()) {
        // The share is taken from the size before this one when the sash
        // stood where it was put (by a layout, a split or the user's drag)
        // inside it; a sash pushed aside by a window too small for it, or
        // put before the window had its size, keeps the share it had.
        const int last = GetSplitMode() == wxSPLIT_VERTICAL ? m_lastSize.x : m_lastSize.y;
        const int sash = GetSashPosition();
        // INT_MAX is the splitter's mark for having no sash position still waiting to be applied.
        if (m_requestedSashPosition == INT_MAX && sash > 0 && sash < last)
            mSashShare = static_cast<double>(sash) / last;
        const int extent = Extent();
        // A sash at 300 of 1000 gives the share 0.3, so a new extent of 500 puts it at 150; the
        // 0.5 rounds to the nearest pixel. A negative share means that none has been measured yet.
        // No redraw is asked for, as the splitter's handler runs next.
        if (mSashShare >= 0.0 && extent > 0)
            SetSashPosition(static_cast<int>(mSashShare * extent + 0.5), false);
    }
    // The splitter's own handler lays the panes out.
    wxSplitterWindow::OnSize(event);
}

SplittableWindow_cls::~SplittableWindow_cls() = default;

// Null for a split node, for an empty leaf, and for a window that is not a wxPanelEX.
wxPanelEX* SplittableWindow_cls::GetPanel() const {
    if (IsSplit()) return nullptr;
    return dynamic_cast<wxPanelEX*>(GetWindow1());
}

// Turns this leaf into a split node: its panel moves down into a new childA, and childB gets a
// panel of newKind, or of the present panel's kind when newKind is negative. Nothing happens when
// the node is already split or too small along the chosen axis, so callers have to look at IsSplit
// afterwards.
void SplittableWindow_cls::Split(bool vertical, int newKind) {
    if (IsSplit()) return;
    const wxSize client = GetClientSize();
    if ((vertical ? client.x : client.y) < kMinimumSplitExtent) return;
    wxWindow* panelWindow = GetWindow1();
    auto* panel = dynamic_cast<wxPanelEX*>(panelWindow);
    const int kind = panel ? panel->GetKind() : -1;

    childA = new SplittableWindow_cls(this, false);
    childB = new SplittableWindow_cls(this, false);
    if (panelWindow) {
        // childA takes the panel's place in this splitter before the panel is reparented, so the
        // splitter does not go on pointing at a window it no longer owns.
        ReplaceWindow(panelWindow, childA);
        panelWindow->Reparent(childA);
        if (panel) panel->SetParentSplitter(childA);
        childA->Initialize(panelWindow);
    }
    CreatePanelByType(childB, PanelKindKey(newKind >= 0 ? newKind : kind), true);
    // The old share belongs to an earlier sash; the next size event measures a new one. The
    // position 0 passed below asks the splitter for the middle.
    mSashShare = -1.0;
    if (vertical)
        SplitVertically(childA, childB, 0);
    else
        SplitHorizontally(childA, childB, 0);
    SetMinimumPaneSize(kMinimumPane);
    PostMenuCommand(wxGetTopLevelParent(this), kFitMinimumSizeCommand);
}

void SplittableWindow_cls::DestroyPanel(wxPanelEX* panel) {
    // The last panel of a frame stays.
    if (isRoot) return;
    // Fetched now, because this node may be gone by the time the command is posted.
    wxWindow* top = wxGetTopLevelParent(this);
    if (panel) panel->Destroy();
    // The parent destroys this leaf: nothing of this object is touched after.
    if (auto* parentNode = dynamic_cast<SplittableWindow_cls*>(parentWindow)) parentNode->RemoveChild(this);
    PostMenuCommand(top, kFitMinimumSizeCommand);
}

// Takes one side away and closes the gap with the other. If the other side is a leaf, its panel
// moves up into this node. If it is a split, it takes this node's place in the frame or in the
// grandparent: in root(A, this(B, C)) with C split, removing B leaves root(A, C).
void SplittableWindow_cls::RemoveChild(SplittableWindow_cls* child) {
    if (!IsSplit() || !child) return;
    SplittableWindow_cls* other = nullptr;
    if (child == childA)
        other = childB;
    else if (child == childB)
        other = childA;
    else
        return;
    // Unsplit keeps the other window as the single one whichever side child was on, so child can
    // then be destroyed.
    Unsplit(child);
    child->Destroy();
    childA = childB = nullptr;
    if (!other) return;

    if (!other->IsSplit()) {
        // The remaining leaf's panel moves up; this node becomes that leaf.
        wxWindow* w = other->GetWindow1();
        if (!w) {
            other->Destroy();
            return;
        }
        w->Reparent(this);
        if (auto* p = dynamic_cast<wxPanelEX*>(w)) p->SetParentSplitter(this);
        // other goes only after its panel was reparented, since destroying a window destroys its
        // children too.
        if (ReplaceWindow(other, w)) other->Destroy();
        return;
    }

    if (isRoot) {
        // The split subtree becomes the new root of this tree's own frame.
        wxWindow* frame = parentWindow;
        other->Reparent(frame);
        other->parentWindow = frame;
        other->isRoot = true;
        other->SetName("SplittableWindow");
        if (wxSizer* sizer = frame ? frame->GetSizer() : nullptr) {
            // Replace fails when this node is not in the sizer, and the new root is then added as
            // a new item.
            if (!sizer->Replace(this, other)) sizer->Add(other, 1, wxEXPAND);
        }
        // The owner is told before this node is destroyed, so it can switch to the new root in
        // time.
        if (auto* owner = dynamic_cast<SplittableRootOwner*>(frame)) owner->SetSplittableRoot(other);
        if (frame) frame->Layout();
        Destroy();
        return;
    }

    auto* grand = dynamic_cast<SplittableWindow_cls*>(parentWindow);
    if (!grand) return;
    other->Reparent(grand);
    other->parentWindow = grand;
    // The grandparent's child pointer and its splitter pane both have to change from this node to
    // other; WriteLayout and the tree walks follow the former, the display the latter.
    if (grand->childA == this)
        grand->childA = other;
    else if (grand->childB == this)
        grand->childB = other;
    if (grand->ReplaceWindow(this, other)) Destroy();
}

// The search starts at this node itself. A leaf therefore gets the split it sits in, and a root
// that is a leaf gets null.
SplittableWindow_cls* SplittableWindow_cls::FindSplitAbove() {
    SplittableWindow_cls* node = this;
    while (node) {
        if (node->IsSplit()) return node;
        if (node->isRoot) return nullptr;
        node = dynamic_cast<SplittableWindow_cls*>(node->parentWindow);
    }
    return nullptr;
}

void SplittableWindow_cls::ResplitWith(wxWindow* first, wxWindow* second, wxSplitMode mode) {
    // The share was measured for the old arrangement and may even belong to the other axis, so it
    // is dropped and the sash starts in the middle.
    mSashShare = -1.0;
    if (mode == wxSPLIT_VERTICAL)
        SplitVertically(first, second, 0);
    else
        SplitHorizontally(first, second, 0);
    // Unsplit hides the window it removes, so both are shown again here.
    first->Show();
    second->Show();
}

void SplittableWindow_cls::ChangeDirection() {
    SplittableWindow_cls* node = FindSplitAbove();
    if (!node) return;
    wxWindow* first = node->GetWindow1();
    wxWindow* second = node->GetWindow2();
    // The mode is read before Unsplit because the new split is derived from it.
    const wxSplitMode mode = node->GetSplitMode();
    node->Unsplit(second);
    node->ResplitWith(first, second, mode == wxSPLIT_VERTICAL ? wxSPLIT_HORIZONTAL : wxSPLIT_VERTICAL);
}

void SplittableWindow_cls::SwapPanels() {
    SplittableWindow_cls* node = FindSplitAbove();
    if (!node) return;
    wxWindow* first = node->GetWindow1();
    wxWindow* second = node->GetWindow2();
    const wxSplitMode mode = node->GetSplitMode();
    node->Unsplit(first);
    node->ResplitWith(second, first, mode);
    // childA has to stay the first window and childB the second, because WriteLayout writes childA
    // under "PanelA".
    std::swap(node->childA, node->childB);
}

// Works from the leaves up and sets the minimum pane size of each split on the way. A leaf needs
// 80. A split of two leaves returns 80 + 80 + 6 = 166; beside another leaf, the split above it
// gets the pane minimum max(166, 80) = 166 and returns 252.
int SplittableWindow_cls::FitMinimumSize() {
    if (!IsSplit() || !childA || !childB) return kMinimumPane;
    const int a = childA->FitMinimumSize();
    const int b = childB->FitMinimumSize();
    SetMinimumPaneSize(std::max(a, b));
    return a + b + 6;
}

// Writes a node as an opening line, its content and a close line, calling itself for both sides.
// Panes side by side with the sash at 300 begin with "SplittableWindow::SeparatePanel::V::300".
void SplittableWindow_cls::WriteLayout(wxString& out) {
    if (IsSplit() && childA && childB) {
        out << "SplittableWindow::SeparatePanel::" << (GetSplitMode() == wxSPLIT_HORIZONTAL ? "H::" : "V::")
            << GetSashPosition() << "\n";
        out << "PanelA\n";
        childA->WriteLayout(out);
        out << "PanelB\n";
        childB->WriteLayout(out);
        out << "SplittableWindow::Close\n";
        return;
    }
    out << "SplittableWindow::Panel\n";
    // A leaf left empty by a layout it could not build writes no panel line,
    // so it reads back as an empty leaf.
    if (wxPanelEX* panel = GetPanel()) panel->WriteSettings(out);
    out << "SplittableWindow::Close\n";
}

// The caller has already read the opening line and passes its remaining tokens. The scales are
// held within 0 to 1, so sash positions can shrink but not grow. One LayoutRead goes through the
// whole recursion and carries the panel count and the logged flag.
void SplittableWindow_cls::ReadLayout(LineSource& lines, const wxString& second, const wxString& rest,
                                      double scaleX, double scaleY) {
    LayoutRead read;
    read.scaleX = std::clamp(scaleX, 0.0, 1.0);
    read.scaleY = std::clamp(scaleY, 0.0, 1.0);
    ReadNode(lines, second, rest, 0, read);
}

void SplittableWindow_cls::ReadNode(LineSource& lines, const wxString& second, const wxString& rest,
                                    int depth, LayoutRead& read) {
    // Only splits are tested, as a leaf does not nest further. SkipTree reads up to the matching
    // close line, so the caller goes on at the right place.
    if (second == "SeparatePanel" && depth >= kMaxLayoutDepth) {
        // Each level is a window and a call: a tree nested this deep is no
        // real layout, and building it would freeze or overflow the stack.
        wxLogWarning("Layout text: splits nested deeper than %d levels are left out; the rest of the layout "
                     "is read",
                     kMaxLayoutDepth);
        SkipTree(lines);
        return;
    }
    if (second == "Panel") {
        // Counted in the shared state, so the limit tested in ReadSplit holds for the whole layout
        // and not for one branch.
        ++read.panels;
        ReadLeaf(lines);
        return;
    }
    if (second == "SeparatePanel") {
        wxString r = rest;
        const wxString direction = TakeFirstToken(r, "::");
        // An H split has its sash across the height, so it takes the vertical scale: position 300
        // with scaleY 0.5 becomes 150. An unknown direction is scaled and split like V.
        const double scale = direction == "H" ? read.scaleY : read.scaleX;
        const int sash = static_cast<int>(std::lround(ReadSashPosition(TakeFirstToken(r, "::")) * scale));
        if (direction != "H" && direction != "V")
            wxLogWarning(
                "Layout text: split direction \"%s\" is neither H nor V; the split is made side by side",
                direction);
        ReadSplit(lines, direction == "H", sash, depth, read);
        return;
    }
    wxLogWarning("Layout text: unknown panel-tree line \"SplittableWindow::%s\" is skipped", second);
}

void SplittableWindow_cls::ReadLeaf(LineSource& lines) {
    wxString line, first, rest;
    while (lines.ReadLine(line)) {
        SplitLine(line, first, rest);
        if (first == "wxPanelEX") {
            wxString r = rest;
            const wxString key = TakeFirstToken(r, "::");
            // The line after the panel line is read ahead, because ReadSettings takes its first
            // settings line already split into tokens.
            const bool more = lines.ReadLine(line);
            if (more)
                SplitLine(line, first, rest);
            else
                first = rest = wxString();
            // A second panel line in one leaf replaces the first panel. The
            // splitter forgets it first: when no new panel can be made, the
            // leaf must not keep pointing at the destroyed one.
            if (wxWindow* old = GetWindow1()) {
                m_windowOne = nullptr;
                old->Destroy();
            }
            wxPanelEX* panel = CreatePanelOfKind(this, FindPanelKind(key));
            if (panel) Initialize(panel);
            if (!panel)
                wxLogWarning("Layout text: no panel can be made for \"%s\"; the place stays empty", key);
            else if (more)
                panel->ReadSettings(lines, first, rest);
            if (!more) return;
        }
        // After a panel line, first and rest come from the line read ahead, so a close line right
        // behind it can still end the leaf.
        if (first == "SplittableWindow" && rest == "Close") return;
    }
}

// Reads both sides as children of this window and joins them only at the end, when it is known
// which of them exist. The close line of this split is consumed here, those of the sides by
// ReadNode.
void SplittableWindow_cls::ReadSplit(LineSource& lines, bool horizontal, int sash, int depth,
                                     LayoutRead& read) {
    SplittableWindow_cls* a = nullptr;
    SplittableWindow_cls* b = nullptr;
    bool capped = false;
    wxString line, first, rest;
    while (lines.ReadLine(line)) {
        SplitLine(line, first, rest);
        if (first == "PanelA" || first == "PanelB") {
            wxString next;
            // The line after "PanelA" or "PanelB" opens the side's tree; its first token is
            // dropped and the second tells the kind of node.
            if (!lines.ReadLine(next)) break;
            wxString r = next;
            TakeFirstToken(r, "::");
            const wxString second = TakeFirstToken(r, "::");
            if (read.panels >= kMaxLayoutPanels) {
                // The side is left out whole; the split keeps what was read.
                if (!read.capLogged)
                    wxLogWarning("Layout text: a layout holds at most %d panels; the panels after them are "
                                 "left out",
                                 kMaxLayoutPanels);
                read.capLogged = true;
                capped = true;
                // Only these two kinds open a tree with a close line of its own. Skipping after
                // another line would swallow the close line of this split.
                if (second == "Panel" || second == "SeparatePanel") SkipTree(lines);
                continue;
            }
            auto* node = new SplittableWindow_cls(this, false);
            node->Hide();
            node->ReadNode(lines, second, r, depth + 1, read);
            node->Show();
            // The slot is chosen after the side has been read, and by its label, so "PanelB" may
            // come before "PanelA" in the text.
            SplittableWindow_cls*& slot = (first == "PanelA") ? a : b;
            // A repeated side replaces the one read before.
            if (slot) slot->Destroy();
            slot = node;
            continue;
        }
        if (first == "SplittableWindow" && rest == "Close") break;
    }
    if (a && b) {
        if (wxWindow* old = GetWindow1()) {
            // A node that already held a panel gives it up for the two sides.
            if (old != a && old != b) {
                Unsplit();
                old->Destroy();
            }
        }
        childA = a;
        childB = b;
        mSashShare = -1.0;
        if (horizontal)
            SplitHorizontally(a, b, sash);
        else
            SplitVertically(a, b, sash);
        SetMinimumPaneSize(kMinimumPane);
        return;
    }
    // A split with a missing side cannot be shown as a split: keep the side
    // that was read, as the single window of this node.
    if (!capped)
        wxLogWarning("Layout text: a split without both of its sides; the side that was read is kept alone");
    SplittableWindow_cls* only = a ? a : b;
    if (!only) return;
    if (!only->IsSplit()) {
        wxWindow* w = only->GetWindow1();
        if (w) {
            // The panel leaves the inner node before that node is destroyed, otherwise it would be
            // destroyed with it.
            w->Reparent(this);
            if (auto* p = dynamic_cast<wxPanelEX*>(w)) p->SetParentSplitter(this);
            Initialize(w);
        }
        only->Destroy();
        return;
    }
    // Both children of the side that was read move up to this node.
    SplittableWindow_cls* ca = only->childA;
    SplittableWindow_cls* cb = only->childB;
    // Direction and sash position are read now, because Unsplit gives them up.
    const wxSplitMode mode = only->GetSplitMode();
    const int pos = only->GetSashPosition();
    only->Unsplit(cb);
    only->Unsplit(ca);
    // Both windows and their parentWindow pointers move to this node before the emptied node is
    // destroyed. FindSplitAbove and RemoveChild climb by parentWindow, so a stale one would lead
    // them to a destroyed node.
    ca->Reparent(this);
    cb->Reparent(this);
    ca->parentWindow = this;
    cb->parentWindow = this;
    only->childA = only->childB = nullptr;
    only->Destroy();
    childA = ca;
    childB = cb;
    mSashShare = -1.0;
    if (mode == wxSPLIT_HORIZONTAL)
        SplitHorizontally(ca, cb, pos);
    else
        SplitVertically(ca, cb, pos);
    ca->Show();
    cb->Show();
    SetMinimumPaneSize(kMinimumPane);
}

// Passes the word down to the leaves, childA's side first; an empty leaf ignores it.
void SplittableWindow_cls::DispatchRefresh(const wxString& word) {
    if (IsSplit()) {
        if (childA) childA->DispatchRefresh(word);
        if (childB) childB->DispatchRefresh(word);
        return;
    }
    if (wxPanelEX* panel = GetPanel()) panel->DispatchRefresh(word);
}

void SplittableWindow_cls::DispatchNotify(const wxString& message, const wxString& arg) {
    if (IsSplit()) {
        if (childA) childA->DispatchNotify(message, arg);
        if (childB) childB->DispatchNotify(message, arg);
        return;
    }
    if (wxPanelEX* panel = GetPanel()) panel->DispatchNotify(message, arg);
}

// Both the kind and the id have to match, so another kind of panel with the active id is not
// taken.
wxPanelEX* SplittableWindow_cls::FindActiveView3D() {
    if (IsSplit()) {
        wxPanelEX* hit = childA ? childA->FindActiveView3D() : nullptr;
        if (!hit && childB) hit = childB->FindActiveView3D();
        return hit;
    }
    wxPanelEX* panel = GetPanel();
    if (panel && panel->GetKind() == PanelKind_VIEW3D && panel->GetId() == AppHooks::GetActiveViewId())
        return panel;
    return nullptr;
}

// First means first in tree order, with childA's side searched before childB's, not the largest or
// the last used.
wxPanelEX* SplittableWindow_cls::FindFirstView3D() {
    if (IsSplit()) {
        wxPanelEX* hit = childA ? childA->FindFirstView3D() : nullptr;
        if (!hit && childB) hit = childB->FindFirstView3D();
        return hit;
    }
    wxPanelEX* panel = GetPanel();
    return panel && panel->GetKind() == PanelKind_VIEW3D ? panel : nullptr;
}

// Leaves a valid choice alone. When the active id matches no 3D view in this tree, for instance
// after its panel was closed, the first view found takes over; without a view the id stays as it
// is.
void SplittableWindow_cls::EnsureActiveView3D() {
    if (FindActiveView3D()) return;
    wxPanelEX* first = FindFirstView3D();
    if (!first) return;
    AppHooks::SetActiveViewId(first->GetId());
    AppHooks::PostRequest(first->GetName());
}

// Adds up both sides of a split; a leaf counts as 1 or 0.
int SplittableWindow_cls::CountPanelsOfKind(int kind) {
    if (IsSplit())
        return (childA ? childA->CountPanelsOfKind(kind) : 0) +
               (childB ? childB->CountPanelsOfKind(kind) : 0);
    wxPanelEX* panel = GetPanel();
    return panel && panel->GetKind() == kind ? 1 : 0;
}

// Collects pointers to the nodes in tree order, empty leaves included. They hold only as long as
// the tree is not reshaped by a removal.
void SplittableWindow_cls::CollectLeaves(std::vector<SplittableWindow_cls*>& out) {
    if (!IsSplit()) {
        out.push_back(this);
        return;
    }
    if (childA) childA->CollectLeaves(out);
    if (childB) childB->CollectLeaves(out);
}

// Tries the leaves with a property panel first and puts the new panel below the first one that is
// high enough. If none works, the leaf with the largest area is split. Null means that no panel of
// the wanted kind was made.
wxPanelEX* SplittableWindow_cls::AddPanelOfKind(int kind) {
    std::vector<SplittableWindow_cls*> leaves;
    CollectLeaves(leaves);
    // Tries one leaf in one direction; the new side is the second child.
    auto splitInto = [kind](SplittableWindow_cls* leaf, bool vertical) -> wxPanelEX* {
        const wxSize client = leaf->GetClientSize();
        if ((vertical ? client.x : client.y) < kMinimumSplitExtent) return nullptr;
        // Split turns the leaf into a split node, so the new panel is found in its childB. The
        // kind is compared because creating the panel may fail or give another one.
        leaf->Split(vertical, kind);
        wxPanelEX* made = leaf->IsSplit() && leaf->childB ? leaf->childB->GetPanel() : nullptr;
        return made && made->GetKind() == kind ? made : nullptr;
    };
    for (SplittableWindow_cls* leaf : leaves) {
        wxPanelEX* panel = leaf->GetPanel();
        if (!panel || panel->GetKind() != PanelKind_PROPERTY) continue;
        if (wxPanelEX* made = splitInto(leaf, false)) return made;
    }
    SplittableWindow_cls* largest = nullptr;
    long long largestArea = -1;
    for (SplittableWindow_cls* leaf : leaves) {
        const wxSize client = leaf->GetClientSize();
        // The longer side is tested because the split below cuts across it: 400 by 300 is split
        // side by side, 120 by 500 one above the other.
        if (std::max(client.x, client.y) < kMinimumSplitExtent) continue;
        const long long area = static_cast<long long>(client.x) * client.y;
        // The strict comparison keeps the earlier leaf when two areas are equal.
        if (area > largestArea) {
            largestArea = area;
            largest = leaf;
        }
    }
    if (!largest) return nullptr;
    const wxSize client = largest->GetClientSize();
    return splitInto(largest, client.x >= client.y);
}

bool SplittableWindow_cls::StepViewNavigation() {
    if (IsSplit()) {
        // Both sides are called before the results are combined; a || directly on the calls would
        // skip childB whenever childA returned true.
        const bool a = childA && childA->StepViewNavigation();
        const bool b = childB && childB->StepViewNavigation();
        return a || b;
    }
    wxPanelEX* panel = GetPanel();
    return panel && panel->StepViewNavigation();
}
