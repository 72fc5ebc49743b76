#pragma once
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clsfaceon.h"

class MaterialLight_cls;

// A scene object that becomes one fixed-function GL light while the scene is
// drawn, with a small gizmo that faces the viewer.
class LightSource_cls : public SceneObj_cls, public FaceOn_cls {
    friend class LightSourcePage;

public:
    LightSource_cls(ParentObj_cls* parent, const wxString& typeName, const wxString& name);
    ~LightSource_cls() override;

    // "ParallelLight", "PointLight", "SpotLight" in the order of "Type=".
    static const wxArrayString& TypeNames();
    static int TypeIndexOf(const wxString& typeName);

    // Main-pass draw with the object's transform applied: sets up the GL
    // light when "Valid=" is on (advancing the running light name) and draws
    // the gizmo unless the X-ray pass draws it.
    void Draw(bool gizmo, int* lightCounter, int sampleIndex, int selection);
    // Sets up one GL light with the name and advances the name.
    void SetupGLLight(int* lightNumber, int sampleIndex);
    // The direction line and the viewer-facing circles, only with the gizmo
    // flag and "Visible=" on.
    void DrawGizmo(bool gizmo, int selection);

    Attribute_cls* GetMaterial() override;
    void WriteClassBlock(wxString& out) override;
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsLight() const override { return true; }

    ConfItem mType{ConfItemKind_Choice};
    ConfItem mValid{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mFadeType{ConfItemKind_Choice};
    ConfItem mCubicMap{ConfItemKind_Bool};
    ConfItem mFadeDistance{ConfItemKind_Real};
    ConfItem mSpotAngle{ConfItemKind_Real};
    ConfItem mSpotExponent{ConfItemKind_Real};
    ConfItem mSoftSize{ConfItemKind_Real};
    MaterialLight_cls* mMaterial = nullptr; // owned by the attribute list
};
