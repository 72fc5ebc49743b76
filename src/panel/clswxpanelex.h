#pragma once
// Base of every dockable panel, panel bar and property page. What differs
// between panel classes is a virtual member; the public members that call
// them decide by kind number which kinds receive what, so a class cannot
// widen the delivery its kind has.
#include <memory>

#include <wx/panel.h>
#include <wx/scrolwin.h>

class ConfListContainer_cls;
class LineSource;
class PanelBar_cls;
class SplittableWindow_cls;
class wxMenu;
class wxSizer;
struct MouseState;

class wxPanelEX : public wxScrolled<wxPanel> {
public:
    wxPanelEX(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~wxPanelEX() override;
    wxPanelEX(const wxPanelEX&) = delete;
    wxPanelEX& operator=(const wxPanelEX&) = delete;

    // Sets the kind and the window name that goes with it; the owner kind
    // counts only for a bar (PanelKind_CHILDPANEL), which shows its owner's.
    void SetPanelKind(int newKind, int newOwnerKind);
    int GetKind() const { return mKind; }
    void AddKindIcon(wxSizer* sizer);
    void AddKindSelector(wxSizer* sizer);

    // Delivery: the word or message goes to this kind's receiver, chosen by kind alone.
    void DispatchRefresh(const wxString& word);
    void DispatchNotify(const wxString& message, const wxString& arg);

    // The panel's lines inside layout text.
    void WriteSettings(wxString& out);
    void ReadSettings(LineSource& lines, const wxString& first, const wxString& rest);

    // The panel menu (kind change, split direction, swap, destroy); the
    // caller pops it up and deletes it.
    wxMenu* BuildPanelMenu() const;
    // The kind shown in menus: the owner's kind for a bar.
    int EffectiveKind() const;

    // One idle step of a 3D view's inertia spin: true while a spin runs.
    bool StepViewNavigation();
    // Asked before a text editor is replaced by another kind (unapplied text).
    void ConfirmBeforeReplace();

    void OnMouse(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnChangeKind(wxCommandEvent& event);
    void OnSplit(wxCommandEvent& event);
    void OnDestroyPanel(wxCommandEvent& event);
    void OnHideBar(wxCommandEvent& event);
    void OnShowBar(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnKindSelected(wxCommandEvent& event);
    void OnChangeDirection(wxCommandEvent& event);
    void OnSwapPanels(wxCommandEvent& event);
    void OnToggleBar(wxCommandEvent& event);
    void OnLeftDownFocus(wxMouseEvent& event);

    // The panel's bar (a child window, not owned), or null.
    PanelBar_cls* GetBar() const { return mBar; }
    void SetBar(PanelBar_cls* bar) { mBar = bar; }
    // The leaf that holds the panel, or null for a panel outside a layout.
    SplittableWindow_cls* GetParentSplitter() const { return mParentSplitter; }
    void SetParentSplitter(SplittableWindow_cls* leaf) { mParentSplitter = leaf; }

    // Set while an in-place editor (a rename box) takes the keys.
    bool mShortcutsOff = false;

    // Lays the panel's sizer out at the client width, or at its minimum width
    // when that is larger (the panel then scrolls sideways): rows are
    // narrowed as far as their controls allow. The height scrolls.
    void SetWidthFollowsClient(bool follow) { mWidthFollowsClient = follow; }
    bool WidthFollowsClient() const { return mWidthFollowsClient; }
    wxSize GetBestVirtualSize() const override;

protected:
    // A refresh word for a dockable kind; the panel decides itself whether
    // the word concerns it.
    virtual void OnRefreshWord(const wxString& word);
    // A message the notification routes send to this kind.
    virtual void OnNotify(const wxString& message, const wxString& arg);
    // The panel's own settings list inside layout text, or null.
    virtual ConfListContainer_cls* SettingsList();
    // Brings the settings in line with the panel before they are written
    // (page index, value range ...).
    virtual void OnBeforeWriteSettings();
    // The follow-up after the settings block was read.
    virtual void OnSettingsRead();
    // Font-size step of the zoom buttons (timeline and outliner).
    virtual void OnChangeFontSize(int step);
    virtual bool OnStepNavigation();
    virtual void OnConfirmApply();

private:
    bool mWidthFollowsClient = false;
    int mKind = -1;
    int mOwnerKind = -1;
    std::unique_ptr<MouseState> mMouseState;
    PanelBar_cls* mBar = nullptr;
    SplittableWindow_cls* mParentSplitter = nullptr;

    void ZoomBy(int step);
    wxDECLARE_EVENT_TABLE();
};

// Replaces the panel held by its leaf with a new panel of the kind; nothing
// when the leaf is split, the kind is the current one or the factory builds
// nothing. The old panel is destroyed, so callers must not touch it after.
void ChangeLeafPanelKind(SplittableWindow_cls* leaf, int newKind);
