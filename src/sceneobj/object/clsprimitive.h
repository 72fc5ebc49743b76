#pragma once
#include <cstdint>
#include <memory>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

class Material_cls;

// A simple shape ("Empty", "Box", "Sphere", "Plane", "Cone", "Cylinder")
// drawn from the program-wide meshes with its surface material.
class Primitive_cls : public SceneObj_cls {
    friend class PrimitivePage;

public:
    Primitive_cls(ParentObj_cls* parent, const wxString& typeName, const wxString& name);
    ~Primitive_cls() override;

    // The shape names in the order of their "Type=" index.
    static const wxArrayString& TypeNames();
    // Position of the name (exact, case-sensitive), -1 when it is none of them.
    static int TypeIndexOf(const wxString& typeName);

    // Inside test in the object's own coordinates, bounds included. Reads
    // only "Type=", so worker threads may call it while settings stay put.
    bool Contains(float x, float y, float z) const;
    // The same for a shape by its "Type=" index.
    static bool ShapeContains(long long type, float x, float y, float z);
    std::shared_ptr<const InsideTest_cls> MakeInsideTest() override;
    wxString GetInsideTestSignature() const override;

    // One draw in the current pass: guide lets an "Empty" show its axes;
    // selection is 0, 1 (selected) or 2 (active); proxy asks for the bare
    // wire cube (picking renders).
    void Draw(bool guide, int lightCount, int sampleIndex, int compositePass, int selection, bool proxy);
    // The program-wide mesh of the current type; mode 0 triangles, 1 or 2
    // triangles with adjacency.
    void DrawShape(bool guide, int texCoordSet, int mode);
    void DrawShadowVolume();
    // The surface sampling a linked volume box; without such a volume in the
    // scene only the shape's outline is drawn.
    void DrawWithLinkedVolume(bool guide, Material_cls& material, int sampleIndex, int compositePass,
                              int selection);

    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    Attribute_cls* GetMaterial() override;
    void WriteClassBlock(wxString& out) override;

    // The normal and the X-ray draw are the same call; while "XRay=" is on
    // only the X-ray draw runs.
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }

    ConfItem mType{ConfItemKind_Choice};
    ConfItem mSphereDepth{ConfItemKind_Int};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};

private:
    void DrawSurface(bool guide, int lightCount, int sampleIndex, int compositePass, int selection);

    Material_cls* mMaterial = nullptr; // owned by the attribute list
    // The cross-section link last told to name no volume box.
    wxString mMissingVolumeLogged;
};
