/*
 * Fills the page's items from the live array copy and hands them back to it on apply. The
 * constructor registers the items and then refreshes, so a new panel already shows the current
 * values. The entry is held by reference and must outlive the panel.
 */
#include "modifier/clsarraycopypanel.h"

#include <vector>

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clsarraycopy.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

ArrayCopyPanel_cls::ArrayCopyPanel_cls(ArrayCopy_cls& entry) : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mTarget, "Target=", "None", "");
    AddItem(&mCoord, "Coord=", "0", "");
    mAxisX.SetRealVector("AxisX=", "2 0 0");
    mAxisY.SetRealVector("AxisY=", "0 2 0");
    mAxisZ.SetRealVector("AxisZ=", "0 0 2");
    // Ranges and axes are not registered with AddItem, because their values live in the entry's
    // key groups and are read and written group by group.
    for (auto& range : mRange)
        for (ConfItem& end : range)
            end.SetKeyAndValue("", "0");
    RefreshValues();
}

ArrayCopyPanel_cls::~ArrayCopyPanel_cls() = default;

void ArrayCopyPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // These names must match the groups that ArrayCopy_cls creates, as the lookup result is used
    // directly.
    const char* ranges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    for (int a = 0; a < 3; ++a) {
        std::vector<double> v = mEntry.FindParamGroup(ranges[a])->Evaluate(t, true);
        v.resize(2, 0.0);
        for (int e = 0; e < 2; ++e)
            mRange[a][e].SetValue(wxString::Format("%d", static_cast<int>(v[size_t(e)])));
    }
    const char* axes[3] = {"X' Axis", "Y' Axis", "Z' Axis"};
    ConfItem* items[3] = {&mAxisX, &mAxisY, &mAxisZ};
    for (int a = 0; a < 3; ++a) {
        const std::vector<float> v =
            mEntry.FindParamGroup(axes[a])->EvaluateFloat(static_cast<float>(t), true);
        items[a]->SetFloatVector(v);
    }
}

void ArrayCopyPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
