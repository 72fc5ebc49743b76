#pragma once
// A node of a frame's panel tree: a leaf holding one panel, or a split node
// showing two child nodes side by side or one above the other.
#include <vector>

#include <wx/splitter.h>

class LineSource;
class SplittableWindow_cls;
class wxPanelEX;

// What a window holding a panel tree does when a split child replaces its
// root (the main window keeps a pointer to its root).
class SplittableRootOwner {
public:
    virtual ~SplittableRootOwner() = default;
    virtual void SetSplittableRoot(SplittableWindow_cls* root) = 0;
};

class SplittableWindow_cls : public wxSplitterWindow {
public:
    // The root node (isRoot) has the frame as parent; inner nodes their parent node.
    SplittableWindow_cls(wxWindow* parent, bool root);
    ~SplittableWindow_cls() override;

    // The new side holds a panel of newKind, or of the split panel's own
    // kind when newKind is PanelKind_None.
    void Split(bool vertical, int newKind = -1);
    void DestroyPanel(wxPanelEX* panel);
    void RemoveChild(SplittableWindow_cls* child);
    void ChangeDirection();
    void SwapPanels();
    int FitMinimumSize();

    void WriteLayout(wxString& out);
    // Splits nested deeper than this are left out when layout text is read.
    static constexpr int kMaxLayoutDepth = 64;
    // Panels of one layout text beyond this many are left out: each is a
    // window tree of its own, and a real layout holds a handful.
    static constexpr int kMaxLayoutPanels = 128;
    // Reads the node whose opening line ("SplittableWindow::" + second + "::"
    // + rest) was just read, and everything below it.
    // scaleX and scaleY (at most 1) shrink the sash positions read, for a
    // window made smaller than the size the layout was written at, so each
    // side keeps its share instead of the last panels losing all but their
    // minimum.
    void ReadLayout(LineSource& lines, const wxString& second, const wxString& rest, double scaleX = 1.0,
                    double scaleY = 1.0);
    // Takes the panel trees of a window's layout block from lines up to
    // endLine (or the end of the source), checking their structure, and
    // gives their text (without endLine) for ReadLayout. A line that cannot
    // stand where it is, or a tree cut short by the end of the source, makes
    // the block damaged: false, with the reason, and the source is set back
    // to that line so that its owner, if any, still gets it.
    static bool TakeLayoutBlock(LineSource& lines, const wxString& endLine, wxString& text, wxString& why);

    void DispatchRefresh(const wxString& word);
    void DispatchNotify(const wxString& message, const wxString& arg);
    wxPanelEX* FindActiveView3D();
    // The first 3D view of the tree in layout order, or null.
    wxPanelEX* FindFirstView3D();
    // When no 3D view of the tree is the active view, the first one becomes it.
    void EnsureActiveView3D();
    int CountPanelsOfKind(int kind);
    // Makes room for a panel of the kind by splitting a leaf of the tree: the
    // property panel, whose pages hold the buttons that ask for an editor,
    // gets it below itself; when that leaf is too small, the largest leaf
    // that can be split takes it beside its longer side. The new panel, or
    // null when no leaf is large enough.
    wxPanelEX* AddPanelOfKind(int kind);
    bool StepViewNavigation();

    // The panel of a leaf, or null.
    wxPanelEX* GetPanel() const;
    bool IsLeaf() const { return !IsSplit(); }

    wxWindow* parentWindow = nullptr;
    bool isRoot = false;
    SplittableWindow_cls* childA = nullptr;
    SplittableWindow_cls* childB = nullptr;

    using wxSplitterWindow::RemoveChild;

private:
    // What one reading of layout text has built so far.
    struct LayoutRead {
        int panels = 0;
        bool capLogged = false;
        double scaleX = 1.0;
        double scaleY = 1.0;
    };
    // depth: how many splits lie above this node in the text being read.
    void ReadNode(LineSource& lines, const wxString& second, const wxString& rest, int depth,
                  LayoutRead& read);
    void ReadLeaf(LineSource& lines);
    void ReadSplit(LineSource& lines, bool horizontal, int sash, int depth, LayoutRead& read);
    // The sash keeps its share of the node's extent when the node is resized.
    void OnSizeKeepShare(wxSizeEvent& event);
    int Extent() const;
    double mSashShare = -1.0; // -1 until a size has shown where the sash stands

    void CollectLeaves(std::vector<SplittableWindow_cls*>& out);
    // The nearest split node from here upwards (this node included), or null.
    SplittableWindow_cls* FindSplitAbove();
    void ResplitWith(wxWindow* first, wxWindow* second, wxSplitMode mode);
};
