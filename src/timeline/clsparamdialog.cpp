/*
 * Runs the two modal dialogs that edit keys by number and applies the result as one undo block.
 * Each ShowKeyDialog fills its items from the clicked key, builds a window whose rows point at
 * those items, waits in ShowModal, and then hands the differences to EditKey. The window exists
 * only during that call. Keys store time as a fraction of the scene while the rows show whole
 * frames, so one scene length, read at opening, serves both conversions.
 */
#include "timeline/clsparamdialog.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "core/clswatch.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clskey.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "widgetctrl/clsdialogbase.h"

namespace {

int SceneLength() {
    return std::max(1, REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax());
}

// Rounds to the nearest frame: with 120 frames, time 0.254 gives 30.48 and shows as 30, while
// 0.255 gives 30.6 and shows as 31.
long long FrameOf(double t, int frameMax) {
    return static_cast<long long>(std::floor(frameMax * t + 0.5));
}

int AddTypeRow(MultiInputPanel_cls& panel, ConfItem& item) {
    if (const wxString* names = REQUIRE_GLOBAL(gEnumNameTable).GetNames("KeyFrameType"))
        panel.AppendTexts(3, names);
    return panel.AddInputRow(&item, _("Interpolate Type"));
}

// The moved key: found at the time the move snapped it to.
int FindMovedKey(const Param& channel, double target, int frameMax) {
    // Repeats the rounding of the move, to 1/1024 steps under mSnap and to whole frames otherwise.
    // A target of 0.3 becomes 307/1024 with snapping, or 36/120 in a scene of 120 frames.
    const double n = (channel.mOwner && channel.mOwner->mSnap) ? 1024.0 : static_cast<double>(frameMax);
    const int hit = channel.FindKeyAt(std::floor(target * n + 0.5) / n);
    if (hit >= 0) return hit;
    // With no key at the rounded time the closest one is taken; the strict comparison keeps the
    // earlier key on a tie, and an empty channel gives -1.
    int nearest = -1;
    for (int i = 0; i < channel.KeyCount(); ++i)
        if (nearest < 0 ||
            std::fabs(channel.GetKey(i).mTime - target) < std::fabs(channel.GetKey(nearest).mTime - target))
            nearest = i;
    return nearest;
}

// Moves key i by (dt, dv) and gives the moved key the type and the ease.
void EditKey(Param& channel, int i, double dt, double dv, int type, double ease, const wxString& path,
             int frameMax) {
    // The target is worked out before the move, since afterwards index i may belong to another
    // key. Type and ease therefore go to the key found again by time.
    const double target = channel.GetKey(i).mTime + dt;
    channel.MoveKey(i, dt, dv, path);
    const int moved = FindMovedKey(channel, target, frameMax);
    if (moved < 0) return;
    channel.SetKeyType(moved, type, path);
    channel.SetKeyEaseFactor(moved, ease, path);
}

int ClampedType(const ConfItem& item) {
    return static_cast<int>(
        std::min<long long>(std::max<long long>(item.GetInt(), KeyType_Step), KeyType_Hermite));
}

// Shows the ease row for Hermite keys, and fits the dialog to what shows.
void ShowEaseRow(DialogBase_cls* dialog, MultiInputPanel_cls* panel, int easeRow, const ConfItem& type) {
    if (!dialog || !panel || easeRow < 0) return;
    panel->GetRow(easeRow).Show(type.GetInt() == KeyType_Hermite);
    panel->Layout();
    // The panel's minimum follows its visible rows and has to be set before Fit, or the dialog
    // would keep room for a hidden ease row.
    if (wxSizer* rows = panel->GetSizer()) panel->SetMinSize(rows->GetMinSize());
    dialog->Layout();
    dialog->Fit();
    dialog->Refresh();
    KeepWindowOnScreen(dialog);
}

// Lays the rows out and puts them above the OK/Cancel row.
void FinishLayout(DialogBase_cls* dialog, MultiInputPanel_cls* panel) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel->BuildLayout();
    if (wxSizer* rows = panel->GetSizer()) panel->SetMinSize(rows->GetMinSize());
    sizer->Add(panel, 1, wxEXPAND);
    AddOkCancelButtons(dialog, sizer);
    dialog->SetSizerAndFit(sizer);
}

} // namespace

wxString KeyCommandPath(KeyOwner owner, const wxString& path) {
    return (owner == KeyOwner::SceneFilter ? "FilterCtrl::" : "SceneObjCtrl::Obj::") + path;
}

// With 100 frames, 150 is held to 100 and gives 1.0, and -5 gives 0.0; a frameMax of 0 counts as
// 1, so the division is defined.
double FrameToSceneTime(long long frame, int frameMax) {
    const int n = std::max(1, frameMax);
    return static_cast<double>(std::min<long long>(std::max<long long>(frame, 0), n)) / n;
}

// ---------------------------------------------------------------- one key

ParamDialog_cls::ParamDialog_cls() {
    for (ConfItem* item : {&mFrame, &mValue, &mEase, &mType})
        item->SetKeyAndValue("Dummy", "0");
}

ParamDialog_cls::~ParamDialog_cls() {
    delete mDialog;
}

void ParamDialog_cls::UpdateEaseRow() {
    ShowEaseRow(mDialog, mPanel, mEaseRow, mType);
}

bool ParamDialog_cls::ShowKeyDialog(wxWindow* parent, Param& channel, int keyIndex, const wxString& path,
                                    KeyOwner owner) {
    // The mDialog test refuses a second opening while the first still waits in its modal loop,
    // where events keep running; otherwise the pointers and items in use would be overwritten.
    if (keyIndex < 0 || keyIndex >= channel.KeyCount() || mDialog) return false;
    const int n = SceneLength();
    // A copy, not a reference: it is compared with the edited values after the modal loop, when
    // the channel may have changed or gone.
    const Key old = channel.GetKey(keyIndex);
    const wxString group = channel.mOwner ? channel.mOwner->GetName() : wxString();
    mDialog = new DialogBase_cls(parent, wxID_ANY, group + "::" + channel.GetName(), mPosition);
    mDialog->SetName("KeyDialog");
    mFrame.SetInt(FrameOf(old.mTime, n));
    mValue.SetValue(wxString::FromCDouble(old.mValue));
    mType.SetInt(old.mType);
    mEase.SetValue(wxString::FromCDouble(old.mEase));

    mPanel = new MultiInputPanel_cls(mDialog, "Parameter Key", 1);
    mPanel->AddInputRow(&mFrame, _("Sequence Index"));
    mPanel->AddInputRow(&mValue, _("Value"));
    const int typeRow = AddTypeRow(*mPanel, mType);
    mEaseRow = mPanel->AddInputRow(&mEase, _("Ease Factor"));
    FinishLayout(mDialog, mPanel);
    mPanel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, typeRow, "KeyType");
    UpdateEaseRow();

    // The channel may go while the dialog waits (its object deleted or
    // reloaded): then the dialog has nothing left to change.
    const Watch<Param> edited(&channel);
    // The order of the tests matters: edited must hold before the channel is touched, and the key
    // count is read again because keys may have been removed meanwhile. If either fails, the
    // result is false even after OK.
    const bool ok = mDialog->ShowModal() == wxID_OK && edited && keyIndex < channel.KeyCount();
    if (ok) {
        mPanel->ApplyAll();
        // For a key at 0.25 in 120 frames (shown as 30), typing 45 gives 0.375 and a dt of 0.125.
        const double dt = FrameToSceneTime(mFrame.GetInt(), n) - old.mTime;
        const double dv = mValue.GetDouble() - old.mValue;
        const int type = ClampedType(mType);
        const double ease = mEase.GetDouble();
        if (dt != 0.0 || dv != 0.0 || type != old.mType || ease != old.mEase) {
            UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
            history.OpenBlock("KeyDialog");
            EditKey(channel, keyIndex, dt, dv, type, ease, KeyCommandPath(owner, path), n);
            history.CloseBlock("KeyDialog");
        }
    }
    mPosition = mDialog->GetPosition();
    // The rows point at the items: the window goes before anything else can.
    delete mDialog;
    // Cleared so that the next opening passes the mDialog test above.
    mDialog = nullptr;
    mPanel = nullptr;
    mEaseRow = -1;
    return ok;
}

// ---------------------------------------------------------------- a group's keys

ParamGroupDialog_cls::ParamGroupDialog_cls() {
    for (ConfItem* item : {&mFrame, &mEase, &mType})
        item->SetKeyAndValue("Dummy", "0");
}

ParamGroupDialog_cls::~ParamGroupDialog_cls() {
    delete mDialog;
}

void ParamGroupDialog_cls::UpdateEaseRow() {
    ShowEaseRow(mDialog, mPanel, mEaseRow, mType);
}

bool ParamGroupDialog_cls::ShowKeyDialog(wxWindow* parent, Param& channel, int keyIndex, const wxString& path,
                                         KeyOwner owner) {
    ParamGroup* group = channel.mOwner;
    if (!group || keyIndex < 0 || keyIndex >= channel.KeyCount() || mDialog) return false;
    const int n = SceneLength();
    const Key clicked = channel.GetKey(keyIndex);
    mDialog = new DialogBase_cls(parent, wxID_ANY, group->GetName(), mPosition);
    mDialog->SetName("KeyDialog");
    mFrame.SetInt(FrameOf(clicked.mTime, n));
    mType.SetInt(clicked.mType);
    mEase.SetValue(wxString::FromCDouble(clicked.mEase));

    mPanel = new MultiInputPanel_cls(mDialog, "Parameter Key", 1);
    mPanel->AddInputRow(&mFrame, _("Sequence Index"));
    mValues.clear();
    for (const Param& dim : group->mDims) {
        auto item = std::make_unique<ConfItem>(ConfItemKind_Real);
        // A channel without a key at the clicked time shows its value there, but the loop after OK
        // skips it, so no key is created.
        const int k = dim.FindKeyAt(clicked.mTime);
        item->SetKeyAndValue(
            "Dummy", wxString::FromCDouble(k >= 0 ? dim.GetKey(k).mValue : dim.ValueAt(clicked.mTime)));
        // The row keeps a raw pointer to the item. Moving the unique_ptr into the vector, and any
        // later growth, leaves the item at the same address.
        mPanel->AddInputRow(item.get(), dim.GetName());
        mValues.push_back(std::move(item));
    }
    const int typeRow = AddTypeRow(*mPanel, mType);
    mEaseRow = mPanel->AddInputRow(&mEase, _("Ease Factor"));
    FinishLayout(mDialog, mPanel);
    mPanel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, typeRow, "KeyType");
    UpdateEaseRow();

    // The group may go while the dialog waits (its object deleted or
    // reloaded): then the dialog has nothing left to change.
    const Watch<ParamGroup> edited(group);
    const bool ok = mDialog->ShowModal() == wxID_OK && edited;
    if (ok) {
        mPanel->ApplyAll();
        const double dt = FrameToSceneTime(mFrame.GetInt(), n) - clicked.mTime;
        const int type = ClampedType(mType);
        const double ease = mEase.GetDouble();
        // Drops the channel name: Box::Position::x gives Box::Position, to which each channel's
        // own name is added again below. A path without a separator is used whole.
        const size_t cut = path.rfind("::");
        const wxString groupPath = KeyCommandPath(owner, cut == wxString::npos ? path : path.substr(0, cut));
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.OpenBlock("KeyDialogParamGroup");
        // Every channel of the group has a row, however many there are.
        for (size_t i = 0; i < group->mDims.size() && i < mValues.size(); ++i) {
            Param& dim = group->mDims[i];
            const int k = dim.FindKeyAt(clicked.mTime);
            if (k < 0) continue;
            const Key& key = dim.GetKey(k);
            const double dv = mValues[i]->GetDouble() - key.mValue;
            // Compared with the clicked key, so a changed value edits its own channel only, while
            // a changed frame, type or ease reaches each channel with a key at that time.
            if (dt == 0.0 && dv == 0.0 && type == clicked.mType && ease == clicked.mEase) continue;
            EditKey(dim, k, dt, dv, type, ease, groupPath + "::" + dim.GetName(), n);
        }
        history.CloseBlock("KeyDialogParamGroup");
    }
    mPosition = mDialog->GetPosition();
    delete mDialog;
    mDialog = nullptr;
    mPanel = nullptr;
    mEaseRow = -1;
    // The rows pointed at these items, so they go only after the window is deleted.
    mValues.clear();
    return ok;
}
