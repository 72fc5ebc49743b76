/*
 * Edits the keys that a group's first four channels have at one time, through one modal window
 * with a shared frame, type and ease and a value for each channel. ShowKeyDialog fills the items,
 * builds the rows on them, waits, and then moves and retypes the channels' keys inside one undo
 * block. The combo box hook calls UpdateEaseRow, which shows the ease row for Hermite only.
 */
#include "timeline/clsparamgroupdialog.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/clsenumnametable.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "timeline/clsparamdialog.h"
#include "widgetctrl/clsdialogbase.h"

namespace {
const wxString kGroupKeyDialogTypes[3] = {"Step", "Linear", "Hermite (AUTO)"};
} // namespace

// Built on the first call and kept to the end of the program, so the items and the last window
// position carry over between openings.
ParamGroupDialog_cls& GetParamGroupDialog() {
    static ParamGroupDialog_cls dialog;
    return dialog;
}

void ParamGroupDialog_cls::ShowKeyDialog(wxWindow* parent, Param& clicked, int keyIndex,
                                         const wxString& keyPath) {
    ParamGroup* group = clicked.mOwner;
    if (!group || keyIndex < 0 || keyIndex >= clicked.KeyCount()) return;
    const int frames = std::max(REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax(), 1);
    const Key old = clicked.GetKey(keyIndex);
    const int channels = std::min(group->DimCount(), kChannels);
    mDialog = new DialogBase_cls(parent, wxID_ANY, group->GetName(), mOpenPosition);
    mDialog->SetName("KeyDialogParamGroup");
    // Adding a half before the cast rounds to the nearest frame: 120 frames at time 0.255 give
    // 30.6, shown as 31.
    mFrame.SetKeyAndValue("Dummy", wxString::Format("%d", static_cast<int>(frames * old.mTime + 0.5)));
    mType.SetKeyAndValue("Dummy", wxString::Format("%d", static_cast<int>(old.mType)));
    mEase.SetKeyAndValue("Dummy", wxString(NumText::FormatG(old.mEase)));
    std::vector<double> oldValues(static_cast<size_t>(channels), 0.0);
    for (int i = 0; i < channels; ++i) {
        const Param& dim = group->mDims[static_cast<size_t>(i)];
        const int k = dim.FindKeyAt(old.mTime);
        oldValues[static_cast<size_t>(i)] = k >= 0 ? dim.GetKey(k).mValue : dim.ValueAt(old.mTime);
        mValues[i].SetKeyAndValue("Dummy", wxString(NumText::FormatG(oldValues[static_cast<size_t>(i)])));
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    MultiInputPanel_cls::Create(mPanel, mDialog, "Parameter Key", 1);
    mPanel->AddInputRow(&mFrame, _("Sequence Index"));
    for (int i = 0; i < channels; ++i)
        mPanel->AddInputRow(&mValues[i], group->mDims[static_cast<size_t>(i)].GetName());
    const wxString* names = gEnumNameTable ? gEnumNameTable->GetNames("KeyFrameType") : nullptr;
    mPanel->AppendTexts(3, names ? names : kGroupKeyDialogTypes);
    const int typeRow = mPanel->AddInputRow(&mType, _("Interpolate Type"));
    mEaseRow = mPanel->AddInputRow(&mEase, _("Ease Factor"));
    mPanel->RebuildLayout();
    sizer->Add(mPanel, 1, wxEXPAND);
    AddOkCancelButtons(mDialog, sizer);
    mDialog->SetSizerAndFit(sizer);
    mPanel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, mPanel->GetRow(typeRow).id, "type");
    // The handler ignores its event, so an empty one is enough to set the first state of the ease
    // row.
    wxCommandEvent none;
    UpdateEaseRow(none);

    if (mDialog->ShowModal() == wxID_OK) {
        mPanel->ApplyAll();
        const double f = static_cast<double>(mFrame.GetInt());
        const int type = static_cast<int>(mType.GetInt());
        const double ease = mEase.GetDouble();
        // The group's command path: the key path without the channel name.
        wxString groupPath = ParamDialog_cls::CommandPath(keyPath);
        // Each BeforeLast removes one colon: an ending of Position::x becomes Position: and then
        // Position.
        groupPath = groupPath.BeforeLast(':').BeforeLast(':');
        const double dt = f / frames - old.mTime;
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.OpenBlock("KeyDialogParamGroup");
        for (int i = 0; i < channels; ++i) {
            Param& dim = group->mDims[static_cast<size_t>(i)];
            int k = dim.FindKeyAt(old.mTime);
            if (k < 0) continue;
            const double dv = mValues[i].GetDouble() - oldValues[static_cast<size_t>(i)];
            // With frame, type and ease as they were, only channels whose value changed are
            // edited.
            if (dt == 0 && dv == 0 && type == old.mType && ease == old.mEase) continue;
            const wxString path = groupPath + "::" + dim.GetName();
            dim.MoveKey(k, dt, dv, path);
            // A move in time can change the key's index, so it is looked up at the new time before
            // type and ease are set.
            if (dt != 0) k = dim.FindKeyAt(f / frames);
            if (k < 0) continue;
            if (dim.GetKey(k).mType != type) dim.SetKeyType(k, type, path);
            if (dim.GetKey(k).mEase != ease) dim.SetKeyEaseFactor(k, ease, path);
        }
        history.CloseBlock("KeyDialogParamGroup");
    }
    mOpenPosition = mDialog->GetPosition();
    // Destroy on a top-level window defers the deletion, so the pointers are cleared at once and a
    // late hook makes UpdateEaseRow return early.
    mDialog->Destroy();
    mDialog = nullptr;
    mPanel = nullptr;
}

void ParamGroupDialog_cls::UpdateEaseRow(wxCommandEvent&) {
    if (!mDialog || !mPanel || mEaseRow < 0) return;
    mPanel->GetRow(mEaseRow).Show(mType.GetInt() == KeyType_Hermite);
    // The cached best size still counts the row's former state, so it is dropped before the
    // layouts and Fit.
    mPanel->InvalidateBestSize();
    mPanel->Layout();
    mDialog->Layout();
    mDialog->Fit();
    mDialog->Refresh();
    KeepWindowOnScreen(mDialog);
}
