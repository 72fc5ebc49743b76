// The property rows of the particle and volume booleans.
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsbooleanmodifierpanel.h"
#include "panel/clsmodifierrows.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"

// Adds the rows for all shapes at once and records where the range, radius and object groups
// start; the final Update then hides those that the current shape does not use.
MultiInputPanel_cls* BooleanRows::Build(BooleanModifierPanel_cls& copy, wxWindow* parent,
                                        const SceneObj_cls& object) {
    auto* panel = new MultiInputPanel_cls(parent, copy.GetName(), 0);
    panel->AddLineLabel(2, _("BooleanType"));
    for (const char* c : {"Box", "Sphere", "Object"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&copy.mBooleanShape, "");
    // The texts are shown as the files have always named them.
    for (const char* c : {"Intersect", "Diffierence", "Add"})
        panel->pendingChoices.Add(c);
    panel->AddInputRow(&copy.mBooleanType, "");
    mObjectRow = panel->AddLineLabel(2, _("Object"));
    const int picker = panel->AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    panel->GetRow(picker).eventText = copy.GetName();
    panel->AddInputRow(&copy.mBooleanObject, "");
    mRangeRow = panel->AddLineLabel(2, "X Min/Max");
    const char* lines[2] = {"Y Min/Max", "Z Min/Max"};
    for (int i = 0; i < 6; ++i) {
        // Each axis takes a label and two fields, so i = 2 opens the Y line and i = 4 the Z line,
        // with lines[0] and lines[1]. The range group is therefore nine rows, with its labels at
        // offsets 0, 3 and 6.
        if (i == 2 || i == 4) panel->AddLineLabel(2, lines[i / 2 - 1]);
        panel->pendingStep = 1;
        panel->AddInputRow(&copy.mRange[i], "");
    }
    panel->pendingStep = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 2;
    mRadiusRow = panel->AddInputRow(&copy.mRadius, _("Radius"));
    panel->BuildLayout();
    panel->SetAxisColoursAt(mRangeRow, mRangeRow + 3, mRangeRow + 6);
    Update(copy, *panel, object);
    return panel;
}

bool BooleanRows::Update(BooleanModifierPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls&) {
    const long long shape = copy.mBooleanShape.GetInt();
    auto show = [&panel](int row, bool on) {
        // A row index outside the panel counts as unchanged.
        if (row < 0 || row >= static_cast<int>(panel.GetRowCount())) return false;
        return panel.GetRow(row).Show(on);
    };
    bool changed = false;
    // show stands before the || so that it runs for every row even once changed is true.
    for (int r = mRangeRow; r >= 0 && r < mRangeRow + 9; ++r)
        changed = show(r, shape == BooleanShape_Box) || changed;
    changed = show(mRadiusRow, shape == BooleanShape_Sphere) || changed;
    // The group is three rows: label, picker button and name field. A sphere shows it as well as
    // its radius.
    for (int r = mObjectRow; r >= 0 && r < mObjectRow + 3; ++r)
        changed = show(r, shape == BooleanShape_Sphere || shape == BooleanShape_Object) || changed;
    return changed;
}

bool BooleanRows::Pick(BooleanModifier_cls& entry, const wxString& path) {
    // The path goes straight to the modifier, not to the panel's copy.
    entry.SetTargetName(path);
    return true;
}
