#pragma once
// The format page's sections of a particle object's file description: the
// main options, and one row per header and body field with its field choice
// and its insert, up, down and delete buttons. Every button of every row has
// a command of its own, however many fields there are.
#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>

#include "core/clswatch.h"
#include "panel/clshookitem.h"

class ConfItem;
class MNumPainBase_cls;
class MultiInputPanel_cls;
class ParticleFormat_cls;
class wxWindow;

class ParticleFormatPanel : public HookItem_cls {
public:
    enum class FieldOp { Insert, Up, Down, Delete, SetFromRows };
    // What a row's button or a changed choice asks for: of the body list or
    // the header list, the operation and the row (-1 for SetFromRows).
    using FieldAction = std::function<void(bool body, FieldOp op, int row)>;

    ParticleFormatPanel(ParticleFormat_cls& format, FieldAction action);
    ~ParticleFormatPanel() override;

    // "Format.Main", "Header" and "Body", each built and laid out.
    MultiInputPanel_cls* CreateMainPage(wxWindow* parent);
    MultiInputPanel_cls* CreateHeaderPage(wxWindow* parent);
    MultiInputPanel_cls* CreateBodyPage(wxWindow* parent);
    // The field names the rows' choices show, in row order.
    wxArrayString HeaderFromRows() const;
    wxArrayString BodyFromRows() const;
    // Whether the built rows still describe the lists (row counts and data
    // type); when not, the sections must be built again.
    bool MatchesFormat() const;
    // The rows' choices from the lists, and the warning icon of "Header"
    // and "Body" in the side panel shown while a field stands twice.
    void FillRows(MNumPainBase_cls& sections);
    // Whether a field other than a padding field stands twice in the list.
    static bool HasDuplicateField(const wxArrayString& list);

    // HookItem slots 0 and 1: a header or body choice changed.
    void OnHook1(wxCommandEvent&) override { mAction(false, FieldOp::SetFromRows, -1); }
    void OnHook2(wxCommandEvent&) override { mAction(true, FieldOp::SetFromRows, -1); }

private:
    MultiInputPanel_cls* CreateFieldPage(wxWindow* parent, bool body);
    static bool ShowWarning(MNumPainBase_cls& sections, const wxString& name, bool show);

    // The description the rows were built for; once it is gone the rows no
    // longer match and the page builds them again.
    Watch<ParticleFormat_cls> mFormat;
    FieldAction mAction;
    std::vector<std::unique_ptr<ConfItem>> mHeaderRows;
    std::vector<std::unique_ptr<ConfItem>> mBodyRows;
    int mBuiltDataType = -1;
};
