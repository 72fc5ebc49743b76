#pragma once
// Base of both curve editors: the link to one parameter group, the editor's
// own navigator position, the channel values and active-key fields that the
// side panel shows and edits, and the handlers both editors share. The
// concrete editor creates the child controls; the base drives them.
#include <wx/stopwatch.h>

#include "core/clsconfitem.h"
#include "core/clswatch.h"
#include "timeline/clstimeline.h"

class BitmapPanel_cls;
class ColorCurve_cls;
class GraphEditorTics_cls;
class GraphNaviCurrent_cls;
class GraphNumericalPanel_cls;
class GraphPanel_cls;
class Param;
class ParamGroup;
class wxBoxSizer;
class wxStaticText;

class EditorBase_cls : public Timeline_cls {
public:
    // Channel slots an editor shows, edits and locks.
    static constexpr int kChannelSlots = 4;

    // className: "GraphEditor_cls" or "ColorCurveEditor_cls".
    EditorBase_cls(const wxString& className, wxWindow* parent);
    ~EditorBase_cls() override;

    const wxString& GetEditorClassName() const { return mEditorClassName; }
    bool IsColorCurveEditor() const { return mEditorClassName == "ColorCurveEditor_cls"; }

    // The linked group, or null for "None" or a path that names no group.
    ParamGroup* GetLinkedGroup() const;
    wxString GetLinkPath() const { return mLinkedParamGroup.GetValue(); }
    // The channel at "ActiveParamIndex=", null when the index names none of
    // the group's channels.
    Param* GetActiveParam() const;
    // The navigator slider's drag time while it is dragged, else "NaviCurrent=".
    double GetNaviPosition() const;
    // The command path of channel `index` of the linked group.
    wxString ChannelPath(int index) const;

    void JumpToKey(int direction);
    void UpdateFields();
    void RefreshStrips();
    void UpdateChannelButtons();
    void ApplyCurrentValues(bool openBlock);
    void ApplyActiveKeyFields();

    void OnPin(wxCommandEvent& event);
    void OnLink(wxCommandEvent& event);
    void OnLockChannel(wxCommandEvent& event);
    void OnJumpKey(wxCommandEvent& event);
    void OnInsertKey(wxCommandEvent& event);
    void OnDeleteKey(wxCommandEvent& event);
    void OnDeleteSelectedKeys(wxCommandEvent& event);
    // The "View" and "Key" menus, popped up below their text buttons.
    void OnViewMenu(wxCommandEvent& event);
    void OnKeyMenu(wxCommandEvent& event);
    void OnEditorSize(wxSizeEvent& event);

    // The colour curve that owns the linked group; null in the graph editor.
    virtual ColorCurve_cls* GetLinkedCurve() const { return nullptr; }
    // Writes the edited data range into the linked curve; the graph editor
    // has none.
    virtual void ApplyRangeValues() {}
    // The data values the curve input 0 and 1 stand for; false without them.
    virtual bool GetDataRange(double&, double&) const { return false; }
    // Pastes the key blocks of a key clipboard text under the header word at
    // the navigator, into the linked group only; false when no line carries
    // the header.
    bool PasteKeyBlocks(const wxString& text, const wxString& headerWord);

    ConfItem mLinkedParamGroup{ConfItemKind_Text};
    ConfItem mPinned{ConfItemKind_Bool};
    ConfItem mNaviCurrent{ConfItemKind_Real};
    ConfItem mNumPanelShown{ConfItemKind_Bool};
    ConfItem mClosedItem{ConfItemKind_StringList};
    ConfItem mViewY{ConfItemKind_RealVector};
    ConfItem mCurrent[kChannelSlots] = {ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real),
                                        ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real)};
    ConfItem mActiveParamIndex{ConfItemKind_Int};
    ConfItem mActiveKeyXnorm{ConfItemKind_Real};
    ConfItem mActiveKeyValue{ConfItemKind_Real};
    ConfItem mActiveKeyType{ConfItemKind_Choice};
    ConfItem mActiveKeyEaseFactor{ConfItemKind_Real};

    // Child windows made by the concrete editor (owned by the window tree).
    GraphNumericalPanel_cls* mNumPanel = nullptr;
    GraphEditorTics_cls* mTimeRuler = nullptr;
    GraphEditorTics_cls* mValueRuler = nullptr;
    GraphNaviCurrent_cls* mNavigator = nullptr;
    GraphPanel_cls* mPlot = nullptr;
    wxStaticText* mGroupLabel = nullptr;
    BitmapPanel_cls* mLinkButton = nullptr;
    BitmapPanel_cls* mPinButton = nullptr;
    BitmapPanel_cls* mShowPanelButton = nullptr;
    wxStaticText* mChannelLabels[kChannelSlots] = {nullptr, nullptr, nullptr, nullptr};
    BitmapPanel_cls* mLockButtons[kChannelSlots] = {nullptr, nullptr, nullptr, nullptr};

    wxStopWatch mClock;
    long mLastFullRefresh = 0;

protected:
    void RegisterSettings();
    // A bitmap button; with `on` art it is a two-state toggle whose state the
    // command carries.
    static BitmapPanel_cls* MakeEditorButton(wxWindow* parent, int id, wxSize size, const wxString& normal,
                                             const wxString& pressed, const wxString& onNormal = wxString(),
                                             const wxString& onPressed = wxString());
    struct BarMenu {
        int id;
        const char* key;
    };
    // What both editors show above their plot: the panel bar (kind
    // selector, the editor's three menus, the panel buttons), added to the
    // column, and the editor column, returned begun with the header row (pin,
    // group label, object drop-down, side-panel toggle) and the range row
    // (link toggle and range strip).
    wxBoxSizer* BuildEditorTop(int panelKind, const BarMenu (&menus)[3], wxBoxSizer* column);
    // The plot row both editors show under their navigator: a label and a
    // lock button per channel, the value ruler over valueLo ... valueHi, and
    // the plot (painting colour channels in their colours with colourMode).
    void AddPlotRow(wxBoxSizer* column, double valueLo, double valueHi, bool colourMode);
    // Pops the menu up below the panel bar's text button of that id, then
    // deletes it.
    void PopupBelow(int buttonId, wxMenu* menu);
    // The timeline's font zoom has nothing to act on in an editor.
    void OnChangeFontSize(int) override {}

private:
    wxString mEditorClassName;
    // The group the fields show; a deleted one matches no group.
    Watch<const ParamGroup> mShownGroup;
    wxDECLARE_EVENT_TABLE();
};
