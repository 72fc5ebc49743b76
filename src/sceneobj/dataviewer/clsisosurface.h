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
//
// The builds of all isosurfaces share the program's memory limit in a fixed
// order: one runs at a time, the others wait in the order they were asked
// for, so each finds the room the ones before it left, whatever the timing.
// When surfaces compete for room, the order a frame draws them in decides
// (composite image, motion-blur sample, ensemble sample, then the object's
// place in the scene; hidden surfaces come last and are not built again): a
// shown surface not drawn for want of room is built again, with no build
// running, once what it needs fits in the room left plus the meshes of the
// surfaces after it, which then give theirs back, the last first; or when
// its input changed. Each is tried again only in more room than it last
// failed in. So the same scene settles to the same surfaces on a quiet or a
// busy machine and after any history of edits, the ones a fresh open of it
// draws, and a scene that does not change stops building.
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
class VolumeForRender_cls;

class Isosurface_cls : public DataViewerBase_cls, public ExporterBase_cls {
public:
    Isosurface_cls(ParentObj_cls* parent, const wxString& name);
    ~Isosurface_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    Attribute_cls* GetMaterial() override;
    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    IsosurfProp_cls& GetIsosurfProp() { return *mProp; }
    // The mesh drawn now for a motion-blur sample (first ensemble sample and
    // composite image): empty before the first build is taken over, and for
    // a surface refused for want of memory or that gave its room to one drawn
    // before it (which hold no mesh).
    const IsosurfMesh_cls& GetMesh(int blur = 0) const;
    // Builds begun so far for that draw slot, refused ones included.
    int64_t GetBuildCount(int blur = 0) const;
    // Meshes taken over from finished builds so far: changes exactly when
    // the drawn surface was rebuilt.
    int64_t GetMeshSerial() const { return mMeshSerial; }
    // True while a build runs, waits for its turn, or waits to be taken over
    // by the next draw.
    bool IsBuilding() const;
    // True while the build whose turn it is (of any isosurface) has not
    // finished on its worker: the next draw of an isosurface takes it over
    // and starts the next one. Main thread.
    static bool IsABuildRunning();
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
    // The surface is built from the linked volume's voxels: while it is
    // visible they are read whatever the volume's 3-D texture would take.
    void FlagOwnLinkedTargets() override;
    // The surface of the step shown counts against the memory limit.
    int64_t DataBytes() override;
    ExporterBase_cls* GetExporter() override { return this; }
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
    // memory limit, when it is built; else asks for its build (in place of
    // the one this slot no longer wants) and returns the slot's previous
    // mesh, or null. ready tells which; a refused surface is ready once no
    // build of the program runs.
    const IsosurfMesh_cls* UpdateMesh(VolumeBox_cls& volume, float threshold, int sample, int composite,
                                      int blur, bool& ready);
    // Puts a build of the key in line for the slot, in the place of one that
    // still waits for it, or behind the others.
    void RequestBuild(MeshSlot& slot, const MeshKey& key, const VolumeForRender_cls& record);
    // The slot no longer wants its build: a waiting one leaves the line, a
    // running one is stopped and keeps its turn until its worker ended.
    static void DropBuild(MeshSlot& slot);
    // Takes over what ended, then starts the next build whose turn it is:
    // the first waiting one whose data is at hand, else the first surface in
    // precedence not drawn for want of room that would now fit.
    static void RunBuildOrder();
    static MeshBuild* NextRetry(const VolumeForRender_cls*& record);
    // What the slot's drawn mesh and its buffers hold, which it gives back
    // to a surface before it; 0 for one not drawn.
    int64_t GivableBytes(const MeshSlot& slot) const;
    // Lets go of the slot's mesh and buffers for a surface before it: the
    // slot keeps what it was built for and what that needs, as a refused one.
    void GiveRoom(MeshSlot& slot);
    // "the surface at threshold T", naming the sample of a slot past the first.
    static wxString SurfaceText(const MeshSlot& slot, const MeshKey& key);
    // Frees the slot's mesh, and the buffers when they were filled from it.
    void LetGoOfMesh(MeshSlot& slot);
    // Logs, once per object until it draws again, the surfaces left without
    // room once the builds settled.
    static void TellWithoutRoom();
    // The linked volume's current record when it is the one the build was
    // asked for, or null.
    const VolumeForRender_cls* RecordFor(const MeshBuild& build);
    // Copies the voxels (when the account has room for them) and starts the
    // worker, or takes the refusal over at once.
    void Launch(MeshBuild& build, const VolumeForRender_cls& record);
    // Makes a finished build the slot's mesh, or its refusal.
    void TakeOver(MeshBuild& build);
    // Stops every build of this object and waits until none runs.
    void StopAllBuilds();
    // Fills the block buffers from the mesh when another one was drawn
    // since, or when adjacency is asked for and the buffers have none.
    // False (nothing uploaded) when the buffers do not fit beside what is held.
    bool UploadVBO(const IsosurfMesh_cls& mesh, int64_t serial, bool withAdjacency);
    void DrawBlocks(const IsosurfMesh_cls& mesh, bool useVBO);
    void ReleaseBuffers();

    std::unique_ptr<IsosurfMesh_cls> mEmptyMesh;
    std::vector<std::unique_ptr<MeshSlot>> mSlots;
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
