/*
 * Keeps a transform as settings items plus three animated groups, and converts between the groups
 * and the page's text. RefreshValues samples each group at the current time and writes it as
 * numbers separated by spaces; ApplyPanelValues reads that text back and passes three floats to
 * each group.
 */
#include "modifier/clsstreamtransform.h"

#include <utility>
#include <vector>

#include "core/clsrequire.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {
const char* const kTransformData = "VIEW3D::PROPERTY_DATAPROC";
// The order is shared with the item arrays in ApplyPanelValues and RefreshValues, and index 2 also
// selects the fill value for scale, so all of them must change together.
const char* const kGroups[3] = {"Offset", "Rotate", "Scale"};
} // namespace

StreamTransform_cls::StreamTransform_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("StreamTransform_cls", name) {
    AddItem(&mOffset, "Offset=", "0 0 0", kTransformData);
    AddItem(&mRotate, "Rotate=", "0 0 0", kTransformData);
    AddItem(&mRotateOrder, "RotateOrder=", "0", kTransformData);
    AddItem(&mScale, "Scale=", "1 1 1", kTransformData);
    SetPropPath(name, objectName);
    AddParamGroup(CreateParamGroup(kGroups[0], "x", "y", "z"), 0.0, 0.0, 0.0);
    AddParamGroup(CreateParamGroup(kGroups[1], "x", "y", "z"), 0.0, 0.0, 0.0);
    AddParamGroup(CreateParamGroup(kGroups[2], "x", "y", "z"), 1.0, 1.0, 1.0);
}

StreamTransform_cls::~StreamTransform_cls() = default;

void StreamTransform_cls::ApplyPanelValues(StreamTransformPanel_cls& panel, SceneObj_cls& object) {
    // Opened before the item changes and the group writes so that its scope covers both.
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    const ConfItem* items[3] = {&panel.mOffset, &panel.mRotate, &panel.mScale};
    for (int i = 0; i < 3; ++i) {
        std::vector<float> v = items[i]->GetFloatVector();
        // Each group gets exactly three values: "2" becomes 2 0 0 for an offset but 2 1 1 for a
        // scale, since a factor of 0 would flatten an axis. A fourth number is dropped.
        v.resize(3, i == 2 ? 1.0f : 0.0f);
        SetValuesFromObjectPanel(kGroups[i], v, object);
    }
}

StreamTransformPanel_cls::StreamTransformPanel_cls(StreamTransform_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mOffset, "Offset=", "0 0 0", kTransformData);
    AddItem(&mRotate, "Rotate=", "0 0 0", kTransformData);
    AddItem(&mRotateOrder, "RotateOrder=", "0", kTransformData);
    AddItem(&mScale, "Scale=", "1 1 1", kTransformData);
    RefreshValues();
}

StreamTransformPanel_cls::~StreamTransformPanel_cls() = default;

void StreamTransformPanel_cls::RefreshValues() {
    // Comes first because the sampled vectors below replace the copied texts; the other way round,
    // the page would show the stored settings instead of the animated values.
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    ConfItem* items[3] = {&mOffset, &mRotate, &mScale};
    for (int i = 0; i < 3; ++i) {
        ParamGroup* g = mEntry.FindParamGroup(kGroups[i]);
        // Without its group, an item keeps the text it had after the copy.
        if (!g) continue;
        const std::vector<double> v = g->Evaluate(t, true);
        wxString text;
        // The values 1, 2.5 and 0 give "1.000000 2.500000 0.000000", with a decimal point in every
        // locale.
        for (size_t k = 0; k < v.size(); ++k)
            text << (k ? " " : "") << wxString::FromCDouble(v[k], 6);
        items[i]->SetValue(text);
    }
}

void StreamTransformPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
