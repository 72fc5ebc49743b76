#pragma once
// The modal dialog that edits the keys of a linked group at one time in all
// its channels together: one frame, type and ease, a value per channel.
#include <wx/gdicmn.h>

#include "core/clsconfitem.h"
#include "panel/clshookitem.h"

class DialogBase_cls;
class MultiInputPanel_cls;
class Param;
class wxWindow;

class ParamGroupDialog_cls : public HookItem_cls {
public:
    static constexpr int kChannels = 4;

    void ShowKeyDialog(wxWindow* parent, Param& clicked, int keyIndex, const wxString& keyPath);
    void UpdateEaseRow(wxCommandEvent& event);
    void OnHook1(wxCommandEvent& event) override { UpdateEaseRow(event); }

    ConfItem mFrame{ConfItemKind_Int};
    ConfItem mValues[kChannels] = {ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real),
                                   ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real)};
    ConfItem mEase{ConfItemKind_Real};
    ConfItem mType{ConfItemKind_Choice};
    wxPoint mOpenPosition = wxDefaultPosition;
    DialogBase_cls* mDialog = nullptr;
    MultiInputPanel_cls* mPanel = nullptr;
    int mEaseRow = -1;
};

ParamGroupDialog_cls& GetParamGroupDialog();
