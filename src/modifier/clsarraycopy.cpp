/*
 * Turns the range and axis keys at the current time into draw items, appended to a list that the
 * object's other array copies may already have filled. The axes are prepared first, then the grid
 * is walked and the limit on copies is checked against the whole list. Page edits come back
 * through ApplyPanelValues, which writes the settings and then the keys of the same groups. The
 * group names above the class code tie the constructor, the evaluation and the apply together.
 */
#include "modifier/clsarraycopy.h"

#include <algorithm>
#include <cmath>

#include <wx/log.h>

#include "core/clsrequire.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsmodifierscene.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {
const char* const kArrayCopyRefresh = "VIEW3D::PROPERTY_MODIFIER";
const char* const kRanges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
const char* const kAxes[3] = {"X' Axis", "Y' Axis", "Z' Axis"};
} // namespace

ArrayCopy_cls::ArrayCopy_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("ArrayCopy_cls", name) {
    AddItem(&mTarget, "Target=", "None", kArrayCopyRefresh);
    AddItem(&mCoord, "Coord=", "0", kArrayCopyRefresh);
    SetPropPath(name, objectName);
    // The default ends 0 and 1 leave only cell (0, 0, 0), which the draw loop skips, so a new
    // array copy adds nothing until a range is widened.
    for (const char* range : kRanges)
        AddParamGroup(CreateParamGroup(range, "Min", "Max"), 0.0, 1.0, 0.0);
    for (int a = 0; a < 3; ++a)
        AddParamGroup(CreateParamGroup(kAxes[a], "x", "y", "z"), a == 0 ? 2.0 : 0.0, a == 1 ? 2.0 : 0.0,
                      a == 2 ? 2.0 : 0.0);
}

ArrayCopy_cls::~ArrayCopy_cls() = default;

int ArrayCopy_cls::RangeEnd(double v) {
    // NaN is caught first because clamp would pass it on, and casting it to int is undefined.
    if (std::isnan(v)) return 0;
    // Halves go up: 2.5 gives 3 and -2.5 gives -2. The clamp comes before the cast so that huge or
    // infinite values still fit an int.
    const double r = std::floor(v + 0.5);
    return static_cast<int>(std::clamp(r, double(kRangeMin), double(kRangeMax)));
}

void ArrayCopy_cls::GetCopyOffsets(SceneObj_cls& object, std::vector<DrawItem>& list, int modifierIndex) {
    if (!IsEnabled()) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        std::vector<double> v = FindParamGroup(kRanges[a])->Evaluate(t, true);
        v.resize(2, 0.0);
        lo[a] = RangeEnd(v[0]);
        hi[a] = RangeEnd(v[1]);
    }
    float axis[3][3];
    for (int a = 0; a < 3; ++a) {
        std::vector<double> v = FindParamGroup(kAxes[a])->Evaluate(t, true);
        v.resize(3, 0.0);
        for (int c = 0; c < 3; ++c)
            axis[a][c] = static_cast<float>(v[size_t(c)]);
    }
    const ModifierSceneAccess& scene = GetModifierSceneAccess();
    // With "Coord=" 0 the axes go through the inverse of the object's rotation. If that matrix has
    // no inverse, they stay as entered.
    if (mCoord.GetInt() == 0 && scene.applyRotation) {
        Matrix44d_cls r, n;
        scene.applyRotation(object, r, t);
        if (InvertMatrix(r, n))
            for (auto& v : axis) {
                // Each row needs all three old components, so the result is collected here before
                // v is overwritten.
                double out[3];
                for (int row = 0; row < 3; ++row)
                    out[row] = n.At(row, 0) * v[0] + n.At(row, 1) * v[1] + n.At(row, 2) * v[2];
                for (int c = 0; c < 3; ++c)
                    v[c] = static_cast<float>(out[c]);
            }
    }
    // The copies this object already has from earlier array-copy modifiers.
    int64_t made =
        std::count_if(list.begin(), list.end(), [&](const DrawItem& d) { return d.mObject == &object; });
    // Numbers only the copies of this call, while made also counts those of earlier modifiers.
    int number = 0;
    // The minimum is included and the maximum is not: X 0 to 3 with Y and Z 0 to 1 gives the
    // copies i = 1 and i = 2. A range whose minimum is not below its maximum gives none.
    for (int k = lo[2]; k < hi[2]; ++k)
        for (int j = lo[1]; j < hi[1]; ++j)
            for (int i = lo[0]; i < hi[0]; ++i) {
                if (i == 0 && j == 0 && k == 0) continue;
                // Tested before the push, so the copies already listed stay and the rest of the
                // grid is dropped. The flag keeps a redraw from logging the message again.
                if (made >= kMaxCopies) {
                    if (!mCapLogged)
                        wxLogMessage(
                            "Array copy \"%s\" asks for more than %d copies of one object; the rest are not "
                            "drawn",
                            GetName(), kMaxCopies);
                    mCapLogged = true;
                    return;
                }
                DrawItem item;
                item.mObject = &object;
                // Elements 12 to 14 hold the translation. With the default axes, cell (3, 1, 0) is
                // moved by (6, 2, 0).
                for (int c = 0; c < 3; ++c)
                    item.mCopyTransform.m[12 + c] =
                        float(i) * axis[0][c] + float(j) * axis[1][c] + float(k) * axis[2][c];
                item.mCopyIndex = modifierIndex;
                item.mCopyNumber = number++;
                list.push_back(item);
                ++made;
            }
}

void ArrayCopy_cls::ApplyPanelValues(ArrayCopyPanel_cls& panel, SceneObj_cls& object) {
    // Lives until the method returns, so the settings and all six groups are undone together.
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    for (int a = 0; a < 3; ++a)
        SetValuesFromObjectPanel(kRanges[a],
                                 {static_cast<float>(panel.mRange[a][0].GetInt()),
                                  static_cast<float>(panel.mRange[a][1].GetInt())},
                                 object);
    const ConfItem* axes[3] = {&panel.mAxisX, &panel.mAxisY, &panel.mAxisZ};
    for (int a = 0; a < 3; ++a) {
        std::vector<float> v = axes[a]->GetFloatVector();
        v.resize(3, 0.0f);
        SetValuesFromObjectPanel(kAxes[a], v, object);
    }
}
