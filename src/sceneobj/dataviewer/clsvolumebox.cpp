// The volume box: its parts and settings, the binding of its data files to
// the sequence, the lookups of its modifiers, the info text and auto scale,
// and the scene's per-frame and idle hooks.
#include "sceneobj/dataviewer/clsvolumebox.h"

#include <algorithm>
#include <utility>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "mygl/clsglextention.h"
#include "sceneobj/dataviewer/clsvolumeslices.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

const char* const kObject = "VIEW3D::PROPERTY_OBJECT";
const char* const kObjectModifier = "VIEW3D::PROPERTY_OBJECT::PROPERTY_MODIFIER";
const char* const kMaterial = "VIEW3D::PROPERTY_MATERIAL";
const char* const kInfo = "PROPERTY_INFO";

// A setting the attribute does not have reads as 0, so callers need no test of their own; a
// missing "NestType=" counts as type 0.
double SettingOf(const Attribute_cls& a, const char* key) {
    const ConfItem* item = a.FindItem(key);
    return item ? item->GetDouble() : 0.0;
}

// Accepts null and answers false for it. Callers cast the object to VolumeBox_cls on the strength
// of this test, so the volume role may be given only to kinds that are this class.
bool IsVolumeBox(const SceneObj_cls* object) {
    return object && object->GetKind().roles & SceneObjRole_Volume;
}

// The name is zeroed in either case, which makes a second call on the same variable do nothing.
void DeleteTexture(uint32_t& name) {
    if (name == 0) return;
    // Without a current context the name goes with the context.
    if (Platform::HasCurrentGLContext()) {
        GLuint id = name;
        glDeleteTextures(1, &id);
    }
    name = 0;
}

} // namespace

VolumeBox_cls::VolumeBox_cls(ParentObj_cls* parent, const wxString& name)
    : DataViewerBase_cls(parent), mSequence(std::make_unique<VolumeSequence_cls>()),
      mSlices(std::make_unique<VolumeSlices>()), mFormat(std::make_unique<VolumeFormat_cls>(this, name)),
      mCurrent(std::make_unique<VolumeForRender_cls>()), mNext(std::make_unique<VolumeForRender_cls>()) {
    mClassName = "VolumeBox_cls";
    // A new box starts as a single file; ReloadSequence turns this on when the data calls for it.
    // Until then CurrentSlot answers 0 at all times.
    mSequence->isSequence = false;
    InitCommonSettings(name);
    AddItem(&mSeqOffsetZ, "SeqOffsetZ=", "0", kObject);
    AddItem(&mQuality, "Quality=", "128", kObject);
    AddItem(&mSubQuality, "SubQuality=", "4", kObject);
    AddItem(&mEnsembleMod, "EnsembleMod=", "0", kObject);
    AddItem(&mThinOutType, "ThinOutType=", "0", kObject);
    AddItem(&mThinOutFactor, "ThinOutFactor=", "1", kObject);
    AddItem(&mThinOutCrit, "ThinOutCrit=", "0.15", kObject);
    AddItem(&mZStack, "ZStack=", "0", kObject);
    AddItem(&mPathExporter, "PathExporter=", "None", kObjectModifier);
    AddItem(&mExportType, "ExportType=", "0", "");
    AddItem(&mExportFileType, "ExportFileType=", "0", "");
    AddItem(&mShader, "Shader=", "1", kMaterial);
    AddItem(&mDiscard0, "Discard0=", "0", kMaterial);
    AddItem(&mSelfShadow, "SelfShadow=", "0", kMaterial);
    AddItem(&mShadowFactor, "ShadowFactor=", "1", kMaterial);
    AddItem(&mShaderQuality, "ShaderQuality=", "16", kMaterial);
    AddItem(&mShaderFactor, "ShaderFactor=", "-1", kMaterial);
    AddItem(&mShaderDelta, "ShaderDelta=", "0.01", kMaterial);
    AddItem(&mRepeatCC, "RepeatCC=", "0", kMaterial);
    AddItem(&mInfoIndex, "InfoIndex=", "0 0 0", kInfo);
    // Slice counts and shadow steps are divisors and loop bounds: a project
    // cannot make them zero, negative or unbounded.
    mQuality.SetIntRange(1, 4096);
    mSubQuality.SetIntRange(1, 256);
    mShaderQuality.SetIntRange(1, 1024);
    // Above 4 steps a polygon merges no more, and 1 merges nothing; the zones
    // are fractions of the slice range.
    mThinOutFactor.SetIntRange(1, 4);
    mThinOutCrit.SetRealRange(0.0, 1.0);

    auto material = std::make_unique<Material_cls>(name, "VolumeBox_cls");
    material->mOption.mPremultiplied = true;
    // The attribute list takes ownership, and mMaterial is only a pointer into it, kept for
    // GetMaterial.
    mMaterial = AttachAttribute(std::move(material));
    AttachAttribute(MakeDefaultColorCurve(_("ColorCurve")));
    SetPropertyPaths();
}

VolumeBox_cls::~VolumeBox_cls() {
    // The worker writes into the next record and reads the snapshots until
    // it sets the flag; nothing of either may go before that.
    WaitForPrepareNext();
    mSequence.reset();
    mFormat.reset();
    // The texture names live inside the records, so the textures are deleted before the records
    // themselves go.
    if (mCurrent) DeleteTexture(mCurrent->textureName);
    if (mNext) DeleteTexture(mNext->textureName);
    DeleteTexture(mDefaultRamp);
    DeleteClassified();
    mNext.reset();
    mCurrent.reset();
    mSlices.reset();
    ClearItems();
}

std::unique_ptr<SceneObj_cls> VolumeBox_cls::Create(ParentObj_cls* parent, const wxString&,
                                                    const wxString& name) {
    return std::make_unique<VolumeBox_cls>(parent, name);
}

Attribute_cls* VolumeBox_cls::GetMaterial() {
    return mMaterial;
}

void VolumeBox_cls::SetClassPropertyPaths() {
    // Runs from the base constructor's path setting too, before the parts exist.
    if (mFormat) mFormat->SetOwnerName(GetName());
}

void VolumeBox_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
    mFormat->WriteBlock(out);
}

bool VolumeBox_cls::ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) {
    // The empty half of an undo pair.
    if (first == "Skip" && rest.empty()) return true;
    return mFormat->ReadBlockLine(lines, first, rest);
}

// ---------------------------------------------------------------- data settings

void VolumeBox_cls::ReloadSequence() {
    // The worker reads the snapshots that the release below frees.
    WaitForPrepareNext();
    const wxString path = mPath.GetValue();
    const bool zStack = mZStack.GetInt() != 0;
    // A z stack builds its volumes from slice files through the dual half of the sequence, and the
    // single-file half is marked enabled by hand. Otherwise the path is scanned as one file per
    // step, and the sequence flag is raised only if the setting asks for it and the count is not
    // 1.
    if (zStack) {
        mSequence->FileSequenceDual_cls::SetFileName(path);
        mSequence->RescanSlices();
        mSequence->FileSequence_cls::mEnabled = true;
        if (mSequence->HasSlots()) AppHooks::PostRequest("PROPERTY_OBJECT");
    } else {
        mSequence->FileSequence_cls::SetFileName(path, static_cast<int32_t>(mSeqOffset.GetInt()));
        mSequence->Rescan(mDataSequence.GetInt() != 0);
        if (mSequence->GetStepCount() != 1 && mDataSequence.GetInt() != 0) mSequence->isSequence = true;
    }
    // Neither record may show the old files again.
    mCurrent->FreeArrays();
    // Clearing the upload mark along with the arrays keeps a texture made from the old files from
    // passing as current.
    mCurrent->textureUploaded = 0;
    mNext->FreeArrays();
    mNext->textureUploaded = 0;
    mAppliedPath = path;
    mAppliedZStack = zStack;
    // The path is remembered as the last file only if both halves of the sequence are enabled and
    // there are slots, so a path that found nothing does not replace the earlier one.
    if (mSequence->FileSequence_cls::mEnabled && mSequence->FileSequenceDual_cls::mEnabled &&
        mSequence->HasSlots())
        AppHooks::SetLastFile("LastFileVOLUME=", path);
}

void VolumeBox_cls::ReleaseSnapshots() {
    WaitForPrepareNext();
    mSequence->ReleaseAll();
    // An empty applied path no longer equals any non-empty path setting, which marks the files as
    // needing to be applied again.
    mAppliedPath.clear();
}

void VolumeBox_cls::SetSnapPath(VolumeSnap_cls& snap, int step, bool zStack) {
    mSequence->AssignStepPath(snap, step, zStack);
    snap.step = step;
}

// Finds the remap by its name, without asking whether it is switched on; FindEnabledRemap is the
// one that asks. Both give null if there is none.
SequenceRemap_cls* VolumeBox_cls::FindRemapByName() const {
    return dynamic_cast<SequenceRemap_cls*>(FindAttributeByName("SequenceRemap", 0));
}

SequenceRemap_cls* VolumeBox_cls::FindEnabledRemap() const {
    return dynamic_cast<SequenceRemap_cls*>(FindEnabledAttribute("SequenceRemap"));
}

// Turns the current time into an index into the sequence's slots. The remap, if wanted, is applied
// before the clamp, so its result is held in range too. With 10 steps, frame 14 gives slot 9; with
// no steps the minimum is -1 and becomes 0. Slot 0 may therefore not exist, and callers must check
// it against the number of slots.
int VolumeBox_cls::CurrentSlot(bool remap) {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const double t = time.GetCurrentTime(false);
    int frame = 0, subFrame = 0;
    time.SplitTime(t, frame, subFrame);
    const int32_t count = mZStack.GetInt() != 0 ? mSequence->GetDualStepCount() : mSequence->GetStepCount();
    if (remap)
        if (SequenceRemap_cls* r = FindRemapByName()) frame = r->RemapIndex(t, frame, std::max(count, 0));
    const int32_t n =
        mSequence->GetDualStepCount() >= 1 ? mSequence->GetDualStepCount() : mSequence->GetStepCount();
    int slot = std::min(frame, n - 1);
    if (slot < 0 || !mSequence->isSequence) slot = 0;
    return slot;
}

// Null has three causes: no slots, a slot beyond the list, or a slot whose step has no record yet.
// The returned pointer stays owned by the sequence.
VolumeSnap_cls* VolumeBox_cls::GetCurrentSnap() {
    if (!mSequence->HasSlots()) return nullptr;
    const int slot = CurrentSlot(true);
    if (static_cast<size_t>(slot) >= mSequence->snaps.size()) return nullptr;
    return static_cast<VolumeSnap_cls*>(mSequence->snaps[static_cast<size_t>(slot)].get());
}

wxString VolumeBox_cls::GetInfoText() {
    wxString text = mSequence->DescribeRange(mZStack.GetInt() != 0);
    if (VolumeSnap_cls* snap = GetCurrentSnap()) {
        std::vector<int32_t> at = mInfoIndex.GetIntVector();
        // Missing indices become 0, so "5 2" looks up the voxel 5, 2, 0.
        at.resize(3, 0);
        text << snap->GetInfoText(at[0], at[1], at[2]);
    }
    return text;
}

void VolumeBox_cls::ApplyAutoScale() {
    if (!mSequence->HasSlots()) return;
    // The slot is taken without the remap here, unlike in GetCurrentSnap.
    const int slot = CurrentSlot(false);
    if (static_cast<size_t>(slot) >= mSequence->snaps.size() || !mSequence->snaps[static_cast<size_t>(slot)])
        return;
    const auto* snap = static_cast<const VolumeSnap_cls*>(mSequence->snaps[static_cast<size_t>(slot)].get());
    const double nx = snap->nx < 1 ? 0 : snap->nx;
    const double m = std::max({nx, static_cast<double>(snap->ny), static_cast<double>(snap->nz)});
    std::vector<double> target = {1, 1, 1};
    // The longest side becomes 1 and the others keep their proportion: 200 x 100 x 50 voxels give
    // 1, 0.5, 0.25. A step with no size yet has m = 0 and keeps 1, 1, 1, which also avoids the
    // division by zero.
    if (m > 0) target = {nx / m, snap->ny / m, snap->nz / m};
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    std::vector<double> now = FindParamGroup("Scale", "")->Evaluate(t, true);
    now.resize(3, 0.0);
    // An equal scale is left alone, so repeated calls do not set the group again. The comparison
    // can be exact because the same sizes always give the same quotients.
    if (now[0] == target[0] && now[1] == target[1] && now[2] == target[2]) return;
    SetGroupValuesNow("Scale", target, false, 3);
}

// ---------------------------------------------------------------- modifiers

namespace {
// List order decides: the first entry whose enabled role fits is used, and later ones of that role
// have no effect.
Attribute_cls* FirstValid(const SceneObj_cls& object, VolumeRole role) {
    for (int i = 0; i < object.GetAttributeCount(); ++i) {
        Attribute_cls* a = object.GetAttributeAt(i);
        if (EnabledVolumeRole(*a) == role) return a;
    }
    return nullptr;
}
} // namespace

Attribute_cls* VolumeBox_cls::GetVolumeCoord() const {
    return FirstValid(*this, VolumeRole::Coord);
}

Attribute_cls* VolumeBox_cls::GetVolumeMask() const {
    return FirstValid(*this, VolumeRole::Mask);
}

// Lists only the volumes nested directly in this one, in list order, and leaves out hidden
// targets. Two entries with the same target list it twice.
std::vector<VolumeBox_cls*> VolumeBox_cls::GetNestedVolumes() const {
    std::vector<VolumeBox_cls*> out;
    for (int i = 0; i < GetAttributeCount(); ++i) {
        Attribute_cls* a = GetAttributeAt(i);
        if (EnabledVolumeRole(*a) != VolumeRole::Nest) continue;
        SceneObj_cls* target = a->GetTargetObject();
        if (IsVolumeBox(target) && IsSettingOn(*target, "Visible="))
            out.push_back(static_cast<VolumeBox_cls*>(target));
    }
    return out;
}

void VolumeBox_cls::LogCycleOnce() const {
    // The nest walk can run again and again, so each volume warns a single time and then stays
    // quiet.
    if (mCycleLogged) return;
    mCycleLogged = true;
    wxLogWarning("Volume \"%s\" is nested in itself through its nested volumes; the cycle is cut there.",
                 GetName());
}

// Every walk starts with an empty list of visited volumes, so one call does not influence the
// next.
void VolumeBox_cls::CollectNestParams(std::vector<float>& sizes, std::vector<float>& rims) const {
    std::vector<const VolumeBox_cls*> seen;
    CollectNestParams(sizes, rims, seen);
}

void VolumeBox_cls::CollectNestParams(std::vector<float>& sizes, std::vector<float>& rims,
                                      std::vector<const VolumeBox_cls*>& seen) const {
    // The volume enters the list before its own entries are looked at, so even direct nesting in
    // itself is caught. Passing over volumes already listed is what ends the recursion: for A in B
    // in A, the walk stops at the second A.
    seen.push_back(this);
    for (int i = 0; i < GetAttributeCount(); ++i) {
        Attribute_cls* a = GetAttributeAt(i);
        if (EnabledVolumeRole(*a) != VolumeRole::Nest) continue;
        SceneObj_cls* target = a->GetTargetObject();
        if (!IsVolumeBox(target) || !IsSettingOn(*target, "Visible=")) continue;
        const auto* inner = static_cast<const VolumeBox_cls*>(target);
        if (std::find(seen.begin(), seen.end(), inner) != seen.end()) {
            // The volume met again tells of the cycle, whichever began the walk.
            inner->LogCycleOnce();
            continue;
        }
        // Sizes and rims grow in step, so one index serves both. The order is depth first: if A
        // nests B and C, and B nests D, the entries come out as B, D, C.
        sizes.push_back(static_cast<float>(SettingOf(*a, "NestSize=")));
        rims.push_back(static_cast<float>(SettingOf(*a, "NestRim=")));
        inner->CollectNestParams(sizes, rims, seen);
    }
}

// The first enabled nest entry sets the mode for all of them. Type 1 turns into the spherical mode
// if the enabled coordinate modifier has type 0; with another type, or without that modifier, it
// stays 1. No nest entry gives 0.
int VolumeBox_cls::GetNestedVolumeMode() const {
    for (int i = 0; i < GetAttributeCount(); ++i) {
        Attribute_cls* a = GetAttributeAt(i);
        if (EnabledVolumeRole(*a) != VolumeRole::Nest) continue;
        const int type = static_cast<int>(SettingOf(*a, "NestType="));
        if (type == 1)
            if (Attribute_cls* coord = GetVolumeCoord())
                if (static_cast<int>(SettingOf(*coord, "CoordType=")) == 0) return kNestSpherical;
        return type;
    }
    return 0;
}

// ---------------------------------------------------------------- scene hooks

void VolumeBox_cls::ResetOwnDrawFlags() {
    // These flags are also written by other volumes through FlagOwnLinkedTargets. All objects must
    // therefore be reset before the first one flags its targets, or a late reset would wipe a mark
    // already set.
    mThroughOther = 0;
    mBackgroundPrep = 1;
    mVoxelsWanted = 0;
}

void VolumeBox_cls::FlagOwnLinkedTargets() {
    for (int i = 0; i < GetAttributeCount(); ++i) {
        Attribute_cls* a = GetAttributeAt(i);
        if (EnabledVolumeRole(*a) != VolumeRole::Nest) continue;
        SceneObj_cls* target = a->GetTargetObject();
        // A volume that names itself is not marked as drawn through another and may still prepare
        // its next frame in the background.
        if (!IsVolumeBox(target) || target == this) continue;
        static_cast<VolumeBox_cls*>(target)->mThroughOther = 1;
        // This object's textures depend on the target's current record.
        mBackgroundPrep = 0;
    }
}

void VolumeBox_cls::PrefetchOwnData() {
    // Reading ahead can wait for a later call, so a busy worker is a reason to leave, not to
    // block. The release functions have to wait instead, since they free what the worker may be
    // reading.
    if (IsPreparingNext()) return;
    PrefetchSnapshots();
}

void VolumeBox_cls::ReleaseOwnData() {
    // The worker reads snapshots the release could pick.
    WaitForPrepareNext();
    SequenceRemap_cls* remap = FindRemapByName();
    SequenceRemapParams params;
    if (remap) params = remap->GetParams();
    mSequence->ReleaseOne(remap ? &params : nullptr);
}

// Texture, memory charge and record pointer are cleared as one, so the pointer never names a
// record whose classified texture is gone.
void VolumeBox_cls::DeleteClassified() {
    DeleteTexture(mClassified);
    mClassifiedCharge.Reset();
    mClassifiedRecord = nullptr;
}

// Removes the texture, its upload mark and its memory charge together, so the record neither
// claims a texture it lacks nor keeps counting its bytes.
void VolumeBox_cls::DropTexture(VolumeForRender_cls& record) {
    DeleteTexture(record.textureName);
    record.textureUploaded = 0;
    record.textureCharge.Reset();
}

// Matters only for a record that uses a step's voxels directly instead of holding its own. The
// step counts as unshown if the box is out of view, if the step has no record any more, or if it
// was last shown under a different time key.
bool VolumeBox_cls::ShowsUnshownStep(const VolumeForRender_cls& record) {
    if (!record.SharesStep()) return false;
    const SnapHeader* snap = mSequence->PeekSnap(record.GetStepIndex());
    return !InView() || !snap || snap->shownAt != ShownTimeKey();
}

int64_t VolumeBox_cls::UnshownOwnDataBytes() {
    // The worker may be making the next frame right now.
    WaitForPrepareNext();
    const bool inView = InView();
    int64_t bytes = mSequence->UnshownBytes(ShownTimeKey(), inView);
    // The next frame is made ahead like a read-ahead; out of view neither
    // frame is shown, and neither is its texture.
    bytes += mNext->HeldBytes();
    // In view, the current frame and its classified texture are in use and are not counted.
    // ReleaseUnshownOwnData draws the same line, and the two must stay in agreement.
    if (!inView) bytes += mCurrent->HeldBytes() + mClassifiedCharge.Bytes();
    return bytes;
}

void VolumeBox_cls::ReleaseUnshownOwnData(int64_t bytes) {
    WaitForPrepareNext();
    const bool inView = InView();
    // A frame showing a step that goes would keep its voxels: it goes first.
    for (VolumeForRender_cls* record : {mCurrent.get(), mNext.get()})
        if (ShowsUnshownStep(*record)) {
            DropTexture(*record);
            record->FreeArrays();
        }
    // The next frame goes even while the box is in view, and whatever number of bytes was asked
    // for, since it can be prepared again. The byte count is passed on to the sequence alone,
    // which is released after the frames that might share its voxels.
    DropTexture(*mNext);
    mNext->FreeArrays();
    mSequence->ReleaseUnshown(ShownTimeKey(), inView, bytes);
    if (!inView) {
        DropTexture(*mCurrent);
        mCurrent->FreeArrays();
        DeleteClassified();
    }
}

DataSequence_cls* VolumeBox_cls::GetDataSequence() {
    return mSequence.get();
}
