#pragma once
// The key dialogs: one key of one channel, or the key at one time in every
// channel of a linked group, edited numerically (frame, value, key type and
// ease factor) and applied as one undo step. The dialog objects live as long
// as the program; each opening builds its window anew.
#include <memory>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "panel/clshookitem.h"

class DialogBase_cls;
class MultiInputPanel_cls;
class Param;
class wxWindow;

// Who owns an edited channel. It decides the command path; a path's text
// cannot tell it, since an object may carry any name.
enum class KeyOwner { SceneObject, SceneFilter };

// The command path of a channel (or group) path under its owner: the
// object's path ("Box::Position::x") under "SceneObjCtrl::Obj::", the
// filter's ("Glare::Strength::x") under "FilterCtrl::".
wxString KeyCommandPath(KeyOwner owner, const wxString& path);
// The normalised time of a typed frame, kept inside the scene (frames 0 to
// the scene length), where the strips show and select it.
double FrameToSceneTime(long long frame, int frameMax);

class ParamDialog_cls : public HookItem_cls {
public:
    ParamDialog_cls();
    ~ParamDialog_cls() override;

    // Runs the dialog on key `keyIndex` of `channel` and applies the result.
    // `path` names the channel under its owner (see KeyCommandPath). True
    // when the dialog ended with OK.
    bool ShowKeyDialog(wxWindow* parent, Param& channel, int keyIndex, const wxString& path, KeyOwner owner);
    // Shows the ease row for Hermite keys only.
    void UpdateEaseRow();
    void OnHook1(wxCommandEvent&) override { UpdateEaseRow(); }

    // While the dialog runs: its window and rows (null otherwise).
    DialogBase_cls* GetWindow() const { return mDialog; }
    MultiInputPanel_cls* GetPanel() const { return mPanel; }

    wxPoint mPosition = wxDefaultPosition;
    ConfItem mFrame{ConfItemKind_Int};
    ConfItem mValue{ConfItemKind_Real};
    ConfItem mEase{ConfItemKind_Real};
    ConfItem mType{ConfItemKind_Choice};

private:
    DialogBase_cls* mDialog = nullptr;
    MultiInputPanel_cls* mPanel = nullptr;
    int mEaseRow = -1;
};

class ParamGroupDialog_cls : public HookItem_cls {
public:
    ParamGroupDialog_cls();
    ~ParamGroupDialog_cls() override;

    // Runs the dialog on the keys at the time of key `keyIndex` of `channel`
    // in every channel of its group; one value row per channel, whatever
    // their number. `path` names the clicked channel under its owner.
    bool ShowKeyDialog(wxWindow* parent, Param& channel, int keyIndex, const wxString& path, KeyOwner owner);
    void UpdateEaseRow();
    void OnHook1(wxCommandEvent&) override { UpdateEaseRow(); }

    DialogBase_cls* GetWindow() const { return mDialog; }
    MultiInputPanel_cls* GetPanel() const { return mPanel; }
    // The value item of channel i while the dialog runs.
    ConfItem* GetValueItem(size_t i) const { return i < mValues.size() ? mValues[i].get() : nullptr; }

    wxPoint mPosition = wxDefaultPosition;
    ConfItem mFrame{ConfItemKind_Int};
    ConfItem mEase{ConfItemKind_Real};
    ConfItem mType{ConfItemKind_Choice};

private:
    std::vector<std::unique_ptr<ConfItem>> mValues;
    DialogBase_cls* mDialog = nullptr;
    MultiInputPanel_cls* mPanel = nullptr;
    int mEaseRow = -1;
};

// The program's two key dialogs, owned by the program-wide objects.
inline ParamDialog_cls* gParamDialog = nullptr;
inline ParamGroupDialog_cls* gParamGroupDialog = nullptr;
