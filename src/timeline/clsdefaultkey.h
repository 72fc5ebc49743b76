#pragma once
// The default-key selector shared by the play controls and the curve
// editors: a combo box that sets the time controller's "DefaultKey=" and a
// button that gives every selected key that type.
class BitmapPanel_cls;
class wxBitmapComboBox;
class wxCommandEvent;
class wxSizer;
class wxString;
class wxWindow;

class DefaultKey_cls {
public:
    // Creates the combo box (id 5003) and the apply button (id 5171) on the
    // owner; returns a vertically centring sizer holding the button. The
    // owner adds the combo box to its layout itself.
    wxSizer* Create(wxWindow* owner);
    void OnSelect(wxCommandEvent& event);
    void ApplyToSelectedKeys(wxCommandEvent& event);
    void Refresh();
    // Name of a "DefaultKey=" value, empty outside 0..4.
    static wxString NameOf(long long mode);

    wxBitmapComboBox* mCombo = nullptr; // child windows of the owner
    BitmapPanel_cls* mApplyButton = nullptr;
};

// Records one settings item's change as an undo step that is already done:
// the item's block before and after; nothing when they are equal. Posts the
// refresh request when something changed.
void SetItemRecorded(class ConfItem& item, const wxString& value, const wxString& request);
