/*
 * Offers the default key type as a combo box with an apply button, both driven by the time
 * controller's mDefaultKey value of 0 to 4. That number indexes one table of icons, key types and
 * eases: Create and Refresh use it to show the mode, and ApplyToSelectedKeys passes its type and
 * ease on to the selected keys. A combo choice goes back from the displayed text to the number,
 * then through SetItemRecorded, which makes it undoable. Create must run before OnSelect, since
 * the combo pointer is null until then.
 */
#include "timeline/clsdefaultkey.h"

#include <wx/intl.h>
#include <wx/artprov.h>
#include <wx/bmpcbox.h>
#include <wx/sizer.h>

#include "sceneobj/clskeypath.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsconfitem.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "param/clskey.h"
#include "param/clstimectrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsvcenter.h"

namespace {
struct DefaultKeyLook {
    const char* comboArt;
    const char* normal;
    const char* pressed;
    int type; // -1: the button changes nothing
    double ease;
};
// The row position is the stored mode number, so rows must keep their order and stay in step with
// kFallbackNames. Modes 1 and 2 are both Hermite and differ only in ease, 1.0 against 0.0.
const DefaultKeyLook kLooks[5] = {
    {"wxART_TLICON_LINEAR_N", "wxART_TLICON_LINEAR_N", "wxART_TLICON_LINEAR_P", KeyType_Linear, 1.0},
    {"wxART_TLICON_HERMITE_AUTO_N", "wxART_TLICON_HERMITE_AUTO_N", "wxART_TLICON_HERMITE_AUTO_P",
     KeyType_Hermite, 1.0},
    {"wxART_TLICON_HERMITE_EASE_N", "wxART_TLICON_HERMITE_EASE_N", "wxART_TLICON_HERMITE_EASE_P",
     KeyType_Hermite, 0.0},
    {"wxART_TLICON_STEP_N", "wxART_TLICON_STEP_N", "wxART_TLICON_STEP_P", KeyType_Step, 1.0},
    {"wxART_TLICON_AUTO", "wxART_TLICON_AUTO", "wxART_TLICON_AUTO", -1, 1.0},
};
const char* kFallbackNames[5] = {"Linear", "Ease", "Ease", "Step", "Auto"};
} // namespace

wxString DefaultKey_cls::NameOf(long long mode) {
    if (mode < 0 || mode > 4) return wxString();
    // Also asked while the combo is built, possibly before the name table exists.
    const wxString* names = gEnumNameTable ? gEnumNameTable->GetNames("DefaultKey") : nullptr;
    wxString name = names ? names[mode] : wxString(kFallbackNames[mode]);
    // Modes 1 and 2 share the fallback name "Ease"; the suffix keeps them apart, which OnSelect
    // needs to turn the text back into a mode.
    if (mode == DefaultKeyMode_Ease1) name += " 1";
    if (mode == DefaultKeyMode_Ease0) name += " 0";
    return name;
}

void SetItemRecorded(ConfItem& item, const wxString& value, const wxString& request) {
    wxString before, after;
    // The two blocks are written on either side of SetValue, so choosing the mode that is already
    // set compares equal and adds no undo step.
    item.WriteBlock(before);
    item.SetValue(value);
    item.WriteBlock(after);
    if (before == after) return;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(before, after);
    history.AdvanceCursor();
    AppHooks::PostRequest(request);
}

wxSizer* DefaultKey_cls::Create(wxWindow* owner) {
    const long long mode = REQUIRE_GLOBAL(gTimeCtrl).mDefaultKey.GetInt();
    wxArrayString names;
    for (int i = 0; i < 5; ++i)
        names.Add(NameOf(i));
    mCombo = new wxBitmapComboBox(owner, CommandId::kDefaultKeyCombo, NameOf(mode), wxDefaultPosition,
                                  wxDefaultSize, names, wxCB_READONLY, wxDefaultValidator, "bitmapComboBox");
    for (int i = 0; i < 5; ++i)
        mCombo->SetItemBitmap(static_cast<unsigned>(i),
                              wxArtProvider::GetBitmap(kLooks[i].comboArt, "wxART_OTHER_C"));
    mApplyButton = new BitmapPanel_cls(owner, CommandId::kApplyDefaultKey, wxDefaultPosition, wxSize(15, 15));
    mApplyButton->mSendsCommands = 1;
    mApplyButton->SetToolTip(_("Apply the key type to the selected keys"));
    const int look = (mode >= 0 && mode <= 4) ? static_cast<int>(mode) : 4;
    const wxString pressed = kLooks[look].pressed;
    mApplyButton->AddImageNames(kLooks[look].normal, &pressed);
    return new VCenter_cls(mApplyButton);
}

void DefaultKey_cls::OnSelect(wxCommandEvent&) {
    const wxString text = mCombo->GetValue();
    int mode = -1;
    for (int i = 0; i < 5 && mode < 0; ++i)
        if (text == NameOf(i)) mode = i;
    SetItemRecorded(REQUIRE_GLOBAL(gTimeCtrl).mDefaultKey, wxString::Format("%d", mode),
                    "CONSOLE::TIMELINE::GRAPH::COLOR_CURVE");
}

void DefaultKey_cls::ApplyToSelectedKeys(wxCommandEvent&) {
    const long long mode = REQUIRE_GLOBAL(gTimeCtrl).mDefaultKey.GetInt();
    // Mode 4 has type -1 and stops here. The range test comes first because it guards the table
    // index.
    if (mode < 0 || mode > 4 || kLooks[mode].type < 0) return;
    SetSelectedKeysTypeAll(kLooks[mode].type, kLooks[mode].ease);
}

void DefaultKey_cls::Refresh() {
    const long long mode = REQUIRE_GLOBAL(gTimeCtrl).mDefaultKey.GetInt();
    if (mCombo) mCombo->SetValue(NameOf(mode));
    // A mode outside 0..4 leaves the button's images as they were.
    if (!mApplyButton || mode < 0 || mode > 4) return;
    const wxString pressed = kLooks[mode].pressed;
    mApplyButton->SetImageNames(kLooks[mode].normal, &pressed);
    mApplyButton->Refresh(false);
}
