#pragma once
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clswavefrontmesh.h"

class Material_cls;

// A scene object showing a Wavefront OBJ file with its surface material or
// the file's own colours, with shadow volumes and a selection outline. Its
// mesh also answers inside tests for the boolean operations.
class MeshObj_cls : public SceneObj_cls {
    friend class MeshObjPage;

public:
    MeshObj_cls(ParentObj_cls* parent, const wxString& name);
    ~MeshObj_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // Loads the file of "Path=" when it changed and exists (main thread:
    // it also sets "LastFileMESH=" and posts "PROPERTY_INFO"). Boolean
    // users call it, then GetMesh().BuildQuadtree(), before their workers.
    void UpdateMesh();
    // Forgets the loaded mesh, so that the next draw reads the file again
    // with the current axis order and emission settings.
    void Reload();

    // One draw in the current pass; selection is 0, 1 (selected) or 2 (active).
    void Draw(int lightCount, int sampleIndex, int compositePass, int selection, bool picking);
    void DrawShadowVolume();
    // Cross sections sample a volume box named by "LinkedVolume="; without
    // such a volume in the scene only the mesh's outline is drawn.
    void DrawWithLinkedVolume(Material_cls& material, int sampleIndex, int compositePass);
    wxString GetInfoText() const;

    // The object page: the "Mesh" section, its ".." file choice and "Reload".

    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    Attribute_cls* GetMaterial() override;
    void WriteClassBlock(wxString& out) override;
    WavefrontMesh& GetMesh() { return mMesh; }
    // Loads the file when needed and shares a copy of the shape with its
    // inside test, remade only when the mesh changed.
    std::shared_ptr<const InsideTest_cls> MakeInsideTest() override;
    wxString GetInsideTestSignature() const override { return mLastLoadedPath; }
    const wxString& GetLoadedPath() const { return mLastLoadedPath; }

    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    bool HasXRayDraw() const override { return true; }
    void DrawOwnXRay(const DrawPass& pass, int lightArg) override;
    bool IsDrawnByXRayOnly() const override { return true; }

    ConfItem mPath{ConfItemKind_Text};
    ConfItem mUseMaterial{ConfItemKind_Choice};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};
    ConfItem mWavefrontCoord{ConfItemKind_Choice};
    ConfItem mWavefrontUseEmit{ConfItemKind_Bool};

private:
    void DrawSurface(int lightCount, int sampleIndex, int compositePass, int selection);

    wxString mLastLoadedPath;
    wxString mLastUploadedPath;
    // The missing file last reported, so that a draw does not report it again.
    wxString mMissingPath;
    // The cross-section link last told to name no volume box.
    wxString mMissingVolumeLogged;
    Material_cls* mMaterial = nullptr; // owned by the attribute list
    WavefrontMesh mMesh;
    std::shared_ptr<const WavefrontMesh> mInsideMesh;
    uint64_t mInsideRevision = ~0ULL;
};
