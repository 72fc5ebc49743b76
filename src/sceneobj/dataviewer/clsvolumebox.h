#pragma once
// The scene object that shows a time series of voxel grids inside a box that
// its transform places: the numbered volume files and their steps, the
// volume file format, two per-frame voxel records (the one drawn now and the
// one a worker prepares for the next sample time during forward playback),
// their 3-D textures, and the view-aligned slices that draw them through the
// object's first colour curve.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsmemoryaccount.h"
#include "core/clsthreadcommon.h"
#include "sceneobj/dataviewer/clsdataviewerbase.h"
#include "sceneobj/dataviewer/clsexporterbase.h"

class Attribute_cls;
class Material_cls;
class SequenceRemap_cls;
class ShaderItem_cls;
class VolumeForRender_cls;
class VolumeFormat_cls;
class VolumeSequence_cls;
class VolumeSlices;
class VolumeSnap_cls;
struct VolumeShowBudget;

class VolumeBox_cls : public DataViewerBase_cls, public ExporterBase_cls, public ThreadCommon_cls {
public:
    // The programs of "Shader=".
    enum ShaderKind { Shader_Original = 0, Shader_Basic, Shader_Phong, Shader_Scatter, Shader_ShadowMap };
    // Deepest level of nested volumes that gets a texture unit.
    static constexpr int kMaxTextureLevel = 4;
    // For PrepareProgram, beside the "Shader=" kinds: the program of the
    // surfaces that show this volume as a cross section.
    static constexpr int kCrossSectionProgram = -1;
    // The nesting mode of a Sphere nest in the host's spherical coordinates
    // (beside 0 Box and 1 Sphere in the box's own space).
    static constexpr int kNestSpherical = 2;

    VolumeBox_cls(ParentObj_cls* parent, const wxString& name);
    // Waits for a running next-frame worker before anything goes.
    ~VolumeBox_cls() override;
    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    Attribute_cls* GetMaterial() override;
    Material_cls& GetSurfaceMaterial() { return *mMaterial; }
    // The format block follows the object's own settings, named after it.
    void WriteClassBlock(wxString& out) override;
    bool ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) override;
    void SetClassPropertyPaths() override;

    // ---- data settings, lookups, info (clsvolumebox.cpp) ----
    // Applies "Path=", "SeqOffset=", "DataSequence=" and "ZStack=" to the
    // sequence; waits for the next-frame worker first.
    void ReloadSequence();
    // The page's "Reload": frees every snapshot once the worker is done, and
    // the next preparation applies the data settings again.
    void ReleaseSnapshots();
    void SetSnapPath(VolumeSnap_cls& snap, int step, bool zStack);
    wxString GetInfoText();
    // The first valid coordinate / mask modifier, or null.
    Attribute_cls* GetVolumeCoord() const;
    Attribute_cls* GetVolumeMask() const;
    // Visible volume boxes that valid nested-volume links name, in list order.
    std::vector<VolumeBox_cls*> GetNestedVolumes() const;
    void CollectNestParams(std::vector<float>& sizes, std::vector<float>& rims) const;
    int GetNestedVolumeMode() const;
    // "Scale" from the proportions of the current step's grid; undoable.
    void ApplyAutoScale();
    VolumeSnap_cls* GetCurrentSnap();

    // ---- preparation and textures (clsvolumeboxprepare.cpp) ----
    void PrepareDraw(int sample, int composite, bool background);
    void StartPrepareNext();
    void PrefetchSnapshots();
    // Uploads (when the record changed) and binds the 3-D textures of this
    // volume and its nested ones, and the colour-curve texture on unit 0;
    // fills the first three nest sizes and rims. False when the volume
    // cannot be shown (too large for a 3-D texture).
    bool BindVolumeTextures(Material_cls& material, float sizes[3], float rims[3]);
    bool IsPreparingNext() const { return mPrepared.load(std::memory_order_acquire) == 0; }
    void WaitForPrepareNext() const;
    // 3-D texture uploads of all volume boxes since the program started.
    static int64_t TextureUploadCount();

    // ---- drawing (clsvolumeboxdraw.cpp) ----
    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    void Draw(bool drawData, bool guide, int lightCount, int sample, int selection);
    // Binds the program of the kind with its uniforms; false when none is
    // bound ("Original", or a program that failed to build).
    bool UseVolumeShader(int kind, Material_cls& linked, int lightCount, const float trimMin[3],
                         const float trimMax[3], float alpha, float interval, float length,
                         const float sizes[3], const float rims[3], int nestType, int sample);
    // The volume program of a kind for this object's injected state (its
    // coordinate and mask code): shared by every object of the same state.
    ShaderItem_cls* PrepareProgram(int kind, bool selfShadow);
    // The program at that index of the shader library with this object's
    // coordinate and mask code put in (the program itself without either),
    // for every program that samples this volume.
    ShaderItem_cls* InjectedProgram(int programIndex) const;
    // The program "Original" draws with while nested volumes are to be seen,
    // for the nesting mode of GetNestedVolumeMode.
    ShaderItem_cls* OriginalNestProgram(int nestType) const;
    // After a use of one of its programs: a program that did not build is
    // told once (a log record and a message naming the object and the
    // compiler's first error line).
    void TellIfProgramFailed(ShaderItem_cls& record) const;
    const VolumeSlices& GetSlices() const { return *mSlices; }

    // ---- the scene's per-frame and idle hooks ----
    void ResetOwnDrawFlags() override;
    void FlagOwnLinkedTargets() override;
    void PrefetchOwnData() override;
    void ReleaseOwnData() override;
    int64_t UnshownOwnDataBytes() override;
    void ReleaseUnshownOwnData(int64_t bytes) override;
    DataSequence_cls* GetDataSequence() override;
    ExporterBase_cls* GetExporter() override { return this; }

    VolumeSequence_cls& GetSequence() { return *mSequence; }
    VolumeFormat_cls& GetFormat() { return *mFormat; }
    VolumeForRender_cls& GetCurrentRecord() { return *mCurrent; }

    // Settings (after the base's and the common items, in this order).
    ConfItem mSeqOffsetZ{ConfItemKind_Int};
    ConfItem mQuality{ConfItemKind_Int};
    ConfItem mSubQuality{ConfItemKind_Int};
    ConfItem mEnsembleMod{ConfItemKind_Bool};
    ConfItem mThinOutType{ConfItemKind_Choice};
    ConfItem mThinOutFactor{ConfItemKind_Int};
    ConfItem mThinOutCrit{ConfItemKind_Real};
    ConfItem mZStack{ConfItemKind_Bool};
    ConfItem mExportType{ConfItemKind_Choice};
    ConfItem mExportFileType{ConfItemKind_Choice};
    ConfItem mShader{ConfItemKind_Choice};
    ConfItem mDiscard0{ConfItemKind_Bool};
    ConfItem mSelfShadow{ConfItemKind_Bool};
    ConfItem mShadowFactor{ConfItemKind_Real};
    ConfItem mShaderQuality{ConfItemKind_Int};
    ConfItem mShaderFactor{ConfItemKind_Real};
    ConfItem mShaderDelta{ConfItemKind_Real};
    ConfItem mRepeatCC{ConfItemKind_Bool};
    ConfItem mInfoIndex{ConfItemKind_IntVector};

    // Set by the scene before each drawing: seen only through another
    // volume (its own draw is skipped), and allowed to prepare in the background.
    unsigned char mThroughOther = 0;
    unsigned char mBackgroundPrep = 0;
    // Set by the scene before each drawing: an isosurface builds from this
    // volume's voxels, so its steps are read whatever their 3-D texture
    // would take.
    unsigned char mVoxelsWanted = 0;
    bool mAppliedZStack = false;

private:
    void ExportInsteadOfDraw();
    int CurrentSlot(bool remap);
    SequenceRemap_cls* FindRemapByName() const;
    SequenceRemap_cls* FindEnabledRemap() const;
    // What showing a step takes as this object draws it now: nothing beside
    // the voxels while they are wanted for more (an isosurface, an export).
    VolumeShowBudget ShowBudget() const;
    // Describes the steps of a frame (the second, when it blends, may be
    // null) and reads them when the frame could be shown; a step refused
    // (its voxels pass the whole limit or the room left, its texture the
    // texture limit, or it could not be shown beside what is held) gets one
    // record naming its file. True when a step was read.
    bool ReadSnaps(VolumeSnap_cls& first, int firstStep, VolumeSnap_cls* second, int secondStep,
                   const VolumeShowBudget& budget);
    // Charges the current frame's 3-D texture when the frame is prepared;
    // one without room gives the frame's voxels back.
    void ChargeTexture();
    // The frame cannot be shown: its voxels and those of its steps go back,
    // unless an isosurface builds from them or an export writes them.
    void GiveBackVoxels();
    // A 3-D texture of x * y * z voxels that passes "Texture Limit(MB)": one
    // record for each size and limit until a texture is made. `what` names
    // the step or frame; `notRead` when its voxels were not read either.
    void TellTextureLimit(const wxString& what, int32_t x, int32_t y, int32_t z, bool is16, bool notRead);
    // False when this level's texture cannot be made (over GL's limit, or no
    // room for it beside what is held).
    bool UploadVolumeTexture(int level, std::vector<const VolumeBox_cls*>& seen);
    // Deletes a record's 3-D texture (when a GL context is current) and
    // gives its memory back; the next bind makes it again.
    void DropTexture(VolumeForRender_cls& record);
    // Whether a record's voxels are those of a step that no frame shows now.
    bool ShowsUnshownStep(const VolumeForRender_cls& record);
    // The deepest level bound, from `level` on (level - 1 when none is).
    int BindVolumeTextureUnit(int level, Material_cls& material, std::vector<const VolumeBox_cls*>& seen);
    // Whether the current record is over GL's 3-D texture limit; told once
    // for each size it reaches.
    bool OverTextureLimit();
    void CollectNestParams(std::vector<float>& sizes, std::vector<float>& rims,
                           std::vector<const VolumeBox_cls*>& seen) const;
    void BindColourCurve();
    void LogCycleOnce() const;
    // The same, met again while preparing: for every volume of the cycle.
    void LogPrepareCycleOnce() const;
    // "Original" draws without a program: the voxels go through the colour
    // curve here, into an RGBA texture on unit 0. False when there is no
    // such texture to draw (no voxels, or no room for it).
    bool PrepareFixedFunction();
    void DeleteClassified();

    std::unique_ptr<VolumeSequence_cls> mSequence;
    std::unique_ptr<VolumeSlices> mSlices;
    std::unique_ptr<VolumeFormat_cls> mFormat;
    std::unique_ptr<VolumeForRender_cls> mCurrent;
    std::unique_ptr<VolumeForRender_cls> mNext;
    Material_cls* mMaterial = nullptr; // in the attribute list
    // 1 while no worker runs; the worker sets it (release) as its last act.
    std::atomic<unsigned char> mPrepared{1};
    // Guards the recursions through nested volumes against cycles.
    bool mInPrepare = false;
    // A step was read since the current record was made.
    bool mStepsRead = false;
    mutable bool mCycleLogged = false;
    // The 1-D texture bound when the object has no colour curve.
    uint32_t mDefaultRamp = 0;
    // The curve-coloured texture of "Original" and what it was made from.
    uint32_t mClassified = 0;
    MemoryAccount::Charge mClassifiedCharge;
    const VolumeForRender_cls* mClassifiedRecord = nullptr;
    int32_t mClassifiedChange = -1;
    wxString mClassifiedCurve;
    // The last grid size told to be over the 3-D texture limit.
    int32_t mTooLargeTold[3] = {0, 0, 0};
    // The last texture size and limit told to pass "Texture Limit(MB)".
    wxString mTextureLimitTold;
};
