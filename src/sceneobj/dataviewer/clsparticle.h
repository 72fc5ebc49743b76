#pragma once
// The scene object that shows a time series of particle snapshots: it owns
// the numbered particle files and their snapshots, the user's file format,
// and two drawable frames (the one drawn now and the one a worker prepares
// for the next sample time during forward playback). Its particle materials
// and colour curves colour the particles; its modifiers remap time to steps
// and tweak what the frames keep.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsthreadcommon.h"
#include "sceneobj/dataviewer/clsdataviewerbase.h"
#include "sceneobj/dataviewer/clsexporterbase.h"
#include "simdata/clsviewframe.h"

class DrawParticle;
class DrawParticleLargeVBO_cls;
class Matrix44f_cls;
class MaterialParticle_cls;
class ParticleForRender_cls;
class ParticleFormat_cls;
class ParticleSequence_cls;
class ParticleSnap_cls;
class SequenceRemap_cls;
struct ObjectStateCopy_cls;

class Particle_cls : public DataViewerBase_cls, public ExporterBase_cls, public ThreadCommon_cls {
    friend class ParticlePage;

public:
    Particle_cls(ParentObj_cls* parent, const wxString& name);
    // Waits for a running preparation worker before anything goes.
    ~Particle_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // ---- materials, colour curves and settings commands ----
    // The particle materials that colour this object: those of the object
    // "Link=" names when that is a particle object, else its own.
    int CountMaterials() const;
    MaterialParticle_cls* GetMaterial(int n) const;
    using SceneObj_cls::GetMaterial;
    // Whether one of the object's own materials has "BaseType=" kind.
    bool UsesMaterialType(int kind) const;
    int IndexOfFirstColorCurve() const;
    // False, changing nothing, when an attribute already has the name.
    bool AddMaterialParticle(const wxString& name);
    void CommandNewMaterial();
    void CommandDeleteMaterial(int n);
    void AddTextureSlot();
    void RemoveTextureSlot();
    // Undoable moves of a format field one row up (-1) or down (+1): of the
    // header list, or of the body list of the current data type.
    void MoveFormatHeaderItem(int row, int delta);
    void MoveFormatBodyItem(int row, int delta);
    bool NewOwnAttribute(const wxString& kind, const wxString& name) override;
    // The file format's settings block follows the object's own.
    void WriteClassBlock(wxString& out) override;
    bool ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) override;
    void SetClassPropertyPaths() override;

    // ---- steps, preparation and read-ahead (clsparticleprepare.cpp) ----
    // Previous, current, next and after-next steps of time t, clamped to the
    // sequence or wrapped when the remap repeats; returns the fraction.
    double GetStepIndices(int& prev, int& current, int& next, int& next2, int& subFrame, double t);
    // sample: ensemble sample (only 0 prepares); composite: image of a
    // composite pair; mayStartWorker: 1 from the scene draw.
    void PrepareDraw(int sample, int composite, int mayStartWorker);
    void AssignSnapPath(ParticleSnap_cls& snap, int step);
    void PrefetchSnapshots();
    int GetCurrentStep();
    ParticleSnap_cls* GetCurrentSnap();
    wxString GetInfoText();
    // The worker owns the next frame and its snapshots while this is true;
    // everything that touches them first waits.
    bool IsPreparingNext() const { return mPrepared.load(std::memory_order_acquire) == 0; }
    void WaitForPrepareNext() const;
    // The page's "Reload": frees every snapshot once the worker is done, and
    // the next preparation scans the files again.
    void ReleaseSnapshots();
    // Hands the state copies to the worker; `linked` is null when the
    // object is not linked to another particle object.
    bool StartPrepareNext(int composite, double t, std::unique_ptr<ObjectStateCopy_cls> own,
                          std::unique_ptr<ObjectStateCopy_cls> linked, const ViewFrame& sortView,
                          bool storeValue);

    // ---- the scene's per-frame and idle hooks ----
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    void ResetOwnDrawFlags() override;
    void FlagOwnLinkedTargets() override;
    void PrefetchOwnData() override;
    void ReleaseOwnData() override;
    int64_t UnshownOwnDataBytes() override;
    void ReleaseUnshownOwnData(int64_t bytes) override;
    DataSequence_cls* GetDataSequence() override;
    ExporterBase_cls* GetExporter() override { return this; }

    // Drops loaded data so that the next frame reads it again.
    void ReloadOwnData();
    // ---- drawing (clsparticledraw.cpp) ----
    // Point and billboard drivers: one upload and draw, or, when large, the
    // frame chunk by chunk through the large-buffer builder.
    void DrawPointsAll(int32_t chunkLength, int32_t cacheCapacity, int64_t count, bool large, int lightNumber,
                       int ensembleSample);
    void GLDrawBillboardAll(int32_t chunkLength, int32_t cacheCapacity, int64_t count, bool large,
                            int lightNumber, int ensembleSample, const Matrix44f_cls& base,
                            const Matrix44f_cls& baseInverse, const Matrix44f_cls& object, bool ortho,
                            bool useLOD, float lodThreshold, float lodCritRadius);
    DrawParticleLargeVBO_cls& GetLargeDrawer() { return *mLargeDrawer; }

    ParticleSequence_cls& GetSequence() { return *mSequence; }
    ParticleFormat_cls& GetFormat() { return *mFormat; }
    ParticleForRender_cls& GetCurrentFrame() { return *mCurrent; }

    // Settings (after the base's and the common items, in this order).
    ConfItem mLink{ConfItemKind_Text};
    ConfItem mDissolve{ConfItemKind_Choice};
    ConfItem mTwoPass{ConfItemKind_Choice};
    ConfItem mSortType{ConfItemKind_Choice};
    ConfItem mSortFrequency{ConfItemKind_Real};
    ConfItem mSortObject{ConfItemKind_Text};
    ConfItem mClassifyType{ConfItemKind_Choice};
    ConfItem mClassify{ConfItemKind_Text};
    ConfItem mExportType{ConfItemKind_Choice};
    ConfItem mExportDir{ConfItemKind_Choice};
    ConfItem mDepthMask{ConfItemKind_Bool};
    ConfItem mInterpType{ConfItemKind_Choice};
    ConfItem mInterpolateBy{ConfItemKind_Choice};
    ConfItem mUseTimelagInterp{ConfItemKind_Bool};
    ConfItem mVanishSizeType{ConfItemKind_Choice};
    ConfItem mExtrapolateType{ConfItemKind_Choice};
    ConfItem mTexturePath[3]{ConfItem(ConfItemKind_Text), ConfItem(ConfItemKind_Text),
                             ConfItem(ConfItemKind_Text)};
    ConfItem mDependDistance{ConfItemKind_Choice};
    ConfItem mPointSizeFactor{ConfItemKind_Real};
    ConfItem mDistanceBase{ConfItemKind_Real};
    ConfItem mSphereDepth{ConfItemKind_Int};
    ConfItem mAlphaCrit{ConfItemKind_Real};
    ConfItem mTextureNum{ConfItemKind_Int};
    ConfItem mInfoIndex{ConfItemKind_Int};
    ConfItem mInfoID{ConfItemKind_Int};
    ConfItem mCastShadow{ConfItemKind_Bool};
    ConfItem mTwistRandom{ConfItemKind_Bool};
    ConfItem mStatic{ConfItemKind_Bool};

    // Set by the scene before each drawing: merged into another object (its
    // draw is skipped) and allowed to prepare in the background.
    unsigned char mMergedAway = 0;
    unsigned char mBackgroundPrep = 0;

private:
    // The particle drawing proper, after the frame is prepared; the draw
    // routines hook in here.
    void DrawFrame(const DrawPass& pass, int lightArg);
    void ApplyPathChange();
    void ReadNeededSnapshots(ParticleSnap_cls* const* snaps, const int* steps, int count);
    void UploadColorTable();
    SequenceRemap_cls* FindRemapByName() const;
    Particle_cls* FindParticleObject(const wxString& name) const;
    ViewFrame SortFrameOf(const wxString& objectName, double t, const ViewFrame& fallback) const;
    void TweakFlags(bool& storeId64, bool& storeValue) const;
    void ChangeTextureNum(int delta);
    static void RecordLastFile(const wxString& path);

    std::unique_ptr<ParticleSequence_cls> mSequence;
    std::unique_ptr<ParticleFormat_cls> mFormat;
    std::unique_ptr<ParticleForRender_cls> mCurrent;
    std::unique_ptr<ParticleForRender_cls> mNext;
    // 1 while no worker runs; the worker sets it (release) as its last act.
    std::atomic<unsigned char> mPrepared{1};
    // Guards against two objects whose merge targets point at each other.
    bool mInPrepare = false;
    ViewFrame mSortConst[2];

    // The draw buffers of a normal-sized frame persist from frame to frame;
    // the builder keeps only its reuse cache between draws.
    std::unique_ptr<DrawParticle> mDrawer;
    std::unique_ptr<DrawParticleLargeVBO_cls> mLargeDrawer;
    // The frame and revisions the normal buffers hold.
    const ParticleForRender_cls* mUploadedFrame = nullptr;
    int32_t mUploadedData = -1;
    int32_t mUploadedSort = -1;
    bool mUploadedTwoPass = false;
    void RefreshDrawBuffers(int ensembleSample, bool twoPass);
    void ExportInsteadOfDraw();
};
