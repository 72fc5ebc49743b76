#pragma once
// One row of an input-row panel: a line label, an input bound to a settings
// item, a push button or a bitmap button. Rows are plain values; their
// widgets belong to the window tree. An input row watches its item: once the
// item is deleted the row neither shows nor writes it.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "core/clswatch.h"

class ConfItem;
class MultiInputPanel_cls;
class wxSizer;
class wxStaticText;
class wxWindow;

enum MultiInputRowKind : int32_t {
    RowKind_LineLabel = 0,
    RowKind_Input = 1,
    RowKind_Button = 2,
    RowKind_BitmapButton = 3,
};

class MultiInputRow {
public:
    MultiInputRow(int32_t kind, const wxString& label, bool enabled, bool noUndo, int32_t proportion);

    void CreateInputs(wxSizer* sizer, MultiInputPanel_cls* panel);
    void CreateButton(wxSizer* sizer, MultiInputPanel_cls* panel);
    void CreateBitmapButton(wxSizer* sizer, MultiInputPanel_cls* panel);

    // Reads the widgets into the item as one undo step (kind-1 rows).
    void Apply(int skipUndo);
    void RefreshValue();
    bool Show(bool show = true);
    bool Hide();
    void SetBackgroundColour(const wxColour& colour);
    void SetBackgroundColours(const std::vector<wxColour>& colours);
    // Every widget of the row, main control first.
    std::vector<wxWindow*> Controls() const;
    // Whether the row was bound to data that is deleted since: its item, or
    // the curve its swatch showed. Such a row shows and writes nothing; its
    // owner builds it again.
    bool HoldsDeletedData() const;

    wxWindow* mainControl = nullptr;
    std::vector<wxWindow*> extraControls;
    int32_t rowKind = RowKind_LineLabel;
    int32_t proportion = 1;
    int32_t labelWidth = 120;
    int32_t width = -1;
    int32_t id = -1;
    wxString label;
    // The label of the line the row sits in when it has none of its own
    // ("Tex Atras" for its two fields): what messages name the row by.
    wxString lineLabel;
    uint8_t enabled = 1;
    int32_t menuKind = -1;
    uint8_t noUndo = 0;
    uint8_t clamp = 0;
    double minValue = -1.0;
    double maxValue = -1.0;
    double step = 0.0;
    wxArrayString choices;
    int32_t lineCount = 0;
    wxSizer* lineSizer = nullptr;
    int32_t bitmapStyle = -1;
    uint8_t vCentre = 0;
    wxString eventText;
    Watch<ConfItem> item; // not owned
    wxStaticText* labelControl = nullptr;
};
