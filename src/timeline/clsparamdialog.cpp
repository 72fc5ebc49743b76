#include "timeline/clsparamdialog.h"

#include <cmath>

#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/clsenumnametable.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "widgetctrl/clsdialogbase.h"

namespace {
const wxString kKeyDialogTypes[3] = {"Step", "Linear", "Hermite (AUTO)"};
} // namespace

ParamDialog_cls& GetParamDialog() {
    static ParamDialog_cls dialog;
    return dialog;
}

wxString ParamDialog_cls::CommandPath(const wxString& keyPath) {
    wxString rest = keyPath;
    if (TakeFirstToken(rest, "::") == "Scene Filter") return "FilterCtrl::" + rest;
    return "SceneObjCtrl::Obj::" + keyPath;
}

void ParamDialog_cls::ShowKeyDialog(wxWindow* parent, Param& channel, int keyIndex, const wxString& keyPath) {
    if (keyIndex < 0 || keyIndex >= channel.KeyCount()) return;
    const int frames = std::max(REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax(), 1);
    const Key old = channel.GetKey(keyIndex);
    const wxString groupName = channel.mOwner ? channel.mOwner->GetName() : wxString();
    mDialog = new DialogBase_cls(parent, wxID_ANY, groupName + "::" + channel.GetName(), mOpenPosition);
    mDialog->SetName("KeyDialog");
    mFrame.SetKeyAndValue("Dummy", wxString::Format("%d", static_cast<int>(frames * old.mTime + 0.5)));
    mValue.SetKeyAndValue("Dummy", wxString(NumText::FormatG(old.mValue)));
    mType.SetKeyAndValue("Dummy", wxString::Format("%d", static_cast<int>(old.mType)));
    mEase.SetKeyAndValue("Dummy", wxString(NumText::FormatG(old.mEase)));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    MultiInputPanel_cls::Create(mPanel, mDialog, "Parameter Key", 1);
    mPanel->AddInputRow(&mFrame, _("Sequence Index"));
    mPanel->AddInputRow(&mValue, _("Value"));
    const wxString* names = gEnumNameTable ? gEnumNameTable->GetNames("KeyFrameType") : nullptr;
    mPanel->AppendTexts(3, names ? names : kKeyDialogTypes);
    const int typeRow = mPanel->AddInputRow(&mType, _("Interpolate Type"));
    mEaseRow = mPanel->AddInputRow(&mEase, _("Ease Factor"));
    mPanel->RebuildLayout();
    sizer->Add(mPanel, 1, wxEXPAND);
    AddOkCancelButtons(mDialog, sizer);
    mDialog->SetSizerAndFit(sizer);
    mPanel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, mPanel->GetRow(typeRow).id, "type");
    wxCommandEvent none;
    UpdateEaseRow(none);

    if (mDialog->ShowModal() == wxID_OK) {
        mPanel->ApplyAll();
        const double f = static_cast<double>(mFrame.GetInt());
        const double v = mValue.GetDouble();
        const int k = static_cast<int>(mType.GetInt());
        const double e = mEase.GetDouble();
        const wxString path = CommandPath(keyPath);
        const double dt = f / frames - old.mTime;
        const double dv = v - old.mValue;
        if (dt != 0 || dv != 0 || k != old.mType || e != old.mEase) {
            UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
            history.OpenBlock("KeyDialog");
            int index = keyIndex;
            channel.MoveKey(index, dt, dv, path);
            // The move keeps the keys in time order: the key lands at its new frame.
            if (dt != 0) index = channel.FindKeyAt(f / frames);
            if (index >= 0) {
                if (channel.GetKey(index).mType != k) channel.SetKeyType(index, k, path);
                if (channel.GetKey(index).mEase != e) channel.SetKeyEaseFactor(index, e, path);
            }
            history.CloseBlock("KeyDialog");
        }
    }
    mOpenPosition = mDialog->GetPosition();
    mDialog->Destroy();
    mDialog = nullptr;
    mPanel = nullptr;
}

void ParamDialog_cls::UpdateEaseRow(wxCommandEvent&) {
    if (!mDialog || !mPanel || mEaseRow < 0) return;
    mPanel->GetRow(mEaseRow).Show(mType.GetInt() == KeyType_Hermite);
    mPanel->InvalidateBestSize();
    mPanel->Layout();
    mDialog->Layout();
    mDialog->Fit();
    mDialog->Refresh();
    KeepWindowOnScreen(mDialog);
}
