#pragma once
// The scene object that shows the surface where the data of a linked volume
// box crosses a threshold. It holds no data of its own: the volume box named
// by "VolumeLink=" prepares its current record for the frame, the mesh is
// built from that record when its data, the threshold or the weld flag
// changed, and it is drawn with the object's surface material, cast as
// stencil shadow volumes, or written as one OBJ file per frame while an
// export runs.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "sceneobj/dataviewer/clsdataviewerbase.h"
#include "sceneobj/dataviewer/clsexporterbase.h"

class IsosurfMesh_cls;
class IsosurfProp_cls;
class Material_cls;
class PrimitiveMesh;
class VolumeBox_cls;

class Isosurface_cls : public DataViewerBase_cls, public ExporterBase_cls {
public:
    Isosurface_cls(ParentObj_cls* parent, const wxString& name);
    ~Isosurface_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    Attribute_cls* GetMaterial() override;
    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    IsosurfProp_cls& GetIsosurfProp() { return *mProp; }
    const IsosurfMesh_cls& GetMesh() const { return *mMesh; }
    void WriteClassBlock(wxString& out) override;

    // The volume box "VolumeLink=" names, or null (logged once per name).
    VolumeBox_cls* FindLinkedVolume();

    // outline: the box outline in the colour of the selection kind (1
    // selected, 2 active); drawOn: the surface, its shadow volumes or the
    // export of this frame.
    void Draw(bool drawOn, bool outline, int lightCount, int sample, int composite, int selection);
    void DrawShadowVolumes();
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }
    // The surface of the step shown counts against the memory limit.
    int GetDataMemoryMB() override;

    ConfItem mVolumeLink{ConfItemKind_Text};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mOptimize{ConfItemKind_Choice};
    ConfItem mUseVBO{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};

private:
    void ExportInsteadOfDraw();
    // Builds the surface of the current step within the memory limit; a
    // surface beyond it is told once until a build fits again.
    void BuildMesh(VolumeBox_cls& volume, float threshold);
    // Fills the block buffers from the mesh when it was rebuilt since, or
    // when adjacency is asked for and the buffers have none.
    void UploadVBO(bool withAdjacency);
    void DrawBlocks(bool useVBO);
    void ReleaseBuffers();

    std::unique_ptr<IsosurfMesh_cls> mMesh;
    Material_cls* mMaterial = nullptr; // in the attribute list
    IsosurfProp_cls* mProp = nullptr;  // in the attribute list
    // One GL mesh per non-empty block, null for the empty ones.
    std::vector<std::unique_ptr<PrimitiveMesh>> mBlockBuffers;
    int32_t mUploadedBuild = -1;
    bool mUploadedAdjacency = false;
    // The link text last told to name no volume box.
    wxString mMissingLinkLogged;
    bool mOverLimitLogged = false;
};
