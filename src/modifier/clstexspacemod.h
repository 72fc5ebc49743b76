#pragma once
// Moves, turns and scales the texture space of a scene object: its transform
// joins the texture matrix the object loads before it is drawn, about the
// centre (0.5, 0.5, 0.5) of texture space.
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsmatrix44d.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class TexSpaceModPanel_cls;

class TexSpaceMod_cls : public ModifierBase_cls {
public:
    TexSpaceMod_cls(const wxString& name, const wxString& objectName);
    ~TexSpaceMod_cls() override;

    // current := current x (the transform at t), in OpenGL's order and
    // memory layout; unchanged while off. An object scale component of 0 is
    // not divided out (that axis stays unscaled).
    void GetTransform(Matrix44d_cls& current, const std::vector<double>& objectScale, double t);
    // The same on the current OpenGL matrix, at the current time.
    void ApplyTextureTransform(const std::vector<double>& scale) override;
    void ApplyPanelValues(TexSpaceModPanel_cls& panel, SceneObj_cls& object);

    ConfItem mAdjustScale{ConfItemKind_Bool};
};
