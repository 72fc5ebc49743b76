#pragma once
// The scene object that shows the surface where the data of a linked volume
// box crosses a threshold. It holds no data of its own: the volume box named
// by "VolumeLink=" prepares its current record for the frame, the mesh is
// built from that record when its data, the threshold or the weld flag
// changed, and it is drawn with the object's surface material, cast as
// stencil shadow volumes, or written as one OBJ file per frame while an
// export runs.
//
// A mesh is built on a worker thread from a copy of the record's voxels, so
// drawing never waits for it: the view keeps the previous mesh until the new
// one is ready, then takes it over on the main thread and asks for a redraw.
// A newer request for the same draw slot (one per motion-blur sample and
// composite image) stops the build that runs for it. Output frames and OBJ
// exports wait for the mesh of their own time instead of drawing an old one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsmemoryaccount.h"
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
    // The mesh drawn now for the plain draw (no blur sample, first composite
    // image): empty before the first build is taken over.
    const IsosurfMesh_cls& GetMesh() const;
    // Meshes taken over from finished builds so far: changes exactly when
    // the drawn surface was rebuilt.
    int64_t GetMeshSerial() const { return mMeshSerial; }
    // True while a build runs or waits to be taken over by the next draw.
    bool IsBuilding() const;
    // Called on each build's worker before it builds (tests hold builds
    // with it); null: none. Set only while no build runs.
    using BuildHook = void (*)();
    static void SetBuildHook(BuildHook hook);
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
    // Bytes the meshes of every draw slot hold now.
    int64_t GetMeshBytes() const;

    ConfItem mVolumeLink{ConfItemKind_Text};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mOptimize{ConfItemKind_Choice};
    ConfItem mUseVBO{ConfItemKind_Bool};
    ConfItem mXRay{ConfItemKind_Bool};

    struct MeshKey;
    struct MeshBuild;
    struct MeshSlot;

private:
    void ExportInsteadOfDraw(const IsosurfMesh_cls& mesh);
    // The mesh of the current step and threshold for a draw slot within the
    // memory limit, when it is built; else starts its build (stopping the
    // one this slot no longer wants) and returns the slot's previous mesh,
    // or null. ready tells which.
    const IsosurfMesh_cls* UpdateMesh(VolumeBox_cls& volume, float threshold, int sample, int composite,
                                      int blur, bool& ready);
    // Takes over finished builds and frees stopped ones that ended.
    void CollectBuilds();
    void StartBuild(MeshSlot& slot, std::unique_ptr<MeshBuild> build);
    // Stops every build and waits until none runs.
    void StopAllBuilds();
    // Fills the block buffers from the mesh when another one was drawn
    // since, or when adjacency is asked for and the buffers have none.
    // False (nothing uploaded) when the buffers do not fit beside what is held.
    bool UploadVBO(const IsosurfMesh_cls& mesh, int64_t serial, bool withAdjacency);
    void DrawBlocks(const IsosurfMesh_cls& mesh, bool useVBO);
    void ReleaseBuffers();

    std::unique_ptr<IsosurfMesh_cls> mEmptyMesh;
    std::vector<std::unique_ptr<MeshSlot>> mSlots;
    // Stopped builds whose worker has not ended yet.
    std::vector<std::unique_ptr<MeshBuild>> mStopping;
    int64_t mMeshSerial = 0;
    // The records last drawn from, with the change counter each had then.
    struct SeenRecord {
        const void* record;
        int32_t counter;
    };
    std::vector<SeenRecord> mSeenRecords;
    int64_t mDataGeneration = 0;
    // The sub-frame the slots were last drawn for, and the one before it.
    int mSlotFrame = -1;
    int mPreviousSlotFrame = -1;
    Material_cls* mMaterial = nullptr; // in the attribute list
    IsosurfProp_cls* mProp = nullptr;  // in the attribute list
    // One GL mesh per non-empty block, null for the empty ones.
    std::vector<std::unique_ptr<PrimitiveMesh>> mBlockBuffers;
    MemoryAccount::Charge mBufferCharge;
    int64_t mUploadedSerial = -1;
    bool mUploadedAdjacency = false;
    // The link text last told to name no volume box.
    wxString mMissingLinkLogged;
    bool mOverLimitLogged = false;
};
