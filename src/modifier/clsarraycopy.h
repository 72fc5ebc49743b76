#pragma once
// Draws extra copies of a scene object on a grid: copy (i, j, k) is the
// object moved by i, j and k times three axis vectors, for the cells of three
// integer ranges other than (0, 0, 0). The copies are draw items of the scene
// draw, not scene objects.
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsdrawitem.h"

class ArrayCopyPanel_cls;
class SceneObj_cls;

class ArrayCopy_cls : public ModifierBase_cls {
public:
    // Range ends are kept within [kRangeMin, kRangeMax]; one object gets at
    // most kMaxCopies copies over all its array-copy modifiers.
    static constexpr int kRangeMin = -30;
    static constexpr int kRangeMax = 100000;
    static constexpr int kMaxCopies = 10000;

    ArrayCopy_cls(const wxString& name, const wxString& objectName);
    ~ArrayCopy_cls() override;

    // One record per copy of this modifier at the current time, appended to
    // the list; nothing while off.
    void GetCopyOffsets(SceneObj_cls& object, std::vector<DrawItem>& list, int modifierIndex);
    void AppendCopyItems(SceneObj_cls& object, std::vector<DrawItem>& items, int position) override {
        GetCopyOffsets(object, items, position);
    }
    // A range end from its key value: floor(v + 0.5) kept in range; NaN reads
    // as 0.
    static int RangeEnd(double v);
    void ApplyPanelValues(ArrayCopyPanel_cls& panel, SceneObj_cls& object);

    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mCoord{ConfItemKind_Choice};

private:
    bool mCapLogged = false;
};
