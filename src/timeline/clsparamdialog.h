#pragma once
// The modal dialog that edits one key of one channel by number: frame,
// value, interpolation type and ease factor, applied as one undo block.
#include <wx/gdicmn.h>

#include "core/clsconfitem.h"
#include "panel/clshookitem.h"

class DialogBase_cls;
class MultiInputPanel_cls;
class Param;
class wxWindow;

class ParamDialog_cls : public HookItem_cls {
public:
    // keyPath: object, attribute, group and channel joined by "::", or
    // "Scene Filter", filter, group and channel.
    void ShowKeyDialog(wxWindow* parent, Param& channel, int keyIndex, const wxString& keyPath);
    // Shows the ease row only for Hermite keys.
    void UpdateEaseRow(wxCommandEvent& event);
    void OnHook1(wxCommandEvent& event) override { UpdateEaseRow(event); }

    // The command path of a key path: "FilterCtrl::" for filter channels,
    // "SceneObjCtrl::Obj::" before scene paths.
    static wxString CommandPath(const wxString& keyPath);

    ConfItem mFrame{ConfItemKind_Int};
    ConfItem mValue{ConfItemKind_Real};
    ConfItem mEase{ConfItemKind_Real};
    ConfItem mType{ConfItemKind_Choice};
    wxPoint mOpenPosition = wxDefaultPosition;
    // Set only while the dialog runs.
    DialogBase_cls* mDialog = nullptr;
    MultiInputPanel_cls* mPanel = nullptr;
    int mEaseRow = -1;
};

// The program's key dialog (made on first use, main thread).
ParamDialog_cls& GetParamDialog();
